#pragma once
// The Access report object model over a parsed export: the members the
// converter calls on a report open in design view, with Access's names.
//
// Property values: a property a block does not write takes the report's
// default block for its kind, else the built-in default (AccessDefaults.h).
// Properties lists the written properties in their order, then the derived
// ones (ControlType, Section, OLEType) and the defaults.

#include "common/access/ExportReader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>
#include <vector>

namespace msaccess {

struct Property {
    QString Name;
    QVariant Value;
};

// A Properties collection: by position or by name (ignoring case; error
// 3265 for a name it lacks).
class PropertyList {
public:
    int Count() const { return int(m_items.size()); }
    const Property& operator[](int index) const { return m_items.at(index); }
    const Property& Item(const QString& name) const;
    const Property* find(const QString& name) const;
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    void set(const QString& name, const QVariant& value); // replaces in place or appends
    void appendMissing(const QString& name, const QVariant& value);

private:
    friend class Report;
    // The same with the name's key (nameKey) already made.
    void setKeyed(const QString& name, const QString& key, const QVariant& value);
    void appendMissingKeyed(const QString& name, const QString& key, const QVariant& value);
    void reserve(qsizetype size);

    // A name's key in the index. Equality and hash fold ASCII letters, so
    // that an ASCII name finds its key without being converted first.
    struct Key {
        QString text;
        static char16_t fold(char16_t u) { return (u >= 'a' && u <= 'z') ? char16_t(u - 32) : u; }
        friend bool operator==(const Key& a, const Key& b) noexcept
        {
            if (a.text.size() != b.text.size())
                return false;
            for (qsizetype i = 0; i < a.text.size(); ++i)
                if (fold(a.text[i].unicode()) != fold(b.text[i].unicode()))
                    return false;
            return true;
        }
        // FNV-1a over the folded units: names are short.
        friend size_t qHash(const Key& key, size_t seed) noexcept
        {
            size_t h = 14695981039346656037ULL ^ seed;
            for (QChar c : key.text) {
                h ^= fold(c.unicode());
                h *= 1099511628211ULL;
            }
            return h;
        }
    };

    QList<Property> m_items;
    QHash<Key, int> m_index; // key (nameKey) -> position
};

class Section {
public:
    QString Name() const;
    const PropertyList& Properties() const { return m_properties; }
    int Number() const { return m_number; } // Access's section number
    QString Kind() const { return m_kind; }

private:
    friend class Report;
    int m_number = 0;
    QString m_kind;
    PropertyList m_properties;
};

class GroupLevel {
public:
    QString Name() const { return m_name; }
    const PropertyList& Properties() const { return m_properties; }

private:
    friend class Report;
    QString m_name;
    PropertyList m_properties;
};

class Control {
public:
    QString Name() const;
    int ControlType() const { return m_type; }
    int Section() const { return m_section; }
    QString Kind() const { return m_kind; }
    int OLEType() const;
    QString OLEClass() const;
    QVariant OleData() const;      // bytes or Null
    QString SourceObject() const;
    QString SourceDoc() const;
    int Width() const;
    int Height() const;
    QVariant PictureData() const;  // bytes or Null
    const PropertyList& Properties() const { return m_properties; }
    int Line() const { return m_line; } // line of its block in the export

private:
    friend class Report;
    QString text(const QString& name) const;
    QString m_kind;
    int m_type = 0;
    int m_section = 0;
    int m_line = 0;
    PropertyList m_properties;
};

class Report {
public:
    // Builds the model of an export; name is the report's name in its
    // database (the export does not write it). Throws errBrokenExport for
    // an export whose structure is not that of a report.
    static std::shared_ptr<Report> fromExport(const ExportFile& file, const QString& name);

    QString Name() const { return m_name; }
    QString RecordSource() const;
    const PropertyList& Properties() const { return m_properties; }
    QVariant PrtDevMode() const { return m_prtDevMode; }   // bytes or Null
    QVariant PrtDevNames() const { return m_prtDevNames; } // bytes or Null
    QVariant PrtMip() const { return m_prtMip; }           // bytes, Access's default when not written
    QVariant PictureData() const;                          // bytes or Null
    QString Path() const { return m_path; }

    // Takes the print settings a version-control tool keeps beside the
    // export (PrintSettings.h) into PrtMip and PrtDevMode, as Access has
    // them once the tool has imported the report; what cannot be read keeps
    // the export's (or Access's default) and is noted. Of several files,
    // what the later one gives wins.
    void takePrintSettings(const QString& path);
    struct PrintSettingsFile {
        QString path;
        // Why the settings, or some of them, could not be read; "" when all were.
        QString problem;
    };
    const std::vector<PrintSettingsFile>& PrintSettingsFiles() const { return m_printSettingsFiles; }
    // The margins (left, top, right, bottom; twips) the export gave, or
    // Access's default ones, whatever the settings files say.
    std::array<qint32, 4> ExportMargins() const { return m_exportMargins; }
    // The settings file that gave a margin last; "" when none did.
    QString MarginsSettingsPath() const { return m_marginsSettingsPath; }
    // The settings file that gave the scale last; "" when none did.
    QString ScaleSettingsPath() const { return m_scaleSettingsPath; }

    // By Access's numbers: 0 detail, 1/2 report header/footer, 3/4 page
    // header/footer, 5 + 2n / 6 + 2n header/footer of group level n.
    // A missing section raises errSectionMissing.
    const msaccess::Section& Section(int number) const;
    bool HasSection(int number) const;
    const std::vector<msaccess::Section>& Sections() const { return m_sections; }
    // errGroupLevelMissing beyond the levels.
    const msaccess::GroupLevel& GroupLevel(int index) const;
    int GroupLevelCount() const { return int(m_groupLevels.size()); }

    // In the order they stand in the export, nested ones included.
    const std::vector<Control>& Controls() const { return m_controls; }

private:
    // Defaults and property layouts per kind, shared while one report is built.
    struct BuildCache;
    PropertyList resolve(BuildCache& cache, const QString& kind, const ExportBlock& block) const;
    void addControls(BuildCache& cache, const ExportBlock& container, int section);

    QString m_name;
    QString m_path;
    std::vector<PrintSettingsFile> m_printSettingsFiles;
    std::array<qint32, 4> m_exportMargins{};
    QString m_marginsSettingsPath;
    QString m_scaleSettingsPath;
    PropertyList m_properties;
    QVariant m_prtDevMode;
    QVariant m_prtDevNames;
    QVariant m_prtMip;
    std::vector<msaccess::Section> m_sections;
    std::vector<msaccess::GroupLevel> m_groupLevels;
    std::vector<Control> m_controls;
};

// The single-byte DEVMODE and DEVNAMES made from their wide forms: names
// re-encoded into their fields, numbers moved to their single-byte offsets,
// sizes and offsets adjusted, the driver's private bytes kept.
QByteArray devModeFromWide(const QByteArray& wide);
QByteArray devNamesFromWide(const QByteArray& wide);

} // namespace msaccess
