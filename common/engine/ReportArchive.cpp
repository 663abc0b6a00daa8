/*
 * Reads and writes zip archives held in memory, through libzip. ZipReader opens a byte buffer
 * read-only with a consistency check, then read() unpacks named entries on demand and keeps each
 * one, so a repeated read returns the kept bytes and does not count against the budget again. Both
 * the per-entry and the total size limits are checked against sizes from the directory before
 * anything is unpacked. writeZip builds a new archive into a memory buffer, storing
 * already-compressed pictures and deflating everything else, then copies the finished bytes out;
 * failures come back as translated text.
 */
#include "common/engine/ReportArchive.h"
#include "common/vb/GermanTexts.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

#include <zip.h>

namespace engine {

namespace {

// Gives the text only; the caller still ends the record with zip_error_fini.
QString zipErrorText(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

} // namespace

struct ZipReader::Impl {
    zip_t* archive = nullptr;
    // Keyed by entry name as the caller gave it.
    QHash<QString, QByteArray> unpacked; // the entries read so far
    // Sum of the sizes of the kept entries, compared against MaxArchiveTotalBytes.
    qint64 unpackedBytes = 0;
    // Set when a read is refused for the total budget, and never cleared afterwards.
    bool overBudget = false;
};

ZipReader::ZipReader()
    : d(std::make_unique<Impl>())
{
}

ZipReader::~ZipReader()
{
    if (d->archive)
        zip_discard(d->archive);
}

bool ZipReader::open(const QByteArray& bytes, QString& error)
{
    zip_error_t ze;
    zip_error_init(&ze);
    // With freep 0 the source reads the caller's bytes in place, so they must outlive this reader.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &ze);
    if (!source) {
        error = zipErrorText(&ze);
        zip_error_fini(&ze);
        return false;
    }
    d->archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
    if (!d->archive) {
        error = vb::translated("not a readable zip archive (%1)").arg(zipErrorText(&ze));
        // The failed open did not take the source, so it is freed here.
        zip_source_free(source);
        zip_error_fini(&ze);
        return false;
    }
    zip_error_fini(&ze);
    return true;
}

bool ZipReader::read(const QString& entry, QByteArray& out, QString& error) const
{
    if (!d->archive) {
        error = vb::translated("no archive");
        return false;
    }
    // An entry already unpacked is answered from the kept copy.
    if (const auto known = d->unpacked.constFind(entry); known != d->unpacked.constEnd()) {
        out = known.value();
        return true;
    }
    const QByteArray name = entry.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(d->archive, name.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        error = vb::translated("the archive has no entry \"%1\"").arg(entry);
        return false;
    }
    // The per-entry limit applies even when the total budget would still allow the entry.
    if (st.size > zip_uint64_t(MaxArchiveEntryBytes)) {
        error = vb::translated("the entry \"%1\" is too large").arg(entry);
        return false;
    }
    // Refused before it is unpacked: its size is known from the directory,
    // and the read below stops at that size.
    if (st.size > zip_uint64_t(MaxArchiveTotalBytes - d->unpackedBytes)) {
        d->overBudget = true;
        error = vb::translated("the entries unpack to more than %1 MB together").arg(MaxArchiveTotalBytes / (1024 * 1024));
        return false;
    }
    zip_file_t* file = zip_fopen(d->archive, name.constData(), 0);
    if (!file) {
        error = vb::translated("the entry \"%1\" cannot be opened (%2)").arg(entry, QString::fromUtf8(zip_strerror(d->archive)));
        return false;
    }
    // The buffer gets the directory size; zip_fread may return fewer bytes per call, hence the
    // loop.
    out.resize(qsizetype(st.size));
    zip_int64_t total = 0;
    while (total < zip_int64_t(st.size)) {
        const zip_int64_t n = zip_fread(file, out.data() + total, st.size - zip_uint64_t(total));
        // A short read or an error leaves total below the size, so the entry is treated as
        // damaged.
        if (n <= 0)
            break;
        total += n;
    }
    // The checksum is compared once a read reaches the end of the entry, so
    // a whole entry is read once more: it must give nothing, not an error.
    bool whole = total == zip_int64_t(st.size);
    if (whole) {
        char probe;
        whole = zip_fread(file, &probe, 1) == 0;
    }
    // The entry is closed whatever the read gave, so a damaged one leaks nothing.
    const bool closed = zip_fclose(file) == 0;
    const bool ok = whole && closed;
    if (!ok) {
        error = vb::translated("the entry \"%1\" is damaged").arg(entry);
        out.clear();
        return false;
    }
    // Only entries that were read whole are counted and kept.
    d->unpackedBytes += out.size();
    d->unpacked.insert(entry, out);
    return true;
}

bool ZipReader::overBudget() const
{
    return d->overBudget;
}

bool writeZip(const std::vector<std::pair<QString, QByteArray>>& entries, QByteArray& out, QString& error)
{
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!target) {
        error = zipErrorText(&ze);
        zip_error_fini(&ze);
        return false;
    }
    zip_source_keep(target); // read the result back after zip_close
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &ze);
    if (!archive) {
        error = zipErrorText(&ze);
        // The open did not take the source, so both its creating reference and the kept one are
        // dropped.
        zip_source_free(target);
        zip_source_free(target);
        zip_error_fini(&ze);
        return false;
    }
    zip_error_fini(&ze);
    bool ok = true;
    for (const auto& [name, bytes] : entries) {
        zip_source_t* data = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        // With ZIP_FL_OVERWRITE, a repeated name replaces the earlier entry and keeps its index.
        const zip_int64_t index = data ? zip_file_add(archive, name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            if (data)
                zip_source_free(data);
            ok = false;
            break;
        }
        // Compressed pictures are stored; deflating them again only costs
        // time. The document is deflated at a fast level: repetitive XML
        // shrinks nearly as well as at the default level, at a third of the time.
        static const QStringList compressed = {QStringLiteral(".png"), QStringLiteral(".jpeg"), QStringLiteral(".jpg"),
                                               QStringLiteral(".gif"), QStringLiteral(".webp")};
        // The suffix test is case-sensitive, so "A.PNG" is deflated.
        if (std::any_of(compressed.begin(), compressed.end(), [&entryName = name](const QString& suffix) { return entryName.endsWith(suffix); }))
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
        else
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    // zip_close writes the archive into target; after an earlier failure it is skipped and the
    // archive is discarded instead.
    if (!ok || zip_close(archive) != 0) {
        error = vb::translated("the archive cannot be written (%1)").arg(QString::fromUtf8(zip_strerror(archive)));
        zip_discard(archive);
        // Discarding the archive releases its reference; this drops the one kept at creation.
        zip_source_free(target);
        return false;
    }
    // After zip_close the buffer source holds the finished archive, and it is opened again to copy
    // it out.
    bool read = zip_source_open(target) == 0;
    if (read) {
        zip_source_seek(target, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(target);
        zip_source_seek(target, 0, SEEK_SET);
        out.resize(qsizetype(std::max<zip_int64_t>(size, 0)));
        // The copy succeeds only when exactly the reported size was read.
        read = size >= 0 && zip_source_read(target, out.data(), zip_uint64_t(size)) == size;
        zip_source_close(target);
    }
    zip_source_free(target);
    if (!read)
        error = vb::translated("the archive cannot be written");
    return read;
}

} // namespace engine
