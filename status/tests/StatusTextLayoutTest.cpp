// The status box's own layout: its lines stand, wrap, indent, paint, scroll
// and take clicks as the general rich-text layout has them, while lines
// come at the end and go at the start; and trimming the oldest line costs
// about the same however many lines the window keeps.

#include "status/tests/StatusTestSupport.h"

#include "common/richtext/RichTextBox.h"
#include "common/testsupport/TestSupport.h"
#include "status/StatusTextLayout.h"
#include "status/frmStatus.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <limits>

using namespace statustest;

namespace {

// A text edit like the box, on a copy of its text, laid out by Qt's
// general document layout.
class Reference {
public:
    // `sameScroll`: scrolled as far as the box, else as far as the caret needs.
    explicit Reference(QTextEdit& box, bool sameScroll = false)
    {
        m_edit.setAttribute(Qt::WA_DontShowOnScreen);
        m_edit.setFont(box.font());
        m_edit.setPalette(box.palette());
        m_edit.setFrameStyle(box.frameStyle());
        m_edit.setReadOnly(box.isReadOnly());
        m_edit.setVerticalScrollBarPolicy(box.verticalScrollBarPolicy());
        m_edit.setHorizontalScrollBarPolicy(box.horizontalScrollBarPolicy());
        m_edit.setLineWrapMode(box.lineWrapMode());
        m_edit.setLineWrapColumnOrWidth(box.lineWrapColumnOrWidth());
        QTextDocument* copy = box.document()->clone(&m_edit);
        copy->setDefaultFont(box.document()->defaultFont());
        copy->setDefaultTextOption(box.document()->defaultTextOption());
        copy->setDocumentMargin(box.document()->documentMargin());
        m_edit.setDocument(copy);
        m_edit.resize(box.size());
        m_edit.show();
        QTextCursor cursor(copy);
        cursor.setPosition(box.textCursor().anchor());
        cursor.setPosition(box.textCursor().position(), QTextCursor::KeepAnchor);
        m_edit.setTextCursor(cursor);
        m_edit.ensureCursorVisible();
        if (sameScroll)
            m_edit.verticalScrollBar()->setValue(box.verticalScrollBar()->value());
    }
    QTextEdit& edit() { return m_edit; }

private:
    QTextEdit m_edit;
};

// Every line of every paragraph: its place in the document and its text.
QStringList linesOf(const QTextDocument& doc)
{
    QStringList lines;
    QAbstractTextDocumentLayout& layout = *doc.documentLayout();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QRectF r = layout.blockBoundingRect(b);
        const QTextLayout& tl = *b.layout();
        for (int i = 0; i < tl.lineCount(); ++i) {
            const QTextLine line = tl.lineAt(i);
            lines << QStringLiteral("%1,%2 w%3 [%4]")
                         .arg(r.left() + line.x(), 0, 'f', 2)
                         .arg(r.top() + line.y(), 0, 'f', 2)
                         .arg(line.naturalTextWidth(), 0, 'f', 2)
                         .arg(b.text().mid(line.textStart(), line.textLength()));
        }
    }
    return lines;
}

QImage picture(QWidget& w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class StatusTextLayoutTest : public ::testing::Test, public StatusFixture {
protected:
    void SetUp() override
    {
        initialize();
        status().Show();
        form().resize(360, 260);
        QApplication::processEvents();
    }
    QTextEdit& edit() { return *box().editor(); }

    // Lines of every kind the window shows: sizes, faces, colours, tab
    // stops, indents, texts that wrap, and empty lines before, which the
    // line limit cuts off in the middle of a paragraph.
    void addMixedLines(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString words = QStringLiteral("message %1 ").arg(i).repeated(1 + i % 5);
            const qint16 indent = i % 11 == 3 ? 240 : (i % 11 == 8 ? -240 : 0);
            status().Add(words + (i % 4 == 1 ? QStringLiteral("\tafter tab") : QString()), qint16(i % 3 == 0 ? 0 : 12 + 4 * (i % 4)),
                         UtilityGlobal::TextColorIndex(i % 16), i % 5 == 2, i % 7 == 3, qint16(i % 4 == 1 ? 2000 : 0),
                         qint16(i % 3 == 1 ? 2 : 0), i % 6 == 5, indent);
        }
    }
};

TEST_F(StatusTextLayoutTest, LinesStandPaintAndScrollAsTheGeneralLayoutHasThem)
{
    const struct {
        const char* name;
        bool wrap;
        bool timeStamp;
        qint32 limit;
        int messages;
    } cases[] = {
        {"wrapped, limit trims", true, true, 20, 70},
        {"unwrapped, limit trims", false, false, 15, 40},
        {"wrapped, no limit", true, false, 0, 30},
        {"limit of one", true, true, 1, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        status().Clear();
        status().SetWordWrap(c.wrap);
        status().SetTimeStamp(c.timeStamp);
        status().SetMaxLines(c.limit);
        addMixedLines(c.messages);
        QApplication::processEvents();

        Reference reference(edit());
        EXPECT_EQ(linesOf(*edit().document()), linesOf(*reference.edit().document()));
        EXPECT_EQ(edit().document()->documentLayout()->documentSize(),
                  reference.edit().document()->documentLayout()->documentSize());
        // Scrolled to the end alike, and the same picture: the lines, their
        // colours and faces, the caret's place.
        EXPECT_EQ(edit().verticalScrollBar()->maximum(), reference.edit().verticalScrollBar()->maximum());
        EXPECT_EQ(reference.edit().verticalScrollBar()->value(), edit().verticalScrollBar()->value());
        EXPECT_TRUE(picture(*edit().viewport()) == picture(*reference.edit().viewport()));

        // A selection over several paragraphs paints alike too.
        QTextCursor select(edit().document());
        select.setPosition(3);
        select.setPosition(edit().document()->characterCount() - 5, QTextCursor::KeepAnchor);
        edit().setTextCursor(select);
        Reference selected(edit(), true);
        EXPECT_TRUE(picture(*edit().viewport()) == picture(*selected.edit().viewport()));

        // A click anywhere, on the text or beside it, finds the same character.
        QAbstractTextDocumentLayout& mine = *edit().document()->documentLayout();
        QAbstractTextDocumentLayout& theirs = *reference.edit().document()->documentLayout();
        const QSizeF size = mine.documentSize();
        for (qreal y = -5; y < size.height() + 10; y += 3.5)
            for (qreal x = -5; x < size.width() && x < 600; x += 17)
                for (const Qt::HitTestAccuracy accuracy : {Qt::FuzzyHit, Qt::ExactHit})
                    ASSERT_EQ(mine.hitTest(QPointF(x, y), accuracy), theirs.hitTest(QPointF(x, y), accuracy))
                        << x << "," << y << " exact " << (accuracy == Qt::ExactHit);
    }
}

TEST_F(StatusTextLayoutTest, TheUserSelectsAndCopiesWithTheMouse)
{
    status().SetMaxLines(5);
    for (int i = 0; i < 12; ++i)
        status().Add(QStringLiteral("line number %1").arg(i));
    QApplication::processEvents();
    QWidget* viewport = edit().viewport();
    const QRect first = edit().cursorRect(QTextCursor(edit().document()->findBlockByNumber(0)));
    QTextCursor end(edit().document()->findBlockByNumber(1));
    end.movePosition(QTextCursor::EndOfBlock);
    const QRect second = edit().cursorRect(end);
    QTest::mousePress(viewport, Qt::LeftButton, {}, first.center() + QPoint(1, 0));
    QTest::mouseMove(viewport, second.center());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, second.center());
    EXPECT_EQ(edit().textCursor().selectedText(), QStringLiteral("line number 7") + QChar::ParagraphSeparator
                                                       + QStringLiteral("line number 8"));
}

// Every paint shaped the text of every line it drew again, while most of
// them had been drawn by the paint before. A line in sight keeps its
// shaped text from one paint to the next; a line out of sight keeps none,
// however long the text grows.
TEST_F(StatusTextLayoutTest, LinesInSightKeepTheirShapedTextAndNoOthers)
{
    QTextDocument& doc = *edit().document();
    auto expectKeptInSightOnly = [&](const char* where) {
        SCOPED_TRACE(where);
        picture(*edit().viewport());
        const qreal top = edit().verticalScrollBar()->value();
        const qreal bottom = top + edit().viewport()->height();
        int inSight = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            const QRectF r = doc.documentLayout()->blockBoundingRect(b);
            // A line at the edge may count either way.
            if (r.top() >= top && r.bottom() <= bottom) {
                ++inSight;
                EXPECT_TRUE(b.layout()->cacheEnabled()) << "line " << b.blockNumber() << " in sight";
            } else if (r.bottom() < top - 1 || r.top() > bottom + 1) {
                EXPECT_FALSE(b.layout()->cacheEnabled()) << "line " << b.blockNumber() << " out of sight";
            }
        }
        EXPECT_GT(inSight, 5);
    };
    status().SetMaxLines(0);
    for (int i = 0; i < 300; ++i)
        status().Add(QStringLiteral("Message number %1 of the run").arg(i));
    QApplication::processEvents();
    expectKeptInSightOnly("at the end");
    edit().verticalScrollBar()->setValue(0);
    expectKeptInSightOnly("at the start");
    edit().moveCursor(QTextCursor::End);
    expectKeptInSightOnly("at the end again");
    // A wider window lays out every line again, which adds no line.
    form().resize(form().width() + 40, form().height());
    for (int i = 0; i < 5; ++i)
        status().Add(QStringLiteral("After widening %1").arg(i));
    expectKeptInSightOnly("wider");
    // With a limit the oldest lines go as new ones come.
    status().Clear();
    status().SetMaxLines(60);
    for (int i = 0; i < 150; ++i) {
        status().Add(QStringLiteral("Limited message %1").arg(i));
        if (i % 7 == 0)
            picture(*edit().viewport());
    }
    QApplication::processEvents();
    ASSERT_EQ(doc.blockCount(), 61);
    expectKeptInSightOnly("with a limit");
}

// Trimming the oldest line placed every remaining paragraph again: with a
// thousand lines in the box a new line cost four times what it cost with a
// hundred.
TEST(StatusTextLayoutCost, ALineCostsLittleMoreInALongerText)
{
    auto cpuForLines = [](int lines) {
        QTextEdit edit;
        edit.setAttribute(Qt::WA_DontShowOnScreen);
        edit.document()->setUndoRedoEnabled(false);
        edit.document()->setDocumentLayout(new StatusTextLayout(edit.document()));
        edit.resize(400, 300);
        edit.show();
        QTextCursor end(edit.document());
        for (int i = 0; i < lines; ++i)
            end.insertText(QStringLiteral("filling line %1\n").arg(i));
        const qint64 start = testsupport::threadCpuMilliseconds();
        for (int i = 0; i < 400; ++i) {
            QTextCursor first(edit.document());
            first.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
            first.removeSelectedText();
            end.movePosition(QTextCursor::End);
            end.insertText(QStringLiteral("Message number %1 of the run\n").arg(i));
        }
        const qint64 used = testsupport::threadCpuMilliseconds() - start;
        EXPECT_EQ(edit.document()->blockCount(), lines + 1);
        EXPECT_TRUE(edit.toPlainText().endsWith(QStringLiteral("Message number 399 of the run\n")));
        return used;
    };
    cpuForLines(100); // warm up the fonts and caches
    // Taken in turns, the least of each: a moment of a busy machine that
    // slows one run of them does not count.
    qint64 few = std::numeric_limits<qint64>::max();
    qint64 many = few;
    for (int round = 0; round < 3; ++round) {
        few = std::min(few, cpuForLines(100));
        many = std::min(many, cpuForLines(1000));
    }
    std::cout << "[ info ] 400 lines added to 100 lines: " << few << " ms CPU, to 1000 lines: " << many << " ms CPU\n";
    EXPECT_LT(many, 2 * few + 20) << "100 lines: " << few << " ms, 1000 lines: " << many << " ms";
}

// A hidden window took every line through the layout as a shown one: a
// million lines cost 175 to 250 s. Hidden, lines are laid out once the
// window shows, and then stand and scroll as if it had shown all along.
TEST(StatusTextLayoutCost, AHiddenWindowLaysOutNoLineUntilItShows)
{
    const struct {
        const char* name;
        qint32 limit;
        bool wrap;
        int lines;
    } cases[] = {
        {"limit of 100, wrapped", 100, true, 3000},
        {"limit of 5, unwrapped", 5, false, 1000},
        {"no limit", 0, true, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StatusFixture fixture;
        fixture.initialize(true);
        Status& status = fixture.status();
        status.SetMaxLines(c.limit);
        status.SetWordWrap(c.wrap);
        status.SetTimeStamp(true);
        fixture.form().resize(360, 260);
        const StatusTextLayout& layout = *fixture.form().textLayout();
        const qint64 before = layout.BlocksLaidOut();
        for (int i = 0; i < c.lines; ++i)
            status.Add(QStringLiteral("hidden message %1 ").arg(i).repeated(1 + i % 4), qint16(i % 3 == 0 ? 0 : 20),
                       UtilityGlobal::TextColorIndex(i % 16), i % 5 == 2, false, 0, qint16(i % 7 == 1 ? 1 : 0));
        const qint64 hidden = layout.BlocksLaidOut() - before;
        std::cout << "[ info ] " << c.lines << " lines to a hidden window: " << hidden << " paragraphs laid out\n";
        EXPECT_LE(hidden, 2) << "paragraphs laid out for " << c.lines << " lines";

        status.Show();
        QApplication::processEvents();
        const int blocks = fixture.box().document()->blockCount();
        // Once, and again for the width the window takes as it shows.
        EXPECT_LE(layout.BlocksLaidOut() - before, hidden + 2 * blocks + 4);
        QTextEdit& edit = *fixture.box().editor();
        EXPECT_TRUE(edit.toPlainText().contains(QStringLiteral("hidden message %1 ").arg(c.lines - 1)));
        Reference reference(edit);
        // The general layout finishes a long text a piece at a time.
        QAbstractTextDocumentLayout& theirs = *reference.edit().document()->documentLayout();
        theirs.blockBoundingRect(reference.edit().document()->lastBlock());
        QApplication::processEvents();
        reference.edit().ensureCursorVisible();
        EXPECT_EQ(linesOf(*edit.document()), linesOf(*reference.edit().document()));
        EXPECT_EQ(edit.document()->documentLayout()->documentSize(), theirs.documentSize());
        EXPECT_EQ(edit.verticalScrollBar()->maximum(), reference.edit().verticalScrollBar()->maximum());
        EXPECT_EQ(edit.verticalScrollBar()->value(), reference.edit().verticalScrollBar()->value());
        EXPECT_TRUE(picture(*edit.viewport()) == picture(*reference.edit().viewport()));

        // Hidden again, a line still counts its display lines at once.
        status.Hide();
        status.Add(QStringLiteral("after hiding"));
        EXPECT_GT(fixture.box().GetLineFromChar(int(fixture.box().Text().size())), 0);
        EXPECT_EQ(linesOf(*edit.document()), linesOf(*Reference(edit).edit().document()));
    }
}

} // namespace
