#pragma once
// Rules of the designer's editing commands that need no window: the form
// of an expression for the expression editor, where a sub-report file is
// looked for, the size of a control inserted by a click, the guard of a
// key step, the positions of a spacing command and the text of the
// position read-out.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace interaction {

// Twips as the designer writes them: the nearest whole number, halves to
// the even one; beyond a Long it raises an overflow.
qint32 whole(double twips);

// The value as the expression editor expects it: "{Expression}" is empty,
// rich text and scripts pass unchanged, a leading "=" goes, a text in
// brackets or with any of "[]()" passes, any other text is a field name
// and is put in brackets.
QString NormaliseExpression(const QString& text);

// Two lengths as the position read-out shows them: "1.00 x 2.50", twips in
// centimetres with two decimals and the user's decimal separator.
QString ReadoutPair(double firstTwips, double secondTwips);

// The files a sub-report may be in, in the order they are tried: the
// resolved path, the same name beside the report's own file (none for a
// report never saved) and in the program folder. Paths joined with "/".
QStringList SubReportCandidates(const QString& resolvedPath, const QString& reportFile, const QString& programFolder);

// The size of a control inserted by a click, twips before snapping: none
// for the types that keep the engine's own size (page break, barcode).
struct InsertSize {
    double width;
    double height;
};
std::optional<InsertSize> DefaultInsertSize(int controlType);

// A selected control as a key step sees it, twips.
struct KeyStepControl {
    double left;
    double relativeTop;
    double width;
    double height;
};
// Arrow keys by their key codes.
enum ArrowKey : int { KeyLeft = 37, KeyUp = 38, KeyRight = 39, KeyDown = 40 };
// Whether the step of key (moving, or sizing with sizeMode) would take the
// control out of its limits: left of 0, above its band, narrower or lower
// than 0, its right edge past reportWidth. Down is never refused.
bool KeyStepRefused(const KeyStepControl& control, int key, bool sizeMode, double step, double reportWidth);

// A selected control as the spacing command sees it: Left, its top on the
// surface and in its band, its size; twips.
struct SpacingControl {
    double left;
    double top;
    double relativeTop;
    double width;
    double height;
};
struct SpacingMove {
    size_t control;   // index into the list given
    qint32 position;  // new "Left" (horizontal) or band-relative "Top"
};
// The writes of a spacing command over controls in collection order: type
// 1 equal gaps, 2 one grid step more per control, 3 one less, 4 none. The
// first control in order never moves; types 1 and 4 chain from it. Fewer
// than two controls give no writes.
std::vector<SpacingMove> SpacingMoves(const std::vector<SpacingControl>& controls, bool horizontal, int type,
                                      double gridStep);

} // namespace interaction
