#pragma once
// The properties one report, section or control holds, in the order they were
// first set (the order its file attributes are written in), and the rules for
// reading and writing them by name that the three object kinds share.

#include "common/engine/PropertyTable.h"

#include <QVariant>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PropertyBag {
public:
    struct Entry {
        std::string attribute; // lower-case
        QVariant value;        // typed for table properties, QString otherwise
        // A text the file gave for a typed property that stands for "not
        // set" ("#NULL#", or "" for a non-text property): written back as it
        // came, read as the property's default.
        bool keptText = false;
    };

    // The value of an attribute; nullptr when missing or only kept as text.
    const QVariant* find(std::string_view attribute) const;
    // The values of a few attributes, each as find gives it, in one pass
    // over the values: a view reads several of each of thousands of
    // controls. An empty attribute finds nothing.
    template <size_t N>
    std::array<const QVariant*, N> find(const std::array<std::string_view, N>& attributes) const
    {
        std::array<const QVariant*, N> found{};
        std::array<bool, N> seen{};
        size_t open = 0;
        for (size_t i = 0; i < N; ++i) {
            seen[i] = attributes[i].empty();
            open += !seen[i];
        }
        for (auto e = m_entries.begin(); open > 0 && e != m_entries.end(); ++e) {
            for (size_t i = 0; i < N; ++i) {
                if (!seen[i] && e->attribute == attributes[i]) {
                    seen[i] = true;
                    --open;
                    found[i] = e->keptText ? nullptr : &e->value;
                }
            }
        }
        return found;
    }
    // A found value as a whole number, fallback for none: a value stored
    // as one reads without the general conversion.
    static qint32 intOf(const QVariant* value, qint32 fallback = 0)
    {
        if (!value)
            return fallback;
        if (value->typeId() == QMetaType::Int)
            return *static_cast<const int*>(value->constData());
        return value->toInt();
    }
    // Replaces a value in its place, or appends it.
    void set(std::string_view attribute, const QVariant& value);
    bool remove(std::string_view attribute);
    void clear()
    {
        m_entries.clear();
        changed();
    }
    const std::vector<Entry>& entries() const { return m_entries; }
    void reserve(size_t n) { m_entries.reserve(n); }

    // The value of a file attribute: typed when the table knows it and the
    // text fits; "#NULL#" (and "" for a property that is no text) means "not
    // set": kept as written and read as the default. A position or size is
    // rounded to whole twips within 0..MaxTwips. A text that does not fit
    // the property's type is not taken: the property keeps its default and
    // the result is false.
    bool setFromFile(ObjectKind kind, std::string_view attribute, const QString& text);
    // The same for the UTF-8 text of a file: a plain number is read from
    // its bytes, without a QString made for it.
    bool setFromFileUtf8(ObjectKind kind, std::string_view attribute, std::string_view utf8);

    // Named read: a "!" prefix reads the raw attribute (Empty when missing);
    // a table property reads its value or default; an unknown name reads what
    // was stored under it, else "#NAME".
    QVariant read(ObjectKind kind, const QString& name) const;

    enum class WriteResult { Changed, Transient, Refused };
    // Named write with the table's type; "!" writes the raw attribute as
    // given. Twips properties are rounded to whole twips within 0..MaxTwips.
    // Null or Empty resets a table property to its default.
    WriteResult write(ObjectKind kind, const QString& name, const QVariant& value);
    // The same write of a table property found before: a gesture writes the
    // same few properties of a thousand controls.
    WriteResult write(const PropertyDef& def, const QVariant& value);

    // A stamp of the values: new with every change and unique among all
    // bags, so a reader that kept what it read knows whether it still holds
    // (two bags show the same stamp only with the same values, as a copy).
    quint64 revision() const { return m_revision; }

private:
    void changed();
    static quint64 nextRevision();

    std::vector<Entry> m_entries;
    quint64 m_revision = nextRevision();
};

} // namespace engine
