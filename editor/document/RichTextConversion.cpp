/*
 * Converts a control's text between RTF and plain text by driving a caller-owned rich-text box.
 * One function reads the leading font, style, colour and plain text out of RTF, and the other
 * applies a single font to plain text and returns its RTF.
 */
#include "editor/document/RichTextConversion.h"

#include "common/richtext/RichTextBox.h"
#include "common/vb/Variant.h"

namespace document {

namespace {

constexpr int WindowLength = 5;
constexpr int WindowStep = 2;

} // namespace

RichTextFormat DetectRichTextFormat(richtext::RichTextBox& box, const QString& rtf)
{
    box.SetTextRTF(rtf);
    box.SetSelStart(0);
    box.SetSelLength(WindowLength);
    // A Null font name or size means the window mixes fonts, so the window moves two characters
    // right: it starts at 0, then 2, 4, and so on.
    while (vb::isNull(box.SelFontName()) || vb::isNull(box.SelFontSize())) {
        box.SetSelStart(box.SelStart() + WindowStep);
        box.SetSelLength(WindowLength);
        // A window clipped by the end of the text is shorter than five, which ends the search.
        if (box.SelLength() != WindowLength) {
            // No window with one font: the first character decides.
            box.SetSelStart(0);
            box.SetSelLength(1);
            break;
        }
    }
    RichTextFormat format{box.SelFontName(), box.SelFontSize(), box.SelBold(), box.SelItalic(), box.SelUnderline(),
                          box.SelColor(), QString()};
    box.SetSelStart(0);
    format.Text = box.Text();
    return format;
}

QString RichTextOf(richtext::RichTextBox& box, const QString& text, const QString& fontName, const QVariant& fontSize,
                   bool bold, bool italic, bool underline, qint32 color)
{
    box.SetText(text);
    box.SetSelStart(0);
    box.SetSelLength(int(box.Text().size()));
    // A blank font name leaves the box's current font.
    if (!fontName.trimmed().isEmpty())
        box.SetSelFontName(fontName);
    // A size that does not convert to a number, or is not positive, leaves the size as it is.
    try {
        const double size = vb::CDbl(fontSize);
        if (size > 0)
            box.SetSelFontSize(size);
    } catch (const vb::Error&) {
    }
    box.SetSelBold(bold);
    box.SetSelItalic(italic);
    box.SetSelUnderline(underline);
    box.SetSelColor(color);
    return box.TextRTF();
}

} // namespace document
