#pragma once
// The formatting a piece of text shows: the properties its char format sets,
// the rest taken from the document's default font and the default colours.

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QVariant>

class QTextCursor;
class QTextDocument;

namespace richtext {

struct EffectiveFormat {
    QString family;
    double pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    QColor foreground; // invalid: the automatic colour
    QColor background; // invalid: none
    QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;
    int charset = -1;  // \fcharset the font was read with; -1 none
    QString kind;      // font family kind the font was read with; empty none
};

EffectiveFormat effectiveFormat(const QTextCharFormat& format, const QFont& defaultFont);

// What the cursor's selection shows, one format per fragment; the caret's
// format when it selects nothing.
QList<EffectiveFormat> selectionFormats(const QTextDocument& doc, const QTextCursor& cursor);

// The value get reads from every format when they all agree; Null (a null
// QVariant holding nullptr) when they differ.
template <typename T, typename Get>
QVariant uniformFormat(const QList<EffectiveFormat>& formats, Get get)
{
    if (formats.isEmpty())
        return QVariant::fromValue(nullptr);
    const T first = get(formats.first());
    for (qsizetype i = 1; i < formats.size(); ++i)
        if (!(get(formats[i]) == first))
            return QVariant::fromValue(nullptr);
    return QVariant::fromValue(first);
}

} // namespace richtext
