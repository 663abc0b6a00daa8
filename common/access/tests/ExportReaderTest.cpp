// The export parser: encodings and value forms against the parsed model,
// and broken inputs with their line.

#include "common/access/AccessErrors.h"
#include "common/access/ExportReader.h"
#include "common/access/ReportSource.h"
#include "common/testsupport/TestSupport.h"
#include "common/vb/Ansi.h"

#include <QDirIterator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>

using namespace msaccess;

namespace {

// Builds UTF-16LE bytes from text. The FF FE mark is prepended by hand, so the same text can be
// tested both with and without it.
QByteArray utf16(const QString& text, bool mark)
{
    QStringEncoder enc(QStringEncoder::Utf16LE);
    return (mark ? QByteArray("\xFF\xFE", 2) : QByteArray()) + QByteArray(enc(text));
}

// 0 and the file when it parses; the error number and text otherwise.
struct Outcome {
    // Stays 0 when parseExport returns. Otherwise it holds the vb::Error's number, and file keeps
    // its default value.
    int number = 0;
    QString text;
    ExportFile file;
};

Outcome parse(const QByteArray& bytes)
{
    Outcome o;
    try {
        o.file = parseExport(bytes, QStringLiteral("t.bas"));
    } catch (const vb::Error& e) {
        o.number = e.number();
        o.text = e.description();
    }
    return o;
}

// A missing property gives an invalid QVariant instead of a null dereference, so a lookup that
// finds nothing fails the comparison rather than crashing.
QVariant valueOf(const ExportBlock& block, const char* name)
{
    const ExportProperty* p = block.property(QLatin1String(name));
    return p ? p->value.value : QVariant();
}

} // namespace

TEST(ExportReader, EncodingsGiveTheSameText)
{
    const QString text = QString::fromUtf8("Version =20\r\nBegin Report\r\n    Caption =\"K\xC3\xA4se \xE2\x82\xAC\"\r\nEnd\r\n");
    // The Windows-1252 case is written out as single-byte codes for the same characters. It has no
    // header line, which the parse does not require.
    const QByteArray ansi("Begin Report\n    Caption =\"K\xE4se \x80\"\nEnd\n");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-16LE with mark", utf16(text, true)},
        {"UTF-16LE without mark", utf16(text, false)},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-8 without mark", text.toUtf8()},
        {"Windows-1252", ansi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = parse(c.bytes);
        // ASSERT ends this case on a parse error, so the caption is never read from an empty file;
        // the message carries the error text.
        ASSERT_EQ(o.number, 0) << o.text.toStdString();
        EXPECT_EQ(valueOf(o.file.report, "Caption").toString(), QString::fromUtf8("K\xC3\xA4se \xE2\x82\xAC"));
    }
}

TEST(ExportReader, ValueForms)
{
    const QByteArray text = "Version =20\n"
                            "VersionRequired =20\n"
                            "Checksum =-123\n"
                            "\n"
                            "Begin Report\n"
                            "    Width =9637\n"
                            "    FontSize =8.5\n"
                            "    Caption =\"He said \\\"hi\\\" \\\\ \"\n"
                            "        \"and more\"\n"
                            "        \" and the end\"\n"
                            "\n"
                            "    Visible = NotDefault\n"
                            "    PrtMip = Begin\n"
                            "        0x0102A0ff ,\n"
                            "        0x10\n"
                            "    End\n"
                            "    Tag =\"first\"\n"
                            "    Width =100\n"
                            "    Tag =\"second\"\n"
                            "    Big =5000000000\n"
                            "    Begin\n"
                            "    End\n"
                            "End\n"
                            "CodeBehindForm\n"
                            "Option Compare Database\n"
                            "Begin nonsense\n";
    const Outcome o = parse(text);
    ASSERT_EQ(o.number, 0) << o.text.toStdString();
    // The three lines before the blank line are the header: Version, VersionRequired and Checksum.
    EXPECT_EQ(o.file.header.size(), 3);
    const ExportBlock& r = o.file.report;
    EXPECT_EQ(r.kind, "Report");
    QStringList order;
    for (const ExportProperty& p : r.properties)
        order << p.name;
    // Order is that of first appearance: the second Width and the second Tag take their first's
    // place instead of adding entries. The nameless Begin/End is a child block, not a property.
    EXPECT_EQ(order, QStringList({"Width", "FontSize", "Caption", "Visible", "PrtMip", "Tag", "Big"}));
    // The later Width wins (100, not 9637), and it is held as qint32.
    EXPECT_EQ(valueOf(r, "Width"), QVariant::fromValue(qint32(100)));
    EXPECT_EQ(valueOf(r, "FontSize"), QVariant(8.5));
    EXPECT_EQ(valueOf(r, "Caption").toString(), "He said \"hi\" \\ and more and the end");
    EXPECT_EQ(r.property("Visible")->value.kind, ExportValue::Kind::NotDefault);
    // Hex items joined by a comma become one byte array: 0x0102A0ff gives 01 02 A0 FF, and 0x10
    // adds 10. Lower-case digits read the same as upper-case ones.
    EXPECT_EQ(valueOf(r, "PrtMip").toByteArray(), QByteArray("\x01\x02\xA0\xFF\x10", 5));
    EXPECT_EQ(valueOf(r, "Tag").toString(), "second");
    // 5000000000 is beyond qint32, so it is kept as a 64-bit value.
    EXPECT_EQ(valueOf(r, "Big").toLongLong(), 5000000000LL);
    EXPECT_EQ(r.property("Caption")->line, 8);
    ASSERT_EQ(r.blocks.size(), 1u);
    // Parsing ends at CodeBehindForm: "Begin nonsense" after it neither fails nor adds a block.
    EXPECT_TRUE(r.blocks[0].kind.isEmpty());
}

// Three octal digits after a backslash give one byte, and the escaped bytes are then decoded.
// "\303\244" is a UTF-8 pair read as one character, while a lone "\344" gives the same character
// by its single-byte code. A backslash that starts no such escape stays as written: a path, fewer
// than three digits, the digit 8, or 400, which is above octal 377.
TEST(ExportReader, EscapesInQuotedValues)
{
    const struct {
        const char* written; // between the quotes
        QString read;
    } cases[] = {
        {"Zeile 1\\015\\012Zeile 2", QStringLiteral("Zeile 1\r\nZeile 2")},
        {"\\011Tab", QStringLiteral("\tTab")},
        {"\\015\\012", QStringLiteral("\r\n")},
        {"end\\012", QStringLiteral("end\n")},
        {"quote \\\" and \\\\015", QStringLiteral("quote \" and \\015")},
        {"\\\\\\015", QStringLiteral("\\\r")},
        {"K\\344se", QString::fromUtf8("K\xC3\xA4se")},
        {"\\303\\244", QString::fromUtf8("\xC3\xA4")},
        {"C:\\Daten\\x.mdb", QStringLiteral("C:\\Daten\\x.mdb")},
        {"\\01x \\8 \\400", QStringLiteral("\\01x \\8 \\400")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const Outcome o = parse(QByteArray("Begin Report\nCaption =\"") + c.written + "\"\nEnd\n");
        ASSERT_EQ(o.number, 0) << o.text.toStdString();
        EXPECT_EQ(valueOf(o.file.report, "Caption").toString(), c.read);
    }
}

// A file is a report export by its first lines, whatever its name.
TEST(ExportReader, AReportExportIsKnownByItsFirstLines)
{
    const struct {
        const char* what;
        QByteArray bytes;
        bool report;
    } cases[] = {
        {"report", "Begin Report\nEnd\n", true},
        {"header lines first", "Version =20\r\nVersionRequired =20\r\nChecksum =-123\r\n\r\nBegin Report\r\n", true},
        {"UTF-16 with mark", utf16(QStringLiteral("Version =20\r\nBegin Report\r\n"), true), true},
        {"form export", "Version =20\nBegin Form\nEnd\n", false},
        {"module export", "Attribute VB_Name = \"Module1\"\nOption Compare Database\n", false},
        {"text", "Notizen zum Export.\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(looksLikeExport(c.bytes), c.report) << c.what;
}

TEST(ExportReader, NamesDifferingInCaseAreOneProperty)
{
    const Outcome o = parse("Begin Report\n    Caption =\"a\"\n    Width =1\n    CAPTION =\"b\"\n"
                            "    caption =\"c\\\"d\"\nEnd\n");
    ASSERT_EQ(o.number, 0) << o.text.toStdString();
    const ExportBlock& r = o.file.report;
    ASSERT_EQ(r.properties.size(), 2);
    EXPECT_EQ(r.properties[0].name, "Caption"); // the first spelling, the last value
    EXPECT_EQ(r.properties[0].value.value.toString(), "c\"d");
    EXPECT_EQ(r.properties[0].line, 5);
    EXPECT_EQ(r.properties[0].key, "CAPTION");
    EXPECT_EQ(r.properties[1].name, "Width");
}

TEST(ExportReader, BrokenInputsNameTheirLine)
{
    const struct {
        const char* name;
        QByteArray bytes;
        int line;
        const char* expected;
    } cases[] = {
        {"unterminated string", "Begin Report\n  Caption =\"abc\nEnd\n", 2, "closing quote"},
        {"text after a string", "Begin Report\n  Caption =\"a\" x\nEnd\n", 2, "end of the line"},
        {"Begin without End", "Begin Report\n  Begin\n    Begin Label\n  End\n", 2, "\"End\""},
        {"bad hex", "Begin Report\n  PrtMip = Begin\n    0x12zz\n  End\nEnd\n", 3, "hexadecimal"},
        {"odd hex", "Begin Report\n  PrtMip = Begin\n    0x123\n  End\nEnd\n", 3, "even number"},
        {"binary without End", "Begin Report\n  PrtMip = Begin\n    0x12\n", 2, "binary data"},
        {"no Begin Report", "Version =20\nBegin Form\nEnd\n", 2, "Begin Report"},
        {"empty file", "", 1, "Begin Report"},
        {"bad value", "Begin Report\n  Width =abc\nEnd\n", 2, "a number"},
        {"stray line", "Begin Report\n  what is this\nEnd\n", 2, "Name =value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = parse(c.bytes);
        EXPECT_EQ(o.number, errBrokenExport);
        EXPECT_TRUE(o.text.startsWith(QStringLiteral("t.bas, line %1: expected").arg(c.line))) << o.text.toStdString();
        EXPECT_TRUE(o.text.contains(QLatin1String(c.expected))) << o.text.toStdString();
    }
}

TEST(ExportReader, DeepNestingIsRefused)
{
    QByteArray text = "Begin Report\n";
    // Five levels beyond kMaxExportDepth, with no End at all; only the error number is checked.
    for (int i = 0; i < kMaxExportDepth + 5; ++i)
        text += "Begin\n";
    EXPECT_EQ(parse(text).number, errBrokenExport);
}

TEST(ExportReader, FixtureTreeReadsAndBrokenFixturesFail)
{
    int good = 0;
    // Walks every .bas and .txt file below ACCESS_FIXTURES, including subfolders. A file whose
    // path contains "/broken/" must fail and any other must read.
    QDirIterator it(QStringLiteral(ACCESS_FIXTURES), {"*.bas", "*.txt"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        SCOPED_TRACE(path.toStdString());
        const bool broken = path.contains(QLatin1String("/broken/"));
        try {
            readExport(path);
            EXPECT_FALSE(broken);
            ++good;
        } catch (const vb::Error& e) {
            EXPECT_TRUE(broken) << e.description().toStdString();
            EXPECT_EQ(e.number(), errBrokenExport);
            // Fixture errors must name their line just as the inline cases do.
            EXPECT_TRUE(e.description().contains(QLatin1String(", line "))) << e.description().toStdString();
        }
    }
    // At least 8 good reads are required, so an empty or missing fixture folder cannot pass.
    EXPECT_GE(good, 8);
}

namespace {

// Installs a poll for its own scope. The destructor installs an empty function, even while an
// exception or a failed ASSERT unwinds, so no later read calls a poll that refers to a finished
// test's locals.
struct ExportPollGuard {
    explicit ExportPollGuard(std::function<void()> poll) { SetFolderReadingPoll(std::move(poll)); }
    ~ExportPollGuard() { SetFolderReadingPoll({}); }
};

// A caption of about megabytes MB of text, of units whose characters take
// one to four bytes in UTF-8 and one or two in UTF-16: the pieces the
// reader works in end inside characters at ever other places.
QString largeCaption(qsizetype megabytes, const QString& unit)
{
    QString text;
    // The sizes count UTF-16 units, not bytes: 8 << 20 is 8388608 units. One extra unit is
    // reserved because the loop can overshoot by up to one unit.
    text.reserve((megabytes << 20) + unit.size());
    // Stops at the first size at or above the target. With the six-unit mixed unit (its four-byte
    // character takes two), 1398102 appends give 8388612 units, 4 past 8388608.
    while (text.size() < (megabytes << 20))
        text += unit;
    return text;
}

} // namespace

// A large export is read, decoded and parsed in pieces of work with the
// program's poll between them, whatever its encoding and wherever its bulk
// lies (one long line, continuation lines, blanks, binary data): the poll is
// called at least once a piece of each step, no step keeps it silent for
// long (thread CPU between two calls against the whole), and the text read
// is the one written. A poll that throws (the user's Esc) ends the reading
// with its error at once, at the first call as at the last.
TEST(ExportReader, ALargeExportIsReadWithThePollBetweenPiecesOfWork)
{
    const QString mixed = QString::fromUtf8("x\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80 ");
    // Drops the four-byte character, which has no Windows-1252 code, so ToAnsi can convert every
    // character.
    const QString ansi = QString::fromUtf8("x\xC3\xA4\xE2\x82\xAC ");
    const QString caption = largeCaption(8, mixed);
    const QString ansiCaption = largeCaption(8, ansi);
    const QByteArray head = "Version =20\r\nBegin Report\r\n    Caption =\"";
    const QByteArray tail = "\"\r\nEnd\r\n";
    // The caption in lines of 996 characters (whole units), joined as it
    // is read.
    QByteArray lines = head + "\"\r\n";
    // 996 is 166 mixed units of six, so each line ends on a unit boundary and no surrogate pair is
    // split. The first line after head is an empty string.
    for (qsizetype from = 0; from < caption.size(); from += 996)
        lines += "        \"" + QStringView(caption).mid(from, 996).toUtf8() + "\"\r\n";
    lines += "End\r\n";
    // 8 << 20 'a' digits form an even count, giving 4 MiB of 0xAA bytes before the caption.
    QByteArray hex = "Begin Report\r\n    PrtMip = Begin\r\n        0x" + QByteArray(8 << 20, 'a') + "\r\n    End\r\n";
    hex += "    Caption =\"" + caption.toUtf8() + tail;
    // 2 MiB of empty lines before Caption and 2 MiB of spaces before its quote put the bulk where
    // no value is.
    const QByteArray blanks = "Begin Report\r\n" + QByteArray(2 << 20, '\n') + "    Caption =" + QByteArray(2 << 20, ' ')
        + "\"" + caption.toUtf8() + tail;
    const QString wideText = QString::fromLatin1(head) + caption + QString::fromLatin1(tail);
    const struct {
        const char* what;
        QByteArray bytes;
        QString caption;
    } cases[] = {
        {"UTF-8, one line", head + caption.toUtf8() + tail, caption},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + head + caption.toUtf8() + tail, caption},
        {"UTF-16LE with its mark", utf16(wideText, true), caption},
        {"UTF-16LE without a mark", utf16(wideText, false), caption},
        {"Windows-1252", head + vb::ToAnsi(ansiCaption) + tail, ansiCaption},
        {"continuation lines", lines, caption},
        {"binary data and blank lines", hex, caption},
        {"blank lines and blanks", blanks, caption},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("Gross.bas"));
        ASSERT_TRUE(testsupport::writeFile(path, c.bytes));
        // Polls are judged per MiB of file bytes, so the UTF-16 cases, which are larger, must poll
        // more often in all.
        const double megabytes = double(c.bytes.size()) / (1 << 20);

        qint64 polls = 0;
        qint64 last = 0;
        qint64 longest = 0;
        ExportFile read;
        qint64 spent = 0;
        {
            // Records the thread CPU gap since the previous poll and keeps the largest.
            const ExportPollGuard guard([&] {
                ++polls;
                const qint64 now = testsupport::threadCpuMicroseconds();
                longest = std::max(longest, now - last);
                last = now;
            });
            // Starting the clock just before the read makes the first gap run from the read's
            // start. The gap after the last poll is added at 327, so a read with no polls at all
            // gives longest equal to spent and fails.
            last = testsupport::threadCpuMicroseconds();
            const qint64 before = last;
            read = readExport(path);
            const qint64 end = testsupport::threadCpuMicroseconds();
            longest = std::max(longest, end - last);
            spent = end - before;
        }
        const ExportProperty* p = read.report.property(QStringLiteral("Caption"));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->value.value.toString() == c.caption);
        // Read, decoded and parsed: each step calls it once a piece of its work.
        EXPECT_GE(double(polls) / megabytes, 3.0 * (1 << 20) / kExportWorkBetweenPolls) << polls << " polls";
        // No step silent for a large part of the read (a read in one piece
        // is all of it). Quiet, the longest silence is under a fiftieth of
        // the read; a busy machine's page faults at a buffer's growth
        // stretch one piece to a sixth.
        EXPECT_LT(longest * 4, spent) << "longest silence " << longest << " us of " << spent;
        // Printed for information only; nothing checks it.
        std::cout << "[ info ] " << c.what << ": " << c.bytes.size() << " bytes, " << spent / 1000 << " ms, "
                  << polls << " polls (" << int(polls / megabytes) << " per MB), longest silence " << longest
                  << " us" << std::endl;

        // Stopped at the first poll, at one in the middle and at the last.
        const qint64 all = polls;
        // The same file is read again with the same pieces, so the poll numbered all is the last
        // one of the full read.
        for (const qint64 stopAt : {qint64(1), all / 2, all}) {
            qint64 calls = 0;
            qint64 stoppedAt = 0;
            // Made inside the loop body, the guard ends with each stop, and the next stop installs
            // its own poll.
            const ExportPollGuard guard([&] {
                // The thrown vb::Error must leave readExport unchanged, with number 18 and not
                // errBrokenExport.
                if (++calls == stopAt) {
                    stoppedAt = testsupport::threadCpuMicroseconds();
                    throw vb::Error(18, QStringLiteral("Benutzerabbruch"));
                }
            });
            int number = 0;
            try {
                readExport(path);
            } catch (const vb::Error& error) {
                number = error.number();
            }
            const qint64 ended = testsupport::threadCpuMicroseconds();
            EXPECT_EQ(number, 18) << "stopped at poll " << stopAt;
            // Equal counts show that no poll runs after the throw, so reading ends at once.
            EXPECT_EQ(calls, stopAt);
            if (stopAt == all / 2)
                std::cout << "[ info ] from the stop to the end: " << ended - stoppedAt << " us" << std::endl;
        }
    }
}
