/*
 * Works out the formatting text actually shows and collects it for a selection. effectiveFormat
 * takes each property the char format sets and falls back to the document's default font for the
 * rest. selectionFormats resolves the format of every fragment a selection overlaps, or the
 * caret's format, into the list that uniformFormat compares.
 */
#include "common/richtext/EffectiveFormat.h"

#include "common/richtext/RtfFormat.h"

#include <QBrush>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace richtext {

EffectiveFormat effectiveFormat(const QTextCharFormat& format, const QFont& defaultFont)
{
    EffectiveFormat e;
    const QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    e.family = families.isEmpty() ? defaultFont.family() : families.first();
    e.pointSize = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                 : defaultFont.pointSizeF();
    // pointSizeF() is -1 for a default font sized in pixels, and a format may carry no size at
    // all; such text reads as 12 points rather than a non-positive size.
    if (e.pointSize <= 0)
        e.pointSize = 12;
    // Weights from DemiBold (600) up count as bold, so Medium (500) reads as not bold.
    e.bold = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() >= QFont::DemiBold
                                                         : defaultFont.bold();
    e.italic = format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : defaultFont.italic();
    // Either property counts as the format setting underline, and fontUnderline() then reads
    // whichever is set.
    e.underline = format.hasProperty(QTextFormat::TextUnderlineStyle)
                      || format.hasProperty(QTextFormat::FontUnderline)
                  ? format.fontUnderline()
                  : defaultFont.underline();
    e.strike = format.hasProperty(QTextFormat::FontStrikeOut) ? format.fontStrikeOut()
                                                              : defaultFont.strikeOut();
    // A brush set to NoBrush counts as unset and leaves the colour invalid: automatic for the
    // foreground, none for the background.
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

namespace {

// Formats of the text between two document positions, one per fragment.
QList<QTextCharFormat> formatsBetween(const QTextDocument& doc, int from, int to)
{
    QList<QTextCharFormat> formats;
    // Keeps every fragment that overlaps the half-open range [from, to), so a fragment only partly
    // selected still counts.
    for (QTextBlock block = doc.findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.position() < to && frag.position() + frag.length() > from)
                formats.append(frag.charFormat());
        }
    }
    return formats;
}

} // namespace

QList<EffectiveFormat> selectionFormats(const QTextDocument& doc, const QTextCursor& cursor)
{
    QList<QTextCharFormat> formats;
    if (cursor.hasSelection())
        formats = formatsBetween(doc, cursor.selectionStart(), cursor.selectionEnd());
    // With no selection, or one that no fragment overlaps, this falls back to the caret's format,
    // so the list is never empty.
    if (formats.isEmpty())
        formats.append(cursor.charFormat());
    QList<EffectiveFormat> effective;
    effective.reserve(formats.size());
    const QFont defaultFont = doc.defaultFont();
    for (const QTextCharFormat& format : formats)
        effective.append(effectiveFormat(format, defaultFont));
    return effective;
}

} // namespace richtext
