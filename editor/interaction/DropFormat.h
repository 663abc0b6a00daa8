#pragma once
// What data dragged from another program becomes on a band: the formats a
// drop looks for, in the order that decides, and the effects shown while
// the data is dragged over a band.
//
//   plain text            "text/plain"                         label (100)
//   rich text with text   "text/rtf", "application/rtf" or a
//                         "Rich Text Format" name             rich-text field (161)
//   a bitmap picture      QMimeData::hasImage, or a PNG, BMP,
//                         JPEG or GIF file's bytes             image (103)
//   one local file        "text/uri-list"                      sub-report (112) for
//                                                              .tlz/.tlp, else object
//                                                              frame (114)
// A list of local files decides before the text (file managers offer the
// paths as text too). A picture offered only as vector data (SVG,
// metafile) is no picture here; two or more files, remote addresses and
// anything else are refused. A drawing (SVG) that the platform offers as a
// picture is drawn by the engine within its bound of work, and a picture
// the engine never decodes (a picture bomb, too many pixels or elements)
// is refused with its reason.

#include "common/engine/ReportPicture.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class QMimeData;

namespace interaction {

// Drop effects and drag states as the band's drag events carry them.
enum DropEffect : int { DropEffectNone = 0, DropEffectCopy = 1, DropEffectMove = 2 };
enum DragState : int { DragEnter = 0, DragLeave = 1, DragOver = 2 };

struct DropChoice {
    int controlType = 0; // 0: refused
    QString text;        // the label's caption or the rich text
    QImage picture;
    QString path;        // the dropped file
    // Why the offered picture is not taken: the drop adds nothing.
    engine::PictureDecoder::Refused refusal;
};

// The control a drop of data makes and what it carries.
DropChoice ChooseDrop(const QMimeData* data);

// Drag-over feedback: effect move with Shift (bit 1), else copy; text or a
// picture keep it, one file shows copy; refused data shows none except in
// the state of entering (0), which keeps the effect. State becomes 0 for
// data the band takes.
void DragOverEffect(const QMimeData* data, int shift, int& effect, int& state);

// What a drag's file list offers. The list is read when the drag enters a
// window or a band and kept for its moves, so a list of many files costs
// its length once per entry, not at every move of the pointer; a leave or
// a drop forgets it, and data not seen before (or gone since) is read when
// it comes.
struct DraggedFiles {
    bool localOnly = false; // a list of local files only, not empty
    bool single = false;    // exactly one file, a local one
    bool reports = false;   // at least one report file (ReportFilesOf)
};
const DraggedFiles& DraggedFilesOf(const QMimeData* data, bool entering);
// The drag has left or has been dropped: the next one is read anew.
void ForgetDraggedFiles();

// The effect a drop reports: none for refused data, copy for a file, else
// move with Shift, copy without.
int DropEffectOf(const DropChoice& choice, int shift);

// The main window's drops: the dropped local files whose extension, in
// upper case, is "TLP", "TLZ" or "TLT" (report files it opens); a path
// holding a NUL character names no file and is left out.
QStringList ReportFilesOf(const QMimeData* data);
// Its drag-over feedback: copy and state 0 with at least one report file,
// else none and state 1 (state 0 on the way in: the drag enters).
void ReportFilesDragOver(const QMimeData* data, int& effect, int& state);
// Its drop: effect none without a file list, else copy; opens each report
// file through open (a ".tlt" as a template).
void ReportFilesDrop(const QMimeData* data, int& effect, const std::function<void(QString&, bool)>& open);

} // namespace interaction
