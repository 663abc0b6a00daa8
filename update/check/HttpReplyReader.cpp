/*
 * Separates an HTTP reply's header block from its body as chunks arrive. feed holds bytes in
 * m_pending until it can tell whether a status line starts the reply, and then until the blank
 * line ends the header block; after that it passes chunks straight through as body.
 * splitHeaderLines keeps the block as lines, which statusCode, header and headerNumber read;
 * before a header block is read they give 0 or "".
 */
#include "update/check/HttpReplyReader.h"

#include "update/check/UpdateVersion.h"

#include <cmath>
#include <limits>

namespace {
const QByteArray StatusStart("HTTP/1");
const QByteArray HeaderEnd("\r\n\r\n");
} // namespace

QByteArray HttpReplyReader::feed(const QByteArray& chunk)
{
    if (!chunk.isEmpty())
        m_anything = true;
    if (m_headerRead || m_bodyStarted || m_tooLong)
        return m_tooLong ? QByteArray() : chunk;
    m_pending += chunk;
    // A shorter prefix of "HTTP/1" (say "HT") is still undecided, so nothing is returned yet and
    // the bytes wait for the next chunk.
    if (m_pending.size() < StatusStart.size() && StatusStart.startsWith(m_pending))
        return {};
    if (!m_pending.startsWith(StatusStart)) {
        m_bodyStarted = true;
        // Not an HTTP reply, so every pending byte counts as body, earlier chunks included.
        return std::exchange(m_pending, {});
    }
    const qsizetype end = m_pending.indexOf(HeaderEnd);
    if (end < 0) {
        // Once it is too long, the pending bytes go and every later chunk returns nothing.
        if (m_pending.size() > MaxHeaderBytes) {
            m_tooLong = true;
            m_pending.clear();
        }
        return {};
    }
    splitHeaderLines(m_pending.left(end));
    m_headerRead = true;
    // The bytes after the blank line that came in the same chunk are the first body bytes.
    const QByteArray body = m_pending.mid(end + HeaderEnd.size());
    m_pending.clear();
    return body;
}

void HttpReplyReader::splitHeaderLines(const QByteArray& block)
{
    m_lines.clear();
    for (const QByteArray& line : block.split('\n'))
        m_lines.append(QString::fromLatin1(line.endsWith('\r') ? line.chopped(1) : line));
}

int HttpReplyReader::statusCode() const
{
    const QStringList parts = statusLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // "HTTP/1.1 404 Not Found" splits into three parts and the second gives 404; a second part
    // that is not a number gives 0.
    return parts.size() >= 2 ? parts.at(1).toInt() : 0;
}

QString HttpReplyReader::header(const QString& name) const
{
    // Starts at 1 to skip the status line.
    for (qsizetype i = 1; i < m_lines.size(); ++i) {
        const QString& line = m_lines.at(i);
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon >= 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return QString();
}

qint32 HttpReplyReader::headerNumber(const QString& name) const
{
    const double value = ReadOutsideNumber(header(name));
    // The negated test also turns NaN into 0.
    if (!(value > 0))
        return 0;
    // The infinity that ReadOutsideNumber gives for a huge number clamps to the largest qint32.
    return value >= std::numeric_limits<qint32>::max() ? std::numeric_limits<qint32>::max()
                                                       : static_cast<qint32>(std::llround(value));
}
