// Feeds arbitrary bytes to the HTTP reply reader as a server's reply, once
// whole and once cut into chunks by the first two bytes of the input. The
// cuts change nothing: the same header lines, status and body; the body is
// exactly what follows the header block's empty line (or the whole reply
// without a status line), and header numbers are never negative.

#include "common/testsupport/FuzzSupport.h"
#include "update/check/HttpReplyReader.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Reading {
    QByteArray body;
    bool headerRead = false;
    bool headerIncomplete = false;
    bool tooLong = false;
    bool anything = false;
    QStringList lines;
    int status = 0;
    QStringList values;
};

Reading read(const QByteArray& reply, quint32 seed)
{
    HttpReplyReader reader;
    Reading r;
    qsizetype at = 0;
    while (at < reply.size()) {
        // A small linear congruential sequence makes the chunk lengths 1..64
        // (or the whole reply when seed is 0).
        qsizetype length = reply.size();
        if (seed != 0) {
            seed = seed * 1103515245u + 12345u;
            length = qsizetype((seed >> 16) % 64) + 1;
        }
        r.body += reader.feed(reply.mid(at, length));
        at += length;
    }
    r.headerRead = reader.headerRead();
    r.headerIncomplete = reader.headerIncomplete();
    r.tooLong = reader.headerTooLong();
    r.anything = reader.anythingArrived();
    r.lines = reader.headerLines();
    r.status = reader.statusCode();
    QStringList names{QStringLiteral("Content-Length"), QStringLiteral("Content-Type")};
    for (const QString& line : r.lines)
        names << line.section(QLatin1Char(':'), 0, 0);
    for (const QString& name : names) {
        const qint32 number = reader.headerNumber(name);
        if (number < 0)
            fuzzsupport::fail(QStringLiteral("a negative header number for ") + fuzzsupport::visible(name));
        r.values << reader.header(name) << QString::number(number);
    }
    return r;
}

void compare(const Reading& whole, const Reading& cut)
{
    if (whole.body != cut.body)
        fuzzsupport::fail(QStringLiteral("the chunks change the body"));
    if (whole.headerRead != cut.headerRead || whole.headerIncomplete != cut.headerIncomplete
        || whole.tooLong != cut.tooLong || whole.anything != cut.anything)
        fuzzsupport::fail(QStringLiteral("the chunks change the reader's state"));
    if (whole.lines != cut.lines || whole.status != cut.status || whole.values != cut.values)
        fuzzsupport::fail(QStringLiteral("the chunks change the header block"));
}

} // namespace

TABULON_FUZZ_INITIALIZE(Core)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const quint32 seed = (quint32(data[0]) << 8 | data[1]) + 1;
    const QByteArray reply(reinterpret_cast<const char*>(data) + 2, qsizetype(size) - 2);

    const Reading whole = read(reply, 0);
    compare(whole, read(reply, seed));

    // What the reply itself says the body is.
    const QByteArray status("HTTP/1");
    const qsizetype end = reply.indexOf("\r\n\r\n");
    if (reply.startsWith(status)) {
        if (end >= 0 && (!whole.headerRead || whole.body != reply.mid(end + 4)))
            fuzzsupport::fail(QStringLiteral("the body is not what follows the header block"));
        if (end < 0 && (whole.headerRead || !whole.body.isEmpty() || !whole.headerIncomplete))
            fuzzsupport::fail(QStringLiteral("a header block without its end gave a body"));
    } else if (!status.startsWith(reply) && (whole.headerRead || whole.body != reply)) {
        fuzzsupport::fail(QStringLiteral("a reply without status line is not all body"));
    }
    if (whole.anything != !reply.isEmpty())
        fuzzsupport::fail(QStringLiteral("the reader disagrees on whether anything arrived"));
    return 0;
}
