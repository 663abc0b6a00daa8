#pragma once
// The conversions between plain and rich text of a control that changes its
// type, on a text document of its own (no widget): the formatting a rich
// text shows at its start, and the rich text of a plain text in one font.
// They answer as a rich-text box does when it is asked the same.

#include <QString>
#include <QVariant>

namespace richtext {

// The formatting taken over from a rich text, and its plain text; an
// attribute that stays mixed is Null, so its write changes nothing.
struct RichTextFormat {
    QVariant FontName;
    QVariant FontSize;
    QVariant FontBold;
    QVariant FontItalic;
    QVariant FontUnderline;
    QVariant ForeColor;
    QString Text;
};

// The first five-character window of rtf, stepping by two, with one font
// and size; when there is none, the first character. The text is the whole
// plain text of rtf (breaks as CR LF).
RichTextFormat RichTextFormatAtStart(const QString& rtf);

// The rich text of a plain text in one font: an empty font name or a size
// that is no positive number leaves the default; color is an OLE colour.
QString RichTextOf(const QString& text, const QString& fontName, const QVariant& fontSize, bool bold, bool italic,
                   bool underline, qint32 color);

} // namespace richtext
