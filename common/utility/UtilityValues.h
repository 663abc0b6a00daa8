#pragma once
// Value services with the language's conversion rules (common/vb).

#include <QString>
#include <QVariant>
#include <pugixml.hpp>

namespace UtilityGlobal {

// ParseDouble: a number from text, independent of the user's locale.
// Blanks around it are ignored; "." is the decimal point, and a "," is
// taken as the decimal point when the text has no "."; no thousands
// separators. Text that is not such a number gives the leading number by
// the language's Val rules ("12abc" -> 12, "" -> 0).
double ParseDouble(const QString& text);
// IsNumberText: whether the text is such a number as a whole (no Val
// rules); the number goes to value when one is given.
bool IsNumberText(const QString& text, double* value = nullptr);
double ParseDouble(const QVariant& value);

// Rounds to decimals places, halves to even.
double RoundValue(double value, int decimals = 0);

// True for Empty, Null and "" (a text of blanks is not blank).
bool IsBlank(const QVariant& value);

// Converts to the VarType (2 Integer, 3 Long, 4 Single, 5 Double, 6 Currency,
// 7 Date, 8 String, 11 Boolean). Throws vb::Error: 6 overflow, 13 type
// mismatch (also for an unsupported type), 94 invalid use of Null.
QVariant ConvertValue(int varType, const QVariant& value);

// True when every bit of mask is set in value (mask 0 is always True).
bool TestBits(qint64 value, qint64 mask);

// Empties a collection (any container with clear()).
template <typename Collection>
void ClearCollection(Collection& collection)
{
    collection.clear();
}

// The attribute's text, "" when the node or the attribute is missing.
QString GetXmlAttribute(const pugi::xml_node& node, const QString& name);

} // namespace UtilityGlobal
