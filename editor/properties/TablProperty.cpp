/*
 * Implements how a property record classifies itself, looks its value up in a value list and
 * checks a new value against its limits. SetPType runs the type word and list name through
 * PropertyKindOf, then picks the variant type that CheckLimits uses to convert both the limits and
 * the candidate value. The list methods read entries through ReadList and search them with
 * FindInList, which also refreshes m_listBound for ListCount. SetValue and SetListItem both end
 * with ApplyCriteria, so the dependency rule always sees the value just stored.
 */
#include "editor/properties/TablProperty.h"

#include "editor/properties/PropertyVariant.h"
#include "editor/foundation/UiTexts.h"

#include "common/utility/UtilityValues.h"
#include "common/vb/Variant.h"

#include <QLocale>

namespace {

// Compared exactly in ReadList, so it only matches because record names are kept upper case.
const QString GroupByName = QStringLiteral("GROUPBY");

// A list value that is a plain number ("0", "-1", "2.5") compares as a number.
QVariant ListValue(const QString& text)
{
    // The C-locale parse only decides whether the text is a number; ParseDouble does the
    // conversion. For example "2.5" becomes the double 2.5 and "-1" becomes -1, so a stored
    // numeric value matches them, while "abc" stays text.
    bool ok = false;
    QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? QVariant(UtilityGlobal::ParseDouble(text)) : QVariant(text);
}

// A limit from the catalogue: written with "." whatever the user's locale.
QVariant LimitValue(int varType, const QVariant& limit)
{
    // A string limit that parses in the C locale is converted from the double, so "0.5" is never
    // read with a "," decimal locale; any other limit goes to ConvertValue as it is.
    if (limit.typeId() == QMetaType::QString) {
        bool ok = false;
        const double number = QLocale::c().toDouble(limit.toString().trimmed(), &ok);
        if (ok)
            return UtilityGlobal::ConvertValue(varType, number);
    }
    return UtilityGlobal::ConvertValue(varType, limit);
}

} // namespace

void TablProperty::SetValue(const QVariant& value)
{
    // Stored before the rule runs, because the rule reads the record's own value.
    m_value = value;
    ApplyCriteria();
}

PropertyKind PropertyKindOf(const PropertyType& word, const QString& listName)
{
    // The loop returns the first matching row, so a word's list-specific row must come before its
    // any-list row. The word match is case-sensitive and the list match is not, so ("LIST",
    // "Boolean") gives Boolean while ("LIST", "sizemode") gives List.
    struct Row {
        const char* word;
        const char* list; // nullptr: any list
        PropertyKind kind;
    };
    // A word with a list of its own comes before the word on any list.
    static constexpr Row rows[] = {
        {"TEXT", nullptr, PropertyKind::Text},
        {"CODE", nullptr, PropertyKind::Code},
        {"REAL", nullptr, PropertyKind::Real},
        {"INTEGER", nullptr, PropertyKind::Integer},
        {"COLOR", nullptr, PropertyKind::Colour},
        {"FONT", nullptr, PropertyKind::Font},
        {"FONTNAME", nullptr, PropertyKind::FontName},
        {"COMBO", "fontsize", PropertyKind::FontSize},
        {"COMBO", nullptr, PropertyKind::Combo},
        {"LIST", "boolean", PropertyKind::Boolean},
        {"LIST", nullptr, PropertyKind::List},
        {"IMAGE", nullptr, PropertyKind::Picture},
        {"OBJECT", nullptr, PropertyKind::Object},
        {"FILE", nullptr, PropertyKind::File},
        {"CONNECTION", nullptr, PropertyKind::Connection},
        {"CONNTYPE", nullptr, PropertyKind::ConnectionType},
        {"LINK", nullptr, PropertyKind::Link},
        {"TREEVIEW", nullptr, PropertyKind::TreeView},
        {"REFERENCES", nullptr, PropertyKind::References},
        {"PAPERBIN", nullptr, PropertyKind::PaperBin},
        {"SECTIONLIST", nullptr, PropertyKind::SectionList},
    };
    for (const Row& row : rows)
        if (word == QLatin1String(row.word)
            && (!row.list || listName.compare(QLatin1String(row.list), Qt::CaseInsensitive) == 0))
            return row.kind;
    // Reached for an empty or unknown word, and for a known word written in the wrong case.
    return PropertyKind::None;
}

ValueFormat ValueFormatOf(const PropertyFormat& format)
{
    // Anything besides empty and the three text words counts as a display mask, so "0.00" or a
    // format containing "cm" both give Number.
    if (format.isEmpty())
        return ValueFormat::Plain;
    if (format.compare(QLatin1String("EXPRESSIONS"), Qt::CaseInsensitive) == 0)
        return ValueFormat::Expressions;
    if (format.compare(QLatin1String("RTFTEXT"), Qt::CaseInsensitive) == 0)
        return ValueFormat::RichText;
    if (format.compare(QLatin1String("JAVASCRIPT"), Qt::CaseInsensitive) == 0)
        return ValueFormat::JavaScript;
    return ValueFormat::Number;
}

void TablProperty::SetPType(const PropertyType& word, const QString& listName)
{
    m_ptype = word;
    m_kind = PropertyKindOf(word, listName);
    // Kind None falls to the default along with every other kind, so an unknown word still
    // converts as a string.
    switch (m_kind) {
    case PropertyKind::Font:
    case PropertyKind::Colour:
    case PropertyKind::Integer:
        m_pvarType = vb::vbLong;
        break;
    case PropertyKind::Real:
        m_pvarType = vb::vbDouble;
        break;
    default:
        m_pvarType = vb::vbString;
    }
}

bool TablProperty::HasValueList() const
{
    switch (m_kind) {
    case PropertyKind::Combo:
    case PropertyKind::FontSize:
    case PropertyKind::List:
    case PropertyKind::Boolean:
    case PropertyKind::PaperBin:
    case PropertyKind::SectionList:
        return true;
    default:
        return false;
    }
}

bool TablProperty::HasTextFormat() const
{
    // True for Plain, Expressions, RichText and JavaScript.
    return FormatKind() != ValueFormat::Number;
}

bool TablProperty::ReadList(std::vector<ValueListItem>& items)
{
    // A record outside a set has no window to ask.
    if (Name == GroupByName && m_owner)
        m_owner->ChooseGroupByList(*this);
    // ListName is read after the owner's call, so a GROUPBY record reads the list the owner has
    // just chosen.
    return foundation::GetXmlList(ListName, items);
}

qint16 TablProperty::ListItem()
{
    // Returns before any read, so ListCount keeps the bound from the previous read.
    if (!IsList)
        return -1;
    std::vector<ValueListItem> items;
    ReadList(items);
    return FindInList(items);
}

qint16 TablProperty::FindInList(const std::vector<ValueListItem>& items)
{
    // The bound is the last index, so three items give 2 and an empty list gives -1, which leaves
    // the loop empty.
    m_listBound = qint16(int(items.size()) - 1);
    for (int i = 0; i <= m_listBound; ++i) {
        // Each entry's value text goes through ListValue, so "1" in the list matches a stored
        // numeric 1.
        if (SamePropertyValue(m_value, ListValue(items[size_t(i)].value)))
            return qint16(i);
    }
    return -1;
}

void TablProperty::SetListItem(qint16 n)
{
    // A record that is no list skips the lookup and only reruns the rule on its current value.
    if (IsList) {
        std::vector<ValueListItem> items;
        ReadList(items);
        // Positions count from 0, so for three items only 0 to 2 pass.
        if (n < 0 || size_t(n) >= items.size())
            throw vb::Error(9, QStringLiteral("Subscript out of range"));
        m_value = items[size_t(n)].value;
    }
    ApplyCriteria();
}

QString TablProperty::ListText()
{
    // The list is read once for the position and its text: each read
    // searches the whole value-list document.
    if (!IsList)
        return PropertyValueText(m_value);
    std::vector<ValueListItem> items;
    ReadList(items);
    const qint16 i = FindInList(items);
    if (i == -1)
        return PropertyValueText(m_value);
    // Only the first ";" column is shown, so an entry text "Left;0" displays as "Left".
    return items[size_t(i)].text.section(QLatin1Char(';'), 0, 0);
}

bool TablProperty::CheckLimits(const QVariant& newValue)
{
    // A single blank limit disables the whole check, not just that side.
    if (UtilityGlobal::IsBlank(MinValue) || UtilityGlobal::IsBlank(MaxValue))
        return true;
    // The converted limits are written back into the public fields, so later readers see them in
    // the record's variant type.
    MinValue = LimitValue(m_pvarType, MinValue);
    MaxValue = LimitValue(m_pvarType, MaxValue);
    // Typed text is read as the write reads it: "." or a lone "," as the
    // decimal sign, whatever the user's locale.
    double typed = 0;
    // Only text typed into a non-string record is parsed as a number; IsNumberText fills typed
    // when it succeeds.
    const bool typedNumber = newValue.typeId() == QMetaType::QString && m_pvarType != vb::vbString
        && UtilityGlobal::IsNumberText(newValue.toString(), &typed);
    QVariant v;
    try {
        v = UtilityGlobal::ConvertValue(m_pvarType, typedNumber ? QVariant(typed) : newValue);
    } catch (const vb::Error& error) {
        // A number beyond what the row's type holds is beyond its limits too.
        if (typedNumber && error.number() == vb::errOverflow)
            return false;
        throw;
    }
    // With limits 0 and 100, a typed "150" compares above MaxValue and returns false. A comparison
    // with no result rejects nothing.
    const std::optional<int> belowMin = vb::compare(v, MinValue);
    const std::optional<int> aboveMax = vb::compare(v, MaxValue);
    if (belowMin && *belowMin < 0)
        return false;
    if (aboveMax && *aboveMax > 0)
        return false;
    return true;
}
