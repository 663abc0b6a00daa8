#include "common/zip/ZipExtractor.h"

#include "common/vb/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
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
bool staysInside(QStringView name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\'))
        return false;
    if (name.size() >= 2 && name.at(1) == u':')
        return false;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name.at(i) != u'/' && name.at(i) != u'\\')
            continue;
        if (name.sliced(start, i - start) == u"..")
            return false;
        start = i + 1;
    }
    return true;
}

// Characters that a listing shows as nothing at all (Unicode's default
// ignorable code points that are no format characters): a joiner, a
// variation selector, a Hangul filler, a Mongolian or Khmer mark without a
// shape, a tag.
bool ignorableWhenShown(char32_t c)
{
    return c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5
        || (c >= 0x180B && c <= 0x180F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFFA0
        || (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0xE0000 && c <= 0xE0FFF);
}

// A control character (a line break, a tab, an escape), or an invisible
// format or separator character (a right-to-left override that shows
// "invoice\u202Egpj.msi" as "invoicemsi.jpg", a zero-width space, a line
// separator).
bool invisibleWhenShown(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate: // half of a pair, alone
    case QChar::Other_PrivateUse: // shown as a box, or as whatever a font puts there
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return ignorableWhenShown(c);
    }
}

// Characters a listing shows as a blank or as a path's slash: the spaces
// of other widths, the braille blank, the slashes of mathematics and of
// box drawing.
bool looksLikeSpaceOrSlash(char32_t c)
{
    if (QChar::category(c) == QChar::Separator_Space)
        return c != U' ';
    switch (c) {
    case 0x1735: // Philippine single punctuation
    case 0x2044: // fraction slash
    case 0x2215: // division slash
    case 0x2216: // set minus
    case 0x2571: // box drawings light diagonals
    case 0x2572:
    case 0x27CB: // mathematical rising and falling diagonals
    case 0x27CD:
    case 0x2800: // braille pattern blank
    case 0x29F5: // reverse solidus operator
    case 0x29F8: // big solidus and reverse solidus
    case 0x29F9:
        return true;
    default:
        return false;
    }
}

// Characters a listing shows as a full stop or a dot: alone in a folder's
// name they show it as "." or "..".
bool looksLikeFullStop(char32_t c)
{
    switch (c) {
    case 0x00B7: // middle dot
    case 0x0660: // Arabic-Indic and extended Arabic-Indic digits zero
    case 0x06F0:
    case 0x06D4: // Arabic full stop
    case 0x0701: // Syriac supralinear and sublinear full stops
    case 0x0702:
    case 0x2219: // bullet and dot operators
    case 0x22C5:
    case 0x2E31: // word separator middle dot
    case 0x30FB: // katakana middle dot
    case 0xA4F8: // Lisu tone mya ti
    case 0x10101: // Aegean word separator dot
    case 0x1D16D: // musical symbol combining augmentation dot
        return true;
    default:
        return false;
    }
}

enum class NameFault : quint8 { None, Invisible, LookAlike, MixedScripts };

// Whether a listing shows the name as another one. The name is judged by
// its code points (an emoji or a character beyond the first plane is one
// character, not two halves), each path element as it shows, and each word
// (a run of letters between digits, punctuation and blanks) by its script:
// a Cyrillic e (U+0435) in "setup.msi" shows as the Latin one, while a wholly
// Cyrillic or Chinese word beside a Latin extension is a name as any other.
NameFault nameFault(const QString& name)
{
    bool ascii = true;
    bool lookAlike = false;
    bool mixed = false;
    bool latinInWord = false;
    bool otherInWord = false;
    bool elementOnlyDots = true; // the path element so far is full stops and their look-alikes
    bool elementHasDotLookAlike = false;
    const qsizetype size = name.size();
    for (qsizetype i = 0; i <= size; ++i) {
        if (i == size || name.at(i) == u'/' || name.at(i) == u'\\') {
            lookAlike = lookAlike || (elementOnlyDots && elementHasDotLookAlike);
            elementOnlyDots = true;
            elementHasDotLookAlike = false;
            latinInWord = otherInWord = false;
            continue;
        }
        char32_t c = name.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && name.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            ++i;
        }
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F)
                return NameFault::Invisible;
            elementOnlyDots = elementOnlyDots && c == U'.';
            if (QChar::isLetter(c)) {
                latinInWord = true;
                mixed = mixed || otherInWord;
            } else {
                latinInWord = otherInWord = false;
            }
            continue;
        }
        ascii = false;
        if (invisibleWhenShown(c))
            return NameFault::Invisible;
        lookAlike = lookAlike || looksLikeSpaceOrSlash(c);
        const bool dot = looksLikeFullStop(c);
        elementOnlyDots = elementOnlyDots && dot;
        elementHasDotLookAlike = elementHasDotLookAlike || dot;
        switch (QChar::script(c)) {
        case QChar::Script_Common:
            latinInWord = otherInWord = false;
            break;
        case QChar::Script_Inherited: // an accent belongs to its letter's word
            break;
        case QChar::Script_Latin:
            latinInWord = true;
            mixed = mixed || otherInWord;
            break;
        default:
            otherInWord = true;
            mixed = mixed || latinInWord;
            break;
        }
    }
    // A name whose compatibility form differs from its composed one shows
    // as the former: fullwidth letters as "setup.msi", the ligature fi as
    // "fi", fullwidth full stops as "..". Accents as combining marks
    // compose alike in both.
    if (!ascii && !lookAlike
        && name.normalized(QString::NormalizationForm_KC) != name.normalized(QString::NormalizationForm_C))
        lookAlike = true;
    return lookAlike ? NameFault::LookAlike : mixed ? NameFault::MixedScripts : NameFault::None;
}

QString nameFaultText(NameFault fault, const char* stored, bool german)
{
    // The name as its bytes, so that what it hides or imitates shows.
    const QString shown = QString::fromLatin1(QByteArray(stored).toPercentEncoding("/ "));
    switch (fault) {
    case NameFault::Invisible:
        return (german ? QStringLiteral("Der Archiveintrag '%1' hat Steuerzeichen oder unsichtbare Formatzeichen "
                                        "im Namen.")
                       : QStringLiteral("The archive entry '%1' has control characters or invisible format characters "
                                        "in its name."))
            .arg(shown);
    case NameFault::LookAlike:
        return (german ? QStringLiteral("Der Archiveintrag '%1' hat Zeichen im Namen, die wie andere Zeichen aussehen.")
                       : QStringLiteral("The archive entry '%1' has characters in its name that look like other "
                                        "characters."))
            .arg(shown);
    case NameFault::MixedScripts:
        return (german ? QStringLiteral("Der Archiveintrag '%1' mischt in einem Wort seines Namens lateinische "
                                        "Buchstaben mit Buchstaben einer anderen Schrift.")
                       : QStringLiteral("The archive entry '%1' mixes Latin letters with letters of another script in "
                                        "one word of its name."))
            .arg(shown);
    case NameFault::None:
        break;
    }
    return QString();
}

} // namespace

struct ZipExtractor::Run {
    Archive archive;
    QDir destination;
    QString ownPath;       // the archive's own absolute path
    zip_int64_t count = 0; // the entries of the archive
    zip_uint64_t claimed = 0; // what the entries checked so far claim together
    QStringList names;     // the entries checked so far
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
        return finish(Failed, vb::FileOpeningText(ZipFile, opening, Language));
    const int handle = ::dup(source.handle());
    if (handle >= 0)
        run->archive.reset(zip_fdopen(handle, ZIP_RDONLY, &code));
    if (!run->archive) {
        if (handle >= 0)
            ::close(handle);
        return finish(Failed, say("The file is no readable zip archive.", "Die Datei ist kein lesbares ZIP-Archiv."));
    }
    run->destination = QDir(Destination);
    run->ownPath = QFileInfo(ZipFile).absoluteFilePath();
    run->count = std::max<zip_int64_t>(zip_get_num_entries(run->archive.get(), 0), 0);
    run->room = MaxBytes > 0 ? MaxBytes : -1;
    m_run = std::move(run);
    return Unpacking;
}

qint16 ZipExtractor::check(Run& run)
{
    zip_t* archive = run.archive.get();
    const auto i = static_cast<zip_uint64_t>(run.names.size());
    const char* stored = zip_get_name(archive, i, 0);
    // Decoded with a leading byte-order mark kept, so that it is seen.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString name = stored ? QString(utf8(QByteArrayView(stored))) : QString();
    const NameFault fault = nameFault(name);
    if (fault != NameFault::None)
        return finish(Refused, nameFaultText(fault, stored, Language == 1));
    if (!staysInside(name) || isLink(archive, i))
        return finish(Refused, say("The archive entry '%1' would leave the destination folder.",
                                      "Der Archiveintrag '%1' würde den Zielordner verlassen.").arg(name));
    if (QFileInfo(run.destination.filePath(name)).absoluteFilePath() == run.ownPath)
        return finish(Refused, say("The archive entry '%1' would overwrite the archive itself.",
                                      "Der Archiveintrag '%1' würde das Archiv selbst überschreiben.").arg(name));
    run.names.append(name);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, i, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
        // Claims past what a count holds (a ZIP64 archive may claim up to
        // 2^64 - 1 bytes for each entry) are refused before they wrap.
        constexpr auto most = zip_uint64_t(std::numeric_limits<qint64>::max());
        if (stat.size > most - run.claimed)
            return finish(TooLarge, say("The archive claims more data than can be unpacked.",
                                        "Das Archiv gibt mehr Daten an, als entpackt werden können."));
        run.claimed += stat.size;
        if (MaxBytes > 0 && run.claimed > static_cast<zip_uint64_t>(MaxBytes))
            return finish(TooLarge, tooLargeText());
    }
    if (run.names.size() == run.count)
        m_total = qint64(run.claimed);
    return Unpacking;
}

QString ZipExtractor::say(const char* english, const char* german) const
{
    return QString::fromUtf8(Language == 1 ? german : english);
}

QString ZipExtractor::tooLargeText() const
{
    return say("The archive unpacks to more than %1 bytes.", "Das Archiv ergibt entpackt mehr als %1 Bytes.")
        .arg(QLocale(Language == 1 ? QLocale::German : QLocale::English).toString(MaxBytes));
}

qint16 ZipExtractor::Continue(qint64 budget)
{
    if (!m_run)
        return m_error.isEmpty() ? Extracted : Failed;
    Run& run = *m_run;
    char buffer[65536];
    qint64 done = 0;
    while (done < budget || budget <= 0) {
        // Every entry is checked before any is written.
        if (run.names.size() < run.count) {
            const qint16 checked = check(run);
            if (checked != Unpacking)
                return checked;
            done += EntryBytes;
            continue;
        }
        if (!run.entry) {
            if (run.next >= run.names.size())
                return finish(Extracted);
            done += EntryBytes;
            const qsizetype i = run.next++;
            const QString& name = run.names.at(i);
            const QString failed = say("The archive entry '%1' could not be extracted.", "Der Archiveintrag '%1' konnte nicht entpackt werden.").arg(name);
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
                                          ? vb::FileOpeningText(target, opening, Language)
                                          : failed);
            }
        }
        const zip_int64_t read = zip_fread(run.entry.get(), buffer, sizeof buffer);
        if (read < 0)
            return finish(Failed, say("The archive entry '%1' could not be extracted.", "Der Archiveintrag '%1' konnte nicht entpackt werden.").arg(run.out.fileName()));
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
            return finish(Failed, say("The archive entry '%1' could not be extracted.", "Der Archiveintrag '%1' konnte nicht entpackt werden.").arg(run.out.fileName()));
        done += read;
        m_written += read;
    }
    return Unpacking;
}

void ZipExtractor::Cancel()
{
    if (m_run)
        finish(Cancelled, say("The unpacking was cancelled.", "Das Entpacken wurde abgebrochen."));
}

void ZipExtractor::Abandon()
{
    if (!m_run)
        return;
    m_run->entry.reset();
    m_run->out.close();
    m_run.reset();
    m_error = say("The unpacking was cancelled.", "Das Entpacken wurde abgebrochen.");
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
