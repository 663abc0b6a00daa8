/*
 * Maps a control type to the list of property names that control type exposes, with one fixed list
 * per known type. Each list is built fresh on every call from string literals, so a caller may
 * change what it gets back. Any type not listed, such as 0 or an unknown number, gets the full
 * list of every property.
 */
#include "editor/shell/ControlPropertyNames.h"

namespace shell {

namespace {

// The literals are ASCII names, which QLatin1String takes over without conversion.
QStringList fromLiterals(std::initializer_list<const char*> names)
{
    QStringList list;
    list.reserve(qsizetype(names.size()));
    for (const char* name : names)
        list.append(QLatin1String(name));
    return list;
}

} // namespace

// The full list, also returned by ControlPropertyNames for any type it does not know.
QStringList ControlPropertyNamesAll()
{
    return fromLiterals({
        "Alignment", "BackStyle", "BorderStyle", "BorderWidth", "ControlType", "FontWeight",
        "PictureAlignment", "PictureType", "RunningSum", "SizeMode", "SpecialEffect", "SectionType",
        "AutoSize", "CanGrow", "CanShrink", "FontBold", "FontItalic", "FontUnderline",
        "HideDuplicates", "PictureTiling", "SlantUp", "Visible", "DecimalPlaces", "FontSize",
        "OLEFileID", "OLEType", "BackColor", "BorderColor", "ForeColor", "TextColor",
        "Left", "Top", "Width", "Height", "Caption", "PrintCondition",
        "FontName", "Format", "Picture", "SourceDocument", "Tag", "ValueSource",
        "SourceObject", "LinkChildFields", "LinkMasterFields", "FlipHorizontal", "FlipVertical",
    });
}

QStringList ControlPropertyNames(qint32 controlType)
{
    switch (controlType) {
    case 100: // label
        // Of the fixed lists, only the label's has Caption but neither ValueSource nor Format.
        return fromLiterals({
            "Alignment", "BackStyle", "BorderStyle", "BorderWidth", "ControlType", "FontWeight",
            "SpecialEffect", "SectionType", "CanGrow", "CanShrink", "FontBold", "FontItalic",
            "FontUnderline", "Visible", "FontSize", "BackColor", "BorderColor", "ForeColor",
            "Left", "Top", "Width", "Height", "Caption", "PrintCondition", "FontName", "Tag",
        });
    case 101: // rectangle
    case 107: // kept from converted reports
        // Types 101 and 107 share one list without any font name or weight, although it includes
        // FontSize.
        return fromLiterals({
            "BackStyle", "BorderStyle", "BorderWidth", "ControlType", "SpecialEffect", "SectionType",
            "CanGrow", "CanShrink", "Visible", "FontSize", "BackColor", "BorderColor",
            "Left", "Top", "Width", "Height", "PrintCondition", "Tag",
        });
    case 102: // line
        // A line has no back colour or back style. SlantUp appears in this list and in no other
        // per-type list.
        return fromLiterals({
            "BorderStyle", "BorderWidth", "ControlType", "SectionType", "CanGrow", "CanShrink",
            "SlantUp", "Visible", "BorderColor", "Left", "Top", "Width", "Height",
            "PrintCondition", "Tag",
        });
    case 103: // image
        // Of the per-type lists, only the image's and the text box's include Picture.
        // FlipHorizontal and FlipVertical also appear for the object frame.
        return fromLiterals({
            "BackStyle", "BorderStyle", "BorderWidth", "ControlType", "PictureAlignment", "PictureType",
            "SizeMode", "SpecialEffect", "SectionType", "PictureTiling", "Visible", "OLEFileID",
            "OLEType", "BackColor", "BorderColor", "Left", "Top", "Width", "Height",
            "PrintCondition", "Picture", "Tag", "ValueSource", "FlipHorizontal", "FlipVertical",
        });
    case 105: // option button
    case 106: // check box
        // Option buttons and check boxes share one list, which includes both Caption and
        // ValueSource.
        return fromLiterals({
            "BackStyle", "BorderStyle", "BorderWidth", "ControlType", "FontWeight", "SpecialEffect",
            "SectionType", "FontBold", "FontItalic", "FontUnderline", "Visible", "FontSize",
            "BackColor", "BorderColor", "ForeColor", "Left", "Top", "Width", "Height",
            "Caption", "PrintCondition", "FontName", "Tag", "ValueSource",
        });
    case 109: // text box
        // Of the per-type lists, only the text box's has RunningSum and DecimalPlaces.
        // HideDuplicates and Format it shares with the barcode.
        return fromLiterals({
            "Alignment", "BackStyle", "BorderStyle", "BorderWidth", "ControlType", "FontWeight",
            "RunningSum", "SpecialEffect", "SectionType", "CanGrow", "CanShrink", "FontBold",
            "FontItalic", "FontUnderline", "HideDuplicates", "Visible", "DecimalPlaces", "FontSize",
            "BackColor", "BorderColor", "ForeColor", "Left", "Top", "Width", "Height",
            "PrintCondition", "FontName", "Format", "Picture", "Tag", "ValueSource",
        });
    case 112: // sub-report
        // Of the per-type lists, only the sub-report's has SourceObject, LinkChildFields and
        // LinkMasterFields.
        return fromLiterals({
            "BackStyle", "BorderStyle", "BorderWidth", "ControlType", "SpecialEffect", "SectionType",
            "CanGrow", "CanShrink", "Visible", "BackColor", "BorderColor", "ForeColor",
            "Left", "Top", "Width", "Height", "PrintCondition", "Tag",
            "SourceObject", "LinkChildFields", "LinkMasterFields",
        });
    case 114: // object frame
        // Like the image list, but with SourceDocument and ForeColor instead of Picture and
        // ValueSource.
        return fromLiterals({
            "BackStyle", "BorderStyle", "BorderWidth", "ControlType", "PictureAlignment", "PictureType",
            "SizeMode", "SpecialEffect", "SectionType", "PictureTiling", "Visible", "OLEFileID",
            "OLEType", "BackColor", "BorderColor", "ForeColor", "Left", "Top", "Width", "Height",
            "PrintCondition", "SourceDocument", "Tag", "FlipHorizontal", "FlipVertical",
        });
    case 118: // page break
        // A page break has only position, size, visibility, section, condition and tag.
        return fromLiterals({
            "ControlType", "SectionType", "Visible", "Left", "Top", "Width", "Height",
            "PrintCondition", "Tag",
        });
    case 160: // barcode
        // Of the per-type lists, only the barcode's has AutoSize and TextColor, even though
        // ControlHelpContextId gives type 160 no page.
        return fromLiterals({
            "Alignment", "BackStyle", "BorderStyle", "BorderWidth", "ControlType", "FontWeight",
            "PictureAlignment", "SizeMode", "SpecialEffect", "SectionType", "AutoSize", "CanGrow",
            "CanShrink", "FontBold", "FontItalic", "FontUnderline", "HideDuplicates", "PictureTiling",
            "Visible", "FontSize", "OLEFileID", "OLEType", "BackColor", "BorderColor",
            "ForeColor", "TextColor", "Left", "Top", "Width", "Height",
            "PrintCondition", "FontName", "Format", "Tag", "ValueSource",
        });
    case 161: // rich-text field
        // The rich-text field has ValueSource but no font or fore-colour properties.
        return fromLiterals({
            "BackStyle", "BorderStyle", "BorderWidth", "ControlType", "SpecialEffect", "SectionType",
            "CanGrow", "CanShrink", "Visible", "BackColor", "BorderColor",
            "Left", "Top", "Width", "Height", "PrintCondition", "Tag", "ValueSource",
        });
    default:
        return ControlPropertyNamesAll();
    }
}

} // namespace shell
