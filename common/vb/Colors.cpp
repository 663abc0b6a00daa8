// OLE colour values to and from QColor, with system colours mapped onto
// palette roles.

#include "common/vb/Colors.h"

#include "common/vb/Variant.h"

#include <QGuiApplication>

namespace vb {

qint32 RGB(int red, int green, int blue)
{
    if (red < 0 || green < 0 || blue < 0)
        throw Error(errInvalidCall);
    return qint32(qMin(red, 255) | (qMin(green, 255) << 8) | (qMin(blue, 255) << 16));
}

bool isSystemColor(qint64 oleColor)
{
    return (quint32(oleColor) & 0xFF000000u) == 0x80000000u;
}

bool isKnownColor(qint64 oleColor)
{
    if (oleColor >= 0 && oleColor <= 0xFFFFFF)
        return true;
    if (oleColor < -2147483648LL || oleColor > 0xFFFFFFFFLL || !isSystemColor(oleColor))
        return false;
    return systemColorEntry(int(quint32(oleColor) & 0x00FFFFFFu)).has_value();
}

std::optional<PaletteEntry> systemColorEntry(int index)
{
    using P = QPalette;
    static const PaletteEntry entries[] = {
        {P::Active, P::Button},          // 0x00 scroll bars
        {P::Active, P::Dark},            // 0x01 desktop
        {P::Active, P::Highlight},       // 0x02 active title bar
        {P::Inactive, P::Mid},           // 0x03 inactive title bar
        {P::Active, P::Window},          // 0x04 menu bar
        {P::Active, P::Base},            // 0x05 window background
        {P::Active, P::Shadow},          // 0x06 window frame
        {P::Active, P::WindowText},      // 0x07 menu text
        {P::Active, P::Text},            // 0x08 window text
        {P::Active, P::HighlightedText}, // 0x09 title bar text
        {P::Active, P::Button},          // 0x0A active border
        {P::Inactive, P::Button},        // 0x0B inactive border
        {P::Active, P::Mid},             // 0x0C application workspace
        {P::Active, P::Highlight},       // 0x0D highlight
        {P::Active, P::HighlightedText}, // 0x0E highlight text
        {P::Active, P::Button},          // 0x0F button face
        {P::Active, P::Dark},            // 0x10 button shadow
        {P::Disabled, P::Text},          // 0x11 gray text
        {P::Active, P::ButtonText},      // 0x12 button text
        {P::Disabled, P::WindowText},    // 0x13 inactive caption text
        {P::Active, P::Light},           // 0x14 3D highlight
        {P::Active, P::Shadow},          // 0x15 3D dark shadow
        {P::Active, P::Midlight},        // 0x16 3D light
        {P::Active, P::ToolTipText},     // 0x17 tooltip text
        {P::Active, P::ToolTipBase},     // 0x18 tooltip background
        {P::Active, P::Link},            // 0x19 (unused slot) hyperlink
        {P::Active, P::Link},            // 0x1A hot-tracked item
        {P::Active, P::Highlight},       // 0x1B gradient of the active title bar
        {P::Inactive, P::Mid},           // 0x1C gradient of the inactive title bar
        {P::Active, P::Highlight},       // 0x1D menu highlight
        {P::Active, P::Window},          // 0x1E flat menu bar
    };
    if (index < 0 || index >= int(std::size(entries)))
        return std::nullopt;
    return entries[index];
}

std::optional<PaletteEntry> systemColorEntryOf(qint64 oleColor)
{
    if (!isSystemColor(oleColor))
        return std::nullopt;
    const quint32 index = quint32(oleColor) & 0x00FFFFFFu;
    return index <= 0xFF ? systemColorEntry(int(index)) : std::nullopt;
}

QColor oleToColor(qint64 oleColor)
{
    return oleToColor(oleColor, QGuiApplication::palette());
}

QColor oleToColor(qint64 oleColor, const QPalette& palette)
{
    const quint32 value = quint32(oleColor);
    const quint32 high = value >> 24;
    if (high == 0x80) {
        const auto entry = systemColorEntryOf(oleColor);
        if (!entry)
            return QColor();
        QColor c = palette.color(entry->group, entry->role);
        c.setAlpha(255);
        return c;
    }
    if (high != 0x00 && high != 0x02)
        return QColor();
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

qint32 colorToOle(const QColor& color)
{
    if (!color.isValid())
        return 0;
    const QColor rgb = color.toRgb();
    return qint32(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}

} // namespace vb
