#pragma once
// A small reader of OLE compound files (structured storage, version 3 and
// 4): the streams an embedded OLE object keeps, read by name. Bounded:
// every sector chain is cut at the file's sector count, so a broken file
// gives no streams instead of a loop.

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
