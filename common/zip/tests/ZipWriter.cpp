/*
 * Builds a zip archive at a path from in-memory entries with libzip, for tests. Each entry becomes
 * a stored file, or a Unix symbolic link whose target is its data. The archive reaches disk only
 * when zip_close succeeds, and any failure returns false.
 */
#include "common/zip/tests/ZipWriter.h"

#include <QFile>

#include <zip.h>

#include <sys/stat.h>

namespace ziptest {

bool writeZip(const QString& path, const std::vector<ZipEntry>& entries)
{
    int code = 0;
    // ZIP_TRUNCATE replaces an existing archive at path, and the path is encoded with the file
    // system's encoding.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    for (const ZipEntry& entry : entries) {
        // The buffers outlive zip_close, which reads them.
        const QByteArray& data = entry.data;
        // A freep of 0 leaves the bytes with the entries, which libzip reads at zip_close.
        zip_source_t* source = zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        const QByteArray name = entry.name.toUtf8();
        const zip_int64_t index = source ? zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        // A failed add leaves the source to this code, and zip_discard closes the archive without
        // writing anything.
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        if (entry.link) {
            const zip_uint32_t mode = S_IFLNK | 0777;
            // Unix external attributes hold the mode in the upper 16 bits, so S_IFLNK | 0777 is
            // shifted left by 16.
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, mode << 16);
        }
    }
    return zip_close(archive) == 0;
}

} // namespace ziptest
