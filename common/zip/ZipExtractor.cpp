#include "common/zip/ZipExtractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zip.h>

#include <sys/stat.h>

#include <memory>

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

bool isLink(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0)
        return false;
    return opsys == ZIP_OPSYS_UNIX && S_ISLNK(static_cast<mode_t>(attributes >> 16));
}

// Whether the stored name stays inside the destination folder.
bool staysInside(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    const QStringList elements = name.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    return !elements.contains(QStringLiteral(".."));
}

// A name with control characters (a line break, a tab, an escape) shows
// as something else wherever it is listed or chosen: no entry has one.
bool hasControlCharacters(const QString& name)
{
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

// Writes one entry; `room` is what the bound still allows (negative: no
// bound) and shrinks by what was written. False when the entry cannot be
// read or written or passes the bound (then `tooLarge`).
bool writeEntry(zip_t* archive, zip_uint64_t index, const QString& target, qint64& room, bool& tooLarge)
{
    Entry entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        return false;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    char buffer[65536];
    for (;;) {
        const zip_int64_t read = zip_fread(entry.get(), buffer, sizeof buffer);
        if (read < 0)
            return false;
        if (read == 0)
            break;
        if (room >= 0 && read > room) {
            tooLarge = true;
            return false;
        }
        if (room >= 0)
            room -= read;
        if (out.write(buffer, read) != read)
            return false;
    }
    return true;
}

} // namespace

qint16 ZipExtractor::Extract()
{
    m_entries.clear();
    m_error.clear();
    int code = 0;
    Archive archive(zip_open(QFile::encodeName(ZipFile).constData(), ZIP_RDONLY, &code));
    if (!archive) {
        m_error = QStringLiteral("The file is no readable zip archive.");
        return Failed;
    }
    const QDir destination(Destination);
    const QString ownPath = QFileInfo(ZipFile).absoluteFilePath();
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    QStringList names;
    zip_uint64_t claimed = 0;
    const auto tooLarge = [this] {
        return QStringLiteral("The archive unpacks to more than %1 bytes.").arg(MaxBytes);
    };
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* stored = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        const QString name = stored ? QString::fromUtf8(stored) : QString();
        if (hasControlCharacters(name)) {
            m_error = QStringLiteral("The archive entry '%1' has control characters in its name.")
                          .arg(QString::fromLatin1(QByteArray(stored).toPercentEncoding("/ ")));
            return Refused;
        }
        if (!staysInside(name) || isLink(archive.get(), static_cast<zip_uint64_t>(i))) {
            m_error = QStringLiteral("The archive entry '%1' would leave the destination folder.").arg(name);
            return Refused;
        }
        if (QFileInfo(destination.filePath(name)).absoluteFilePath() == ownPath) {
            m_error = QStringLiteral("The archive entry '%1' would overwrite the archive itself.").arg(name);
            return Refused;
        }
        names.append(name);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (MaxBytes > 0 && zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) == 0
            && (stat.valid & ZIP_STAT_SIZE)) {
            claimed += stat.size;
            if (claimed > static_cast<zip_uint64_t>(MaxBytes)) {
                m_error = tooLarge();
                return TooLarge;
            }
        }
    }
    qint64 room = MaxBytes > 0 ? MaxBytes : -1;
    QStringList written;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        const QString target = destination.filePath(name);
        const bool folder = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        bool passed = false;
        if (!folder)
            written.append(target);
        const bool ok = folder ? destination.mkpath(name)
                               : destination.mkpath(QFileInfo(name).path())
                                     && writeEntry(archive.get(), static_cast<zip_uint64_t>(i), target, room, passed);
        if (passed) {
            // Nothing of an archive beyond the bound stays behind.
            for (const QString& file : written)
                QFile::remove(file);
            m_error = tooLarge();
            return TooLarge;
        }
        if (!ok) {
            m_error = QStringLiteral("The archive entry '%1' could not be extracted.").arg(name);
            return Failed;
        }
    }
    m_entries = names;
    return Extracted;
}

qint32 ZipExtractor::EntryCount() const
{
    return static_cast<qint32>(m_entries.size());
}

QString ZipExtractor::EntryName(qint32 index) const
{
    return index >= 1 && index <= m_entries.size() ? m_entries.at(index - 1) : QString();
}
