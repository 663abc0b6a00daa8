#pragma once
// The properties the engine knows for reports, sections and controls: their
// names, the attribute that holds them in a report file, their value type and
// default. A property that is not in the table may still be held (an unknown
// attribute of a file, or a name a caller invented); it is kept as written.

#include <QString>
#include <QVariant>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class ObjectKind { Report, Section, Control };

// Value types follow the Variant conventions: Integer qint16, Long qint32,
// Single float, Double double, Boolean bool, Text QString.
enum class ValueKind { Text, Integer, Long, Single, Double, Boolean };

enum PropertyFlag : unsigned {
    PropNone = 0,
    // Held for the running session only: never written to a file and a
    // write does not mark the report changed (editor links, preview state).
    PropTransient = 1,
    // Positions and sizes: whole twips from 0 to MaxTwips.
    PropTwips = 2,
};

// The largest position or size: 22 inches, the most a section of an Access
// report may measure. Larger values in a file or a write are read as this.
inline constexpr qint32 MaxTwips = 31680;

struct PropertyDef {
    const char* name;      // spelling returned to callers
    const char* attribute; // lower-case file attribute
    ValueKind kind;
    QVariant defaultValue;
    unsigned flags = PropNone;
};

// Looks a property up by any-case name, or by its file attribute; nullptr
// when the table lacks it.
const PropertyDef* findProperty(ObjectKind kind, const QString& name);
const PropertyDef* findAttribute(ObjectKind kind, std::string_view attribute);
// The attributes of the kind's transient properties, as findAttribute finds
// them: a few, looked through faster than a look-up of every attribute.
const std::vector<std::string_view>& transientAttributes(ObjectKind kind);

// File text -> typed value; nullopt-like: ok false when the text does not
// fit the type (the caller then keeps the text as it is).
QVariant valueFromText(ValueKind kind, const QString& text, bool* ok);
// A number from file text, as QString::toDouble reads it (blanks around it
// allowed); ok false when the text is no number.
double numberFromText(const QString& text, bool* ok);
// The value of a file text written the plain way most files write their
// numbers ("1440", "-1", "0.5") and Booleans ("True", "False"), read from its
// bytes as the general reading (PropertyBag::setFromFile) reads it; nullopt
// for any other text, which that reading takes.
std::optional<QVariant> plainValueFromBytes(const PropertyDef& def, std::string_view bytes);
// A caller's value -> the property's type; ok false when it does not convert.
QVariant coerceValue(ValueKind kind, const QVariant& value, bool* ok);
// Typed value -> file text ("True"/"False", decimal numbers with ".").
QString valueToText(const QVariant& value);

// The text that marks a Null cell in converted reports; read as "not set".
inline constexpr std::string_view NullCellText = "#NULL#";

// What a read of a property that the object lacks returns.
QVariant missingPropertyValue();

// "Name" -> "name": the attribute a property without a table entry gets.
std::string attributeForName(const QString& name);

} // namespace engine
