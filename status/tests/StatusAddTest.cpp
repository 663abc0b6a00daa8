// Status.Add as a program calls it: lines in the box, the indent, the line
// limit (with word wrap and long texts) and a hidden window.

#include "status/tests/StatusTestSupport.h"

#include "common/richtext/RichTextBox.h"
#include "common/vb/Variant.h"
#include "common/testsupport/TestSupport.h"
#include "status/frmStatus.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <iostream>

using namespace statustest;

namespace {

// Each test starts from a Status that the fixture's initialize has set up, with the line limit
// turned off. Only the tests that call SetMaxLines again see any trimming.
class StatusAdd : public ::testing::Test, public StatusFixture {
protected:
    void SetUp() override
    {
        initialize();
        status().SetMaxLines(0);
    }
    QString text() { return box().Text(); }
    QString lines(int from, int to)
    {
        QString t;
        for (int i = from; i <= to; ++i)
            t += QStringLiteral("line %1\r\n").arg(i);
        return t;
    }
    void addLines(int from, int to)
    {
        for (int i = from; i <= to; ++i)
            status().Add(QStringLiteral("line %1").arg(i));
    }
    // Tab stops of the paragraph that holds a text position.
    QString tabsOf(const QString& message)
    {
        const QTextDocument& doc = *box().document();
        // Returns the tab stops of the first paragraph containing the message, in twips and
        // separated by spaces. A paragraph without stops gives an empty string; no match gives
        // "<missing>".
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            if (b.text().contains(message)) {
                QStringList stops;
                // Stop positions come at 96 per inch and are turned into twips (×72/96 for points,
                // ×20 for twips). A stop of 16 becomes 16 × 20 × 72 / 96 = 240.
                for (const auto& tab : b.blockFormat().tabPositions())
                    stops << QString::number(qRound(tab.position * 20 * 72 / 96.0));
                return stops.join(u' ');
            }
        }
        return QStringLiteral("<missing>");
    }
};

TEST_F(StatusAdd, LinesGoIntoTheBoxWithTheirFormat)
{
    status().Add(QStringLiteral("first"));
    status().Add(QStringLiteral("second"), 0, UtilityGlobal::tciRed, true);
    EXPECT_EQ(text(), QStringLiteral("first\r\nsecond\r\n"));
    // The caret stands at the end.
    EXPECT_EQ(box().SelStart(), text().size());
    // The second message starts at 7, after "first\r\n", so a selection of 6 from there covers
    // exactly "second".
    box().SetSelStart(7);
    box().SetSelLength(6);
    EXPECT_EQ(box().SelBold(), QVariant(true));
    EXPECT_EQ(box().SelColor(), QVariant(qint32(0x0000FF)));
    EXPECT_EQ(box().SelFontSize(), QVariant(8.0)); // size 0 is 16 half-points
    EXPECT_EQ(box().SelFontName(), QVariant(QStringLiteral("Tahoma")));
}

TEST_F(StatusAdd, ALineBringsTheCaretBackToTheEnd)
{
    status().Add(QStringLiteral("first"));
    // A caret the user put elsewhere, with or without a selection.
    for (const int length : {0, 3}) {
        box().SetSelStart(1);
        box().SetSelLength(length);
        status().Add(QStringLiteral("next"));
        EXPECT_EQ(box().SelStart(), text().size());
        EXPECT_EQ(box().SelLength(), 0);
    }
    EXPECT_EQ(text(), QStringLiteral("first\r\nnext\r\nnext\r\n"));
}

TEST_F(StatusAdd, TimeStampInGreyBeforeTheMessage)
{
    status().SetTimeStamp(true);
    status().Add(QStringLiteral("stamped"), 0, UtilityGlobal::tciGray);
    EXPECT_EQ(text(), QStringLiteral("12:34:56 stamped\r\n"));
    // The first eight characters are just the stamp, which is written at 7 points.
    box().SetSelStart(0);
    box().SetSelLength(8);
    EXPECT_EQ(box().SelColor(), QVariant(qint32(0x7F7F7F)));
    EXPECT_EQ(box().SelFontSize(), QVariant(7.0));
}

TEST_F(StatusAdd, BracesAndCharactersOutsideAsciiInOneMessage)
{
    // Messages are read as rich text, so "{\b" opens a group and is a control word, and the box
    // shows only "open". The checks on the third line show that no bold or colour leaks into later
    // lines, and that characters outside ASCII arrive unchanged.
    status().Add(QStringLiteral("{\\b open"));
    status().Add(QStringLiteral("close} here"));
    status().Add(QStringLiteral("Größe €"));
    box().SetSelStart(int(text().indexOf(QStringLiteral("Größe"))));
    box().SetSelLength(7);
    EXPECT_EQ(box().SelText(), QStringLiteral("Größe €"));
    EXPECT_EQ(box().SelBold(), QVariant(false));
    EXPECT_EQ(box().SelColor(), QVariant(qint32(0)));
    EXPECT_TRUE(text().startsWith(QStringLiteral("open\r\n")));
    EXPECT_TRUE(text().endsWith(QStringLiteral("Größe €\r\n")));
}

TEST_F(StatusAdd, IndentStepsApplyToTheFollowingLines)
{
    // The last argument is an indent step of 240 twips. It raises TabIndent at once but indents
    // only the following lines, which get a leading tab and a stop at 240.
    status().Add(QStringLiteral("outer"), 0, UtilityGlobal::tciBlack, false, false, 0, 0, false, 240);
    EXPECT_EQ(status().TabIndent(), 240);
    status().Add(QStringLiteral("inner"));
    EXPECT_EQ(tabsOf(QStringLiteral("outer")), QString());
    EXPECT_EQ(tabsOf(QStringLiteral("inner")), QStringLiteral("240"));
    EXPECT_TRUE(text().contains(QStringLiteral("\tinner")));

    // Reset takes back the last step: 240 goes back to 0, and a second Reset leaves 0.
    status().Reset();
    EXPECT_EQ(status().TabIndent(), 0);
    status().Reset(); // only the last step is remembered
    EXPECT_EQ(status().TabIndent(), 0);

    status().Add(QStringLiteral("step"), 0, UtilityGlobal::tciBlack, false, false, 0, 0, false, 240);
    // Clear sets the indent to 0 but keeps the last step, so the Reset after it goes to -240. A
    // negative indent writes no tab.
    status().Clear();
    status().Reset();
    EXPECT_EQ(status().TabIndent(), -240);
    status().Add(QStringLiteral("not indented"));
    EXPECT_EQ(text(), QStringLiteral("not indented\r\n"));
}

TEST_F(StatusAdd, HiddenWindowWithoutForceAddTakesNothing)
{
    Status& s = status();
    // With the window hidden and Initialize's last argument false, Add drops the message, ignores
    // its indent step and counts no line.
    s.Initialize(UtilityGlobal::HKEY_CURRENT_USER, subKey, nullptr, QString(), false);
    s.SetMaxLines(5);
    s.Add(QStringLiteral("lost"), 0, UtilityGlobal::tciBlack, false, false, 0, 0, false, 240);
    EXPECT_EQ(text(), QString());
    EXPECT_EQ(s.TabIndent(), 0);
    // Nothing was counted: five more lines fit without trimming.
    s.Show();
    addLines(1, 5);
    EXPECT_EQ(text(), lines(1, 5));
}

TEST_F(StatusAdd, LineLimitRemovesTheOldestLines)
{
    status().SetMaxLines(5);
    addLines(1, 5);
    EXPECT_EQ(text(), lines(1, 5));
    addLines(6, 6);
    EXPECT_EQ(text(), lines(2, 6));

    // Two line feeds count three lines: three go.
    status().Add(QStringLiteral("fed"), 0, UtilityGlobal::tciBlack, false, false, 0, 2);
    EXPECT_EQ(text(), lines(5, 6) + QStringLiteral("\r\n\r\nfed\r\n"));
    addLines(7, 7);
    EXPECT_EQ(text(), QStringLiteral("line 6\r\n\r\n\r\nfed\r\nline 7\r\n"));
}

TEST_F(StatusAdd, TrimmedLinesKeepTheirIndent)
{
    status().SetMaxLines(2);
    status().Add(QStringLiteral("a"), 0, UtilityGlobal::tciBlack, false, false, 0, 0, false, 300);
    addLines(1, 2);
    EXPECT_EQ(text(), QStringLiteral("\tline 1\r\n\tline 2\r\n"));
    EXPECT_EQ(tabsOf(QStringLiteral("line 1")), QStringLiteral("300"));
}

TEST_F(StatusAdd, NoLimitCountsNothingAndCountingGoesOnLater)
{
    status().SetMaxLines(3);
    addLines(1, 2); // count 2
    status().SetMaxLines(0);
    addLines(3, 6); // not counted
    EXPECT_EQ(text(), lines(1, 6));
    status().SetMaxLines(3);
    addLines(7, 7); // count 3: no trimming yet
    EXPECT_EQ(text(), lines(1, 7));
    addLines(8, 8); // count 4: the first line goes
    // Trimming removes as many oldest lines as the count is over the limit, here one. Seven lines
    // stay although the limit is 3.
    EXPECT_EQ(text(), lines(2, 8));
}

TEST_F(StatusAdd, WrappedMessagesKeepTheBoxAtTheLimit)
{
    status().SetWordWrap(true);
    status().Show();
    form().resize(200, 200);
    ASSERT_TRUE(status().WordWrap());
    status().SetMaxLines(4);
    // Each message of about 300 characters wraps over several display lines in a 200-pixel window.
    // The limit still counts messages, so 12 messages leave only 9 to 12.
    const QString longText = QString(QStringLiteral("word ")).repeated(60);
    for (int i = 1; i <= 12; ++i)
        status().Add(QStringLiteral("%1 ").arg(i) + longText);
    EXPECT_EQ(text().count(QStringLiteral("\r\n")), 4);
    EXPECT_TRUE(text().startsWith(QStringLiteral("9 word")));
    // Display lines: each message wraps.
    EXPECT_GT(box().GetLineFromChar(int(text().size())), 8);
}

TEST_F(StatusAdd, LimitHoldsBeyond32767Characters)
{
    // Five messages of 20001 characters make a text far over 32767 characters. Trimming must still
    // drop exactly messages 1 and 2.
    status().SetMaxLines(3);
    const QString longText(20000, QLatin1Char('x'));
    for (int i = 1; i <= 5; ++i)
        status().Add(QStringLiteral("%1").arg(i) + longText);
    EXPECT_EQ(text(), QStringLiteral("3%1\r\n4%1\r\n5%1\r\n").arg(longText));
    // The public line position keeps its 16-bit result.
    EXPECT_THROW(status().GetLinePos(1), vb::Error);
}

TEST_F(StatusAdd, GetLinePosCountsDisplayLines)
{
    addLines(1, 3);
    const struct {
        qint16 line;
        qint16 position;
    } cases[] = {{1, 0}, {2, 8}, {3, 16}, {4, 24}, {5, 0}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(status().GetLinePos(c.line), c.position) << c.line;
    try {
        // The most negative 16-bit line number must raise errOverflow instead of returning a
        // position.
        status().GetLinePos(-32768);
        ADD_FAILURE() << "no overflow";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), vb::errOverflow);
    }
}

} // namespace

TEST_F(StatusAdd, AMessageIsCutSoAnyAddStaysQuick)
{
    // Qt lays out one long word in quadratic time: a word of a million
    // characters once held the program for 24 s.
    status().Show();
    const QString word(1000000, QLatin1Char('w'));
    // A message longer than 65536 characters is cut to 65536 and followed by an ellipsis (U+2026).
    // A message of exactly this length is kept whole.
    const QString bound(65536, QLatin1Char('w'));
    struct Case {
        const char* what;
        QString message;
        QString shown;
    };
    // "word " × 400000 is cut mid-word: 13107 × 5 = 65535, plus one "w" makes 65536. In the last
    // case, 65535 w's are followed by a surrogate pair that a cut at 65536 would split, so the cut
    // falls at 65535.
    const Case cases[] = {
        {"one word of a million characters", word, bound + QChar(0x2026)},
        {"two million characters of words", QStringLiteral("word ").repeated(400000), QStringLiteral("word ").repeated(13107) + "w" + QChar(0x2026)},
        {"a message at the bound", bound, bound},
        {"a cut that would split a surrogate pair", QString(65535, QLatin1Char('w')) + QStringLiteral("\U0001F600x"),
         QString(65535, QLatin1Char('w')) + QChar(0x2026)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing first makes the whole text just the cut message and its CR LF, so the
        // comparison is exact.
        status().Clear();
        // The thread's own time, which a loaded machine does not stretch;
        // the uncut word took 24 s.
        const qint64 start = testsupport::threadCpuMilliseconds();
        status().Add(c.message);
        const qint64 cpu = testsupport::threadCpuMilliseconds() - start;
        std::cout << "[ info ] " << c.what << ": " << cpu << " ms CPU\n";
        EXPECT_LT(cpu, 5000);
        // Comparing with EXPECT_TRUE keeps a failure report to the text's size instead of printing
        // both long strings.
        EXPECT_TRUE(text() == c.shown + QStringLiteral("\r\n")) << text().size() << " characters";
    }
}
