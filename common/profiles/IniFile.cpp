#include "common/profiles/IniFile.h"

#include "common/vb/Ansi.h"
#include "common/vb/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>

namespace inifile {
namespace {

enum class Encoding { Ansi, Utf8, Utf8Bom, Utf16Bom };

struct IniText {
    QStringList lines;
    Encoding encoding = Encoding::Ansi;
    QString lineEnd = QStringLiteral("\n");
};

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16Bom("\xFF\xFE", 2);

QString decode(const QByteArray& bytes, Encoding& encoding)
{
    if (bytes.startsWith(kUtf16Bom)) {
        encoding = Encoding::Utf16Bom;
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    }
    if (bytes.startsWith(kUtf8Bom)) {
        encoding = Encoding::Utf8Bom;
        return QString::fromUtf8(bytes.mid(3));
    }
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && uchar(c) < 0x80;
    if (!ascii && vb::IsUtf8(bytes)) {
        encoding = Encoding::Utf8;
        return QString::fromUtf8(bytes);
    }
    encoding = Encoding::Ansi;
    return vb::FromAnsi(bytes);
}

QByteArray encode(const QString& text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf16Bom: {
        QStringEncoder utf16(QStringEncoder::Utf16LE);
        return kUtf16Bom + QByteArray(utf16(text));
    }
    case Encoding::Utf8Bom:
        return kUtf8Bom + text.toUtf8();
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Ansi:
        break;
    }
    // What is written must read back as the same text: ANSI bytes that
    // happen to be valid UTF-8 or begin like a byte-order mark would be read
    // another way, and so would change keys the write never touched. The
    // first form that reads back unchanged is written.
    bool lossless = false;
    const QByteArray ansi = vb::ToAnsi(text, &lossless);
    const auto readsBack = [&text](const QByteArray& bytes) {
        Encoding read = Encoding::Ansi;
        return decode(bytes, read) == text;
    };
    if (lossless && readsBack(ansi))
        return ansi;
    const QByteArray utf8 = text.toUtf8();
    return readsBack(utf8) ? utf8 : kUtf8Bom + utf8;
}

// nullopt when the file is missing, unreadable or too large.
std::optional<IniText> load(const QString& path)
{
    // Only a regular file is read: a named pipe there would keep the
    // program waiting for a writer, a link to a device would never end.
    QFile file;
    if (!vb::OpenRegularFileForReading(path, file, kMaxIniFileSize).opened())
        return std::nullopt;
    // What the file holds: a read sized by the bound made a buffer of the
    // bound for every value read.
    QByteArray bytes;
    if (!vb::ReadBounded(file, kMaxIniFileSize, bytes) || bytes.size() > kMaxIniFileSize)
        return std::nullopt;
    IniText ini;
    const QString text = decode(bytes, ini.encoding);
    if (text.contains(QLatin1String("\r\n")))
        ini.lineEnd = QStringLiteral("\r\n");
    QString unified = text;
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (unified.endsWith(QLatin1Char('\n')))
        unified.chop(1);
    if (!unified.isEmpty())
        ini.lines = unified.split(QLatin1Char('\n'));
    return ini;
}

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<QString> sectionOf(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

bool sameName(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

QString unquote(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// Lines [first, end) of the first section of the name; first is -1 when absent.
struct SectionRange {
    qsizetype header = -1;
    qsizetype end = -1;
};

SectionRange findSection(const QStringList& lines, const QString& section)
{
    SectionRange range;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionOf(lines[i]);
        if (!name)
            continue;
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (sameName(*name, section))
            range.header = i;
    }
    if (range.header >= 0)
        range.end = lines.size();
    return range;
}

qsizetype findKey(const QStringList& lines, const SectionRange& range, const QString& key)
{
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
        if (eq > 0 && sameName(lines[i].left(eq), key))
            return i;
    }
    return -1;
}

bool holdsLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

std::optional<QString> readIniString(const QString& file, const QString& section, const QString& key)
{
    const auto ini = load(file);
    if (!ini)
        return std::nullopt;
    const SectionRange range = findSection(ini->lines, section);
    if (range.header < 0)
        return std::nullopt;
    const qsizetype line = findKey(ini->lines, range, key);
    if (line < 0)
        return std::nullopt;
    const QString& text = ini->lines[line];
    return unquote(text.mid(text.indexOf(QLatin1Char('=')) + 1));
}

bool writeIniString(const QString& file, const QString& section, const QString& key, const QString& value,
                    QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty() || holdsLineBreak(section) || holdsLineBreak(key)
        || holdsLineBreak(value) || section.contains(QLatin1Char(']')) || key.contains(QLatin1Char('='))
        || key.trimmed().startsWith(QLatin1Char('[')))
        return fail(QStringLiteral("The section, key or value would change the file's structure."));
    IniText ini;
    if (QFileInfo::exists(file)) {
        auto loaded = load(file);
        if (!loaded)
            return fail(QStringLiteral("The file cannot be read or is larger than %1 bytes.").arg(kMaxIniFileSize));
        ini = std::move(*loaded);
    }
    const QString entry = key.trimmed() + QLatin1Char('=') + value;
    const SectionRange range = findSection(ini.lines, section);
    if (range.header < 0) {
        if (!ini.lines.isEmpty() && !ini.lines.last().trimmed().isEmpty())
            ini.lines << QString();
        ini.lines << QLatin1Char('[') + section.trimmed() + QLatin1Char(']') << entry;
    } else if (const qsizetype line = findKey(ini.lines, range, key); line >= 0) {
        ini.lines[line] = entry;
    } else {
        // After the section's last non-blank line, so a blank line before the
        // next section stays where it is.
        qsizetype at = range.end;
        while (at > range.header + 1 && ini.lines[at - 1].trimmed().isEmpty())
            --at;
        ini.lines.insert(at, entry);
    }
    const QByteArray bytes = encode(ini.lines.join(ini.lineEnd) + ini.lineEnd, ini.encoding);
    // A larger file would read as empty: every key of it would be lost.
    if (bytes.size() > kMaxIniFileSize)
        return fail(QStringLiteral("The file would grow beyond %1 bytes.").arg(kMaxIniFileSize));

    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return fail(QStringLiteral("The folder cannot be made."));
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return fail(out.errorString());
    return true;
}

} // namespace inifile
