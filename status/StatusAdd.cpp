// Status lines: Add, GetLinePos and Reset.

#include "status/Status.h"

#include "common/richtext/RichTextBox.h"
#include "common/richtext/RtfReader.h"
#include "common/vb/ResumeNext.h"
#include "status/frmStatus.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <limits>

namespace {

// Qt lays out a run without a break point in quadratic time (a word of a
// million characters took 24 s): a longer message is cut, with a mark.
constexpr qsizetype MaxMessageChars = 65536;

QString boundedMessage(const QString& text)
{
    if (text.size() <= MaxMessageChars)
        return text;
    qsizetype cut = MaxMessageChars;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

void deleteUpTo(richtext::RichTextBox& box, int documentPosition)
{
    QTextCursor cursor(box.document());
    // Inside an edit block the cursor skips measuring its new x position,
    // which would lay out the new first line's glyphs a second time: the
    // block begins before the cursor moves.
    cursor.beginEditBlock();
    cursor.setPosition(documentPosition, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

// Puts the caret after the end of the text without counting the text. A
// caret already there stays: moving it again would measure and scroll anew.
void caretToEnd(richtext::RichTextBox& box)
{
    const QTextCursor caret = box.editor()->textCursor();
    if (caret.hasSelection() || !caret.atEnd())
        box.editor()->moveCursor(QTextCursor::End);
}

// Appends a line to a hidden box at the end of its text. The box's own
// caret, at the end, moves along with it; setting it would measure the new
// line and scroll to it, which the layout does once the window shows.
void appendUnseen(richtext::RichTextBox& box, const QString& rest)
{
    QTextCursor end(box.document());
    // Set, not moved, and in an edit block: a cursor moved or set outside
    // one measures the line it stands in.
    end.beginEditBlock();
    end.setPosition(box.document()->characterCount() - 1);
    richtext::insertRtf(end, StatusLineOpening(), rest, box.editor()->textCursor().charFormat());
    end.endEditBlock();
}

// Deletes the hard lines (paragraphs and line breaks) before a 1-based
// line, walking only the paragraphs it deletes; nothing when the text has
// fewer lines.
void deleteLinesBefore(richtext::RichTextBox& box, qint32 line)
{
    QTextDocument& doc = *box.document();
    qint32 passed = 1;
    for (QTextBlock block = doc.begin(); block.isValid() && passed < line; block = block.next()) {
        const QString text = block.text();
        for (qsizetype i = 0; i < text.size() && passed < line; ++i) {
            if (text[i] == QChar::LineSeparator && ++passed == line) {
                deleteUpTo(box, block.position() + int(i) + 1);
                return;
            }
        }
        if (++passed == line && block.next().isValid()) {
            deleteUpTo(box, block.next().position());
            return;
        }
    }
}
} // namespace

void Status::Add(const QString& Text, qint16 Size, UtilityGlobal::TextColorIndex Color, bool Bold, bool Italic,
                 qint16 TabPos, qint16 LineFeed, bool Underline, qint16 SetTabIndent, RTFFontConstants FontType)
{
    if (!m_oForm || (!m_oForm->isVisible() && !m_bForceAdd))
        return;
    const QPointer<Status> self(this);
    const vb::ResumeNext goOn(QStringLiteral("Status.Add"));
    richtext::RichTextBox* box = m_oForm->rtfStatus();
    // The box does not paint while the line goes in; a hidden box paints
    // nothing anyway.
    const bool shown = m_oForm->isVisible();
    if (shown)
        m_oForm->FreezePainting();
    if (Size == 0)
        Size = 16;

    QString body;
    goOn([&] {
        const StatusLineArgs args{boundedMessage(Text), Size, Color, Bold, Italic, TabPos, LineFeed, Underline, FontType};
        StatusLineState state;
        state.boxHasText = !box->document()->isEmpty();
        state.tabIndent = m_lTabIndent;
        if (m_bTimeStamp)
            state.timeStamp = m_clock();
        body = StatusLine::Body(args, state);
    });

    if (m_lMaxLines > 0) {
        m_lLineCount += LineFeed + 1;
        if (m_lLineCount > m_lMaxLines) {
            // Hard lines, as m_lLineCount counts them, so wrapped messages
            // cannot let the box grow past the limit.
            goOn([&] {
                deleteLinesBefore(*box, m_lLineCount - m_lMaxLines + 1);
            });
            m_lLineCount = m_lMaxLines;
        }
    }

    goOn([&] {
        if (box->document()->isEmpty()) {
            box->SetTextRTF(StatusLineRtf(body, true));
        } else if (shown) {
            caretToEnd(*box);
            box->SetSelRTF(StatusLineOpening(), StatusLineRest(body, false, SystemIsWin2K()));
        } else {
            appendUnseen(*box, StatusLineRest(body, false, SystemIsWin2K()));
        }
    });
    goOn([&] { caretToEnd(*box); });
    if (shown)
        m_oForm->ThawPainting();
    QCoreApplication::processEvents();
    if (!self)
        return;

    if (SetTabIndent != 0) {
        m_lTabStep = SetTabIndent;
        m_lTabIndent += SetTabIndent;
    }
}

qint16 Status::GetLinePos(qint16 iLine) const
{
    if (iLine == std::numeric_limits<qint16>::min())
        throw vb::Error(vb::errOverflow);
    const int line = iLine - 1;
    if (!m_oForm)
        return 0;
    const richtext::RichTextBox& box = *m_oForm->rtfStatus();
    if (box.Text().size() > std::numeric_limits<qint16>::max())
        throw vb::Error(vb::errOverflow);
    // The first position whose display line is the one asked for.
    const int start = box.GetCharFromLine(line);
    return start < 0 ? 0 : qint16(start);
}

void Status::Reset()
{
    if (m_lTabStep == 0)
        return;
    const qint64 indent = qint64(m_lTabIndent) - m_lTabStep;
    m_lTabStep = 0;
    if (indent < std::numeric_limits<qint32>::min() || indent > std::numeric_limits<qint32>::max())
        throw vb::Error(vb::errOverflow);
    m_lTabIndent = qint32(indent);
}
