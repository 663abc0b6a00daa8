/*
 * Every editor option is one row of a table that ties a lowercase lookup key, a registry value
 * name, a storage kind, a pointer to a member of EditorOptions and a default given as a number or
 * as text. Defaults, lookup, get, set, reading and writing each take a row and switch on its
 * storage kind. The kind fixes both the member's type (bool, qint32, float, qint16 or QString) and
 * the form the value takes in the registry. Values are kept under HKEY_CURRENT_USER in the
 * editor's key, which is the product key with "\Editor" appended.
 */
#include "editor/foundation/EditorOptions.h"
#include "common/vb/Colors.h"

#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityResources.h"
#include "common/utility/UtilityValues.h"
#include "common/vb/Variant.h"
#include "editor/foundation/NumberText.h"

namespace foundation {

QString ProductRegistryKey(bool editor)
{
    // Computed on the first call and kept for the rest of the run, so each later call returns that
    // same text.
    static const QString key = UtilityGlobal::ProductVersionKey();
    return editor ? key + QStringLiteral("\\Editor") : key;
}

QString EditorRegistryKey()
{
    return ProductRegistryKey(true);
}

} // namespace foundation

namespace {

using S = OptionStorage;
using E = EditorOptions;

// System colours: the high bit and the system colour index.
constexpr qint64 WindowBackground = vb::vbWindowBackground;
constexpr qint64 WindowText = vb::vbWindowText;
constexpr qint64 Highlight = vb::vbHighlight;
constexpr qint64 HighlightText = vb::vbHighlightText;
constexpr qint64 ButtonFace = vb::vbButtonFace;
constexpr qint64 ButtonText = vb::vbButtonText;
constexpr qint64 InactiveCaptionText = vb::vbInactiveCaptionText;
constexpr qint64 Light3D = vb::vb3DLight;

// Keys must be lowercase, because FindEditorOption lowercases the name it is given before
// comparing. Single, YesNo and Text rows take their default from the text column; the other kinds
// take it from the number column. A row's storage kind must match the type of its member, or
// field() throws.
const std::array<OptionRow, EditorOptionCount> optionTable{{
    {"autoupdate", "AutoUpdate", S::Switch16, &E::AutoUpdate, 1, ""},
    {"propsforecolor", "PropertyForeColor", S::Color32, &E::PropertyForeColor, WindowText, ""},
    {"propsbackcolor", "PropertyBackColor", S::Color32, &E::PropertyBackColor, WindowBackground, ""},
    {"propgroupsbackcolor", "PropertyGroupBackColor", S::Color32, &E::PropertyGroupBackColor, Light3D, ""},
    {"propgroupsforecolor", "PropertyGroupForeColor", S::Color32, &E::PropertyGroupForeColor, WindowText, ""},
    {"controlselectioncolor", "ControlSelectionColor", S::Color32, &E::ControlSelectionColor, Highlight, ""},
    {"sectionselectioncolor", "SectionSelectionColor", S::Color32, &E::SectionSelectionColor, Highlight, ""},
    {"sectionselectiontextcolor", "SectionSelectionTextColor", S::Color32, &E::SectionSelectionTextColor,
     HighlightText, ""},
    {"gridcolor", "GridColor", S::Color32, &E::GridColor, Light3D, ""},
    {"gridx", "GridX", S::Single, &E::GridX, 0, "57"},
    {"gridy", "GridY", S::Single, &E::GridY, 0, "57"},
    {"rulersize", "RulerSize", S::Long32, &E::RulerSize, 227, ""},
    {"rulerbackcolor", "RulerBackColor", S::Color32, &E::RulerBackColor, WindowBackground, ""},
    {"rulerforecolor", "RulerForeColor", S::Color32, &E::RulerForeColor, WindowText, ""},
    {"toolbarbackcolor", "ToolbarBackColor", S::Color32, &E::ToolbarBackColor, ButtonFace, ""},
    {"toolbarforecolor", "ToolbarForeColor", S::Color32, &E::ToolbarForeColor, ButtonText, ""},
    {"propstbbackcolor", "PropsTBBackColor", S::Color32, &E::PropsTBBackColor, Light3D, ""},
    {"propstbforecolor", "PropsTBForeColor", S::Color32, &E::PropsTBForeColor, ButtonText, ""},
    {"maxrecentfiles", "MaxRecentFiles", S::Integer16, &E::MaxRecentFiles, 8, ""},
    {"openlastreport", "OpenLastReportAtStartup", S::YesNo, &E::OpenLastReportAtStartup, 0, "NO"},
    {"minimizeonlast", "MinimizeOnLast", S::YesNo, &E::MinimizeOnLast, 0, "NO"},
    {"propfont", "PropFont", S::Text, &E::PropFont, 0, "FONT;Tahoma;8;0;0"},
    {"tabfont", "TabFont", S::Text, &E::TabFont, 0, "FONT;Tahoma;7;0;0"},
    {"listfont", "ListFont", S::Text, &E::ListFont, 0, "FONT;Tahoma;8;0;0"},
    {"menufont", "MenuFont", S::Text, &E::MenuFont, 0, "FONT;Tahoma;8;0;0"},
    {"menucolbar", "MenuColBar", S::YesNo, &E::MenuColBar, 0, "NO"},
    {"menuleftcol", "MenuLeftCol", S::Color32, &E::MenuLeftCol, 0xFFF0F0, ""},
    {"menurightcol", "MenuRightCol", S::Color32, &E::MenuRightCol, 0xE0C0A0, ""},
    {"menuselcol", "MenuSelCol", S::Color32, &E::MenuSelCol, 0xF0D0D0, ""},
    {"menuselbrdcol", "MenuSelBrdCol", S::Color32, &E::MenuSelBrdCol, 0xA06040, ""},
    {"menufillcol", "MenuFillCol", S::Color32, &E::MenuFillCol, InactiveCaptionText, ""},
}};

// YesNo options are stored as exactly these texts. Reading compares case-sensitively with "YES",
// so any other stored text, "yes" included, reads as false.
const QString yes = QStringLiteral("YES");
const QString no = QStringLiteral("NO");

// std::get throws std::bad_variant_access when the row's member pointer is not a T member, so
// callers pick T from the storage kind.
template <typename T>
T& field(EditorOptions& options, const OptionRow& row)
{
    return options.*std::get<T EditorOptions::*>(row.field);
}

template <typename T>
const T& field(const EditorOptions& options, const OptionRow& row)
{
    return options.*std::get<T EditorOptions::*>(row.field);
}

// The default as the option holds it.
QVariant defaultValue(const OptionRow& row)
{
    // The QVariant carries the member's own type, so SetEditorOption and the registry fallbacks
    // get values already in that type.
    switch (row.storage) {
    case S::Switch16: return row.defaultNumber != 0;
    case S::Long32:
    // Going through quint32 first turns a number with the high bit set into a negative qint32, the
    // form in which the member holds it.
    case S::Color32: return qint32(quint32(row.defaultNumber));
    // For example, "57" gives 57.0f, and text that does not read as a number gives 0.
    case S::Single: return float(foundation::ReadDecimal(QString::fromLatin1(row.defaultText)).value_or(0));
    case S::Integer16: return qint16(row.defaultNumber);
    case S::YesNo: return QString::fromLatin1(row.defaultText) == yes;
    case S::Text: return QString::fromLatin1(row.defaultText);
    }
    // Reached only for a storage value outside the enumeration; the result is then an invalid
    // QVariant.
    return {};
}

} // namespace

EditorOptions EditorOptions::Defaults()
{
    EditorOptions options;
    // Defaults pass through SetEditorOption, so they get the same conversions as values set by a
    // caller.
    for (const OptionRow& row : optionTable)
        SetEditorOption(options, row, defaultValue(row));
    return options;
}

const std::array<OptionRow, EditorOptionCount>& EditorOptionTable()
{
    return optionTable;
}

const OptionRow* FindEditorOption(const QString& name)
{
    // Matching ignores case: "GridX" becomes "gridx" and finds its row. A name with no row gives
    // nullptr.
    const QString key = name.toLower();
    for (const OptionRow& row : optionTable) {
        if (key == QLatin1String(row.key))
            return &row;
    }
    return nullptr;
}

QVariant GetEditorOption(const EditorOptions& options, const OptionRow& row)
{
    // The value comes back in the member's type, for example bool for a YesNo option rather than
    // its "YES" text.
    return std::visit([&](auto member) { return QVariant::fromValue(options.*member); }, row.field);
}

void SetEditorOption(EditorOptions& options, const OptionRow& row, const QVariant& value)
{
    switch (row.storage) {
    case S::Switch16:
    case S::YesNo: field<bool>(options, row) = vb::CBool(value); break;
    case S::Long32:
    case S::Color32: field<qint32>(options, row) = vb::CLng(value); break;
    case S::Single: field<float>(options, row) = vb::CSng(value); break;
    case S::Integer16: field<qint16>(options, row) = vb::CInt(value); break;
    case S::Text: field<QString>(options, row) = vb::CStr(value); break;
    }
}

void ReadEditorOption(EditorOptions& options, const OptionRow& row)
{
    using namespace UtilityGlobal;
    const QString name = QString::fromLatin1(row.registryName);
    const QVariant fallback = defaultValue(row);
    switch (row.storage) {
    case S::Switch16:
        // Stored as a 16-bit integer, and any value other than 0 reads as on. When the value is
        // absent, the default is passed as 1 or 0.
        field<bool>(options, row) = ReadRegistryInteger(HKEY_CURRENT_USER, foundation::EditorRegistryKey(), name, qint16(fallback.toBool() ? 1 : 0), true) != 0;
        break;
    case S::Long32:
        field<qint32>(options, row) =
            ReadRegistryLong(HKEY_CURRENT_USER, foundation::EditorRegistryKey(), name, fallback.value<qint32>(), true);
        break;
    case S::Color32: {
        // A colour stored before colours were checked (-1) painted the
        // grid black at every start.
        const qint32 stored = ReadRegistryLong(HKEY_CURRENT_USER, foundation::EditorRegistryKey(), name, fallback.value<qint32>(), true);
        // For example, a stored -1 is not a known colour, so the row's default is used instead.
        field<qint32>(options, row) = vb::isKnownColor(stored) ? stored : fallback.value<qint32>();
        break;
    }
    case S::Single: // written with ".", read in either form
        // When the value is absent, the row's default text (for example "57") is parsed the same
        // way as a stored text.
        field<float>(options, row) = float(ParseDouble(
            ReadRegistryString(HKEY_CURRENT_USER, foundation::EditorRegistryKey(), name, QString::fromLatin1(row.defaultText), true)));
        break;
    case S::Integer16:
        field<qint16>(options, row) =
            ReadRegistryInteger(HKEY_CURRENT_USER, foundation::EditorRegistryKey(), name, fallback.value<qint16>(), true);
        break;
    case S::YesNo:
        field<bool>(options, row) =
            ReadRegistryString(HKEY_CURRENT_USER, foundation::EditorRegistryKey(), name, QString::fromLatin1(row.defaultText), true)
            == yes;
        break;
    case S::Text:
        field<QString>(options, row) =
            ReadRegistryString(HKEY_CURRENT_USER, foundation::EditorRegistryKey(), name, QString::fromLatin1(row.defaultText), true);
        break;
    }
}

bool WriteEditorOption(const EditorOptions& options, const OptionRow& row)
{
    QVariant stored;
    switch (row.storage) {
    // Written in the same 16-bit 1/0 form that ReadEditorOption reads back.
    case S::Switch16: stored = qint16(field<bool>(options, row) ? 1 : 0); break;
    case S::Long32:
    case S::Color32: stored = field<qint32>(options, row); break;
    case S::Single: stored = foundation::SingleToText(field<float>(options, row)); break;
    case S::Integer16: stored = field<qint16>(options, row); break;
    // Written as the "YES"/"NO" texts above, so ReadEditorOption's exact comparison reads them
    // back as the same value.
    case S::YesNo: stored = field<bool>(options, row) ? yes : no; break;
    case S::Text: stored = field<QString>(options, row); break;
    }
    // The result is whatever the registry write answers; the value in options is left unchanged
    // either way.
    return UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, foundation::EditorRegistryKey(), QString::fromLatin1(row.registryName),
                                             stored);
}
