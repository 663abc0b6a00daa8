#include "common/richtext/EffectiveFormat.h"

#include "common/richtext/RtfFormat.h"

#include <QBrush>

namespace richtext {

EffectiveFormat effectiveFormat(const QTextCharFormat& format, const QFont& defaultFont)
{
    EffectiveFormat e;
    const QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    e.family = families.isEmpty() ? defaultFont.family() : families.first();
    e.pointSize = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                 : defaultFont.pointSizeF();
    if (e.pointSize <= 0)
        e.pointSize = 12;
    e.bold = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() >= QFont::DemiBold
                                                         : defaultFont.bold();
    e.italic = format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : defaultFont.italic();
    e.underline = format.hasProperty(QTextFormat::TextUnderlineStyle)
                      || format.hasProperty(QTextFormat::FontUnderline)
                  ? format.fontUnderline()
                  : defaultFont.underline();
    e.strike = format.hasProperty(QTextFormat::FontStrikeOut) ? format.fontStrikeOut()
                                                              : defaultFont.strikeOut();
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        e.foreground = format.foreground().color();
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        e.background = format.background().color();
    e.vertical = format.verticalAlignment();
    if (format.hasProperty(FontCharsetProperty))
        e.charset = format.intProperty(FontCharsetProperty);
    e.kind = format.stringProperty(FontKindProperty);
    return e;
}

} // namespace richtext
