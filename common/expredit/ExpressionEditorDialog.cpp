/*
 * Builds the editor window and keeps its text in one of two editors: a plain text edit for
 * expressions and scripts, or a rich-text box for rich text, switched through a stacked widget by
 * the form loadValue finds. loadValue records the loaded value and the editor's content right
 * after loading; isModified and value compare against that content, so a value nobody edited comes
 * back exactly as loaded. Double-clicks in the field and function lists and the format buttons all
 * go through insertAtCaret. Check, Apply, Close and Escape are only forwarded as signals, and
 * setLanguage rebuilds every caption and the status line from the remembered language.
 */
#include "common/expredit/ExpressionEditorDialog.h"

#include "common/richtext/RichTextBox.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace expredit {

namespace {

// The texts a function row puts before and after the caret or selection; group rows carry neither,
// which is how insertEntry tells them apart.
constexpr int kBeforeRole = Qt::UserRole;
constexpr int kAfterRole = Qt::UserRole + 1;
// A record source may be a whole SQL statement; the label shows its start
// and the tool tip all of it.
constexpr qsizetype kShownSourceLength = 24;

// For the heading and the list labels; the status label takes markup and is built on its own.
QLabel* plainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Texts from reports and from the engine are shown, never interpreted.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The rows the dots and accents of capitals (the "Ü" of "Übernommen.")
// reach above the font's ascent, which a label is sized and clipped by,
// and one more for the anti-aliasing of a baseline between pixels.
int accentRoom(const QFont& font)
{
    // Example: with an ascent of 12 and the accented capitals reaching 14 above the baseline, the
    // room is 14 - 12 + 2 = 4 pixels; when the accents stay within the ascent it is still 2.
    const QFontMetrics metrics(font);
    const int reach = -metrics.tightBoundingRect(QStringLiteral("ÄÖÜÂÉÅ")).top();
    return std::max(0, reach - metrics.ascent()) + 2;
}

// The status line can be selected and copied, and Qt draws a selectable
// label through a text document clipped at the top of its first line. The
// text goes into a cell that starts that much lower, escaped so that it
// still reads as plain text, its line breaks and blanks kept.
QString statusMarkup(const QString& text, const QFont& font)
{
    // The int is filled in first, so %1 is taken by the margin and %2 by the text; the text goes
    // in last, and nothing inside it can be read as a placeholder.
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" style=\"margin-top:%1px\">"
                          "<tr><td style=\"white-space:pre-wrap\">%2</td></tr></table>")
        .arg(accentRoom(font))
        .arg(text.toHtmlEscaped());
}

// Flat until hovered; the caller gives each button its bold, italic or underlined font.
QToolButton* formatButton(const QString& letter, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(letter);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// The order of steps matters: the lists must exist before the function header is set up, and the
// buttons and labels before setLanguage fills their captions. The closing loadValue of an empty
// text starts in plain mode with nothing modified and runs updateEnabling once.
ExpressionEditorDialog::ExpressionEditorDialog(QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    // A Qt::Tool window with a parent stays above it; being non-modal, it leaves the main window
    // usable.
    setModal(false);
    setObjectName(QStringLiteral("ExpressionEditorDialog"));

    m_heading = plainLabel(this);
    m_heading->setObjectName(QStringLiteral("heading"));

    m_plain = new QPlainTextEdit(this);
    m_plain->setObjectName(QStringLiteral("expressionText"));
    m_plain->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tab inserts a tab into the text instead of moving the focus.
    m_plain->setTabChangesFocus(false);

    createRichTextPage();
    m_editors = new QStackedWidget(this);
    m_editors->addWidget(m_plain);
    m_editors->addWidget(m_richPage);

    QWidget* lists = createLists();
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_editors);
    splitter->addWidget(lists);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    // Room for the function signatures, which the list never cuts.
    splitter->setSizes({380, 240});
    m_functions->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_functions->header()->setStretchLastSection(false);

    QHBoxLayout* buttons = createButtonRow();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    resize(660, 380);
    // The status line is still empty here, so only the three labels get their top margin.
    fitLabelsToFont();
    // Sets every caption and builds the function list; it needs all labels and buttons created
    // above.
    setLanguage(kGerman);
    loadValue(QString());
}

// The rich-text editor under its bar of bold, italic and underline.
void ExpressionEditorDialog::createRichTextPage()
{
    m_richPage = new QWidget(this);
    m_rich = new richtext::RichTextBox(m_richPage);
    m_rich->setObjectName(QStringLiteral("richText"));
    m_bold = formatButton(QStringLiteral("B"), m_richPage);
    m_italic = formatButton(QStringLiteral("I"), m_richPage);
    m_underline = formatButton(QStringLiteral("U"), m_richPage);
    {
        // A copy of each button's own font with one attribute set, so the letter shows the format
        // it toggles.
        QFont f = m_bold->font();
        f.setBold(true);
        m_bold->setFont(f);
        f = m_italic->font();
        f.setItalic(true);
        m_italic->setFont(f);
        f = m_underline->font();
        f.setUnderline(true);
        m_underline->setFont(f);
    }
    auto* formatBar = new QHBoxLayout;
    formatBar->setContentsMargins(0, 0, 0, 0);
    formatBar->addWidget(m_bold);
    formatBar->addWidget(m_italic);
    formatBar->addWidget(m_underline);
    formatBar->addStretch(1);
    auto* richLayout = new QVBoxLayout(m_richPage);
    richLayout->setContentsMargins(0, 0, 0, 0);
    richLayout->addLayout(formatBar);
    richLayout->addWidget(m_rich, 1);
    // The selection's state decides: a mixed (Null) selection becomes bold.
    connect(m_bold, &QToolButton::clicked, this, [this] { m_rich->SetSelBold(m_rich->SelBold() != QVariant(true)); });
    connect(m_italic, &QToolButton::clicked, this,
            [this] { m_rich->SetSelItalic(m_rich->SelItalic() != QVariant(true)); });
    connect(m_underline, &QToolButton::clicked, this,
            [this] { m_rich->SetSelUnderline(m_rich->SelUnderline() != QVariant(true)); });
}

// The report's fields above the functions; a double-click inserts one.
QWidget* ExpressionEditorDialog::createLists()
{
    m_fieldsLabel = plainLabel(this);
    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("fieldList"));
    // Keeps the fields in the order setFields receives them.
    m_fields->setSortingEnabled(false);
    connect(m_fields, &QListWidget::itemDoubleClicked, this, &ExpressionEditorDialog::insertField);

    m_functionsLabel = plainLabel(this);
    m_functions = new QTreeWidget(this);
    m_functions->setObjectName(QStringLiteral("functionList"));
    m_functions->setHeaderHidden(true);
    // Group rows (functions, operators, plug-ins) show an expand marker.
    m_functions->setRootIsDecorated(true);
    connect(m_functions, &QTreeWidget::itemDoubleClicked, this, &ExpressionEditorDialog::insertEntry);

    auto* lists = new QWidget(this);
    auto* listsLayout = new QVBoxLayout(lists);
    listsLayout->setContentsMargins(0, 0, 0, 0);
    listsLayout->addWidget(m_fieldsLabel);
    listsLayout->addWidget(m_fields, 1);
    listsLayout->addWidget(m_functionsLabel);
    listsLayout->addWidget(m_functions, 2);
    return lists;
}

// The status text and the Check, Apply and Close buttons with their keys.
QHBoxLayout* ExpressionEditorDialog::createButtonRow()
{
    m_status = new QLabel(this);
    // Rich text because statusMarkup hands the label an HTML table, not plain text.
    m_status->setTextFormat(Qt::RichText);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_check = new QPushButton(this);
    m_apply = new QPushButton(this);
    m_close = new QPushButton(this);
    // Enter belongs to the text, never to a default button.
    for (QPushButton* button : {m_check, m_apply, m_close}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(m_check, &QPushButton::clicked, this, &ExpressionEditorDialog::checkRequested);
    connect(m_apply, &QPushButton::clicked, this, &ExpressionEditorDialog::applyRequested);
    // close() raises a closeEvent, so this button ends in closeRequested just like the title
    // bar's.
    connect(m_close, &QPushButton::clicked, this, &ExpressionEditorDialog::close);

    // A shortcut fires even while its button is disabled, so each lambda checks the button and the
    // keys follow updateEnabling.
    auto* applyShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(applyShortcut, &QShortcut::activated, this, [this] {
        if (m_apply->isEnabled())
            emit applyRequested();
    });
    auto* checkShortcut = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(checkShortcut, &QShortcut::activated, this, [this] {
        if (m_check->isEnabled())
            emit checkRequested();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_check);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_close);
    return buttons;
}

void ExpressionEditorDialog::setLanguage(int language)
{
    // A language isKnownLanguage refuses falls back to kGerman, so captions are always looked up
    // in a known one.
    m_language = isKnownLanguage(language) ? language : kGerman;
    setWindowTitle(caption(Caption::WindowTitle, m_language));
    m_functionsLabel->setText(caption(Caption::Functions, m_language));
    m_check->setText(caption(Caption::Check, m_language));
    m_apply->setText(caption(Caption::Apply, m_language));
    m_close->setText(caption(Caption::Close, m_language));
    m_bold->setToolTip(caption(Caption::Bold, m_language));
    m_italic->setToolTip(caption(Caption::Italic, m_language));
    m_underline->setToolTip(caption(Caption::Underline, m_language));
    // The field label and the function list hold translated captions, so both are rebuilt.
    updateFieldsLabel();
    buildFunctionList();
    // Re-rendered from the stored id and argument rather than the shown text, so the status line
    // changes language too.
    if (m_hasStatus)
        setStatus(m_statusId, m_statusArgument);
}

void ExpressionEditorDialog::setHeading(const QString& heading)
{
    m_heading->setText(heading);
    // An empty heading hides the label instead of leaving a blank row.
    m_heading->setVisible(!heading.isEmpty());
}

void ExpressionEditorDialog::loadValue(const QString& value)
{
    // Kept verbatim: value() returns it while nothing is edited.
    m_loadedValue = value;
    if (isRichText(value)) {
        m_mode = Mode::RichText;
        m_rich->SetTextRTF(value);
        // Without this, undo could go back into the previously loaded document.
        m_rich->document()->clearUndoRedoStacks();
        m_editors->setCurrentWidget(m_richPage);
        // The rich box would otherwise hold the previous rich text's pages.
        m_plain->clear();
    } else {
        // Script versus plain matters only to updateEnabling: Check is offered for Plain alone.
        m_mode = isScript(value) ? Mode::Script : Mode::Plain;
        // The editor works with "\n" alone; m_breaks remembers the loaded style so fromEditorLines
        // can restore it.
        m_breaks = lineBreaksOf(value);
        m_plain->setPlainText(toEditorLines(value));
        m_editors->setCurrentWidget(m_plain);
        m_rich->SetText(QString());
    }
    // Taken from the editor after loading, not from value: a rich box's TextRTF can differ from
    // the RTF it was given, and comparing editor output with editor output keeps an unedited text
    // unmodified.
    m_loadedContent = editorContent();
    updateEnabling();
}

QString ExpressionEditorDialog::value() const
{
    // Example: "a\nb\r\nc" is read as Lf (its first break has no "\r") and shown as "a\nb\nc";
    // unedited it comes back as "a\nb\r\nc", where fromEditorLines would have given "a\nb\nc".
    if (!isModified())
        return m_loadedValue;
    if (m_mode == Mode::RichText)
        return m_rich->TextRTF();
    // Every "\n" gets the loaded style; with CrLf, "x\ny" becomes "x\r\ny".
    return fromEditorLines(m_plain->toPlainText(), m_breaks);
}

bool ExpressionEditorDialog::isModified() const
{
    // Compared by content, not by the document's flag, which any
    // programmatic setPlainText clears.
    return editorContent() != m_loadedContent;
}

void ExpressionEditorDialog::markApplied()
{
    // value() must run before m_loadedContent moves: it asks isModified, and once the content is
    // taken as loaded it would return the old m_loadedValue.
    m_loadedValue = value();
    m_loadedContent = editorContent();
}

QString ExpressionEditorDialog::editorContent() const
{
    return m_mode == Mode::RichText ? m_rich->TextRTF() : m_plain->toPlainText();
}

void ExpressionEditorDialog::setEditingEnabled(bool enabled)
{
    m_editingEnabled = enabled;
    updateEnabling();
}

void ExpressionEditorDialog::setFields(const QStringList& fields, const QString& recordSource)
{
    m_recordSource = recordSource;
    // The list is replaced, not merged; names are added as given, duplicates included.
    m_fields->clear();
    m_fields->addItems(fields);
    updateFieldsLabel();
}

void ExpressionEditorDialog::setPlugIns(const QStringList& names)
{
    m_plugIns = names;
    buildFunctionList();
}

void ExpressionEditorDialog::setStatus(Caption id, const QString& argument)
{
    m_hasStatus = true;
    // Id and argument are kept so that setLanguage and a font change can render the line again.
    m_statusId = id;
    m_statusArgument = argument;
    const QString text = caption(id, m_language);
    // The argument is used only by captions holding %1; for any other caption it is dropped.
    m_statusText = text.contains(QLatin1String("%1")) ? text.arg(argument) : text;
    m_status->setText(statusMarkup(m_statusText, m_status->font()));
}

void ExpressionEditorDialog::clearStatus()
{
    m_hasStatus = false;
    m_statusArgument.clear();
    m_statusText.clear();
    m_status->clear();
}

QString ExpressionEditorDialog::statusText() const
{
    return m_statusText;
}

void ExpressionEditorDialog::changeEvent(QEvent* event)
{
    // The base class handles the event first; a font change alters accentRoom, so margins and
    // status markup are recomputed.
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitLabelsToFont();
}

void ExpressionEditorDialog::fitLabelsToFont()
{
    // The labels are as high as their font's ascent and descent: room above
    // for what capitals carry above the ascent.
    for (QLabel* label : {m_heading, m_fieldsLabel, m_functionsLabel})
        label->setContentsMargins(0, accentRoom(label->font()), 0, 0);
    // The status markup holds a margin computed for the old font.
    if (m_hasStatus)
        m_status->setText(statusMarkup(m_statusText, m_status->font()));
}

void ExpressionEditorDialog::insertAtCaret(const QString& before, const QString& after)
{
    // Covers direct callers as well; the disabled lists cannot be double-clicked anyway.
    if (!m_editingEnabled)
        return;
    if (m_mode == Mode::RichText) {
        const QString selected = m_rich->SelText();
        const int start = m_rich->SelStart();
        m_rich->SetSelText(before + selected + after);
        // Example: "[A]" selected at 4, before "Sum(", after ")": the text becomes "Sum([A])" and
        // the caret goes to 4 + 4 + 3 + 1 = 12, its end; with nothing selected it goes to 8,
        // between the brackets.
        const int caret = selected.isEmpty() ? start + int(before.size())
                                             : start + int(before.size() + selected.size() + after.size());
        m_rich->SetSelStart(caret);
    } else {
        QTextCursor cursor = m_plain->textCursor();
        // A selection is wrapped, so that "Sum" around "[Amount]" gives "Sum([Amount])".
        const QString selected = cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        const int start = cursor.selectionStart();
        // One edit block, so a single undo removes the whole insertion.
        cursor.beginEditBlock();
        cursor.insertText(before + selected + after);
        cursor.endEditBlock();
        // After insertText the cursor sits at the end of the inserted text, which stays so with a
        // selection; otherwise, e.g. at 10 with "Sum(", it moves back to 14.
        if (selected.isEmpty())
            cursor.setPosition(start + int(before.size()));
        m_plain->setTextCursor(cursor);
    }
    // The double-click took the focus to a list; typing goes on in the text.
    focusEditor();
}

void ExpressionEditorDialog::focusEditor()
{
    if (m_mode == Mode::RichText)
        m_rich->setFocus(Qt::OtherFocusReason);
    else
        m_plain->setFocus(Qt::OtherFocusReason);
}

bool ExpressionEditorDialog::editorHasFocus() const
{
    // For rich text the focus is asked of the box's editor() widget, not the box itself.
    return m_mode == Mode::RichText ? m_rich->editor()->hasFocus() : m_plain->hasFocus();
}

void ExpressionEditorDialog::closeEvent(QCloseEvent* event)
{
    // Whether the window only hides or closes is the owner's answer.
    event->ignore();
    emit closeRequested();
}

void ExpressionEditorDialog::reject()
{
    // Escape does not hide the window here; the owner handles leaveRequested.
    emit leaveRequested();
}

void ExpressionEditorDialog::buildFunctionList()
{
    // Functions and Operators are always created, in that order; the plug-in group appears only
    // when a plug-in entry comes.
    m_functions->clear();
    auto* functions = new QTreeWidgetItem(m_functions, {caption(Caption::Functions, m_language)});
    auto* operators = new QTreeWidgetItem(m_functions, {caption(Caption::Operators, m_language)});
    QTreeWidgetItem* plugIns = nullptr;
    QList<CatalogEntry> entries = expressionCatalog(m_language);
    // Plug-in entries follow the catalog, in the order of m_plugIns.
    for (const QString& name : m_plugIns)
        entries.append(plugInEntry(name, m_language));
    for (const CatalogEntry& entry : entries) {
        QTreeWidgetItem* group = functions;
        if (entry.kind == EntryKind::Operator) {
            group = operators;
        } else if (entry.kind == EntryKind::PlugIn) {
            if (!plugIns)
                plugIns = new QTreeWidgetItem(m_functions, {caption(Caption::PlugIns, m_language)});
            group = plugIns;
        }
        auto* item = new QTreeWidgetItem(group, {entry.display});
        item->setToolTip(0, entry.description);
        item->setData(0, kBeforeRole, entry.insertBefore);
        item->setData(0, kAfterRole, entry.insertAfter);
    }
    // Every group starts expanded.
    m_functions->expandAll();
}

void ExpressionEditorDialog::updateEnabling()
{
    m_editors->setEnabled(m_editingEnabled);
    m_fields->setEnabled(m_editingEnabled);
    m_functions->setEnabled(m_editingEnabled);
    m_apply->setEnabled(m_editingEnabled);
    // Scripts and rich text are not expressions the engine could evaluate.
    m_check->setEnabled(m_editingEnabled && m_mode == Mode::Plain);
}

void ExpressionEditorDialog::updateFieldsLabel()
{
    if (m_recordSource.isEmpty()) {
        // Without a record source there is no tool tip: the plain caption is all there is.
        m_fieldsLabel->setText(caption(Caption::Fields, m_language));
        m_fieldsLabel->setToolTip(QString());
        return;
    }
    // simplified joins the lines of an SQL statement; a 40-character source shows its first 24
    // characters and "…", the tool tip all of it unchanged.
    QString shown = m_recordSource.simplified();
    if (shown.size() > kShownSourceLength)
        shown = shown.left(kShownSourceLength) + QChar(0x2026);
    m_fieldsLabel->setText(caption(Caption::FieldsOfSource, m_language).arg(shown));
    m_fieldsLabel->setToolTip(m_recordSource);
}

void ExpressionEditorDialog::insertField(QListWidgetItem* item)
{
    // A field goes in bracketed, e.g. "Amount" becomes "[Amount]".
    if (item)
        insertAtCaret(QLatin1Char('[') + item->text() + QLatin1Char(']'));
}

void ExpressionEditorDialog::insertEntry(QTreeWidgetItem* item)
{
    // Group rows carry no text to insert.
    if (!item || !item->data(0, kBeforeRole).isValid())
        return;
    insertAtCaret(item->data(0, kBeforeRole).toString(), item->data(0, kAfterRole).toString());
}

} // namespace expredit
