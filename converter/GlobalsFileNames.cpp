/*
 * Builds the converter's names and byte forms: tenth-of-a-second time stamps, temporary file
 * names, file names with forbidden characters replaced, relative paths and big-endian bytes.
 */
#include "converter/Globals.h"

#include "common/access/ReportSource.h"
#include "common/vb/Ansi.h"
#include "common/vb/Variant.h"

#include <QtEndian>

namespace converter {

QString TimeStamp(const QTime& time)
{
    const float seconds = float(time.msecsSinceStartOfDay()) / 1000.0f;
    const auto tenths = qint64(vb::roundHalfEven(double(seconds * 10.0f)));
    // At 12:00:00 the tenths are 432000, hex 69780, giving "069780"; a day never exceeds 864000
    // (D2F00), so right(6) only pads.
    return (QStringLiteral("000000") + QString::number(tenths, 16).toUpper()).right(6);
}

QString TimeStamp()
{
    return TimeStamp(QTime::currentTime());
}

QString MakeTempFileName(const QString& prefix)
{
    return PrivateTempFolder() + prefix + TimeStamp() + QStringLiteral(".TMP");
}

QString MakeValidFileName(const QString& text)
{
    static const QString invalid = QString::fromUtf8("/\\|<>:;{}*?\xC2\xA7$%&\"");
    // One name gives one file, however its letters were spelt.
    QString out = msaccess::composedName(text);
    // e.g. "a/b:c" becomes "a_b_c".
    for (QChar& c : out)
        if (invalid.contains(c))
            c = QLatin1Char('_');
    return out;
}

// Example: base "/a/b/f" and path "/a/c/x.txt" differ at part 2, giving "../c/x.txt".
QString MakeRelativePath(const QString& base, const QString& path)
{
    const QStringList b = base.split(QLatin1Char('/'));
    const QStringList p = path.split(QLatin1Char('/'));
    if (b.size() < 2 || p.size() < 2 || b.first() != p.first())
        return path;
    // The base's last part (after its final "/") takes no part.
    qsizetype k = b.size() - 1;
    for (qsizetype i = 1; i < b.size() - 1; ++i) {
        if (i >= p.size())
            return path; // the path ends before the comparison does
        if (b[i] != p[i]) {
            k = i;
            break;
        }
    }
    QString out;
    for (qsizetype i = k; i < b.size() - 1; ++i)
        out += QStringLiteral("../");
    for (qsizetype i = k; i < p.size() - 1; ++i)
        out += p[i] + QLatin1Char('/');
    return out + p.last();
}

QByteArray LongToBytes(qint32 value)
{
    QByteArray bytes(4, '\0');
    // 0x01020304 gives the bytes 01 02 03 04.
    qToBigEndian<quint32>(quint32(value), bytes.data());
    return bytes;
}

} // namespace converter
