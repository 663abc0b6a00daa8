#pragma once
// Pictures the report converter leaves beside a report definition: the side
// file of the same base name with ".tlx". It is a plain run of records: one
// byte name length, the name's bytes, four bytes data length (most
// significant first) and the bytes of a picture file. "#REPORT#" is the
// report's own picture; any other name is the control of that name.
//
// A name is written in Windows-1252 when that code page holds all of it
// and its bytes do not begin as the mark does, else as UTF-8 behind a
// byte-order mark, so that names in any script survive. Older converters
// wrote every name in Windows-1252 ("?" for what it lacks); a name without
// the mark is read that way, so their side files read as before.
//
// When a ".tlp" is opened its side file is read, so that the pictures reach
// the report and are embedded by its next save, byte for byte. A picture the
// report already holds is kept; records that are empty, unreadable or name no
// control are skipped, and a damaged tail ends the reading without harming
// the report. Pictures are decoded within the report's budget: one beyond it
// keeps its bytes and shows the placeholder (ReportPicture.h).

#include <QByteArray>
#include <QString>

namespace engine {

class Report;

QString pictureSideFilePath(const QString& reportPath);

// The bytes of a record's name, and the name of such bytes.
QByteArray sideFileNameBytes(const QString& name);
QString sideFileName(const QByteArray& bytes);

struct SideFilePictures {
    int taken = 0;        // pictures taken over
    int objectFrames = 0; // of them, pictures of object frames
};
SideFilePictures applyPictureSideFile(Report& report, const QByteArray& sideFile);

} // namespace engine
