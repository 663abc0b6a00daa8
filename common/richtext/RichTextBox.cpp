/*
 * Wraps an RtfTextEdit in a widget with a text box's members, translating between the editor's
 * document positions and PlainText's CR LF text positions. Selection setters go through select,
 * which stores the requested text positions together with the document revision. The getters
 * return those stored numbers while the editor's cursor and revision still match; otherwise they
 * recompute them from the cursor. Selection formatting is read through selectionFormats and
 * uniformFormat, and written by merging a partial char format into the selection or the caret.
 */
#include "common/richtext/RichTextBox.h"

#include "common/richtext/EffectiveFormat.h"
#include "common/richtext/PlainText.h"
#include "common/richtext/RtfFormat.h"
#include "common/richtext/RtfReader.h"
#include "common/richtext/RtfTextEdit.h"
#include "common/richtext/RtfWriter.h"
#include "common/richtext/TextLines.h"
#include "common/vb/Colors.h"
#include "common/vb/Units.h"

#include <QMouseEvent>
#include <QPalette>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace richtext {

RichTextBox::RichTextBox(QWidget* parent)
    : QWidget(parent)
    , m_edit(new RtfTextEdit(this))
{
    // Zero margins let the editor fill the whole widget; as focus proxy, it takes any focus given
    // to the box.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    setFocusProxy(m_edit);
    // Rich content pasted or dropped into the editor arrives as plain text, and Tab inserts a tab
    // instead of moving focus.
    m_edit->setAcceptRichText(false);
    m_edit->setTabChangesFocus(false);
    connect(m_edit, &QTextEdit::textChanged, this, &RichTextBox::Change);
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, &RichTextBox::SelChange);
    connect(m_edit, &QTextEdit::selectionChanged, this, &RichTextBox::SelChange);
    // Mouse and context-menu events reach the scroll area's viewport, not the QTextEdit itself, so
    // the filter sits there.
    m_edit->viewport()->installEventFilter(this);
}

QTextDocument* RichTextBox::document() const
{
    return m_edit->document();
}

QString RichTextBox::Text() const
{
    return plainText(*document());
}

void RichTextBox::SetText(const QString& text)
{
    document()->clear();
    QTextCursor cursor(document());
    // An empty char format leaves the text in the document's default font, which is the box's
    // font.
    insertPlainText(cursor, text, QTextCharFormat());
    m_edit->setTextCursor(QTextCursor(document()));
    // Drops the stored request so that selection reads recompute from the new cursor.
    m_requested.reset();
}

QString RichTextBox::TextRTF() const
{
    return documentToRtf(*document());
}

void RichTextBox::SetTextRTF(const QString& rtf)
{
    setDocumentRtf(*document(), QStringView(rtf));
    m_edit->setTextCursor(QTextCursor(document()));
    m_requested.reset();
}

std::optional<RichTextBox::Selection> RichTextBox::requestedSelection() const
{
    if (!m_requested)
        return std::nullopt;
    const QTextCursor c = m_edit->textCursor();
    // The request stands only while the cursor is exactly where select put it and the document has
    // not been edited since. Without it, reads can differ: in "ab\r\nc", select(3, 0) sets the
    // cursor to document positions 2..3, which map back to SelStart 2 and SelLength 2 instead of 3
    // and 0.
    if (c.anchor() != m_requested->anchor || c.position() != m_requested->position
        || document()->revision() != m_requested->revision)
        return std::nullopt;
    return m_requested;
}

int RichTextBox::SelStart() const
{
    if (const auto r = requestedSelection())
        return r->start;
    return toTextPosition(*document(), m_edit->textCursor().selectionStart());
}

int RichTextBox::SelLength() const
{
    if (const auto r = requestedSelection())
        return r->length;
    const QTextCursor c = m_edit->textCursor();
    return toTextPosition(*document(), c.selectionEnd()) - toTextPosition(*document(), c.selectionStart());
}

void RichTextBox::SetSelStart(int position)
{
    select(position, 0);
}

void RichTextBox::SetSelLength(int length)
{
    // SelStart() may come from the stored request, so a start between a CR and its LF survives.
    select(SelStart(), length);
}

void RichTextBox::select(int start, int length)
{
    const QTextDocument& doc = *document();
    const int total = textLength(doc);
    // start is clamped to [0, total] and the length to what remains, so select(8, 5) on 10
    // characters gives 8..10.
    start = std::clamp(start, 0, total);
    const int end = start + std::clamp(length, 0, total - start);
    const int anchor = toDocumentPosition(doc, start, Snap::Back);
    // The start snaps back and the end snaps forward, so a break that is half inside the range is
    // taken whole; max keeps position from falling before anchor.
    const int position = std::max(anchor, toDocumentPosition(doc, end, Snap::Forward));
    QTextCursor c(document());
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    m_edit->setTextCursor(c);
    m_requested = Selection{start, end - start, anchor, position, doc.revision()};
}

QString RichTextBox::SelText() const
{
    const QTextCursor c = m_edit->textCursor();
    return plainText(*document(), c.selectionStart(), c.selectionEnd());
}

void RichTextBox::SetSelText(const QString& text)
{
    QTextCursor c = m_edit->textCursor();
    // New text takes the format of the first selected character.
    QTextCharFormat format = c.charFormat();
    if (c.hasSelection()) {
        QTextCursor first(document());
        // charFormat() reports the character before the cursor's position, so a cursor one past
        // the selection start reads the first selected character.
        first.setPosition(c.selectionStart() + 1);
        format = first.charFormat();
    }
    insertPlainText(c, text, format);
    // insertPlainText leaves c after the inserted text; handing it back puts the caret there.
    m_edit->setTextCursor(c);
    m_requested.reset();
}

QString RichTextBox::SelRTF() const
{
    const QTextCursor c = m_edit->textCursor();
    return rangeToRtf(*document(), c.selectionStart(), c.selectionEnd());
}

void RichTextBox::SetSelRTF(const QString& rtf)
{
    QTextCursor c = m_edit->textCursor();
    insertRtf(c, rtf, c.charFormat());
    // The edited cursor is handed back so the caret shows where the insertion ended.
    m_edit->setTextCursor(c);
    m_requested.reset();
}

void RichTextBox::SetSelRTF(const RtfOpening& opening, QStringView rest)
{
    QTextCursor c = m_edit->textCursor();
    insertRtf(c, opening, rest, c.charFormat());
    m_edit->setTextCursor(c);
    m_requested.reset();
}

template <typename T, typename Get>
QVariant RichTextBox::uniform(Get get) const
{
    return uniformFormat<T>(selectionFormats(*document(), m_edit->textCursor()), get);
}

void RichTextBox::mergeFormat(const QTextCharFormat& format)
{
    QTextCursor c = m_edit->textCursor();
    // With a selection, the properties merge into every selected fragment; without one, they merge
    // into the editor's current char format, which is what the getters read at the caret.
    if (c.hasSelection())
        c.mergeCharFormat(format);
    else
        m_edit->mergeCurrentCharFormat(format);
    // Formatting keeps the text and the selection: the requested numbers stay.
    if (m_requested)
        m_requested->revision = document()->revision();
}

QVariant RichTextBox::SelFontName() const
{
    return uniform<QString>([](const EffectiveFormat& f) { return f.family; });
}

void RichTextBox::SetSelFontName(const QString& family)
{
    QTextCharFormat f;
    f.setFontFamilies({family});
    // The charset of a font read from rich text belongs to that font only.
    f.setProperty(FontCharsetProperty, -1);
    f.setProperty(FontKindProperty, QString());
    mergeFormat(f);
}

QVariant RichTextBox::SelFontSize() const
{
    return uniform<double>([](const EffectiveFormat& f) { return f.pointSize; });
}

void RichTextBox::SetSelFontSize(double points)
{
    // Zero, negative and NaN sizes are ignored; larger sizes are capped at MaxHalfPoints halved.
    if (!(points > 0))
        return;
    QTextCharFormat f;
    f.setFontPointSize(std::min(points, MaxHalfPoints / 2.0));
    mergeFormat(f);
}

QVariant RichTextBox::SelBold() const
{
    return uniform<bool>([](const EffectiveFormat& f) { return f.bold; });
}

void RichTextBox::SetSelBold(bool bold)
{
    QTextCharFormat f;
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    mergeFormat(f);
}

QVariant RichTextBox::SelItalic() const
{
    return uniform<bool>([](const EffectiveFormat& f) { return f.italic; });
}

void RichTextBox::SetSelItalic(bool italic)
{
    QTextCharFormat f;
    f.setFontItalic(italic);
    mergeFormat(f);
}

QVariant RichTextBox::SelUnderline() const
{
    return uniform<bool>([](const EffectiveFormat& f) { return f.underline; });
}

void RichTextBox::SetSelUnderline(bool underline)
{
    QTextCharFormat f;
    f.setFontUnderline(underline);
    mergeFormat(f);
}

QVariant RichTextBox::SelColor() const
{
    // Text with no colour of its own shows the palette's text colour, so it reads as that colour's
    // OLE value and compares equal to text coloured that way explicitly.
    const QColor automatic = m_edit->palette().color(QPalette::Text);
    return uniform<qint32>([&](const EffectiveFormat& f) {
        return vb::colorToOle(f.foreground.isValid() ? f.foreground : automatic);
    });
}

void RichTextBox::SetSelColor(qint32 oleColor)
{
    const QColor color = vb::oleToColor(oleColor, m_edit->palette());
    if (!color.isValid())
        return; // not a colour value: the text keeps its colour
    QTextCharFormat f;
    f.setForeground(color);
    mergeFormat(f);
}

void RichTextBox::SetRightMargin(int twips)
{
    // Negative margins count as 0, that is, wrapping at the box's width.
    m_rightMargin = std::max(0, twips);
    if (m_rightMargin == 0) {
        m_edit->setLineWrapMode(QTextEdit::WidgetWidth);
    } else {
        m_edit->setLineWrapMode(QTextEdit::FixedPixelWidth);
        // The width in pixels is rounded and kept at least 1, so a margin of a few twips still
        // wraps at a fixed width.
        m_edit->setLineWrapColumnOrWidth(std::max(1, int(std::lround(vb::twipsToFractionalPixels(m_rightMargin)))));
    }
}

int RichTextBox::GetLineFromChar(int position) const
{
    const QTextDocument& doc = *document();
    return lineOfPosition(doc, toDocumentPosition(doc, position, Snap::Back));
}

int RichTextBox::GetCharFromLine(int line) const
{
    const QTextDocument& doc = *document();
    const int start = lineStart(doc, line);
    return start < 0 ? -1 : toTextPosition(doc, start);
}

bool RichTextBox::Locked() const
{
    return m_edit->isReadOnly();
}

void RichTextBox::SetLocked(bool locked)
{
    m_edit->setReadOnly(locked);
}

QString RichTextBox::FontName() const
{
    return document()->defaultFont().family();
}

void RichTextBox::SetFontName(const QString& family)
{
    QFont font = document()->defaultFont();
    font.setFamily(family);
    document()->setDefaultFont(font);
}

bool RichTextBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const int button = mouse->button() == Qt::LeftButton    ? 1
                : mouse->button() == Qt::RightButton                ? 2
                : mouse->button() == Qt::MiddleButton               ? 4
                                                                    : 0;
            const Qt::KeyboardModifiers mods = mouse->modifiers();
            const int shift = (mods & Qt::ShiftModifier ? 1 : 0) | (mods & Qt::ControlModifier ? 2 : 0)
                | (mods & Qt::AltModifier ? 4 : 0);
            const QPoint at = mouse->position().toPoint();
            emit MouseDown(button, shift, vb::pixelsToTwipsInt(at.x()), vb::pixelsToTwipsInt(at.y()));
        } else if (event->type() == QEvent::ContextMenu && !m_autoVerbMenu) {
            // Consuming the context-menu event keeps the editor's own menu from opening.
            return true;
        }
    }
    // A press is only reported; falling through lets the editor handle it as usual.
    return QWidget::eventFilter(watched, event);
}

bool RichTextBox::SaveFile(const QString& path, QString* error) const
{
    QSaveFile file(path);
    // The writer escapes every character outside ASCII.
    const QByteArray bytes = TextRTF().toLatin1();
    // QSaveFile writes to a temporary file and only commit() replaces path, so a failed open, a
    // short write or a failed commit leaves any existing file in place and reports errorString().
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace richtext
