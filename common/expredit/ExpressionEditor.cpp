/*
 * ExpressionEditor stands between an owner and the editor window. The owner opens it with a
 * report, record source, text and plug-in names, reads and writes named properties, and hears back
 * through the Apply, CheckExpression, Closed and ExitFocus signals. dialog() creates the window
 * only when it is first needed, and the window can disappear together with its owner widget. Every
 * setting is therefore also kept in members and copied into any newly made window. Text arrives as
 * a heading plus a value: splitHeading takes it apart and joinForApply puts it back together. The
 * handlers test m_dialog again after each emit, because the owner's slot may reload or remove the
 * window.
 */
#include "common/expredit/ExpressionEditor.h"

#include "common/expredit/ExpressionEditorDialog.h"
#include "common/expredit/ExpressionText.h"

#include <QMetaMethod>
#include <QRegularExpression>
#include <QWidget>

#include <utility>

using expredit::Caption;
using expredit::ExpressionEditorDialog;

namespace {

// Splits on the given separators and trims each part, dropping any part that is blank after
// trimming; "A| |B|" gives ["A", "B"].
QStringList splitNames(const QString& text, const QRegularExpression& separators)
{
    QStringList names;
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

// Property names compare without regard to case, so "visible" and "VISIBLE" both select Visible.
bool is(const QString& name, const char* wanted)
{
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

} // namespace

ExpressionEditor::ExpressionEditor(QObject* parent)
    : QObject(parent)
{
}

ExpressionEditor::~ExpressionEditor()
{
    // When the window already went with its owner, data() is null here and the delete does
    // nothing.
    delete m_dialog.data();
}

ExpressionEditorDialog* ExpressionEditor::dialog()
{
    if (m_dialog)
        return m_dialog;
    // Created again when its owner window took it along when it went.
    m_dialog = new ExpressionEditorDialog(m_owner);
    m_dialog->setLanguage(m_language);
    m_dialog->setHeading(m_heading);
    m_dialog->loadValue(m_value);
    m_dialog->setFields(m_fields, m_recordSource);
    // setPlugInText is called only after m_dialog has been assigned, because it returns early
    // while there is no window.
    setPlugInText(m_plugIns);
    m_dialog->setEditingEnabled(m_enabled);
    // The window's requests go to this object's handlers. Those handlers check m_enabled and then
    // emit the signals the owner listens to.
    connect(m_dialog, &ExpressionEditorDialog::applyRequested, this, &ExpressionEditor::applyRequested);
    connect(m_dialog, &ExpressionEditorDialog::checkRequested, this, &ExpressionEditor::checkRequested);
    connect(m_dialog, &ExpressionEditorDialog::closeRequested, this, &ExpressionEditor::closeRequested);
    connect(m_dialog, &ExpressionEditorDialog::leaveRequested, this, &ExpressionEditor::leaveRequested);
    return m_dialog;
}

void ExpressionEditor::Open(QObject* Report, const QString& RecordSource, const QString& Expression,
                            const QString& /*Reserved*/, QWidget* Owner, const QString& PlugIns)
{
    // Field names belong to a report. Opening with a different report drops them so that stale
    // names are not offered, and the owner must set "Fields" again.
    if (Report != m_report.data())
        m_fields.clear();
    m_report = Report;
    m_recordSource = RecordSource;
    m_plugIns = PlugIns;
    ExpressionEditorDialog* window = dialog();
    // The window is reparented only when a different owner is given; a null Owner keeps whatever
    // parent the window has now.
    if (Owner && window->parentWidget() != Owner) {
        // A tool window with a parent stays above it and goes with it.
        m_owner = Owner;
        // The current flags are passed along because setParent without flags would reset them and
        // turn the window into a child widget inside Owner.
        window->setParent(Owner, window->windowFlags());
    }
    // Refreshed even for an existing window, since the field list may have just been cleared
    // above.
    window->setFields(m_fields, m_recordSource);
    setPlugInText(m_plugIns);
    SetText(Expression);
    // Open always enables editing, which undoes an earlier SetEnabled(false) or "Enabled" = false.
    SetEnabled(true);
    show();
}

void ExpressionEditor::SetText(const QString& Text)
{
    // Without a window the text is kept only in the members, and dialog() loads it when it creates
    // the window.
    const expredit::HeadedText headed = expredit::splitHeading(Text);
    m_heading = headed.heading;
    m_value = headed.value;
    if (m_dialog) {
        m_dialog->setHeading(m_heading);
        m_dialog->loadValue(m_value);
        // A check result belongs to the text it was made for.
        m_dialog->clearStatus();
    }
}

void ExpressionEditor::SetHeading(const QString& Heading)
{
    m_heading = Heading;
    if (m_dialog)
        m_dialog->setHeading(m_heading);
}

// Reads the window's current value, so edits that were never applied are included, and joins the
// heading back on in the form splitHeading reads.
QString ExpressionEditor::GetText() const
{
    return expredit::joinForApply(m_heading, currentValue());
}

void ExpressionEditor::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_dialog)
        m_dialog->setEditingEnabled(enabled);
}

// An unknown name returns an invalid QVariant, which tells the caller the property does not exist.
QVariant ExpressionEditor::GetProperty(const QString& Name) const
{
    if (is(Name, "Text"))
        return GetText();
    if (is(Name, "Expression"))
        return currentValue();
    if (is(Name, "Heading"))
        return m_heading;
    if (is(Name, "Language"))
        return m_language;
    // Visible, Focus, Modified and Status answer from the state with no window instead of creating
    // one just to answer.
    if (is(Name, "Visible"))
        return bool(m_dialog && m_dialog->isVisible());
    if (is(Name, "Enabled"))
        return m_enabled;
    if (is(Name, "Focus"))
        return bool(m_dialog && m_dialog->isVisible() && m_dialog->editorHasFocus());
    if (is(Name, "Report"))
        return QVariant::fromValue<QObject*>(m_report.data());
    if (is(Name, "RecordSource"))
        return m_recordSource;
    if (is(Name, "PlugIns"))
        return m_plugIns;
    if (is(Name, "Fields"))
        return m_fields;
    if (is(Name, "RichText"))
        return expredit::isRichText(currentValue());
    if (is(Name, "Script"))
        return expredit::isScript(currentValue());
    if (is(Name, "Modified"))
        return bool(m_dialog && m_dialog->isModified());
    if (is(Name, "Status"))
        return m_dialog ? m_dialog->statusText() : QString();
    if (is(Name, "Caption"))
        return expredit::caption(Caption::WindowTitle, m_language);
    if (is(Name, "Owner"))
        return QVariant::fromValue<QObject*>(m_owner.data());
    return QVariant();
}

bool ExpressionEditor::SetProperty(const QString& Name, const QVariant& Value)
{
    if (is(Name, "Text")) {
        SetText(Value.toString());
        return true;
    }
    if (is(Name, "Expression")) {
        // Unlike Text, this replaces only the value and keeps the current heading as it is.
        m_value = Value.toString();
        if (m_dialog) {
            m_dialog->loadValue(m_value);
            m_dialog->clearStatus();
        }
        return true;
    }
    if (is(Name, "Heading")) {
        // Kept to one line without "|": it must stay recognisable as a heading.
        QString heading = Value.toString();
        // Each line break or "|" becomes one blank, so "Total|\nsum" becomes "Total  sum".
        heading.replace(QRegularExpression(QStringLiteral("[\\r\\n|]")), QStringLiteral(" "));
        m_heading = heading;
        if (m_dialog)
            m_dialog->setHeading(m_heading);
        return true;
    }
    if (is(Name, "Language")) {
        bool ok = false;
        const int language = Value.toInt(&ok);
        // A value that is not a number, or a number other than 1 and 2, is refused with false and
        // leaves the language unchanged.
        if (!ok || !expredit::isKnownLanguage(language))
            return false;
        m_language = language;
        if (m_dialog)
            m_dialog->setLanguage(language);
        return true;
    }
    if (is(Name, "Visible")) {
        if (Value.toBool())
            show();
        else
            Hide();
        return true;
    }
    if (is(Name, "Enabled")) {
        SetEnabled(Value.toBool());
        return true;
    }
    if (is(Name, "Focus")) {
        // Focus cannot be given to a window that is absent or hidden, and the call then reports
        // false.
        if (!m_dialog || !m_dialog->isVisible())
            return false;
        if (Value.toBool()) {
            m_dialog->raise();
            m_dialog->activateWindow();
            m_dialog->focusEditor();
        } else if (QWidget* focused = m_dialog->focusWidget()) {
            focused->clearFocus();
        }
        return true;
    }
    if (is(Name, "Report")) {
        QObject* report = Value.value<QObject*>();
        // This follows the same rule as Open: a different report clears the field names.
        if (report != m_report.data())
            setFieldNames({});
        m_report = report;
        return true;
    }
    if (is(Name, "RecordSource")) {
        m_recordSource = Value.toString();
        if (m_dialog)
            m_dialog->setFields(m_fields, m_recordSource);
        return true;
    }
    if (is(Name, "PlugIns")) {
        m_plugIns = Value.toString();
        setPlugInText(m_plugIns);
        return true;
    }
    if (is(Name, "Fields")) {
        static const QRegularExpression bar(QStringLiteral("\\|"));
        // A string list is first joined with "|" so that both forms go through the same split and
        // trim; ["A ", "", "B"] gives ["A", "B"].
        setFieldNames(Value.metaType().id() == QMetaType::QStringList
                          ? splitNames(Value.toStringList().join(QLatin1Char('|')), bar)
                          : splitNames(Value.toString(), bar));
        return true;
    }
    // Names that are not listed above are refused.
    return false;
}

void ExpressionEditor::Hide()
{
    if (m_dialog && m_dialog->isVisible())
        m_dialog->hide();
}

void ExpressionEditor::applyRequested()
{
    if (!m_enabled || !m_dialog)
        return;
    const QString value = m_dialog->value();
    m_dialog->markApplied();
    m_value = value;
    // Cleared before the emit, so that only a RefuseApply made from this Apply's handlers is
    // reported.
    m_applyRefusal.reset();
    emit Apply(expredit::joinForApply(m_heading, value));
    // After the owner's handler, which may load the text anew.
    if (!m_dialog)
        return;
    // std::exchange reads the refusal and clears it in one step. An empty message shows the bare
    // "not valid" text; otherwise the message fills "Error: %1".
    if (const std::optional<QString> refusal = std::exchange(m_applyRefusal, std::nullopt))
        m_dialog->setStatus(refusal->isEmpty() ? Caption::StatusInvalidBare : Caption::StatusInvalid, *refusal);
    else
        m_dialog->setStatus(Caption::StatusApplied);
}

void ExpressionEditor::RefuseApply(const QString& message)
{
    m_applyRefusal = message;
}

void ExpressionEditor::checkRequested()
{
    if (!m_enabled || !m_dialog)
        return;
    switch (m_dialog->mode()) {
    case ExpressionEditorDialog::Mode::Script:
        m_dialog->setStatus(Caption::StatusScript);
        return;
    case ExpressionEditorDialog::Mode::RichText:
        m_dialog->setStatus(Caption::StatusRichText);
        return;
    case ExpressionEditorDialog::Mode::Plain:
        break;
    }
    // Without a slot nothing would fill resultOk, so the status says the text cannot be checked
    // here instead of calling it invalid.
    if (!isSignalConnected(QMetaMethod::fromSignal(&ExpressionEditor::CheckExpression))) {
        m_dialog->setStatus(Caption::StatusNoCheck);
        return;
    }
    // The heading is not part of the expression: only the value is checked.
    const QString value = m_dialog->value();
    bool resultOk = false;
    QString message;
    // The connected slot reports its result by filling resultOk and message through the
    // references.
    emit CheckExpression(value, resultOk, message);
    if (!m_dialog)
        return;
    if (resultOk)
        m_dialog->setStatus(message.isEmpty() ? Caption::StatusValidBare : Caption::StatusValid, message);
    else
        m_dialog->setStatus(message.isEmpty() ? Caption::StatusInvalidBare : Caption::StatusInvalid, message);
}

void ExpressionEditor::closeRequested()
{
    // The owner's handler hides the window through "Visible", which must not
    // come back here as a second close.
    if (m_closing)
        return;
    m_closing = true;
    // A slot may set cancel to keep the editor's state. The window is hidden either way.
    bool cancel = false;
    emit Closed(cancel);
    m_closing = false;
    Hide();
    if (!cancel) {
        // Without a cancel, every setting is dropped so that the next Open starts empty.
        m_report = nullptr;
        m_recordSource.clear();
        m_plugIns.clear();
        setFieldNames({});
        setPlugInText(QString());
        SetText(QString());
    }
}

void ExpressionEditor::leaveRequested()
{
    // The owner hears first that focus is leaving, then the window hides. Unlike a close, no state
    // is cleared.
    emit ExitFocus();
    Hide();
}

void ExpressionEditor::show()
{
    // dialog() creates the window when needed, so showing works even after the window went with
    // its owner.
    ExpressionEditorDialog* window = dialog();
    window->show();
    window->raise();
    window->activateWindow();
}

void ExpressionEditor::setFieldNames(const QStringList& fields)
{
    m_fields = fields;
    if (m_dialog)
        m_dialog->setFields(m_fields, m_recordSource);
}

void ExpressionEditor::setPlugInText(const QString& plugIns)
{
    // With no window there is nothing to fill. m_plugIns keeps the raw text, and dialog() calls
    // this again once it creates the window.
    if (!m_dialog)
        return;
    // Only names that can be called in an expression are offered.
    static const QRegularExpression separators(QStringLiteral("[|;,]"));
    // "Totals; my func, Lib.Sum" offers "Totals" and "Lib.Sum"; "my func" is dropped because of
    // its blank.
    static const QRegularExpression callable(QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_.]*\\z"));
    QStringList names;
    for (const QString& name : splitNames(plugIns, separators))
        if (callable.match(name).hasMatch())
            names.append(name);
    m_dialog->setPlugIns(names);
}

QString ExpressionEditor::currentValue() const
{
    // Reads the window's live text while a window exists, and otherwise falls back to the last
    // stored value.
    return m_dialog ? m_dialog->value() : m_value;
}
