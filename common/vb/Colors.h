#pragma once
// OLE colours: 0x00BBGGRR with red in the low byte, or 0x800000nn for the
// system colour nn, which follows the application palette. Values are taken
// as qint64 so that both the signed Long a property holds (0x8000000F reads
// as -2147483633) and the unsigned spelling work; only the low 32 bits count.

#include <QColor>
#include <QPalette>

#include <optional>

namespace vb {

enum SystemColor : quint32 {
    vbScrollBars = 0x80000000u,
    vbDesktop = 0x80000001u,
    vbActiveTitleBar = 0x80000002u,
    vbInactiveTitleBar = 0x80000003u,
    vbMenuBar = 0x80000004u,
    vbWindowBackground = 0x80000005u,
    vbWindowFrame = 0x80000006u,
    vbMenuText = 0x80000007u,
    vbWindowText = 0x80000008u,
    vbTitleBarText = 0x80000009u,
    vbActiveBorder = 0x8000000Au,
    vbInactiveBorder = 0x8000000Bu,
    vbApplicationWorkspace = 0x8000000Cu,
    vbHighlight = 0x8000000Du,
    vbHighlightText = 0x8000000Eu,
    vbButtonFace = 0x8000000Fu,
    vbButtonShadow = 0x80000010u,
    vbGrayText = 0x80000011u,
    vbButtonText = 0x80000012u,
    vbInactiveCaptionText = 0x80000013u,
    vb3DHighlight = 0x80000014u,
    vb3DDKShadow = 0x80000015u,
    vb3DLight = 0x80000016u,
    vbInfoText = 0x80000017u,
    vbInfoBackground = 0x80000018u,
};

// RGB(r, g, b) as the language computes it: arguments above 255 count as
// 255, a negative argument is error 5.
qint32 RGB(int red, int green, int blue);

bool isSystemColor(qint64 oleColor);

// Whether a value is a colour at all: an RGB colour (0 to &HFFFFFF) or a
// system colour that has a palette entry (systemColorEntry). -1, a high
// byte of another kind or a value beyond 32 bits is none.
bool isKnownColor(qint64 oleColor);

// The palette entry that stands for system colour index 0..0x1E
// (0x80000000..0x8000001E); std::nullopt for other indexes.
struct PaletteEntry {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};
std::optional<PaletteEntry> systemColorEntry(int index);
// The palette entry a system colour stands for; std::nullopt for an RGB
// colour and for a system index without an entry.
std::optional<PaletteEntry> systemColorEntryOf(qint64 oleColor);

// OLE colour -> QColor (opaque). System colours resolve in the given palette
// (the application's by default). A system index without an entry and a
// high byte other than 0x00, 0x02 (palette-relative RGB) or 0x80 give an
// invalid QColor.
QColor oleToColor(qint64 oleColor);
QColor oleToColor(qint64 oleColor, const QPalette& palette);

// QColor -> OLE colour (RGB, alpha dropped); an invalid colour gives 0 (black).
qint32 colorToOle(const QColor& color);

} // namespace vb
