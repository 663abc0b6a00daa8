#pragma once
// ".tlz" files are zip archives (libzip): the entry "report.xml" holds the
// report definition document, the entries under "pictures/" the picture
// files the report and its controls embed (named by their `imagefile`
// attribute). Zip was chosen
// over a bare zlib stream because it carries several files, names them, and
// checks every entry with a CRC; any zip tool can open a ".tlz".

#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace engine {

constexpr const char* ArchiveDocumentEntry = "report.xml";
// Largest entry the reader unpacks; protects against archives that inflate
// without end.
constexpr qint64 MaxArchiveEntryBytes = 256LL * 1024 * 1024;
// Most bytes the entries of one archive unpack to together, each entry
// counted once however often the report names it.
constexpr qint64 MaxArchiveTotalBytes = 256LL * 1024 * 1024;

class ZipReader {
public:
    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // The bytes must outlive the reader.
    bool open(const QByteArray& bytes, QString& error);
    // An entry is unpacked once: a second read of it gives the same bytes
    // (shared, not copied). All entries read together unpack to no more
    // than MaxArchiveTotalBytes: past that a read fails and overBudget() tells.
    bool read(const QString& entry, QByteArray& out, QString& error) const;
    bool overBudget() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Builds an archive from named entries; false with the reason on failure.
bool writeZip(const std::vector<std::pair<QString, QByteArray>>& entries, QByteArray& out, QString& error);

} // namespace engine
