#pragma once
// The formatting a piece of text shows: the properties its char format sets,
// the rest taken from the document's default font and the default colours.

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextCharFormat>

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

} // namespace richtext
