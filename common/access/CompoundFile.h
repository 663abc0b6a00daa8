#pragma once
// A small reader of OLE compound files (structured storage, version 3 and
// 4): the streams an embedded OLE object keeps, read by name. Bounded by
// the file: each sector is read for one chain at most, so a chain that
// loops or runs into another's sectors is broken, and no stream is longer
// than the file. A FAT sector named twice, or more FAT sectors than the
// file has, or a broken directory refuses the file; a stream whose chain
// is broken or shorter than its size is left out.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace msaccess {

class CompoundFile {
public:
    // nullopt when the bytes are no compound file.
    static std::optional<CompoundFile> parse(const QByteArray& bytes);
    static bool isCompoundFile(const QByteArray& bytes);

    struct Stream {
        QString name;
        QByteArray data;
    };
    // Every stream, in directory order.
    const QList<Stream>& streams() const { return m_streams; }

private:
    QList<Stream> m_streams;
};

} // namespace msaccess
