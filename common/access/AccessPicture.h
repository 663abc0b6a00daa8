#pragma once
// One renderer from the picture data Access keeps to an image: PNG, JPEG,
// GIF and BMP files, the device-independent bitmap without file header that
// Access stores, an OLE object's presentation or contents stream inside its
// compound-file container, and a linked file read as an image file (never
// opened with a program). Anything else (metafiles, objects of other
// programs) cannot be rendered: a null image.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace msaccess {

// PictureData of a report or image control.
QImage renderPicture(const QByteArray& data);
// OleData of an unbound object frame.
QImage renderOleObject(const QByteArray& oleData);
// The file a linked object or picture names; a null image when it cannot be
// read, and then, for a file that is no regular file or too large,
// the reason in problem (a missing file
// leaves it empty).
QImage renderLinkedFile(const QString& path, QString* problem = nullptr);

// A bitmap without file header given its header: null when the bytes do not
// start with a bitmap information header.
QByteArray bmpFromDib(const QByteArray& dib);

} // namespace msaccess
