#pragma once
// Shared values of the report control: what each control type shows, the
// grab-handle bits that ResizePos returns, the answers of the hit test and
// the keys of its persisted settings.

#include "common/engine/EngineTypes.h"

#include <array>

namespace TablControlTypes {

using engine::ControlTypeBarcode;
using engine::ControlTypeCheckBox;
using engine::ControlTypeImage;
using engine::ControlTypeLabel;
using engine::ControlTypeLine;
using engine::ControlTypeNone;
using engine::ControlTypeObjectFrame;
using engine::ControlTypeOptionButton;
using engine::ControlTypePageBreak;
using engine::ControlTypeRectangle;
using engine::ControlTypeRichText;
using engine::ControlTypeSubReport;
using engine::ControlTypeTextBox;

// Grab-handle bits of ResizePos; a corner combines two.
enum ResizeEdge : int {
    ResizeNone = 0,
    ResizeTop = 1,
    ResizeLeft = 2,
    ResizeRight = 4,
    ResizeBottom = 8,
};

// Values of the HitTest event.
enum HitResult : int {
    HitTransparent = 1, // a transparent part: the click belongs to what lies below
    HitEdge = 2,        // within 8 pixels of the control's edge
    HitControl = 3,     // the control itself
};

// Size of one grab handle (twips) and of a page-break mark.
constexpr int HandleSize = 105;
constexpr int PageBreakMarkSize = 75;
constexpr int PageBreakMarkStep = 90;
constexpr int PageBreakMarkCount = 5;
// A page break always measures the marks' extent.
constexpr int PageBreakWidth = (PageBreakMarkCount - 1) * PageBreakMarkStep + PageBreakMarkSize; // 435
constexpr int PageBreakHeight = PageBreakMarkSize;                                              // 75

// The frame of every type but line and page break; check box and option
// button lose it on a type change and regain it at the next redraw.
constexpr bool typeShowsFrame(int type)
{
    return type != ControlTypeLine && type != ControlTypePageBreak && type != ControlTypeCheckBox &&
           type != ControlTypeOptionButton;
}
constexpr bool typeShowsText(int type)
{
    return type == ControlTypeLabel || type == ControlTypeTextBox || type == ControlTypeSubReport ||
           type == ControlTypeNone || type == ControlTypeCheckBox || type == ControlTypeOptionButton;
}
// The template and sub-reports show their text greyed.
constexpr bool typeGreysText(int type) { return type == ControlTypeSubReport || type == ControlTypeNone; }
// Types whose text the redraw lays out as text (check types show a glyph).
constexpr bool typeLaysOutText(int type)
{
    return type == ControlTypeLabel || type == ControlTypeTextBox || type == ControlTypeSubReport ||
           type == ControlTypeNone;
}
constexpr bool typeIsCheck(int type) { return type == ControlTypeCheckBox || type == ControlTypeOptionButton; }
constexpr bool typeShowsPicture(int type)
{
    return type == ControlTypeImage || type == ControlTypeObjectFrame || type == ControlTypeBarcode ||
           type == ControlTypeRichText;
}
// SizeMode is kept only where the picture can be scaled.
constexpr bool typeKeepsSizeMode(int type)
{
    return type == ControlTypeImage || type == ControlTypeObjectFrame || type == ControlTypeBarcode;
}
// PictureAlignment is kept only for free pictures.
constexpr bool typeKeepsPictureAlignment(int type)
{
    return type == ControlTypeImage || type == ControlTypeObjectFrame;
}
// Types whose font the engine control carries.
constexpr bool typeCarriesFont(int type)
{
    return type == ControlTypeLabel || type == ControlTypeTextBox || type == ControlTypeCheckBox ||
           type == ControlTypeOptionButton || type == ControlTypeRichText;
}

} // namespace TablControlTypes

namespace TablControlBag {

struct Key {
    const char* name;
    int readOrder; // 1 is read first
};

// The keys of the persisted settings in write order; the read order is the
// second field.
inline constexpr std::array<Key, 16> Keys{{
    {"ControlType", 1},   {"BorderStyle", 2},    {"BackStyle", 4},        {"BackColor", 5},
    {"ForeColor", 6},     {"BorderColor", 7},    {"BorderWidth", 3},      {"SpecialEffect", 8},
    {"SlantUp", 9},       {"Text", 10},          {"Picture", 11},         {"SourceDoc", 12},
    {"Alignment", 13},    {"Font", 14},          {"MarkPointBack", 15},   {"MarkPointBorder", 16},
}};

} // namespace TablControlBag
