/*
 * Holds the property tables of the three object kinds and the conversions between file text,
 * script values and typed values that PropertyBag relies on. Each table is built once into an
 * index by lower-cased name and by attribute; findProperty, findAttribute and transientAttributes
 * read those indexes, and LowerName lowers a looked-up name without allocating. File text goes
 * through valueFromText, or first through plainValueFromBytes, which settles plain numbers and
 * exact True/False from raw bytes and answers none otherwise. coerceValue sends strings down the
 * same text path and other values through the vb conversions.
 */
#include "common/engine/PropertyTable.h"

#include "common/engine/LowerName.h"

#include "common/vb/Variant.h"

#include <QHash>

#include <algorithm>

#include <charconv>
#include <cmath>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

using VK = ValueKind;

// Shorthands for defaults: each wraps its argument in the QVariant type a ValueKind is stored as,
// qint16 for Integer, qint32 for Long, bool for Boolean, QString for Text, float for Single and
// double for Double.
QVariant I(qint16 v) { return QVariant::fromValue<qint16>(v); }
QVariant L(qint32 v) { return QVariant::fromValue<qint32>(v); }
QVariant B(bool v) { return QVariant(v); }
QVariant S(const char* v) { return QVariant(QString::fromLatin1(v)); }
QVariant F(float v) { return QVariant::fromValue<float>(v); }
QVariant D(double v) { return QVariant(v); }

// Report properties. Two names may share one attribute, as Name and ReportName or PageColumns and
// ColumnCount: both names are found, while the attribute maps to the row listed first.
const std::vector<PropertyDef>& reportDefs()
{
    // A function-local static, built on the first call and kept for the process, so the
    // PropertyDef addresses the indexes hold stay valid.
    static const std::vector<PropertyDef> defs = {
        {"Name", "name", VK::Text, S("")},
        {"ReportName", "name", VK::Text, S("")},
        {"Description", "description", VK::Text, S("")},
        {"LeftMargin", "leftmargin", VK::Long, L(1134), PropTwips},
        {"RightMargin", "rightmargin", VK::Long, L(1134), PropTwips},
        {"TopMargin", "topmargin", VK::Long, L(1134), PropTwips},
        {"BottomMargin", "bottommargin", VK::Long, L(1134), PropTwips},
        {"PageOrientation", "pageorientation", VK::Integer, I(1)},
        {"PaperWidth", "paperwidth", VK::Double, D(0)},
        {"PaperHeight", "paperheight", VK::Double, D(0)},
        {"PageSize", "pagesize", VK::Integer, I(9)},
        {"PageHeader", "pageheader", VK::Integer, I(0)},
        {"PageFooter", "pagefooter", VK::Integer, I(0)},
        {"PrinterName", "printername", VK::Text, S("")},
        {"Duplex", "duplex", VK::Integer, I(1)},
        {"Connect", "connect", VK::Text, S("")},
        {"SystemDB", "systemdb", VK::Text, S("")},
        {"User", "user", VK::Text, S("")},
        {"Password", "password", VK::Text, S("")},
        {"Connection", "connection", VK::Text, S("")},
        {"RecordSource", "recordsource", VK::Text, S("")},
        {"Filter", "filter", VK::Text, S("")},
        {"PageDataOnly", "pagedataonly", VK::Boolean, B(false)},
        {"FirstPagePaperTray", "firstpagepapertray", VK::Integer, I(-1)},
        {"PaperSource", "papersource", VK::Integer, I(0)},
        {"AlignToGrid", "aligntogrid", VK::Boolean, B(true)},
        {"ShowGrid", "showgrid", VK::Boolean, B(true)},
        {"Alignment", "alignment", VK::Integer, I(0)},
        {"FontName", "fontname", VK::Text, S("Tahoma")},
        {"FontSize", "fontsize", VK::Single, F(10)},
        {"FontBold", "fontbold", VK::Boolean, B(false)},
        {"FontItalic", "fontitalic", VK::Boolean, B(false)},
        {"FontUnderline", "fontunderline", VK::Boolean, B(false)},
        {"PageColumns", "pagecolumns", VK::Integer, I(1)},
        {"ColumnCount", "pagecolumns", VK::Integer, I(1)}, // the design view's name for it
        {"ColumnSpacing", "columnspacing", VK::Long, L(0), PropTwips},
        {"ColumnHeight", "columnheight", VK::Long, L(0), PropTwips},
        {"ColumnWidth", "columnwidth", VK::Long, L(0), PropTwips},
        {"ColumnLayout", "columnlayout", VK::Integer, I(0)},
        {"RowSpacing", "rowspacing", VK::Long, L(0), PropTwips},
        {"Picture", "picture", VK::Text, S("")},
        {"PictureType", "picturetype", VK::Integer, I(0)},
        {"PictureTiling", "picturetiling", VK::Boolean, B(false)},
        {"PictureSizeMode", "picturesizemode", VK::Integer, I(0)},
        {"PictureAlignment", "picturealignment", VK::Integer, I(2)},
        {"PicturePages", "picturepages", VK::Integer, I(0)},
        {"IgnoreErrors", "ignoreerrors", VK::Boolean, B(true)},
        {"IgnoreEmptyPages", "ignoreemptypages", VK::Boolean, B(false)},
        {"IgnorePrinterMargins", "ignoreprintermargins", VK::Boolean, B(false)},
        {"RepeatCount", "repeatcount", VK::Integer, I(1)},
        {"CloseOnNoData", "closeonnodata", VK::Boolean, B(false)},
        {"Tag", "tag", VK::Text, S("")},
        {"PlugIns", "plugins", VK::Text, S("")},
        {"PassToSubProps", "passtosubprops", VK::Text, S("")},
        {"Version", "version", VK::Long, L(0)},
        {"ReportWidth", "reportwidth", VK::Long, L(0), PropTwips},
        // Session state of the editor and the preview.
        {"EditInPreview", "editinpreview", VK::Boolean, B(false), PropTransient},
        {"NeedRefresh", "needrefresh", VK::Boolean, B(false), PropTransient},
        {"ParseFromEdit", "parsefromedit", VK::Boolean, B(false), PropTransient},
        {"Language", "language", VK::Integer, I(1), PropTransient},
        {"GetFriendObject", "getfriendobject", VK::Text, S("SortedControls"), PropTransient},
        {"PreviewPage", "previewpage", VK::Long, L(1), PropTransient},
        {"PageAfterRefresh", "pageafterrefresh", VK::Long, L(1), PropTransient},
        {"PreviewMessage", "previewmessage", VK::Long, L(0), PropTransient},
    };
    return defs;
}

// Section properties; HighLighted is transient, so a write of it reports Transient.
const std::vector<PropertyDef>& sectionDefs()
{
    static const std::vector<PropertyDef> defs = {
        {"Name", "name", VK::Text, S("")},
        {"GroupHeader", "groupheader", VK::Boolean, B(true)},
        {"GroupFooter", "groupfooter", VK::Boolean, B(true)},
        {"GroupBy", "groupby", VK::Integer, I(0)},
        {"GroupInterval", "groupinterval", VK::Integer, I(1)},
        {"ValueSource", "valuesource", VK::Text, S("")},
        {"SortingDesc", "sortingdesc", VK::Boolean, B(false)},
        {"KeepTogether", "keeptogether", VK::Integer, I(0)},
        {"BigSection", "bigsection", VK::Boolean, B(false)},
        {"StartAtPage", "startatpage", VK::Integer, I(0)},
        {"IsGroup", "isgroup", VK::Boolean, B(true)},
        {"SpecialEffect", "specialeffect", VK::Integer, I(0)},
        {"Visible", "visible", VK::Boolean, B(true)},
        {"BackColor", "backcolor", VK::Long, L(16777215)},
        {"BackStyle", "backstyle", VK::Integer, I(0)},
        {"BorderColor", "bordercolor", VK::Long, L(0)},
        {"BorderStyle", "borderstyle", VK::Integer, I(0)},
        {"Height", "height", VK::Long, L(0), PropTwips},
        {"Width", "width", VK::Long, L(0), PropTwips},
        {"Tag", "tag", VK::Text, S("")},
        {"CanGrow", "cangrow", VK::Boolean, B(false)},
        {"CanShrink", "canshrink", VK::Boolean, B(false)},
        {"ForceNewPage", "forcenewpage", VK::Integer, I(0)},
        {"NewRowOrCol", "newroworcol", VK::Integer, I(0)},
        {"KeepSectionTogether", "keepsectiontogether", VK::Boolean, B(false)},
        {"RepeatSection", "repeatsection", VK::Boolean, B(false)},
        {"PrintCondition", "printcondition", VK::Text, S("")},
        {"EventSectionBefore", "eventsectionbefore", VK::Text, S("")},
        {"EventSectionAfter", "eventsectionafter", VK::Text, S("")},
        {"HighLighted", "highlighted", VK::Boolean, B(false), PropTransient},
    };
    return defs;
}

// Control properties. Left, Top, Width and Height are twips, kept as whole numbers within
// 0..MaxTwips; SourceDoc is a second name for the sourcedocument attribute.
const std::vector<PropertyDef>& controlDefs()
{
    static const std::vector<PropertyDef> defs = {
        {"Left", "left", VK::Long, L(0), PropTwips},
        {"Top", "top", VK::Long, L(0), PropTwips},
        {"Width", "width", VK::Long, L(0), PropTwips},
        {"Height", "height", VK::Long, L(0), PropTwips},
        {"BackColor", "backcolor", VK::Long, L(16777215)},
        {"BackStyle", "backstyle", VK::Integer, I(0)},
        {"BorderColor", "bordercolor", VK::Long, L(0)},
        {"BorderStyle", "borderstyle", VK::Integer, I(0)},
        {"BorderWidth", "borderwidth", VK::Integer, I(1)},
        {"SpecialEffect", "specialeffect", VK::Integer, I(0)},
        {"ForeColor", "forecolor", VK::Long, L(0)},
        {"FontName", "fontname", VK::Text, S("")},
        {"FontSize", "fontsize", VK::Single, F(10)},
        {"FontBold", "fontbold", VK::Boolean, B(false)},
        {"FontItalic", "fontitalic", VK::Boolean, B(false)},
        {"FontUnderline", "fontunderline", VK::Boolean, B(false)},
        {"FontWeight", "fontweight", VK::Integer, I(400)},
        {"Alignment", "alignment", VK::Integer, I(0)},
        {"Caption", "caption", VK::Text, S("")},
        {"ValueSource", "valuesource", VK::Text, S("")},
        {"Format", "format", VK::Text, S("")},
        {"DecimalPlaces", "decimalplaces", VK::Integer, I(-1)},
        {"HTMLFormat", "htmlformat", VK::Boolean, B(false)},
        {"CanGrow", "cangrow", VK::Boolean, B(false)},
        {"CanShrink", "canshrink", VK::Boolean, B(false)},
        {"Visible", "visible", VK::Boolean, B(true)},
        {"VisibleInEditor", "visibleineditor", VK::Boolean, B(true)},
        {"HideDuplicates", "hideduplicates", VK::Boolean, B(false)},
        {"RunningSum", "runningsum", VK::Integer, I(0)},
        {"PrintCondition", "printcondition", VK::Text, S("")},
        {"Tag", "tag", VK::Text, S("")},
        {"Group", "group", VK::Long, L(0)},
        {"CheckedChar", "checkedchar", VK::Text, S("")},
        {"Shape", "shape", VK::Integer, I(0)},
        {"SlantUp", "slantup", VK::Boolean, B(false)},
        {"Picture", "picture", VK::Text, S("")},
        {"PictureType", "picturetype", VK::Integer, I(0)},
        {"PictureAlignment", "picturealignment", VK::Integer, I(2)},
        {"PictureTiling", "picturetiling", VK::Boolean, B(false)},
        {"SizeMode", "sizemode", VK::Integer, I(0)},
        {"FlipHorizontal", "fliphorizontal", VK::Boolean, B(false)},
        {"FlipVertical", "flipvertical", VK::Boolean, B(false)},
        {"SourceObject", "sourceobject", VK::Text, S("")},
        {"SourceDocument", "sourcedocument", VK::Text, S("")},
        {"SourceDoc", "sourcedocument", VK::Text, S("")},
        {"OLEType", "oletype", VK::Integer, I(0)},
        {"OLEFileID", "olefileid", VK::Integer, I(0)},
        {"LinkChildFields", "linkchildfields", VK::Text, S("")},
        {"LinkMasterFields", "linkmasterfields", VK::Text, S("")},
        {"BarcodeType", "barcodetype", VK::Integer, I(0)},
        {"EditControlIndex", "editcontrolindex", VK::Long, L(0), PropTransient},
        {"HighLighted", "highlighted", VK::Boolean, B(false), PropTransient},
    };
    return defs;
}

struct Index {
    // The keys are the table names lower-cased, matching the form LowerName gives a looked-up
    // name.
    QHash<QString, const PropertyDef*> byName;             // lower-case name
    // Views into the table's string literals, with one entry per attribute even when several names
    // share it.
    std::unordered_map<std::string_view, const PropertyDef*> byAttribute;
    // Filled from byAttribute, so its order is that map's, not the table's.
    std::vector<std::string_view> transient; // attributes whose property is transient
};

Index buildIndex(const std::vector<PropertyDef>& defs)
{
    Index index;
    for (const PropertyDef& def : defs) {
        // QString::toLower here and the ASCII lowering in LowerName agree because every table name
        // is ASCII.
        index.byName.insert(QString::fromLatin1(def.name).toLower(), &def);
        index.byAttribute.emplace(def.attribute, &def); // first spelling wins
    }
    for (const auto& [attribute, def] : index.byAttribute)
        if (def->flags & PropTransient)
            index.transient.push_back(attribute);
    return index;
}

const Index& indexFor(ObjectKind kind)
{
    // Each index is built once, on the first call, and the language makes that initialisation
    // thread-safe.
    static const Index report = buildIndex(reportDefs());
    static const Index section = buildIndex(sectionDefs());
    static const Index control = buildIndex(controlDefs());
    switch (kind) {
    case ObjectKind::Report: return report;
    case ObjectKind::Section: return section;
    // Control and any value outside the enum both give the control index.
    case ObjectKind::Control: break;
    }
    return control;
}

// The text's characters in buffer when all are among `allowed` (ASCII) and
// they fit; the number a file holds is written in these. Size 0 otherwise.
template <size_t Capacity>
size_t plainAscii(const QString& text, std::string_view allowed, char (&buffer)[Capacity])
{
    const qsizetype size = text.size();
    // Empty text and text longer than the buffer both fail, so callers need no bounds check of
    // their own.
    if (size == 0 || size_t(size) > Capacity)
        return 0;
    const QChar* in = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i].unicode();
        // A non-ASCII character, or an ASCII one outside the allowed set, ends the scan. The
        // buffer is not terminated: only the returned count of it is meaningful.
        if (c >= 0x80 || allowed.find(char(c)) == std::string_view::npos)
            return 0;
        buffer[i] = char(c);
    }
    return size_t(size);
}

// A whole number in plain digits ("1440", "-1"), read without the general
// conversion that a file of thousands of controls would pay for each value.
bool plainWhole(const QString& text, qint64* out)
{
    // Twenty characters hold any qint64, "-9223372036854775808" included; longer texts go the
    // general way.
    char buffer[20];
    const size_t size = plainAscii(text, "-0123456789", buffer);
    if (size == 0)
        return false;
    // from_chars must use every character: "12-3" stops early, "-" alone is an error, and a value
    // beyond qint64 fails as out of range; in each case the caller tries the general conversion.
    const auto [end, error] = std::from_chars(buffer, buffer + size, *out);
    return error == std::errc() && end == buffer + size;
}

bool boolFromText(const QString& text, bool* ok)
{
    // Trimmed and case-insensitive, so " TRUE " is true. Any other text is read as a number: "0"
    // gives false, "-1" or "2" true, and "yes" fails with ok false.
    const QString t = text.trimmed();
    *ok = true;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool numeric = false;
    const double d = numberFromText(t, &numeric);
    *ok = numeric;
    return numeric && d != 0;
}

// Whole numbers from text such as "1440", "1440.5" or "-1"; halves to even.
bool wholeFromText(const QString& text, qint64 min, qint64 max, qint64* out)
{
    qint64 v = 0;
    // Three tries, fastest first: plain digits, then QString::toLongLong of the trimmed text
    // (which accepts blanks and a "+"), then a number with a fraction or exponent, rounded half to
    // even.
    bool ok = plainWhole(text, &v);
    const QString t = ok ? QString() : text.trimmed();
    if (!ok)
        v = t.toLongLong(&ok);
    if (!ok) {
        const double d = numberFromText(t, &ok);
        if (!ok || !std::isfinite(d))
            return false;
        // For example 2.5 gives 2, 3.5 gives 4 and "1440.5" gives 1440.
        const double r = vb::roundHalfEven(d);
        // The range is checked on the double before the cast, which a value such as 1e30 would
        // otherwise overflow.
        if (r < double(min) || r > double(max))
            return false;
        v = qint64(r);
    }
    // The first two tries are range-checked here too: "40000" read as Integer fails.
    if (v < min || v > max)
        return false;
    *out = v;
    return true;
}

// The shortest text that reads back as the same number, always with ".".
template <typename T>
QString shortestText(T v)
{
    char buffer[64];
    // to_chars with no format or precision gives the shortest text that reads back to the same
    // value, in the C locale: 10.0f gives "10" and 0.1 gives "0.1".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

// A name of at most BufferSize characters, all ASCII, is lowered into m_buffer, and m_text wraps
// that buffer without copying it; anything else takes QString::toLower. For "LeftMargin" the
// buffer holds "leftmargin" and no string is allocated.
LowerName::LowerName(const QString& name)
{
    const qsizetype size = name.size();
    if (size <= BufferSize) {
        const QChar* in = name.constData();
        qsizetype i = 0;
        // Only A to Z change, which matches toLower for ASCII; the loop stops at the first
        // character of 0x80 or above.
        for (; i < size && in[i].unicode() < 0x80; ++i) {
            const char16_t c = in[i].unicode();
            m_buffer[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        }
        // Reaching the end means every character was ASCII; otherwise the partly filled buffer is
        // ignored.
        if (i == size) {
            m_text = QString::fromRawData(reinterpret_cast<const QChar*>(m_buffer), size);
            return;
        }
    }
    m_text = name.toLower();
}

const PropertyDef* findProperty(ObjectKind kind, const QString& name)
{
    // The lowered text lives in lower's buffer and is used only within this call.
    const LowerName lower(name);
    return indexFor(kind).byName.value(lower.text(), nullptr);
}

const PropertyDef* findAttribute(ObjectKind kind, std::string_view attribute)
{
    // Bytes must match exactly, so callers pass the lower-case attribute that attributeForName
    // gives.
    const auto& map = indexFor(kind).byAttribute;
    const auto it = map.find(attribute);
    return it == map.end() ? nullptr : it->second;
}

const std::vector<std::string_view>& transientAttributes(ObjectKind kind)
{
    return indexFor(kind).transient;
}

double numberFromText(const QString& text, bool* ok)
{
    // Digits, point, sign and exponent are read directly, correctly
    // rounded as the general conversion rounds them; every other text
    // (blanks, a leading "+", "inf", too long) is left to that conversion.
    char buffer[64];
    // A leading "+" is sent to the general path, while an exponent sign, as in "1e+5", stays on
    // the fast path.
    if (const size_t size = plainAscii(text, "-.0123456789eE+", buffer); size > 0 && buffer[0] != '+') {
        double value = 0;
        const auto [end, error] = std::from_chars(buffer, buffer + size, value);
        // Partial reads and out-of-range values such as "1e999" drop to the general conversion
        // below.
        if (error == std::errc() && end == buffer + size) {
            *ok = true;
            return value;
        }
    }
    return text.trimmed().toDouble(ok);
}

namespace {

// The bytes as a number of `T` when they are only digits and signs ("-",
// and for a fraction "." and an exponent) and the whole of them reads as one.
template <typename T>
std::optional<T> plainNumber(std::string_view bytes)
{
    // More than 64 bytes is never read here; the caller's general conversion still handles it.
    if (bytes.empty() || bytes.size() > 64)
        return std::nullopt;
    for (const char c : bytes) {
        // No "+" is allowed anywhere, so "1e+5" is left to the text path; whole numbers allow no
        // ".", so "12.0" is left there too.
        const bool allowed = (c >= '0' && c <= '9') || c == '-'
            || (std::is_floating_point_v<T> && (c == '.' || c == 'e' || c == 'E'));
        if (!allowed)
            return std::nullopt;
    }
    T value{};
    const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
    if (error != std::errc() || end != bytes.data() + bytes.size())
        return std::nullopt;
    return value;
}

} // namespace

// An empty result means the bytes are not settled here, not that they failed: the caller then
// converts the text the general way.
std::optional<QVariant> plainValueFromBytes(const PropertyDef& def, std::string_view bytes)
{
    // The characters and rules of numberFromText's and wholeFromText's own
    // fast ways; a sign "+" is left to the general conversion.
    if (def.flags & PropTwips) {
        const std::optional<double> d = plainNumber<double>(bytes);
        if (!d || !std::isfinite(*d))
            return std::nullopt;
        // Same rounding and bounds as setFromFile's twips path, so both routes store the same
        // qint32 for the same text.
        return QVariant::fromValue<qint32>(qint32(std::clamp(vb::roundHalfEven(*d), 0.0, double(MaxTwips))));
    }
    switch (def.kind) {
    case ValueKind::Text:
        return std::nullopt;
    case ValueKind::Boolean:
        // Only these exact spellings, which valueToText writes, are read here; "true" or "-1" go
        // the general way.
        if (bytes == "True")
            return QVariant(true);
        if (bytes == "False")
            return QVariant(false);
        return std::nullopt;
    case ValueKind::Integer: {
        const std::optional<qint64> v = plainNumber<qint64>(bytes);
        // A number outside the 16-bit range is left to the general path, which fails it.
        if (!v || *v < -32768 || *v > 32767)
            return std::nullopt;
        return QVariant::fromValue<qint16>(qint16(*v));
    }
    case ValueKind::Long: {
        // Colours are written both as signed and as unsigned 32-bit numbers.
        const std::optional<qint64> v = plainNumber<qint64>(bytes);
        // 4294967295 passes through quint32 to the qint32 -1, while 16777215 stays 16777215.
        if (!v || *v < -2147483648LL || *v > 4294967295LL)
            return std::nullopt;
        return QVariant::fromValue<qint32>(qint32(quint32(*v)));
    }
    case ValueKind::Single:
    case ValueKind::Double: {
        const std::optional<double> d = plainNumber<double>(bytes);
        if (!d || !std::isfinite(*d))
            return std::nullopt;
        return def.kind == ValueKind::Single ? QVariant::fromValue<float>(float(*d)) : QVariant(*d);
    }
    }
    return std::nullopt;
}

QVariant valueFromText(ValueKind kind, const QString& text, bool* ok)
{
    *ok = true;
    qint64 whole = 0;
    switch (kind) {
    case ValueKind::Text:
        // A Text property takes any text, the empty one included, with ok true.
        return text;
    case ValueKind::Boolean: {
        const bool b = boolFromText(text, ok);
        return *ok ? QVariant(b) : QVariant();
    }
    case ValueKind::Integer:
        // True and False read as -1 and 0, the numbers of a Boolean, before any number is tried.
        if (text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return QVariant::fromValue<qint16>(-1);
        if (text.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return QVariant::fromValue<qint16>(0);
        *ok = wholeFromText(text, -32768, 32767, &whole);
        return *ok ? QVariant::fromValue<qint16>(qint16(whole)) : QVariant();
    case ValueKind::Long:
        if (text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return QVariant::fromValue<qint32>(-1);
        if (text.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return QVariant::fromValue<qint32>(0);
        // Colours are written both as signed and as unsigned 32-bit numbers.
        *ok = wholeFromText(text, -2147483648LL, 4294967295LL, &whole);
        return *ok ? QVariant::fromValue<qint32>(qint32(quint32(whole))) : QVariant();
    case ValueKind::Single:
    case ValueKind::Double: {
        const double d = numberFromText(text, ok);
        // Infinity and NaN are refused, so this path returns no infinite or NaN value.
        if (!*ok || !std::isfinite(d)) {
            *ok = false;
            return {};
        }
        return kind == ValueKind::Single ? QVariant::fromValue<float>(float(d)) : QVariant(d);
    }
    }
    *ok = false;
    // Reached only with a kind outside the enum.
    return {};
}

QVariant coerceValue(ValueKind kind, const QVariant& value, bool* ok)
{
    *ok = true;
    // Strings and byte arrays take the file's text rules, so "True" or "1440.5" written from
    // script converts as it would from a file.
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return valueFromText(kind, value.toString(), ok);
    // Other values go through the vb conversions; a vb::Error from any of them makes the result
    // invalid with ok false.
    try {
        switch (kind) {
        case ValueKind::Text: return vb::CStr(value);
        case ValueKind::Integer: return QVariant::fromValue<qint16>(vb::CInt(value));
        case ValueKind::Long: return QVariant::fromValue<qint32>(vb::CLng(value));
        case ValueKind::Single: return QVariant::fromValue<float>(vb::CSng(value));
        case ValueKind::Double: return QVariant(vb::CDbl(value));
        case ValueKind::Boolean: return QVariant(vb::CBool(value));
        }
    } catch (const vb::Error&) {
    }
    *ok = false;
    return {};
}

// Bool, Float and Double come out in forms that the readers above take back directly.
QString valueToText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Float: return shortestText(value.toFloat());
    case QMetaType::Double: return shortestText(value.toDouble());
    case QMetaType::QString: return value.toString();
    default: break;
    }
    // Remaining types: invalid or Null give empty text, others go through vb::CStr, and a value
    // CStr rejects falls back to QVariant::toString.
    if (!value.isValid() || vb::isNull(value))
        return {};
    try {
        return vb::CStr(value);
    } catch (const vb::Error&) {
        return value.toString();
    }
}

QVariant missingPropertyValue()
{
    // The value read gives for a name that is neither in the table nor stored.
    return QStringLiteral("#NAME");
}

std::string attributeForName(const QString& name)
{
    // QString::toStdString gives UTF-8, so an ASCII name maps byte for byte to the table's
    // lower-case attribute.
    return name.toLower().toStdString();
}

} // namespace engine
