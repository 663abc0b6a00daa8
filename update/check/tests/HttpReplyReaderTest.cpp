/*
 * Checks the HTTP reply reader with fixed replies: the header block gathered however the chunks
 * cut it, a reply without a status line passed through as body, a cut-off or overlong header block
 * giving no body, and how header values turn into numbers.
 */
#include "update/check/HttpReplyReader.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* what;
    std::vector<QByteArray> chunks;
};

TEST(HttpReplyReader, CollectsTheHeaderBlockHoweverTheChunksCutIt)
{
    // The header name is in mixed case and the value holds colons, so lookups must ignore case and
    // split only at the first colon ("a:b: c").
    const QByteArray reply = "HTTP/1.0 200 OK\r\ncontent-LENGTH: 5\r\nX-Note: a:b: c\r\n\r\nhello";
    // The last case cuts the "\r\n\r\n" in half, so the end of the header block can only be found
    // across two feeds.
    const std::vector<SplitCase> cases = {
        {"one chunk", {reply}},
        {"two chunks", {reply.left(20), reply.mid(20)}},
        {"three chunks", {reply.left(3), reply.mid(3, 30), reply.mid(33)}},
        {"cut inside the empty line", {reply.left(reply.indexOf("\r\n\r\n") + 2), reply.mid(reply.indexOf("\r\n\r\n") + 2)}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.what);
        HttpReplyReader reader;
        QByteArray body;
        for (const QByteArray& chunk : c.chunks)
            body += reader.feed(chunk);
        EXPECT_EQ(body, "hello");
        ASSERT_TRUE(reader.headerRead());
        EXPECT_EQ(reader.statusCode(), 200);
        EXPECT_EQ(reader.headerNumber("Content-Length"), 5);
        EXPECT_EQ(reader.header("x-note"), "a:b: c");
        EXPECT_EQ(reader.header("Content-Type"), "");
    }
}

TEST(HttpReplyReader, AReplyWithoutStatusLineIsBodyFromItsFirstByte)
{
    HttpReplyReader reader;
    EXPECT_EQ(reader.feed("HT"), ""); // could still become a status line
    // Once "HTML" departs from "HTTP/1", the held "HT" and the new bytes come out together as
    // body. From then on even a real status line is plain body.
    EXPECT_EQ(reader.feed("ML text"), "HTML text");
    EXPECT_EQ(reader.feed("HTTP/1.0 200 OK\r\n\r\n"), "HTTP/1.0 200 OK\r\n\r\n");
    EXPECT_FALSE(reader.headerRead());
    EXPECT_EQ(reader.statusCode(), 0);
}

TEST(HttpReplyReader, ACutOffOrOverlongHeaderBlockIsNoBody)
{
    HttpReplyReader cut;
    EXPECT_EQ(cut.feed("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n"), "");
    EXPECT_TRUE(cut.headerIncomplete());

    HttpReplyReader overlong;
    overlong.feed("HTTP/1.0 200 OK\r\n");
    // This single header line alone already reaches MaxHeaderBytes, so the block passes the bound
    // before its end. After that the reader gives no body, even once the empty line arrives.
    overlong.feed("X: " + QByteArray(HttpReplyReader::MaxHeaderBytes, 'a'));
    EXPECT_TRUE(overlong.headerTooLong());
    EXPECT_EQ(overlong.feed("\r\n\r\nbody"), "");
}

TEST(HttpReplyReader, HeaderNumbers)
{
    HttpReplyReader reader;
    reader.feed("HTTP/1.1 404 Not Found\r\nA: 12abc\r\nB: -3\r\nC: 99999999999\r\n"
                "D: 1e999\r\nE: -1d999\r\nF: &H1FFFFFFFF\r\n\r\n");
    EXPECT_EQ(reader.statusCode(), 404);
    // A number is taken from the value's leading digits: "12abc" gives 12, "-3" gives 0, and
    // 99999999999 is clamped to the largest qint32.
    EXPECT_EQ(reader.headerNumber("a"), 12);
    EXPECT_EQ(reader.headerNumber("b"), 0);
    EXPECT_EQ(reader.headerNumber("c"), std::numeric_limits<qint32>::max());
    // Numbers too large for any type are the largest or nothing, never an error.
    EXPECT_EQ(reader.headerNumber("d"), std::numeric_limits<qint32>::max());
    EXPECT_EQ(reader.headerNumber("e"), 0);
    // The "&H" form is read as a number as well, and 0x1FFFFFFFF is clamped to the largest qint32.
    EXPECT_EQ(reader.headerNumber("f"), std::numeric_limits<qint32>::max());
    // A header that is not there reads as 0, the same as a negative value.
    EXPECT_EQ(reader.headerNumber("missing"), 0);
}

} // namespace
