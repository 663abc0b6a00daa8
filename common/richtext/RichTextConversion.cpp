/*
 * Converts between RTF and plain text carrying one set of character properties, using a scratch
 * QTextDocument for each call. RichTextFormatAtStart reads RTF and reports its whole text with the
 * formatting found near its start. RichTextOf builds a document from plain text, applies the given
 * properties to all of it and writes it out as RTF. Both select text the way a text box does, in
 * CR LF text positions mapped to document positions.
 */
#include "common/richtext/RichTextConversion.h"

#include "common/richtext/EffectiveFormat.h"
#include "common/richtext/PlainText.h"
#include "common/richtext/RtfFormat.h"
#include "common/richtext/RtfReader.h"
#include "common/richtext/RtfWriter.h"
#include "common/vb/Colors.h"
#include "common/vb/Variant.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace richtext {

namespace {

// The start is sampled in windows of five text characters, each starting two further on than the
// last.
constexpr int WindowLength = 5;
constexpr int WindowStep = 2;

// A selection made as a text box makes it: in text positions (a break
// counts two), clamped to the text, over the document positions they map to.
struct Selection {
    int start = 0;
    int length = 0;
    QTextCursor cursor;
};

// Same mapping as the text box's select: the start is clamped to the text, the length to what
// remains, the start snaps back and the end snaps forward.
Selection select(QTextDocument& doc, int start, int length)
{
    const int total = textLength(doc);
    start = std::clamp(start, 0, total);
    const int end = start + std::clamp(length, 0, total - start);
    const int anchor = toDocumentPosition(doc, start, Snap::Back);
    const int position = std::max(anchor, toDocumentPosition(doc, end, Snap::Forward));
    QTextCursor cursor(&doc);
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    return Selection{start, end - start, cursor};
}

QList<EffectiveFormat> formatsOf(const QTextDocument& doc, const Selection& selection)
{
    return selectionFormats(doc, selection.cursor);
}

} // namespace

RichTextFormat RichTextFormatAtStart(const QString& rtf)
{
    QTextDocument doc;
    setDocumentRtf(doc, QStringView(rtf));
    Selection selection = select(doc, 0, WindowLength);
    const auto mixed = [&] {
        const QList<EffectiveFormat> formats = formatsOf(doc, selection);
        return vb::isNull(uniformFormat<QString>(formats, [](const EffectiveFormat& f) { return f.family; })) ||
               vb::isNull(uniformFormat<double>(formats, [](const EffectiveFormat& f) { return f.pointSize; }));
    };
    // Slides until a window has one font name and one size. For 10 characters where every window
    // mixes, the windows are 0..5, 2..7, 4..9 and then 6..10, which is short, so the first
    // character decides. Text shorter than five characters that mixes fonts falls back at once.
    while (mixed()) {
        selection = select(doc, selection.start + WindowStep, WindowLength);
        if (selection.length != WindowLength) {
            // No window with one font: the first character decides.
            selection = select(doc, 0, 1);
            break;
        }
    }
    const QList<EffectiveFormat> formats = formatsOf(doc, selection);
    // There is no widget here, so the automatic colour is the application palette's text colour.
    const QColor automatic = QGuiApplication::palette().color(QPalette::Text);
    RichTextFormat format;
    format.FontName = uniformFormat<QString>(formats, [](const EffectiveFormat& f) { return f.family; });
    format.FontSize = uniformFormat<double>(formats, [](const EffectiveFormat& f) { return f.pointSize; });
    // Bold, italic, underline and colour are read only over the chosen window and may still be
    // Null.
    format.FontBold = uniformFormat<bool>(formats, [](const EffectiveFormat& f) { return f.bold; });
    format.FontItalic = uniformFormat<bool>(formats, [](const EffectiveFormat& f) { return f.italic; });
    format.FontUnderline = uniformFormat<bool>(formats, [](const EffectiveFormat& f) { return f.underline; });
    format.ForeColor = uniformFormat<qint32>(formats, [&](const EffectiveFormat& f) {
        return vb::colorToOle(f.foreground.isValid() ? f.foreground : automatic);
    });
    format.Text = plainText(doc);
    return format;
}

QString RichTextOf(const QString& text, const QString& fontName, const QVariant& fontSize, bool bold, bool italic,
                   bool underline, qint32 color)
{
    QTextDocument doc;
    {
        QTextCursor cursor(&doc);
        insertPlainText(cursor, text, QTextCharFormat());
    }
    // plainText counts each break as two characters, matching the text positions that select
    // expects, so this covers the whole document.
    Selection selection = select(doc, 0, int(plainText(doc).size()));
    // Without a selection (no text) the formats would only reach text typed
    // later: the document stays as it is.
    const auto merge = [&](const QTextCharFormat& format) {
        if (selection.cursor.hasSelection())
            selection.cursor.mergeCharFormat(format);
    };
    // A blank or whitespace-only name leaves the default font.
    if (!fontName.trimmed().isEmpty()) {
        QTextCharFormat format;
        format.setFontFamilies({fontName});
        // The charset of a font read from rich text belongs to that font only.
        format.setProperty(FontCharsetProperty, -1);
        format.setProperty(FontKindProperty, QString());
        merge(format);
    }
    try {
        // A size that CDbl cannot convert throws vb::Error and is skipped, as is a size of zero or
        // less; larger sizes are capped at MaxHalfPoints halved.
        if (const double size = vb::CDbl(fontSize); size > 0) {
            QTextCharFormat format;
            format.setFontPointSize(std::min(size, MaxHalfPoints / 2.0));
            merge(format);
        }
    } catch (const vb::Error&) {
    }
    // Bold, italic and underline are always set, so false clears them.
    QTextCharFormat style;
    style.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    style.setFontItalic(italic);
    style.setFontUnderline(underline);
    merge(style);
    // A value that oleToColor cannot turn into a colour leaves the text uncoloured.
    if (const QColor foreground = vb::oleToColor(color, QGuiApplication::palette()); foreground.isValid()) {
        QTextCharFormat format;
        format.setForeground(foreground);
        merge(format);
    }
    return documentToRtf(doc);
}

} // namespace richtext
