/*
 * Maps export block kinds to Access control-type and section numbers and holds the built-in
 * property defaults of each kind. makeDefaults assembles each kind's list from shared pieces
 * (layout, appearance, font, data, picture) joined in order, and defaults() builds that table once
 * on first use. kindDefaults derives, again once, a per-kind record from the same table that pairs
 * each name with its nameKey and a hash for lookup, which builtInDefault queries. Every section
 * kind shares the single SECTION entry, and a kind with no entry gets an empty static list rather
 * than an error.
 */
#include "common/access/AccessDefaults.h"

#include "common/vb/Variant.h"

#include <QHash>
#include <QtEndian>

namespace msaccess {
namespace {

// One row of the kind-to-number table; controlTypeOfKind matches kind ignoring case.
struct KindNumber {
    const char* kind;
    int number;
};

// acControlType numbers; the kind names are those of the export's blocks.
constexpr KindNumber kKinds[] = {
    {"Label", 100},          {"Rectangle", 101},      {"Line", 102},          {"Image", 103},
    {"CommandButton", 104},  {"OptionButton", 105},   {"CheckBox", 106},      {"OptionGroup", 107},
    {"BoundObjectFrame", 108}, {"TextBox", 109},      {"ListBox", 110},       {"ComboBox", 111},
    {"Subform", 112},        {"Subreport", 112},      {"ObjectFrame", 114},   {"UnboundObjectFrame", 114},
    {"PageBreak", 118},      {"CustomControl", 119},  {"ToggleButton", 122},  {"Tab", 123},
    {"Page", 124},           {"Attachment", 126},     {"EmptyCell", 127},     {"WebBrowser", 128},
    {"NavigationControl", 129}, {"NavigationButton", 130},
};

// Export blocks that are not controls: controlTypeOfKind returns 0 for them instead of a hashed
// number, so they never count as controls.
const char* const kNotControls[] = {"Report", "Section", "FormHeader", "FormFooter", "PageHeader", "PageFooter",
                                    "BreakHeader", "BreakFooter", "BreakLevel", "Form", "FormatConditions",
                                    "ConditionalFormat"};

// Typed constructors so each default keeps the type the header promises: i16 gives qint16
// (Integer), i32 gives qint32 (Long), text gives a QString.
QVariant i16(int v) { return QVariant::fromValue(qint16(v)); }
QVariant i32(qint32 v) { return QVariant::fromValue(v); }
QVariant text(const char* v) { return QString::fromLatin1(v); }

const QVariant kTrue(true);
const QVariant kFalse(false);

// Every control: position and size, visibility and tag.
PropertyDefaults layout(int width, int height)
{
    return {{"Visible", kTrue}, {"Left", i16(0)}, {"Top", i16(0)}, {"Width", i16(width)}, {"Height", i16(height)},
            {"Tag", text("")}};
}

// Controls that draw a frame and a background.
PropertyDefaults appearance(int backStyle, int borderStyle)
{
    // Only backStyle and borderStyle vary between callers; for example TEXTBOX passes (1, 0) and
    // RECTANGLE (0, 1).
    return {{"SpecialEffect", i16(0)},      {"BackStyle", i16(backStyle)}, {"BackColor", i32(16777215)},
            {"BorderStyle", i16(borderStyle)}, {"BorderColor", i32(0)},    {"BorderWidth", i16(0)}};
}

// Controls that show text.
PropertyDefaults font()
{
    return {{"ForeColor", i32(0)},     {"FontName", text("Arial")}, {"FontSize", i16(8)},
            {"FontWeight", i16(400)},   {"FontBold", kFalse},         {"FontItalic", kFalse},
            {"FontUnderline", kFalse},  {"TextAlign", i16(0)}};
}

// Controls bound to data.
PropertyDefaults data()
{
    return {{"ControlSource", text("")}, {"Format", text("")},     {"DecimalPlaces", i16(255)},
            {"HideDuplicates", kFalse},   {"RunningSum", i16(0)},  {"CanGrow", kFalse},
            {"CanShrink", kFalse}};
}

PropertyDefaults picture()
{
    return {{"Picture", text("(none)")}, {"PictureType", i16(0)}, {"SizeMode", i16(0)},
            {"PictureAlignment", i16(2)}, {"PictureTiling", kFalse}};
}

// Concatenates the parts in order without merging: a name given by two parts would appear twice in
// the list, and kindDefaults' byKey would then keep the later value.
PropertyDefaults join(std::initializer_list<PropertyDefaults> parts)
{
    PropertyDefaults all;
    for (const PropertyDefaults& p : parts)
        all += p;
    return all;
}

QHash<QString, PropertyDefaults> makeDefaults()
{
    QHash<QString, PropertyDefaults> d;
    // Keys are upper-case kind names, the form that builtInDefaults and kindDefaults look up.
    d.insert("REPORT", {{"RecordSource", text("")},   {"Caption", text("")},        {"PageHeader", i16(0)},
                        {"PageFooter", i16(0)},       {"Width", i16(0)},            {"Tag", text("")},
                        {"Picture", text("(none)")},  {"PictureType", i16(0)},      {"PictureSizeMode", i16(0)},
                        {"PictureAlignment", i16(2)}, {"PictureTiling", kFalse},    {"PicturePages", i16(0)}});
    d.insert("SECTION", {{"ForceNewPage", i16(0)},  {"NewRowOrCol", i16(0)},     {"KeepTogether", kTrue},
                         {"Visible", kTrue},        {"CanGrow", kFalse},         {"CanShrink", kFalse},
                         {"RepeatSection", kFalse}, {"Height", i16(0)},          {"BackColor", i32(16777215)},
                         {"SpecialEffect", i16(0)}, {"Tag", text("")}});
    d.insert("BREAKLEVEL", {{"ControlSource", text("")}, {"SortOrder", kFalse},  {"GroupHeader", kFalse},
                            {"GroupFooter", kFalse},     {"GroupOn", i16(0)},    {"GroupInterval", i32(1)},
                            {"KeepTogether", i16(0)}});
    d.insert("LABEL", join({layout(1440, 240), appearance(0, 0), font(), {{"Caption", text("")}}}));
    d.insert("RECTANGLE", join({layout(1440, 1440), appearance(0, 1)}));
    // LINE takes the border properties but not appearance(), so it has no BackStyle or BackColor;
    // its layout height is 0.
    d.insert("LINE", join({layout(1440, 0), {{"SpecialEffect", i16(0)}, {"BorderStyle", i16(1)},
                                             {"BorderColor", i32(0)}, {"BorderWidth", i16(0)},
                                             {"LineSlant", kFalse}}}));
    d.insert("IMAGE", join({layout(1440, 1440), appearance(0, 0), picture(), {{"Hyperlink", text("")}}}));
    d.insert("COMMANDBUTTON", join({layout(1440, 360), font(), {{"Caption", text("")}}, picture()}));
    // OPTIONBUTTON and CHECKBOX share this list unchanged; TOGGLEBUTTON adds font and Caption on
    // top of it.
    const PropertyDefaults toggle = join({layout(260, 240), {{"SpecialEffect", i16(0)}, {"BorderStyle", i16(1)},
                                                             {"BorderColor", i32(0)}, {"BorderWidth", i16(0)},
                                                             {"ControlSource", text("")},
                                                             {"OptionValue", i32(1)}, {"HideDuplicates", kFalse}}});
    d.insert("OPTIONBUTTON", toggle);
    d.insert("CHECKBOX", toggle);
    d.insert("TOGGLEBUTTON", join({toggle, font(), {{"Caption", text("")}}}));
    d.insert("OPTIONGROUP", join({layout(1440, 1440), appearance(0, 1),
                                  {{"ControlSource", text("")}, {"HideDuplicates", kFalse}}}));
    d.insert("TEXTBOX", join({layout(1440, 240), appearance(1, 0), font(), data()}));
    d.insert("LISTBOX", join({layout(1440, 1440), appearance(1, 1), font(), data(), {{"RowSource", text("")}}}));
    d.insert("COMBOBOX", join({layout(1440, 240), appearance(1, 1), font(), data(), {{"RowSource", text("")}}}));
    // SUBFORM and SUBREPORT share one list, matching the single number 112 that controlTypeOfKind
    // gives both.
    const PropertyDefaults subform = join({layout(2880, 1440), appearance(1, 1),
                                           {{"SourceObject", text("")}, {"LinkChildFields", text("")},
                                            {"LinkMasterFields", text("")}, {"CanGrow", kFalse},
                                            {"CanShrink", kFalse}}});
    d.insert("SUBFORM", subform);
    d.insert("SUBREPORT", subform);
    // BOUNDOBJECTFRAME extends frame with ControlSource; the two unbound names take frame as is.
    const PropertyDefaults frame = join({layout(1440, 1440), appearance(1, 1),
                                         {{"SizeMode", i16(0)}, {"SourceDoc", text("")}, {"SourceItem", text("")},
                                          {"OLETypeAllowed", i16(2)}, {"Class", text("")}}});
    d.insert("UNBOUNDOBJECTFRAME", frame);
    d.insert("OBJECTFRAME", frame);
    d.insert("BOUNDOBJECTFRAME", join({frame, {{"ControlSource", text("")}}}));
    // PAGEBREAK has position, visibility and tag but no Width or Height, so it does not use
    // layout().
    d.insert("PAGEBREAK", {{"Visible", kTrue}, {"Left", i16(0)}, {"Top", i16(0)}, {"Tag", text("")}});
    return d;
}

const QHash<QString, PropertyDefaults>& defaults()
{
    // A function-local static: C++ builds it on the first call, only once even with concurrent
    // callers, and it is then shared read-only.
    static const QHash<QString, PropertyDefaults> d = makeDefaults();
    return d;
}

// A stable number for a kind Access does not define: 1000 + a hash of its
// upper-case name below 9000.
int unknownKindNumber(const QString& kind)
{
    // A 32-bit xor-then-multiply hash over the UTF-16 units of the upper-case name, so "myCtl" and
    // "MYCTL" get one number; unsigned overflow wraps. The modulo keeps the result in 1000..9999,
    // above every number in kKinds and never 0, so an unknown kind still counts as a control. Two
    // different names can share a number.
    quint32 h = 2166136261u;
    for (QChar c : kind.toUpper()) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return 1000 + int(h % 9000u);
}

} // namespace

QString nameKey(const QString& name)
{
    // Most names are ASCII and many already upper case: copy only on change.
    qsizetype i = 0;
    // First pass scans without copying until the first lower-case ASCII letter; any non-ASCII unit
    // hands the whole name to QString::toUpper for the Unicode rules. For example "TEXTBOX"
    // finishes the loop and is returned as is.
    for (; i < name.size(); ++i) {
        const char16_t u = name[i].unicode();
        if (u >= 0x80)
            return name.toUpper();
        if (u >= 'a' && u <= 'z')
            break;
    }
    if (i == name.size())
        return name;
    // Units before i are known to be ASCII and not lower case, so only the rest is converted in
    // place; "TextBox" is copied at i = 1 and becomes "TEXTBOX". A non-ASCII unit found later
    // still falls back to toUpper of the original name.
    QString key = name;
    QChar* c = key.data();
    for (; i < key.size(); ++i) {
        const char16_t u = c[i].unicode();
        if (u >= 0x80)
            return name.toUpper();
        if (u >= 'a' && u <= 'z')
            c[i] = QChar(u - 32);
    }
    return key;
}

QByteArray defaultPrintLayout()
{
    // Margins of one inch, data and layout printed, an item of 5 by 3
    // inches the size of the detail, one column, 0.25 inch between
    // columns, across then down, fast printing and datasheet on: what
    // Access writes as "PrtMip" for a report whose page setup was never
    // changed.
    static const qint32 values[14] = {1440, 1440, 1440, 1440, 0, 7200, 4320, 1, 1, 360, 0, 1953, 1, 1};
    // 56 zero bytes, then each of the 14 values is written little-endian at offset 4 * i, whatever
    // the host byte order.
    QByteArray bytes(int(sizeof values), '\0');
    for (int i = 0; i < 14; ++i)
        qToLittleEndian<qint32>(values[i], bytes.data() + 4 * i);
    return bytes;
}

bool isSectionKind(const QString& kind)
{
    static const QStringList kinds = {"FormHeader", "FormFooter", "PageHeader", "PageFooter",
                                      "BreakHeader", "BreakFooter", "Section"};
    return kinds.contains(kind, Qt::CaseInsensitive);
}

int sectionNumberOfKind(const QString& kind, int level)
{
    // Numbers 0 to 4 are fixed; each break level then takes a header and footer pair, header odd
    // and footer even, so level 0 gives 5 and 6 and level 1 gives 7 and 8. An unknown kind gives
    // -1.
    const QString k = kind.toUpper();
    if (k == "SECTION")
        return 0;
    if (k == "FORMHEADER")
        return 1;
    if (k == "FORMFOOTER")
        return 2;
    if (k == "PAGEHEADER")
        return 3;
    if (k == "PAGEFOOTER")
        return 4;
    if (k == "BREAKHEADER")
        return 5 + 2 * level;
    if (k == "BREAKFOOTER")
        return 6 + 2 * level;
    return -1;
}

QString defaultSectionName(int number)
{
    switch (number) {
    case 0: return QStringLiteral("Detail");
    case 1: return QStringLiteral("ReportHeader");
    case 2: return QStringLiteral("ReportFooter");
    case 3: return QStringLiteral("PageHeaderSection");
    case 4: return QStringLiteral("PageFooterSection");
    default: break;
    }
    // Inverse of sectionNumberOfKind for the group pairs: 7 is odd, so GroupHeader with (7 - 5) /
    // 2 = 1, and 6 gives GroupFooter0. A negative number, such as the -1 of an unknown kind,
    // yields an empty name.
    if (number < 0)
        return QString();
    return ((number % 2) ? QStringLiteral("GroupHeader%1") : QStringLiteral("GroupFooter%1")).arg((number - 5) / 2);
}

int controlTypeOfKind(const QString& kind)
{
    // An empty kind counts as not a control rather than being hashed.
    if (kind.isEmpty())
        return 0;
    // Both tables are searched linearly, ignoring case, before the hash fallback, so a listed name
    // always gets its fixed number.
    for (const KindNumber& k : kKinds)
        if (kind.compare(QLatin1String(k.kind), Qt::CaseInsensitive) == 0)
            return k.number;
    for (const char* k : kNotControls)
        if (kind.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return 0;
    return unknownKindNumber(kind);
}

bool isControlKind(const QString& kind)
{
    // Also true for unknown kinds, which receive a hashed number from 1000 up.
    return controlTypeOfKind(kind) != 0;
}

const PropertyDefaults& builtInDefaults(const QString& kind)
{
    static const PropertyDefaults none;
    // All seven section kinds share the SECTION entry; a kind absent from the table returns the
    // static empty list, so the returned reference stays valid.
    const QString key = isSectionKind(kind) ? QStringLiteral("SECTION") : kind.toUpper();
    const auto it = defaults().constFind(key);
    return it == defaults().constEnd() ? none : *it;
}

const QVariant* KindDefaults::find(const QString& key) const
{
    const auto it = byKey.constFind(key);
    // Points into byKey, so it stays valid as long as the KindDefaults does, which for
    // kindDefaults' results is the rest of the program.
    return it == byKey.constEnd() ? nullptr : &*it;
}

const KindDefaults& kindDefaults(const QString& kind)
{
    // Kind key -> defaults with keys, built once.
    static const QHash<QString, KindDefaults> all = [] {
        QHash<QString, KindDefaults> kinds;
        for (auto it = defaults().constBegin(); it != defaults().constEnd(); ++it) {
            KindDefaults& k = kinds[it.key()];
            k.list = it.value();
            for (const auto& [n, v] : k.list) {
                k.keys.append(nameKey(n));
                k.byKey.insert(k.keys.back(), v);
            }
        }
        return kinds;
    }();
    static const KindDefaults none;
    // Mirrors the lookup of builtInDefaults but uses nameKey instead of toUpper; both produce the
    // same upper-case key.
    const auto k = all.constFind(isSectionKind(kind) ? QStringLiteral("SECTION") : nameKey(kind));
    return k == all.constEnd() ? none : *k;
}

std::optional<QVariant> builtInDefault(const QString& kind, const QString& name)
{
    // The property name also goes through nameKey, so the lookup ignores case; nullopt when the
    // kind has no entry or lacks the property.
    const QVariant* v = kindDefaults(kind).find(nameKey(name));
    return v ? std::optional<QVariant>(*v) : std::nullopt;
}

} // namespace msaccess
