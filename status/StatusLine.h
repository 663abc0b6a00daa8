#pragma once
// One status line as rich text: the fragment that Status.Add appends to the
// box, with its fixed font table (Tahoma, Wingdings, Symbol) and its colour
// table of the sixteen TextColorIndex colours.

#include "common/utility/TextColorIndex.h"
#include "status/StatusExport.h"

#include <QString>
#include <QTime>

#include <optional>

namespace richtext {
class RtfOpening;
}

enum RTFFontConstants : qint32 {
    Tahoma = 0,
    WingDings = 1,
    Symbol = 2,
};

// The arguments of one Add call that shape its line.
struct StatusLineArgs {
    QString text;
    qint16 size = 16; // half-points
    UtilityGlobal::TextColorIndex color = UtilityGlobal::tciBlack;
    bool bold = false;
    bool italic = false;
    qint16 tabPos = 0;
    qint16 lineFeed = 0;
    bool underline = false;
    RTFFontConstants fontType = Tahoma;
};

// What the line depends on besides its arguments.
struct StatusLineState {
    bool boxHasText = false;
    qint32 tabIndent = 0;           // indent tab stop in twips, none at 0 or below
    std::optional<QTime> timeStamp; // the time shown before the message, if any
};

namespace StatusLine {

// The time stamp's grey: colour number 8, TextColorIndex 7.
inline constexpr int TimeStampColor = 8;
// Twips the time stamp shifts every tab stop to the right.
inline constexpr int TimeStampWidth = 600;

HVSTAT_EXPORT QString FontTable();
HVSTAT_EXPORT QString ColorTable(); // ends with the default font and size "\f0\fs20"

// The control words and text of the line, ending in "\par".
HVSTAT_EXPORT QString Body(const StatusLineArgs& args, const StatusLineState& state);

} // namespace StatusLine

// The rich text that goes into the box: "{", the font and colour tables, the
// body, then "\par}" when it becomes the box's whole text; as a fragment
// appended to existing text it ends with "}" on systems of the Win2K family,
// "\par}" on older ones.
HVSTAT_EXPORT QString StatusLineRtf(const QString& body, bool wholeText, bool win2k = true);
// The same in two parts: the opening every line shares ("{" and the
// tables), read once, and what follows it.
HVSTAT_EXPORT const richtext::RtfOpening& StatusLineOpening();
HVSTAT_EXPORT QString StatusLineRest(const QString& body, bool wholeText, bool win2k = true);
