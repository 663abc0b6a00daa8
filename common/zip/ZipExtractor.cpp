#include "common/zip/ZipExtractor.h"

#include "common/vb/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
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

// A name with control characters (a line break, a tab, an escape), or with
// invisible format and separator characters (a right-to-left override that
// shows "invoice\u202Egpj.msi" as "invoicemsi.jpg", a zero-width space, a
// line separator), shows as something else wherever it is listed or
// chosen: no entry has one.
// Characters that a listing shows as nothing at all (Unicode's default
// ignorable code points of the first plane): a joiner, a variation
// selector, a Hangul filler, a Mongolian or Khmer mark without a shape.
bool ignorableWhenShown(char16_t c)
{
    return c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5
        || (c >= 0x180B && c <= 0x180F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFFA0
        || (c >= 0xFFF0 && c <= 0xFFF8);
}

bool hasControlCharacters(const QString& name)
{
    for (const QChar c : name) {
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse: // shown as a box, or as whatever a font puts there
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            if (ignorableWhenShown(c.unicode()))
                return true;
            break;
        }
    }
    return false;
}

} // namespace

struct ZipExtractor::Run {
    Archive archive;
    QDir destination;
    QStringList names;
    QStringList written;   // the files made so far
    qsizetype next = 0;    // the entry to go on with
    Entry entry;           // the entry being written, if any
    QFile out;
    qint64 room = -1;      // what the bound still allows, negative: no bound
};

ZipExtractor::ZipExtractor() = default;
ZipExtractor::~ZipExtractor()
{
    Cancel();
}
ZipExtractor::ZipExtractor(ZipExtractor&&) noexcept = default;
ZipExtractor& ZipExtractor::operator=(ZipExtractor&&) noexcept = default;

qint16 ZipExtractor::finish(qint16 result, const QString& error)
{
    if (m_run) {
        if (result != Extracted) {
            // Nothing of an archive that was not unpacked whole stays behind.
            m_run->entry.reset();
            m_run->out.close();
            for (const QString& file : std::as_const(m_run->written))
                QFile::remove(file);
        } else {
            m_entries = m_run->names;
        }
        m_run.reset();
    }
    m_error = error;
    return result;
}

qint16 ZipExtractor::Begin()
{
    m_run.reset();
    m_entries.clear();
    m_error.clear();
    m_written = 0;
    m_total = 0;
    int code = 0;
    auto run = std::make_unique<Run>();
    // Opened as a regular file first: a pipe of the archive's name would
    // be waited for, and a device read without end.
    QFile source;
    const vb::FileOpening opening = vb::OpenRegularFileForReading(ZipFile, source);
    if (!opening.opened())
        return finish(Failed, vb::FileOpeningText(ZipFile, opening));
    const int handle = ::dup(source.handle());
    if (handle >= 0)
        run->archive.reset(zip_fdopen(handle, ZIP_RDONLY, &code));
    if (!run->archive) {
        if (handle >= 0)
            ::close(handle);
        return finish(Failed, QStringLiteral("The file is no readable zip archive."));
    }
    zip_t* archive = run->archive.get();
    run->destination = QDir(Destination);
    const QString ownPath = QFileInfo(ZipFile).absoluteFilePath();
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    zip_uint64_t claimed = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* stored = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        // Decoded with a leading byte-order mark kept, so that it is seen.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        const QString name = stored ? QString(utf8(QByteArrayView(stored))) : QString();
        if (hasControlCharacters(name))
            return finish(Refused,
                          QStringLiteral("The archive entry '%1' has control characters or invisible format characters "
                                         "in its name.")
                              .arg(QString::fromLatin1(QByteArray(stored).toPercentEncoding("/ "))));
        if (!staysInside(name) || isLink(archive, static_cast<zip_uint64_t>(i)))
            return finish(Refused, QStringLiteral("The archive entry '%1' would leave the destination folder.").arg(name));
        if (QFileInfo(run->destination.filePath(name)).absoluteFilePath() == ownPath)
            return finish(Refused, QStringLiteral("The archive entry '%1' would overwrite the archive itself.").arg(name));
        run->names.append(name);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
            claimed += stat.size;
            if (MaxBytes > 0 && claimed > static_cast<zip_uint64_t>(MaxBytes))
                return finish(TooLarge, tooLargeText());
        }
    }
    m_total = qint64(std::min<zip_uint64_t>(claimed, zip_uint64_t(std::numeric_limits<qint64>::max())));
    run->room = MaxBytes > 0 ? MaxBytes : -1;
    m_run = std::move(run);
    return Unpacking;
}

QString ZipExtractor::tooLargeText() const
{
    return QStringLiteral("The archive unpacks to more than %1 bytes.").arg(MaxBytes);
}

qint16 ZipExtractor::Continue(qint64 budget)
{
    if (!m_run)
        return m_error.isEmpty() ? Extracted : Failed;
    Run& run = *m_run;
    char buffer[65536];
    qint64 done = 0;
    while (done < budget || budget <= 0) {
        if (!run.entry) {
            if (run.next >= run.names.size())
                return finish(Extracted);
            const qsizetype i = run.next++;
            const QString& name = run.names.at(i);
            const QString failed = QStringLiteral("The archive entry '%1' could not be extracted.").arg(name);
            if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'))) {
                if (!run.destination.mkpath(name))
                    return finish(Failed, failed);
                continue;
            }
            const QString target = run.destination.filePath(name);
            run.written.append(target);
            if (!run.destination.mkpath(QFileInfo(name).path()))
                return finish(Failed, failed);
            run.entry.reset(zip_fopen_index(run.archive.get(), static_cast<zip_uint64_t>(i), 0));
            if (!run.entry)
                return finish(Failed, failed);
            // A pipe, a device or a folder in an entry's place is named and
            // left as it is, never waited for.
            const vb::FileOpening opening = vb::OpenRegularFileForWriting(target, run.out, false);
            if (!opening.opened()) {
                run.written.removeLast();
                return finish(Failed, opening.result == vb::FileOpening::Result::NotAFile
                                          ? vb::FileOpeningText(target, opening)
                                          : failed);
            }
        }
        const zip_int64_t read = zip_fread(run.entry.get(), buffer, sizeof buffer);
        if (read < 0)
            return finish(Failed, QStringLiteral("The archive entry '%1' could not be extracted.").arg(run.out.fileName()));
        if (read == 0) {
            run.entry.reset();
            run.out.close();
            continue;
        }
        if (run.room >= 0 && read > run.room)
            return finish(TooLarge, tooLargeText());
        if (run.room >= 0)
            run.room -= read;
        if (run.out.write(buffer, read) != read)
            return finish(Failed, QStringLiteral("The archive entry '%1' could not be extracted.").arg(run.out.fileName()));
        done += read;
        m_written += read;
    }
    return Unpacking;
}

void ZipExtractor::Cancel()
{
    if (m_run)
        finish(Cancelled, QStringLiteral("The unpacking was cancelled."));
}

qint16 ZipExtractor::Extract()
{
    qint16 result = Begin();
    while (result == Unpacking)
        result = Continue(0);
    return result;
}

qint32 ZipExtractor::EntryCount() const
{
    return static_cast<qint32>(m_entries.size());
}

QString ZipExtractor::EntryName(qint32 index) const
{
    return index >= 1 && index <= m_entries.size() ? m_entries.at(index - 1) : QString();
}
