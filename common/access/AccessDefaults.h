#pragma once
// Control kinds of the export and Access's built-in property defaults.
//
// The defaults are those Access gives a new object of the kind in a report's
// design view, as the Access property reference documents them per
// property (Access 97 to 2003 generation: Arial 8 pt, twips, OLE colours),
// for every property the converter reads: the pass-through names of the
// control writer, TextAlign, ControlSource, OptionValue, DecimalPlaces,
// BackStyle, BackColor, Picture, SourceDoc, LineSlant, the report's chosen
// properties and the section and group-level names of the extraction.
// Values keep their types: bool, qint16 (Integer), qint32 (Long), double,
// QString, QByteArray and vb::Null().

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

namespace msaccess {

using PropertyDefaults = QList<QPair<QString, QVariant>>;

// Access's control-type number of an export block kind ("Label" 100,
// "TextBox" 109, ...); an unknown kind gets a number of its own from 1000
// up, the same for the same kind name in every run. Zero for kinds that are
// not controls ("Report", "Section", "BreakLevel", ...).
int controlTypeOfKind(const QString& kind);
bool isControlKind(const QString& kind);

// Section kinds of the export and their Access section numbers
// (level: the BreakLevel of a group header or footer).
bool isSectionKind(const QString& kind);
int sectionNumberOfKind(const QString& kind, int level);
// The name Access gives a section of that number.
QString defaultSectionName(int number);

// The built-in defaults of "Report", "Section", "BreakLevel" or a control
// kind, in the order Access lists them.
const PropertyDefaults& builtInDefaults(const QString& kind);
// The name as a lookup key: upper case (a fast path for ASCII names).
QString nameKey(const QString& name);
std::optional<QVariant> builtInDefault(const QString& kind, const QString& name);

// The print layout (PrtMip) Access gives a report that has none of its own:
// the page setup of a new report, 14 little-endian 32-bit numbers.
QByteArray defaultPrintLayout();

// The built-in defaults of one kind with their keys, made once per kind.
struct KindDefaults {
    PropertyDefaults list;
    QList<QString> keys;              // nameKey of each name, in list order
    QHash<QString, QVariant> byKey;   // key -> value
    // The built-in default of a key, or nullptr.
    const QVariant* find(const QString& key) const;
};
// Those of "Report", "Section", "BreakLevel" or a control kind (empty for
// a kind without built-in defaults).
const KindDefaults& kindDefaults(const QString& kind);

} // namespace msaccess
