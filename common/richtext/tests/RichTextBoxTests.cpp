// The text box as its callers drive it: positions in the CR LF text, the
// formatting of the selection (Null when mixed), rich text in and out, the
// status line's fragments and its trimming of old lines.

#include "common/richtext/RichTextBox.h"
#include "common/richtext/RtfMime.h"
#include "common/richtext/RtfReader.h"
#include "common/richtext/tests/RichTextTestSupport.h"

#include "common/testsupport/TestSupport.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextEdit>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

// Null here is a variant whose type is std::nullptr_t, the value the Sel getters return when the
// selection mixes formats; an invalid, empty QVariant does not count.
bool isNull(const QVariant& v)
{
    return v.metaType().id() == QMetaType::Nullptr;
}

// The length is the size of Text(), in which each line break counts as CR LF, so the selection
// reaches the very end; for "a\r\nb" it is 4.
void selectAll(RichTextBox& box)
{
    box.SetSelStart(0);
    box.SetSelLength(int(box.Text().size()));
}

// A lone LF given to SetText reads back as CR LF, and every position and length below counts both
// characters: in "ab\r\ncd\r\neé" the CR is at 2, the LF at 3 and c at 4.
TEST(RichTextBox, PositionsIndexTheCrLfText)
{
    RichTextBox box;
    box.SetText(QStringLiteral("ab\r\ncd\neé"));
    EXPECT_EQ(box.Text(), QStringLiteral("ab\r\ncd\r\neé"));

    box.SetSelStart(4);
    box.SetSelLength(2);
    EXPECT_EQ(box.SelText(), QStringLiteral("cd"));

    box.SetSelStart(1);
    box.SetSelLength(4);
    // From 1 with length 4 the selection spans b, CR, LF and c: the break takes two of the four
    // characters.
    EXPECT_EQ(box.SelText(), QStringLiteral("b\r\nc"));

    // Between CR and LF: reads back as set; the selection takes the break.
    box.SetSelStart(0);
    box.SetSelLength(3);
    EXPECT_EQ(box.SelStart(), 0);
    EXPECT_EQ(box.SelLength(), 3);
    EXPECT_EQ(box.SelText(), QStringLiteral("ab\r\n"));

    const struct {
        int position;
        int line;
    } lines[] = {{0, 0}, {2, 0}, {3, 0}, {4, 1}, {7, 1}, {8, 2}, {10, 2}, {99, 2}};
    for (const auto& l : lines)
        EXPECT_EQ(box.GetLineFromChar(l.position), l.line) << l.position;
    EXPECT_EQ(box.GetCharFromLine(1), 4);
    EXPECT_EQ(box.GetCharFromLine(2), 8);
    EXPECT_EQ(box.GetCharFromLine(3), -1);
}

TEST(RichTextBox, SelectionClampsToTheText)
{
    RichTextBox box;
    box.SetText(QStringLiteral("Hello"));
    // Requests beyond the text are cut to it: a start of 100 in "Hello" reads 5, and length 100
    // from 2 reads 3, the 5 - 2 characters left.
    box.SetSelStart(100);
    EXPECT_EQ(box.SelStart(), 5);
    box.SetSelStart(2);
    box.SetSelLength(100);
    EXPECT_EQ(box.SelLength(), 3);
    box.SetSelLength(-1);
    EXPECT_EQ(box.SelLength(), 0);
    // An edit forgets the requested numbers and reads the real selection.
    box.SetSelStart(5);
    // Inserting six characters at 5 leaves the caret after them, at 11, with nothing selected.
    box.SetSelText(QStringLiteral(" World"));
    EXPECT_EQ(box.Text(), QStringLiteral("Hello World"));
    EXPECT_EQ(box.SelStart(), 11);
    EXPECT_EQ(box.SelLength(), 0);
}

// "ab" is 10 pt (\fs20 is in half points) in the first font; "cd" is 12 pt, bold, italic,
// underlined and in colour 1 of the second font, so a selection over both differs in every one of
// the six values read.
TEST(RichTextBox, MixedSelectionReadsNull)
{
    RichTextBox box;
    box.SetTextRTF(QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
                                  "{\\colortbl;\\red255\\green0\\blue0;}"
                                  "\\f0\\fs20 ab\\b\\i\\ul\\cf1\\f1\\fs24 cd\\par}"));
    box.SetSelStart(0);
    box.SetSelLength(4);
    for (const QVariant& v : {box.SelFontName(), box.SelFontSize(), box.SelBold(), box.SelItalic(),
                              box.SelUnderline(), box.SelColor()})
        EXPECT_TRUE(isNull(v)) << v.typeName();

    box.SetSelStart(2);
    box.SetSelLength(2);
    EXPECT_EQ(box.SelFontName(), QVariant(QStringLiteral("Times New Roman")));
    EXPECT_EQ(box.SelFontSize(), QVariant(12.0));
    EXPECT_EQ(box.SelBold(), QVariant(true));
    EXPECT_EQ(box.SelItalic(), QVariant(true));
    EXPECT_EQ(box.SelUnderline(), QVariant(true));
    // The colour is a qint32 with red in the lowest byte, so the table's 255,0,0 reads 0x0000FF.
    EXPECT_EQ(box.SelColor(), QVariant(qint32(0x0000FF)));

    // Nothing selected: the format at the caret.
    box.SetSelStart(1);
    EXPECT_EQ(box.SelFontName(), QVariant(QStringLiteral("Arial")));
    EXPECT_EQ(box.SelBold(), QVariant(false));
    // Text without any \cf reads colour 0, not Null.
    EXPECT_EQ(box.SelColor(), QVariant(qint32(0)));
}

// Formatting detection when a rich-text field becomes a label: five-character
// windows stepping by two until font name and size are single.
TEST(RichTextBox, FormattingDetectionWindow)
{
    // The text is "abcdefghij": "abc" in the first font at 10 pt, "defghij" bold in the second at
    // 12 pt.
    RichTextBox box;
    box.SetTextRTF(QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
                                  "\\f0\\fs20 abc\\f1\\fs24\\b defghij}"));
    box.SetSelStart(0);
    box.SetSelLength(5);
    // The window at 0 ("abcde") is mixed and the one at 2 ("cdefg") still holds c; at 4 "efghi" is
    // in one font and size, so the loop stops with SelStart 4.
    while (isNull(box.SelFontName()) || isNull(box.SelFontSize())) {
        box.SetSelStart(box.SelStart() + 2);
        box.SetSelLength(5);
        // Near the end of the text SelLength is cut below 5; the loop then gives up and falls back
        // to the first character alone.
        if (box.SelLength() != 5) {
            box.SetSelStart(0);
            box.SetSelLength(1);
            break;
        }
    }
    EXPECT_EQ(box.SelStart(), 4);
    EXPECT_EQ(box.SelFontName(), QVariant(QStringLiteral("Times New Roman")));
    EXPECT_EQ(box.SelBold(), QVariant(true));
}

// Plain text becomes rich text: select all, format, take TextRTF.
TEST(RichTextBox, PlainTextToRichTextAndBack)
{
    RichTextBox box;
    box.SetText(QStringLiteral("Größe €\r\nΩ line"));
    // The formats are set on a whole-text selection, so every character, the CR LF included,
    // carries them into TextRTF.
    selectAll(box);
    box.SetSelFontName(QStringLiteral("Arial"));
    box.SetSelFontSize(10.5);
    box.SetSelBold(true);
    box.SetSelItalic(false);
    box.SetSelUnderline(true);
    box.SetSelColor(0x0000FF);
    const QString rtf = box.TextRTF();

    RichTextBox other;
    other.SetTextRTF(rtf);
    EXPECT_EQ(other.Text(), QStringLiteral("Größe €\r\nΩ line"));
    selectAll(other);
    EXPECT_EQ(other.SelFontName(), QVariant(QStringLiteral("Arial")));
    // 10.5 points survives the trip, so the size is not rounded to whole points.
    EXPECT_EQ(other.SelFontSize(), QVariant(10.5));
    EXPECT_EQ(other.SelBold(), QVariant(true));
    EXPECT_EQ(other.SelItalic(), QVariant(false));
    EXPECT_EQ(other.SelUnderline(), QVariant(true));
    EXPECT_EQ(other.SelColor(), QVariant(qint32(0x0000FF)));
}

TEST(RichTextBox, SelRtfReadsAndReplacesTheSelection)
{
    RichTextBox box;
    // The plain text is "one two three": the space after \b0 ends the control word, leaving one
    // space before "three", and "two" at 4 to 7 is the only bold run.
    box.SetTextRTF(QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 one \\b two\\b0  three\\par}"));
    box.SetSelStart(4);
    box.SetSelLength(3);
    const QString fragment = box.SelRTF();
    EXPECT_TRUE(isRtf(fragment));

    box.SetSelStart(box.Text().size());
    // With the caret at the end (13) the italic x goes in there and the caret ends after it, so
    // the fragment then lands after the x.
    box.SetSelRTF(QStringLiteral("{\\rtf1 \\i x}"));
    box.SetSelRTF(fragment);
    EXPECT_EQ(box.Text(), QStringLiteral("one two threextwo"));
    box.SetSelStart(14);
    box.SetSelLength(3);
    // The inserted "two" keeps its own bold and is not italic, although the character before it
    // is: a fragment's formats replace those at the caret.
    EXPECT_EQ(box.SelBold(), QVariant(true));
    EXPECT_EQ(box.SelItalic(), QVariant(false));
    EXPECT_EQ(box.SelStart(), 14);

    // Plain text given as rich text goes in as it is.
    box.SetSelRTF(QStringLiteral("plain {x}"));
    // The selection 14 to 17 still holds "two", so the plain text replaces it rather than being
    // added after it; its braces stay literal.
    EXPECT_EQ(box.Text(), QStringLiteral("one two threexplain {x}"));
}

// --- The status line: fragments without \rtf1, font and colour tables -----

const QString kFontTable = QStringLiteral(
    "{\\fonttbl{\\f0\\fswiss Tahoma;}{\\f1\\froman\\fcharset2 Wingdings;}{\\f2\\froman\\fcharset2 Symbol;}}");

// The ";" straight after \colortbl leaves entry 0 empty, so the sixteen colours are numbered 1 to
// 16 and a line's colour index is written plus one; the \f0\fs20 after the table sets 10 pt in the
// first font before any line's own settings.
QString colourTable()
{
    static const int rgb[16][3] = {{0, 0, 0},       {0, 0, 127},   {0, 127, 0},   {0, 127, 127},
                                   {127, 0, 0},     {127, 0, 127}, {128, 128, 0}, {127, 127, 127},
                                   {63, 63, 63},    {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                   {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    QString t = QStringLiteral("{\\colortbl;");
    for (const auto& c : rgb)
        t += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c[0]).arg(c[1]).arg(c[2]);
    return t + QStringLiteral("}\\f0\\fs20");
}

// Sizes are in half points (16 is 8 pt), tab positions in twips, colour is a 0-based index into
// colourTable() and font an index into kFontTable; lineFeed counts the \line breaks written before
// the text.
struct StatusLine {
    StatusLine(const QString& message) : text(message) {}
    QString text;
    int size = 16;
    int color = 0;
    bool bold = false;
    bool italic = false;
    int tabPos = 0;
    int lineFeed = 0;
    bool underline = false;
    int font = 0;
    int tabIndent = 0;
    QString timeStamp; // "hh:mm:ss" or empty
};

// Appends one line as the status window does: the whole rich text for an
// empty box, a fragment at the end otherwise.
void addStatusLine(RichTextBox& box, const StatusLine& l)
{
    // An empty box gets a whole document; otherwise the line goes in as a fragment at the end,
    // which starts with \pard so the previous line's tab stops do not carry over.
    const bool empty = box.Text().isEmpty();
    // With a time stamp in front, tab stops move 600 twips right to leave room for it: tabIndent
    // 300 is written as \tx900.
    const int shift = l.timeStamp.isEmpty() ? 0 : 600;
    QString body;
    if (!empty)
        body += QStringLiteral("\\pard");
    if (!empty)
        for (int i = 0; i < l.lineFeed; ++i)
            body += QStringLiteral("\\line");
    body += QStringLiteral("\\ul") + (l.underline ? u'1' : u'0');
    // The stamp is written at 7 pt, plain, with \cf8, which is table entry 7 (127,127,127), before
    // the line's own size and styles are set.
    if (!l.timeStamp.isEmpty())
        body += QStringLiteral("\\fs14\\b0\\i0\\cf8 ") + l.timeStamp + u' ';
    body += QStringLiteral("\\fs%1\\b%2\\i%3").arg(l.size).arg(l.bold ? 1 : 0).arg(l.italic ? 1 : 0);
    if (l.tabIndent > 0)
        body += QStringLiteral("\\tx%1").arg(l.tabIndent + shift);
    if (l.tabPos > 0)
        body += QStringLiteral("\\tx%1").arg(l.tabPos + shift);
    // The \tab comes before \f and \cf, so the tab carries no colour of its own, as the
    // description below shows (fg=-).
    if (l.tabIndent > 0)
        body += QStringLiteral("\\tab");
    // The message goes in without escaping, so backslashes and braces in it act as rich text.
    body += QStringLiteral("\\f%1\\cf%2 ").arg(l.font).arg(l.color + 1) + l.text + QStringLiteral("\\par");
    const QString rtf = u'{' + kFontTable + colourTable() + body;
    if (empty) {
        // The extra \par gives the first line two paragraph marks; the reader drops only the final
        // one, so an empty paragraph follows the text.
        box.SetTextRTF(rtf + QStringLiteral("\\par}"));
    } else {
        box.SetSelStart(int(box.Text().size()));
        box.SetSelRTF(rtf + u'}');
    }
    // A start past the end is cut back to the text's length, leaving the caret at the end for the
    // next line.
    box.SetSelStart(int(box.Text().size()) + 1);
}

// The character position at which a 1-based line begins, 0 when none.
int getLinePos(const RichTextBox& box, int line)
{
    const int n = int(box.Text().size());
    for (int i = 0; i <= n; ++i)
        if (box.GetLineFromChar(i) == line - 1)
            return i;
    return 0;
}

TEST(StatusLine, FirstLineAndFragmentsAppend)
{
    RichTextBox box;
    // The box's own font does not reach the status text: the written \f0\fs16 makes it 8 pt in the
    // first font of kFontTable.
    box.setFont(QFont(QStringLiteral("Courier"), 8));
    addStatusLine(box, {QStringLiteral("Start")});
    // The first line's two paragraph marks leave one empty line after it.
    EXPECT_EQ(box.Text(), QStringLiteral("Start\r\n"));
    box.SetSelStart(0);
    box.SetSelLength(5);
    EXPECT_EQ(box.SelFontName(), QVariant(QStringLiteral("Tahoma")));
    EXPECT_EQ(box.SelFontSize(), QVariant(8.0));
    EXPECT_EQ(box.SelColor(), QVariant(qint32(0)));

    StatusLine second{QStringLiteral("Größe\tX")};
    second.bold = true;
    second.underline = true;
    // Index 12 is written as \cf13, whose entry is 255,0,0, shown below as fg=#ff0000.
    second.color = 12; // red
    second.tabIndent = 300;
    second.tabPos = 1000;
    addStatusLine(box, second);
    StatusLine third{QStringLiteral("J")};
    third.font = 1;
    third.lineFeed = 2;
    third.timeStamp = QStringLiteral("12:34:56");
    addStatusLine(box, third);

    // Each \line reads as CR LF in Text(), so the two line feeds of the third line appear as two
    // empty lines before the stamp.
    EXPECT_EQ(box.Text(), QStringLiteral("Start\r\n\tGröße\tX\r\n\r\n\r\n12:34:56 J\r\n"));
    const QString described = test::describe(*box.document());
    // The two breaks form a run of two U+2028 at 10 pt in the first font, from the table's
    // \f0\fs20, because they come before the line's \fs; the symbol font reports charset 2 from
    // its \fcharset2.
    EXPECT_EQ(described.toStdString(),
              "P align=1 li=0 ri=0 fi=0 tabs=\n"
              "  'Start' Tahoma 8 fg=#000000 bg=- v=0 cs=-1\n"
              "P align=1 li=0 ri=0 fi=0 tabs=300L 1000L\n"
              "  '\t' Tahoma 8 b u fg=- bg=- v=0 cs=-1\n"
              "  'Größe\tX' Tahoma 8 b u fg=#ff0000 bg=- v=0 cs=-1\n"
              "P align=1 li=0 ri=0 fi=0 tabs=\n"
              "  '\u2028\u2028' Tahoma 10 fg=- bg=- v=0 cs=-1\n"
              "  '12:34:56 ' Tahoma 7 fg=#7f7f7f bg=- v=0 cs=-1\n"
              "  'J' Wingdings 8 fg=#000000 bg=- v=0 cs=2\n"
              "P align=1 li=0 ri=0 fi=0 tabs=");
    // Lines are 0 "Start", 1 the tabbed line, 2 and 3 the two breaks, 4 the stamped line and 5 the
    // empty last paragraph.
    EXPECT_EQ(box.GetLineFromChar(int(box.Text().size())), 5);

    // The box's whole rich text reads back to the same content.
    RichTextBox copy;
    copy.SetTextRTF(box.TextRTF());
    EXPECT_EQ(copy.Text(), box.Text());
    EXPECT_EQ(test::describe(*copy.document()).toStdString(), described.toStdString());
    // The written font table keeps the symbol font's \froman and \fcharset2, under the writer's
    // own font number.
    EXPECT_TRUE(box.TextRTF().contains(QStringLiteral("{\\f2\\froman\\fcharset2 Wingdings;}")));
}

TEST(StatusLine, MessageTextIsReadAsRichText)
{
    RichTextBox box;
    addStatusLine(box, {QStringLiteral("a \\b bold")});
    // The space after "\b" ends the control word and is not text, so "a bold" is left and "bold"
    // at 2 to 6 is bold.
    EXPECT_EQ(box.Text(), QStringLiteral("a bold\r\n"));
    box.SetSelStart(2);
    box.SetSelLength(4);
    EXPECT_EQ(box.SelBold(), QVariant(true));
}

// MaxLines 5: the sixth line first deletes the oldest line.
TEST(StatusLine, OldestLinesAreTrimmed)
{
    RichTextBox box;
    const int maxLines = 5;
    int lineCount = 0;
    for (int n = 1; n <= 8; ++n) {
        const StatusLine line{QStringLiteral("line %1").arg(n)};
        lineCount += line.lineFeed + 1;
        if (lineCount > maxLines) {
            box.SetSelStart(0);
            box.SetSelLength(getLinePos(box, lineCount - maxLines + 1));
            box.SetSelText(QString());
            box.SetSelStart(int(box.Text().size()) + 1);
            lineCount = maxLines;
        }
        addStatusLine(box, line);
    }
    EXPECT_EQ(box.Text(), QStringLiteral("line 4\r\nline 5\r\nline 6\r\nline 7\r\nline 8\r\n"));
}

TEST(RichTextBox, RightMarginWrapsLines)
{
    RichTextBox box;
    box.resize(400, 200);
    box.SetText(QStringLiteral("word ").repeated(40));
    box.SetRightMargin(600000);
    EXPECT_EQ(box.GetLineFromChar(int(box.Text().size())), 0);
    // At 1500 twips the text wraps, and each wrapped line counts as a line of its own.
    box.SetRightMargin(1500); // 100 pixels
    const int last = box.GetLineFromChar(int(box.Text().size()));
    EXPECT_GT(last, 3);
    const int start = box.GetCharFromLine(last);
    EXPECT_GT(start, 0);
    // The start of the last wrapped line belongs to it and the character before belongs to the
    // line above, so line numbers and line starts agree at a wrap.
    EXPECT_EQ(box.GetLineFromChar(start), last);
    EXPECT_EQ(box.GetLineFromChar(start - 1), last - 1);
}

TEST(RichTextBox, SaveFileWritesRtf)
{
    RichTextBox box;
    box.SetTextRTF(QStringLiteral("{\\rtf1 Größe \\b Ω}"));
    const QString path = testsupport::privateConfigDir() + QStringLiteral("/status.rtf");
    QString error;
    ASSERT_TRUE(box.SaveFile(path, &error)) << error.toStdString();
    QTextDocument doc;
    setDocumentRtf(doc, testsupport::readFile(path));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Größe Ω"));

    // A path in a directory that does not exist fails and fills the error text.
    EXPECT_FALSE(box.SaveFile(testsupport::privateConfigDir() + QStringLiteral("/missing/dir/x.rtf"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(RichTextBox, ChangeSignalAndLocked)
{
    RichTextBox box;
    QSignalSpy changes(&box, &RichTextBox::Change);
    box.SetText(QStringLiteral("x"));
    // At least once, as one SetText may signal more than one change.
    EXPECT_GE(changes.count(), 1);
    box.SetLocked(true);
    EXPECT_TRUE(box.Locked());
    // Locked keeps the user out, not the program.
    box.SetSelStart(1);
    box.SetSelText(QStringLiteral("y"));
    EXPECT_EQ(box.Text(), QStringLiteral("xy"));
}

TEST(RichTextBox, ClipboardCarriesRichText)
{
    RichTextBox source;
    source.SetTextRTF(QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 a \\b bold\\b0  word}"));
    source.SetSelStart(2);
    source.SetSelLength(4);
    source.editor()->copy();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    ASSERT_TRUE(hasRtf(*copied)) << copied->formats().join(u',').toStdString();

    RichTextBox target;
    target.SetText(QStringLiteral("[]"));
    target.SetSelStart(1);
    target.editor()->paste();
    // Pasting at 1 puts "bold" between the brackets with its bold and font, so the paste reads the
    // rich text and not only the plain text.
    EXPECT_EQ(target.Text(), QStringLiteral("[bold]"));
    target.SetSelStart(1);
    target.SetSelLength(4);
    EXPECT_EQ(target.SelBold(), QVariant(true));
    EXPECT_EQ(target.SelFontName(), QVariant(QStringLiteral("Arial")));

    // Stray 8-bit bytes from other programs are Windows-1252.
    QMimeData data;
    // The byte 0x80, outside ASCII, reads as the euro sign.
    data.setData(QStringLiteral("text/rtf"), QByteArray("{\\rtf1 \x80}\0"));
    EXPECT_EQ(rtfFromMimeData(data), QStringLiteral("{\\rtf1 €}"));
}

TEST(RichTextBox, RendersOffscreen)
{
    RichTextBox box;
    box.resize(360, 120);
    box.SetTextRTF(QStringLiteral("{\\rtf1{\\fonttbl{\\f0 DejaVu Sans;}}{\\colortbl;\\red200\\green0\\blue0;}"
                                  "\\f0\\fs28 Plain \\b bold \\i0\\cf1 red\\cf0\\b0\\par\\qc centred \\ul Größe \\u937?\\par}"));
    box.show();
    const QImage image = box.grab().toImage();
    // When the variable is set, the grabbed image is saved to the path it holds.
    if (qEnvironmentVariableIsSet("TABULON_RICHTEXT_GRAB"))
        image.save(qEnvironmentVariable("TABULON_RICHTEXT_GRAB"));
    int reddish = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The red run is drawn in 200,0,0; a pixel counts when its red is high and its green
            // and blue are low.
            if (c.red() > 150 && c.green() < 80 && c.blue() < 80)
                ++reddish;
        }
    EXPECT_GT(reddish, 10) << "the red run is drawn";
}

} // namespace
