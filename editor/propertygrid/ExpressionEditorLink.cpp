// The expression editor link: opening and updating the editor, writing an
// applied text back, checking with the report engine, close and leave.

#include "editor/propertygrid/ExpressionEditorLink.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/expredit/ExpressionEditor.h"
#include "common/expredit/ExpressionText.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityText.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/document/ReportDocument.h"
#include "editor/session/EditorSession.h"
#include "editor/properties/TablProperties.h"
#include "editor/properties/TablProperty.h"
#include "editor/properties/GroupFieldEntry.h"
#include "editor/foundation/UiTexts.h"
#include "common/engine/EngineTypes.h"
#include "editor/foundation/ProgramInfo.h"

#include <QWidget>

namespace {

const QString Placeholder = QStringLiteral("{Expression}");
constexpr int GroupsPage = 4;

// The properties whose applied value loses a leading "=".
bool dropsLeadingEquals(const QString& property)
{
    return property == QLatin1String("printcondition") || property == QLatin1String("filter")
        || property == QLatin1String("eventsectionbefore") || property == QLatin1String("eventsectionafter");
}

QString noReportMessage(int language)
{
    return language == 1 ? QStringLiteral("Kein Bericht aktiv: der Ausdruck kann nicht geprüft werden.")
                         : QStringLiteral("No active report: the expression cannot be checked.");
}

QString targetGoneMessage(int language)
{
    return language == 1 ? QStringLiteral("Der Ausdruck wird nicht übernommen: das Element, zu dem er gehört, "
                                          "gibt es nicht mehr.")
                         : QStringLiteral("The expression is not applied: what it belongs to no longer exists.");
}

// A report property as text; "" without a report.
QString reportText(const engine::Report* report, const char* name)
{
    return report ? vb::DisplayText(report->GetProperty(QLatin1String(name))) : QString();
}

} // namespace

QVariant EvaluateForCheck(engine::Report& report, const QString& text, QString& error, int section, const QString& control)
{
    report.SetProperty(QStringLiteral("ParseFromEdit"), true);
    error.clear();
    return report.Evaluate(text, error, section, control);
}

ExpressionEditorLink::ExpressionEditorLink(ExpressionLinkHost& host, TablProperties& model, QObject* parent)
    : QObject(parent), m_host(host), m_model(model)
{
}

void ExpressionEditorLink::Attach(ExpressionEditor* editor)
{
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_editor = editor;
    if (!editor)
        return;
    m_connections << connect(editor, &ExpressionEditor::Apply, this, &ExpressionEditorLink::Apply)
                  << connect(editor, &ExpressionEditor::CheckExpression, this, &ExpressionEditorLink::CheckExpression)
                  << connect(editor, &ExpressionEditor::Closed, this, &ExpressionEditorLink::Closed)
                  << connect(editor, &ExpressionEditor::ExitFocus, this, &ExpressionEditorLink::ExitFocus);
}

void ExpressionEditorLink::sendText(const QString& text)
{
    const expredit::HeadedText headed = expredit::splitHeading(text);
    m_heading = headed.heading;
    m_sentValue = headed.value;
    m_editor->SetText(text);
}

ExpressionEditorLink::Target ExpressionEditorLink::currentTarget(const QString& property) const
{
    Target target;
    target.window = m_model.Session().ActiveWindow();
    target.property = property.toLower();
    const TablProperty* record = m_model.Item(target.property);
    target.recordName = record ? record->Name : target.property;
    if (target.window && !target.window->Document().SelectedControls().empty()) {
        for (const engine::ReportControl* control : target.window->Document().SelectedControls())
            target.controls << control->name();
    } else {
        target.section = m_model.CurrentSection;
    }
    return target;
}

void ExpressionEditorLink::rememberTarget(const QString& property)
{
    m_target = currentTarget(property);
}

void ExpressionEditorLink::forgetTarget()
{
    m_target.reset();
    m_heading.clear();
    if (!m_editor)
        return;
    m_editor->SetText(QString());
    m_editor->SetEnabled(false);
}

bool ExpressionEditorLink::writeToRememberedTarget(const QString& value)
{
    const Target& target = *m_target;
    EditorSession& session = m_model.Session();
    ReportWindowInterface* window = target.window;
    bool exists = window && (window == session.ActiveWindow() || session.Windows().contains(window));
    if (exists && !target.controls.isEmpty()) {
        const engine::Report* report = window->Document().Report();
        for (const QString& name : target.controls)
            exists = exists && report && report->Controls()->Item(name);
    }
    if (!exists) {
        UtilityGlobal::ShowMessageBox(targetGoneMessage(m_host.Language()),
                                      UtilityGlobal::mbOKOnly | UtilityGlobal::mbExclamation,
                                      foundation::ProgramFileDescription());
        return false;
    }
    // One user action, one undo step, as a write of the property model.
    ReportDocument& document = window->Document();
    document.InitNewUndoGroup();
    if (!target.controls.isEmpty()) {
        for (const QString& name : target.controls)
            document.SetControlProps(target.recordName, false, name, value);
    } else if (target.section != -1) {
        document.SetSectionProps(target.section, target.recordName, value);
    } else {
        document.SetProperties(target.recordName, value);
    }
    // The grid follows the document's notice of the write.
    return true;
}

void ExpressionEditorLink::SetExpressionEditorEnabled(bool enabled)
{
    if (m_editor)
        m_editor->SetEnabled(enabled);
}

void ExpressionEditorLink::FocusExpressionEditor()
{
    if (m_editor)
        m_editor->SetProperty(QStringLiteral("Focus"), true);
}

void ExpressionEditorLink::InitExprEdit(engine::Report* Source, const QVariant& vExpression, bool bForceInit)
{
    const vb::ResumeNext goOn(QStringLiteral("MainFrame.InitExprEdit"));
    const bool empty = vb::isEmpty(vExpression);
    if (empty)
        m_open = false;
    QString text = vb::DisplayText(vExpression);
    if (text == Placeholder)
        text.clear();
    if (!m_editor)
        return;
    const bool reopen = m_open && m_host.ChangeTimerRunning();
    if (reopen || (!m_open && bForceInit)) {
        goOn([&] { m_editor->SetProperty(QStringLiteral("Language"), m_host.Language()); });
        goOn([&] {
            m_heading.clear();
            rememberTarget(m_model.ExpressionProperty());
            m_editor->Open(Source, reportText(Source, "RecordSource"), text, QString(), m_host.OwnerWindow(),
                           reportText(Source, "PlugIns"));
            // The field list shows the record source's fields.
            if (Source)
                m_editor->SetProperty(QStringLiteral("Fields"), reportText(Source, "Fields"));
        });
        m_open = true;
    } else if (!bForceInit && modelReadSelectionOf(Source)) {
        // The property model has read this window's selection already: the
        // editor shows what it shows for the grid's row, with the heading
        // and in the form it edits, as before the window was left.
        goOn([&] { followReport(Source); });
        goOn([&] { m_model.LoadExpressionEditor(); });
        return;
    } else if (!bForceInit && text.isEmpty()) {
        // The active window's selection has no value source to show: there
        // is nothing the editor's text could be applied to.
        goOn([&] { followReport(Source); });
        goOn([&] { forgetTarget(); });
        return;
    } else {
        goOn([&] { followReport(Source); });
        goOn([&] { m_editor->SetEnabled(true); });
        goOn([&] { sendText(text); });
        // A forced call opens the editor on the current property; the
        // shell's call after a change of the active window shows the
        // selection's value source.
        goOn([&] { rememberTarget(bForceInit ? m_model.ExpressionProperty() : QStringLiteral("valuesource")); });
    }
    if (empty)
        goOn([&] { m_editor->SetEnabled(false); });
}

bool ExpressionEditorLink::modelReadSelectionOf(const engine::Report* report) const
{
    ReportWindowInterface* window = m_model.Session().ActiveWindow();
    return report && window && window->Document().Report() == report && !m_model.RefreshOwed();
}

void ExpressionEditorLink::ListenTo(EditorSession& session)
{
    connect(&m_model, &TablProperties::ExpressionChanged, this, [this](const QString& text, bool editable) {
        vb::ResumeNext(QStringLiteral("MainFrame.ShowExpression"))([&] { ShowExpression(text, editable); });
    });
    // Whichever way another report becomes active (its tab, Ctrl+Tab, a
    // closed or an opened report), the editor offers that report's fields.
    connect(&session, &EditorSession::ActiveWindowChanged, this, [this](ReportWindowInterface* window) {
        const vb::ResumeNext goOn(QStringLiteral("MainFrame.ActiveWindowChanged"));
        // The text shown belongs to a report that is closed: it can go
        // nowhere, and no other report's selection takes it over.
        goOn([&] {
            if (m_target && m_target->window && m_target->window != window
                && !m_model.Session().Windows().contains(m_target->window))
                forgetTarget();
        });
        goOn([&] { followReport(window ? window->Document().Report() : nullptr); });
    });
}

void ExpressionEditorLink::followReport(engine::Report* report)
{
    // A hidden editor is opened for its report anew before it shows.
    if (!m_editor || !m_editor->GetProperty(QStringLiteral("Visible")).toBool())
        return;
    // (The editor forgets a report that is gone: no report is always cleared.)
    if (report && m_editor->GetProperty(QStringLiteral("Report")).value<QObject*>() == report)
        return;
    // A new report empties the field list; none while no report is active.
    m_editor->SetProperty(QStringLiteral("Report"), QVariant::fromValue<QObject*>(report));
    m_editor->SetProperty(QStringLiteral("RecordSource"), reportText(report, "RecordSource"));
    m_editor->SetProperty(QStringLiteral("PlugIns"), reportText(report, "PlugIns"));
    m_editor->SetProperty(QStringLiteral("Fields"), reportText(report, "Fields"));
}

void ExpressionEditorLink::ShowExpression(const QString& text, bool enabled)
{
    if (!m_editor)
        return;
    // The same property of the same controls holding the same value (a
    // language switch, a change elsewhere in the report): what the user
    // typed and has not applied stays, and only the heading follows.
    if (const expredit::HeadedText headed = expredit::splitHeading(text);
        enabled && m_target && m_editor->Enabled() && headed.value == m_sentValue
        && *m_target == currentTarget(m_model.ExpressionProperty())) {
        m_heading = headed.heading;
        m_editor->SetHeading(headed.heading);
        return;
    }
    sendText(text);
    m_editor->SetEnabled(enabled);
    if (enabled)
        rememberTarget(m_model.ExpressionProperty());
    else
        m_target.reset();
}

QString ExpressionEditorLink::StripHeading(const QString& applied, const QString& heading)
{
    for (const char* separator : {"|=", "|:"}) {
        const QString head = heading + QLatin1String(separator);
        if (applied.startsWith(head))
            return applied.mid(head.size());
    }
    return applied;
}

QString ExpressionEditorLink::PrepareForEditing(const QString& text)
{
    return expredit::textForEditing(text);
}

QString ExpressionEditorLink::StoredForm(const QString& applied, const QStringList& fields)
{
    return expredit::storedValueSource(applied, fields);
}

QStringList ExpressionEditorLink::FieldsOf(const engine::Report* report)
{
    if (!report)
        return {};
    return reportText(report, "Fields").split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

engine::Report* ExpressionEditorLink::activeReport() const
{
    try {
        return m_host.ActiveReport();
    } catch (const std::exception&) {
        // No report to edit against: the editor shows no fields.
        vb::ResumeNext(QStringLiteral("ExpressionEditorLink.ActiveReport")).handleCaught();
        return nullptr;
    }
}

void ExpressionEditorLink::Apply(const QString& vExpression)
{
    const vb::ResumeNext goOn(QStringLiteral("MainFrame.m_oExpEdt_Apply"));
    QString value = StripHeading(vExpression, m_heading);
    // A group level's field is judged on the text as the user left it, before
    // "=" stands for the placeholder: "=" is no field there, whatever page is open.
    const QString typed = value;
    goOn([&] {
        // The side panel keeps its open pages in the session.
        if ((m_model.Session().PanelPages() & GroupsPage) && value == QLatin1String("="))
            value = Placeholder;
    });
    goOn([&] {
        if (m_grid)
            m_grid->HidePropertyEditors(false);
    });
    // The text belongs to what the editor was given, not to whatever the
    // selection and the grid's current row are now.
    // The editor holds no text that belongs anywhere: nothing is written.
    if (!m_target)
        return;
    const bool movedOn = !(*m_target == currentTarget(m_model.ExpressionProperty()));
    const QString property = m_target->property;
    // A group level's field follows the grid row's rule: refused, kept when
    // emptied, written without the blanks around it.
    const bool groupField = property == QLatin1String("valuesource")
        && (movedOn ? m_target->controls.isEmpty() && engine::isGroupSection(m_target->section)
                    : m_model.SelectionCount == 0 && engine::isGroupSection(m_model.CurrentSection));
    if (groupField) {
        const engine::Report* report = movedOn ? (m_target->window ? m_target->window->Document().Report() : nullptr) : activeReport();
        const GroupFieldJudgement judged = JudgeGroupField(typed, FieldsOf(report));
        if (judged.Entry == GroupFieldEntry::Keep) {
            // The level keeps its field; the window says why, as its check
            // of the same text does, never "applied".
            bool valid = false;
            QString message;
            CheckExpression(typed, valid, message);
            if (m_editor)
                m_editor->RefuseApply(valid ? QString() : message);
            return;
        }
        if (judged.Entry == GroupFieldEntry::Refuse) {
            UtilityGlobal::ShowMessageBox(UtilityGlobal::FormatText(foundation::ResText(QStringLiteral("idNoGroupExpression")),
                                                                    QStringList{foundation::TypedTextForMessage(typed)}),
                                          UtilityGlobal::mbOKOnly | UtilityGlobal::mbExclamation,
                                          foundation::ProgramFileDescription());
            return;
        }
        value = judged.Text;
    }
    if (dropsLeadingEquals(property) && value.startsWith(QLatin1Char('=')))
        value.remove(0, 1);
    if (movedOn) {
        goOn([&] {
            const engine::Report* report = m_target->window ? m_target->window->Document().Report() : nullptr;
            writeToRememberedTarget(dropsLeadingEquals(property) ? value : StoredForm(value, FieldsOf(report)));
        });
        return;
    }
    goOn([&] {
        TablProperty* record = m_model.Item(property);
        if (!record)
            throw vb::Error(91, QStringLiteral("The selection has no property ") + property);
        const QVariant storedValue = record->Value();
        const QString stored = vb::isEmpty(storedValue) || vb::isNull(storedValue) ? QString() : vb::DisplayText(storedValue);
        // A data field's text is stored by its rule whether or not it was
        // edited. The editor shows the value held so that the rule gives
        // back what prints (a text that prints as it stands in quotes): that
        // text handed back, or one the rule stores as the value held, is no
        // change. Other texts handed back as shown are no edit either. (An
        // empty stored value may stand for a mixed selection: an empty text
        // applied to it is written.)
        const bool dataField = property == QLatin1String("valuesource");
        const QStringList fields = FieldsOf(activeReport());
        if (!stored.isEmpty()
            && (dataField ? value == expredit::valueSourceForEditing(stored, fields)
                          : value == stored || value == PrepareForEditing(stored)))
            return;
        if (!dropsLeadingEquals(property))
            value = StoredForm(value, fields);
        if (dataField && !stored.isEmpty() && value == stored)
            return;
        record->SetNewValue(value);
        m_model.WriteProperties(property);
    });
}

void ExpressionEditorLink::CheckExpression(const QString& vExpression, bool& ResultOK, QString& ErrorMessage)
{
    ResultOK = false;
    engine::Report* report = activeReport();
    if (!report) {
        ErrorMessage = noReportMessage(m_host.Language());
        return;
    }
    // What is checked is what an apply stores: a field name as the field it
    // names (also one with blanks); any other text as the expression it is
    // stored as, which is the text after its "=".
    QString text = vExpression;
    if (const QString stored = StoredForm(text, FieldsOf(report)); stored.startsWith(QLatin1Char('=')))
        text = stored.mid(1);
    else if (expredit::plainFieldName(text))
        text = QLatin1Char('[') + stored + QLatin1Char(']');
    // Checked where the text goes: as the value of the control it is for,
    // or a text of its band, where that band first prints. The first of
    // several controls stands for them.
    int section = -1;
    QString control;
    if (m_target && report == (m_target->window ? m_target->window->Document().Report() : nullptr)) {
        if (!m_target->controls.isEmpty()) {
            if (m_target->property == QLatin1String("valuesource"))
                control = m_target->controls.first();
            else if (const engine::ReportControl* first = report->Controls()->Item(m_target->controls.first()))
                section = first->sectionType();
        } else {
            section = m_target->section;
        }
    }
    try {
        QString error;
        const QVariant result = m_host.Evaluate(*report, text, error, section, control);
        ResultOK = error.isEmpty();
        ErrorMessage = ResultOK ? vb::DisplayText(result) : error;
    } catch (const std::exception&) {
        const vb::Error error = vb::caughtError(std::current_exception());
        ResultOK = false;
        ErrorMessage = error.description().isEmpty() ? vb::Error::standardDescription(error.number()) : error.description();
    }
}

void ExpressionEditorLink::Closed(bool& Cancel)
{
    const vb::ResumeNext goOn(QStringLiteral("MainFrame.m_oExpEdt_Closed"));
    m_open = false;
    goOn([&] {
        if (m_editor)
            m_editor->SetProperty(QStringLiteral("Visible"), false);
    });
    goOn([&] { Cancel = m_host.MainWindowVisible(); });
}

void ExpressionEditorLink::ExitFocus()
{
    if (m_editor)
        m_editor->Hide();
    m_open = false;
}
