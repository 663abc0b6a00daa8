// In-place editing and editing a control: a label's caption or a text
// box's data field typed over the control, an image's picture dialog, a
// rich-text field's expression, a sub-report opened in its own window; the
// double-clicks on a band and on its caption bar; the expression editor.

#include "editor/interaction/InPlaceEditor.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/utility/UtilityFiles.h"
#include "common/utility/UtilityInput.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "common/expredit/ExpressionText.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/design/TablControlTypes.h"
#include "editor/document/ReportDocument.h"
#include "editor/interaction/DesignerServices.h"
#include "editor/properties/SelectionModel.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/DesignerWindow.h"
#include "editor/interaction/WindowSteps.h"
#include "editor/interaction/EditingRules.h"
#include "editor/shell/RuntimeErrorBox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <functional>
#include <utility>

using namespace TablControlTypes;

namespace interaction {

namespace {

// The multi-line, borderless text box laid over a control; it tells the
// window of its keys (as characters), its focus and of being hidden.
class InPlaceTextBox : public QPlainTextEdit {
public:
    explicit InPlaceTextBox(QWidget* parent) : QPlainTextEdit(parent)
    {
        setObjectName(QStringLiteral("txtInput"));
        setFrameStyle(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        document()->setDocumentMargin(0);
        hide();
    }
    std::function<void(int&)> keyPress;
    std::function<void()> lostFocus;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        int ascii = 0;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            ascii = 13;
        else if (event->key() == Qt::Key_Escape)
            ascii = 27;
        else if (event->text().size() == 1)
            ascii = event->text().at(0).unicode();
        if (ascii != 0 && keyPress) {
            keyPress(ascii);
            if (ascii == 0)
                return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QPlainTextEdit::focusOutEvent(event);
        if (lostFocus)
            lostFocus();
    }
    // Hidden without a focus change (the window not active): the edit ends
    // all the same.
    void hideEvent(QHideEvent* event) override
    {
        QPlainTextEdit::hideEvent(event);
        if (lostFocus)
            lostFocus();
    }
};

InPlaceTextBox* textBox(QWidget* widget)
{
    return static_cast<InPlaceTextBox*>(widget);
}

} // namespace

// The text box stays with its surface; it calls on no editor gone.
InPlaceEditor::~InPlaceEditor()
{
    if (auto* box = textBox(m_txtInput)) {
        box->keyPress = nullptr;
        box->lostFocus = nullptr;
    }
}

void InPlaceEditor::wireEditing()
{
    auto* box = new InPlaceTextBox(m_window.Surface(false, true));
    box->keyPress = [this](int& ascii) { txtInput_KeyPress(ascii); };
    box->lostFocus = [this] { txtInput_LostFocus(); };
    m_txtInput = box;
}

void InPlaceEditor::wireBandDoubleClicks(SectionControl* band)
{
    QObject::connect(band, &SectionControl::DblClick, m_tools.Context(), [this, band] { TablSectionCtrl_DblClick(band->Index()); });
    QObject::connect(band, &SectionControl::DblClickOnHeader, m_tools.Context(),
                     [this, band] { TablSectionCtrl_DblClickOnHeader(band->Index()); });
}

void InPlaceEditor::StartInPlaceEditOfNewControl(int Index)
{
    m_inPlaceEditOfNewControl = true;
    StartInPlaceEdit(Index);
    m_inPlaceEditOfNewControl = m_inPlaceEditActive;
}

// --- Starting an edit ----------------------------------------------------------------

void InPlaceEditor::StartInPlaceEdit(int Index)
{
    if (Index < 0)
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.StartInPlaceEdit"));
    m_inPlaceEditIndex = qint16(Index);
    TablControl* control = m_window.TablCtl(Index);
    if (!control)
        return;
    switch (control->ControlType()) {
    case ControlTypeLabel:
    case ControlTypeTextBox: break;
    case ControlTypeImage:
        goOn([&] { m_window.Services().Views().Model.SetExpressionProperty(QStringLiteral("Picture")); });
        goOn([&] { m_window.Services().Views().Dialogs.PropertyDialogClick(); });
        goOn([&] { m_window.Services().Views().Grid.HidePropertyEditors(false); });
        return;
    case ControlTypeRichText:
        goOn([&] { m_window.Services().Views().Model.SetExpressionProperty(QStringLiteral("ValueSource")); });
        goOn([&] {
            if (const engine::ReportControl* engineControl = m_window.EngineControlOf(control))
                EditExpression(engineControl->GetProperty(QStringLiteral("ValueSource")).toString());
        });
        return;
    default: return;
    }
    auto* box = textBox(m_txtInput);
    goOn([&] {
        // A new edit replaces one still open: that one ends first.
        if (box->isVisible())
            box->hide();
        box->setProperty("Tag", control->Tag());
        box->setFrameStyle(QFrame::Box | QFrame::Plain);
        box->setGeometry(vb::twipsToPixels(control->ControlLeft()), vb::twipsToPixels(control->ControlTop()),
                         std::max(vb::twipsToPixels(control->ControlWidth()), 4),
                         std::max(vb::twipsToPixels(control->ControlHeight()), 4));
        box->setFont(control->Font());
        box->setPlainText(control->Text());
        // The box keeps line ends its own way (CR LF reads back as LF): an
        // edit without a change is known by the text as the box shows it.
        box->setProperty("ShownText", box->toPlainText());
        m_inPlaceEditActive = true;
        box->show();
        box->raise();
        box->setFocus();
    });
    goOn([&] { UtilityGlobal::SelectAllText(box, 0, nullptr); });
    // Only the handles give way to the text box: the control stays the
    // selection, so the grid shows what is being edited.
    goOn([&] {
        uncover();
        m_covered = control;
        control->SetHandlesHidden(true);
    });
}

void InPlaceEditor::uncover()
{
    if (TablControl* covered = m_covered.data())
        covered->SetHandlesHidden(false);
    m_covered = nullptr;
}

void InPlaceEditor::EditControl(int Index)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.EditControl"));
    const TablControl* control = m_window.TablCtl(Index);
    if (!control)
        return;
    switch (control->ControlType()) {
    case ControlTypeLabel:
    case ControlTypeImage:
    case ControlTypeTextBox:
    case ControlTypeRichText: StartInPlaceEdit(Index); return;
    case ControlTypeSubReport: break;
    default: return;
    }
    const engine::ReportControl* engineControl = m_window.EngineControlOf(control);
    engine::Report* report = m_window.Document().Report();
    if (!engineControl || !report)
        return;
    goOn([&] {
        const QString resolved = report->ResolvePath(engineControl->GetProperty(QStringLiteral("SourceObject")).toString());
        // A report never saved has no folder of its own to look in.
        const QString ownFile = m_window.Document().IsNewReport() ? QString() : report->FileName();
        const QStringList candidates =
            interaction::SubReportCandidates(resolved, ownFile, QCoreApplication::applicationDirPath());
        for (const QString& candidate : candidates) {
            if (!candidate.isEmpty() && UtilityGlobal::FileExists(candidate)) {
                m_window.Services().OpenSubReport(candidate, report);
                return;
            }
        }
    });
}

void InPlaceEditor::EditExpression(const QString& Text)
{
    try {
        m_window.Services().Views().Expression.InitExprEdit(m_window.Document().Report(), interaction::NormaliseExpression(Text), true);
    } catch (const std::exception&) {
        const vb::Error error = vb::caughtError(std::current_exception());
        shell::ShowRuntimeError(error.number(), error.description(),
                                  error.source().isEmpty() ? QStringLiteral("ReportEditor.EditExpression") : error.source());
    }
}

// --- Double-clicks ----------------------------------------------------------------------

void InPlaceEditor::TablSectionCtrl_DblClick(int)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.TablSectionCtrl_DblClick"));
    if (UtilityGlobal::IsKeyDown(UtilityGlobal::vkShift) || m_tools.Pointer().controlUnderMouse <= 0)
        return;
    goOn([&] { QCoreApplication::processEvents(); });
    goOn([&] { EditControl(m_tools.Pointer().controlUnderMouse); });
    goOn([&] { ShowPositionAndSize(m_window); });
}

void InPlaceEditor::TablSectionCtrl_DblClickOnHeader(int Index)
{
    if (Index == engine::SectionDetail)
        return;
    if (SectionControl* partner = m_window.TablSectionCtrl(24 - Index); partner && Index != engine::SectionPageLayout)
        partner->Flash();
}

// --- The text box ------------------------------------------------------------------------

void InPlaceEditor::txtInput_KeyPress(int& KeyAscii)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.txtInput_KeyPress"));
    if (KeyAscii == 13) {
        KeyAscii = 0;
        goOn([&] { (m_window.Surface(m_window.IsLayoutView(), true))->setFocus(); });
        // Without a window that takes the focus the edit ends here.
        goOn([&] { txtInput_LostFocus(); });
    } else if (KeyAscii == 27) {
        KeyAscii = 0;
        auto* box = textBox(m_txtInput);
        const engine::ReportControl* engineControl =
            m_window.Document().Report() ? m_window.Document().Report()->Controls()->Item(box->property("Tag").toString()) : nullptr;
        if (!engineControl)
            return;
        goOn([&] {
            const qint32 type = vb::CLng(engineControl->GetProperty(QStringLiteral("ControlType")));
            if (type == ControlTypeLabel)
                box->setPlainText(engineControl->GetProperty(QStringLiteral("Caption")).toString());
            else if (type == ControlTypeTextBox)
                box->setPlainText(engineControl->GetProperty(QStringLiteral("ValueSource")).toString());
        });
        goOn([&] { hideTextBox(); });
    }
}

void InPlaceEditor::hideTextBox()
{
    auto* box = textBox(m_txtInput);
    // A hidden box that kept the keyboard would take the keys meant for the
    // window: Ctrl+Z would undo its own text, not the report.
    if (box->hasFocus())
        m_window.Surface(m_window.IsLayoutView(), true)->setFocus();
    box->hide();
}

QString InPlaceEditor::typedValueSource(const QString& typed) const
{
    // As in the grid: a text in brackets is a reference, one bracketed name
    // a field, anything else (such as [Page] & " / " & [Pages]) an
    // expression; it never prints as the typed text.
    const QString trimmed = typed.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']')))
        return typed;
    const engine::Report* report = m_window.Document().Report();
    const QStringList fields = report ? vb::DisplayText(report->GetProperty(QStringLiteral("Fields"))).split(QLatin1Char('|'), Qt::SkipEmptyParts)
                                      : QStringList();
    return expredit::storedValueSource(trimmed, fields);
}

void InPlaceEditor::FinishInPlaceEdit()
{
    if (m_inPlaceEditActive && m_txtInput && m_txtInput->isVisible())
        txtInput_LostFocus();
}

void InPlaceEditor::txtInput_LostFocus()
{
    // A window being unloaded writes nothing more into its report.
    if (!m_inPlaceEditActive || m_window.IsUnloaded())
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.txtInput_LostFocus"));
    auto* box = textBox(m_txtInput);
    engine::ReportControl* engineControl =
        m_window.Document().Report() ? m_window.Document().Report()->Controls()->Item(box->property("Tag").toString()) : nullptr;
    if (!engineControl)
        return;
    m_inPlaceEditActive = false;
    goOn([&] {
        // Not changed: nothing is written, not even the box's line ends.
        if (box->toPlainText() == box->property("ShownText").toString())
            return;
        const qint32 type = vb::CLng(engineControl->GetProperty(QStringLiteral("ControlType")));
        if (type == ControlTypeLabel)
            m_window.Document().SetControlProperty(engineControl, QStringLiteral("Caption"), box->toPlainText());
        else if (type == ControlTypeTextBox)
            m_window.Document().SetControlProperty(engineControl, QStringLiteral("ValueSource"), typedValueSource(box->toPlainText()));
    });
    goOn([&] { hideTextBox(); });
    goOn([&] {
        const bool newControl = std::exchange(m_inPlaceEditOfNewControl, false);
        uncover();
        if (TablControl* control = m_window.TablCtl(m_inPlaceEditIndex)) {
            control->setSelected(newControl || m_inPlaceEditIndex == m_tools.Pointer().controlUnderMouse);
        }
    });
}

} // namespace interaction
