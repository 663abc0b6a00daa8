/*
 * Finds a report's picture side file, converts record names to and from bytes, and walks the
 * file's records in order. Each picture goes to the report ("#REPORT#") or to the control of that
 * name, and the counts of what was taken come back to the caller.
 */
#include "common/engine/ReportSideFile.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/vb/Ansi.h"

#include <QDir>
#include <QFileInfo>


namespace engine {

QString pictureSideFilePath(const QString& reportPath)
{
    const QFileInfo info(reportPath);
    // completeBaseName drops only the last suffix: "/r/sales.v2.tlp" gives "/r/sales.v2.tlx".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".tlx"));
}

namespace {

const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

} // namespace

QByteArray sideFileNameBytes(const QString& name)
{
    bool lossless = false;
    const QByteArray ansi = vb::ToAnsi(name, &lossless);
    // A Windows-1252 name whose bytes begin as the mark does ("ï»¿...")
    // would read as UTF-8: it takes the mark of its own.
    return lossless && !ansi.startsWith(kUtf8Mark) ? ansi : kUtf8Mark + name.toUtf8();
}

QString sideFileName(const QByteArray& bytes)
{
    if (bytes.startsWith(kUtf8Mark))
        return QString::fromUtf8(bytes.mid(kUtf8Mark.size()));
    return vb::FromAnsi(bytes);
}

SideFilePictures applyPictureSideFile(Report& report, const QByteArray& sideFile)
{
    SideFilePictures taken;
    qsizetype pos = 0;
    // The byte goes through quint8 first, so a byte of 0x80 or more is not sign-extended before
    // the shifts below.
    const auto byteAt = [&sideFile](qsizetype i) { return quint32(quint8(sideFile.at(i))); };
    while (pos < sideFile.size()) {
        const qsizetype nameLength = qsizetype(byteAt(pos));
        // The name and the four length bytes must fit. A cut record ends the reading, and the
        // pictures taken before it stay.
        if (pos + 1 + nameLength + 4 > sideFile.size())
            break;
        const QString name = sideFileName(sideFile.mid(pos + 1, nameLength));
        pos += 1 + nameLength;
        const quint32 dataLength = (byteAt(pos) << 24) | (byteAt(pos + 1) << 16) | (byteAt(pos + 2) << 8) | byteAt(pos + 3);
        pos += 4;
        // The comparison is done in 64 bits, so a length above 2^31 cannot wrap. Example: name
        // length 3, then length bytes 00 00 01 00, moves pos by 1 + 3 + 4 + 256 = 264.
        if (qint64(dataLength) > qint64(sideFile.size() - pos))
            break;
        const QByteArray data = sideFile.mid(pos, qsizetype(dataLength));
        pos += qsizetype(dataLength);

        const bool forReport = name == QLatin1String("#REPORT#");
        ReportControl* control = forReport ? nullptr : report.Controls()->Item(name);
        if (forReport ? !report.picture().isNull() : (!control || !control->picture().isNull()))
            continue;
        ReportPicture picture;
        // Only an Unreadable result skips the record. Any other result from the decoder is stored
        // and counted.
        if (report.pictureDecoder().decode(data, picture, forReport ? std::optional(report.pictureFit()) : control->pictureFit())
            == PictureDecoder::Result::Unreadable)
            continue;
        if (forReport) {
            report.setPicture(picture);
            ++taken.taken;
        } else {
            control->setPicture(picture);
            ++taken.taken;
            if (control->controlType() == ControlTypeObjectFrame)
                ++taken.objectFrames;
        }
    }
    return taken;
}

} // namespace engine
