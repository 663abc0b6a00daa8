#pragma once
// HttpReplyReader: takes an HTTP/1.x reply chunk by chunk, as it arrives,
// and separates the header block from the body.
//
// A reply that starts with "HTTP/1" has its header block collected until
// its empty line (CR LF CR LF), however the chunks cut it, so no header line
// ever counts as body; a header block longer than MaxHeaderBytes fails. A
// reply that does not start with "HTTP/1" is body from its first byte.

#include <QByteArray>
#include <QString>
#include <QStringList>

class HttpReplyReader {
public:
    static constexpr qsizetype MaxHeaderBytes = 64 * 1024;

    // The body bytes the chunk holds (none while the header block is still
    // being collected).
    QByteArray feed(const QByteArray& chunk);

    bool headerRead() const { return m_headerRead; }
    // The header block was cut off by the end of the reply, or too long.
    bool headerIncomplete() const { return !m_headerRead && !m_pending.isEmpty(); }
    bool headerTooLong() const { return m_tooLong; }
    // Whether anything at all arrived.
    bool anythingArrived() const { return m_anything; }

    // The status line and its code (0 without a header block).
    QString statusLine() const { return m_lines.isEmpty() ? QString() : m_lines.first(); }
    int statusCode() const;

    // The header block split at CR LF.
    const QStringList& headerLines() const { return m_lines; }
    // The value of the first header of that name (case ignored): the text
    // after its first ":", without surrounding blanks; "" when missing.
    QString header(const QString& name) const;
    // Its leading number as a 32-bit integer (0 when none or negative; the
    // largest one when it is larger).
    qint32 headerNumber(const QString& name) const;

private:
    void splitHeaderLines(const QByteArray& block);

    QByteArray m_pending;
    QStringList m_lines;
    bool m_headerRead = false;
    bool m_bodyStarted = false;
    bool m_tooLong = false;
    bool m_anything = false;
};
