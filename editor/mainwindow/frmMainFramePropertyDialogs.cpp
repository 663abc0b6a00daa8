// The expression editor link and the dialogs behind the property grid's
// "..." button, as the main window answers them: the link, the value
// dialogs with the common dialog, the references dialog and the sub-report
// links.

#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/InPlaceEditor.h"
#include "editor/mainwindow/frmMainFrame.h"

#include "common/controls/CommonDialog.h"
#include "common/controls/zcXPButton.h"
#include "common/expredit/ExpressionEditor.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/properties/TablProperties.h"
#include "editor/propertygrid/ExpressionEditorLink.h"
#include "editor/propertygrid/PropertyGridView.h"
#include "editor/propertygrid/PropertyValueDialogs.h"
#include "editor/propertygrid/frmLinkReports.h"
#include "editor/propertygrid/frmSelRef.h"
#include "editor/shell/Application.h"
#include "editor/sidepanel/SidePanel.h"

#include <QFont>
#include <QTimer>

namespace {

// Serves the expression editor link. The active editor is looked up through the stored function on
// each call, so answers follow whichever report window is active at that moment.
class MainFrameExpressionHost : public ExpressionLinkHost {
public:
    MainFrameExpressionHost(frmMainFrame& frame, std::function<frmReportEditor*()> activeEditor)
        : m_frame(frame), m_activeEditor(std::move(activeEditor))
    {
    }
    QWidget* OwnerWindow() override { return &m_frame; }
    bool MainWindowVisible() override { return m_frame.isVisible(); }
    // Reports false while the main window has no report host yet.
    bool ChangeTimerRunning() override
    {
        return m_frame.ReportHost() && m_frame.ReportHost()->timActiveChanged()->isActive();
    }
    int Language() override { return Application::Language(); }
    engine::Report* ActiveReport() override
    {
        frmReportEditor* editor = m_activeEditor();
        return editor ? editor->Document().Report() : nullptr;
    }
    QVariant Evaluate(engine::Report& report, const QString& text, QString& error, int section, const QString& control) override
    {
        return EvaluateForCheck(report, text, error, section, control);
    }

private:
    frmMainFrame& m_frame;
    std::function<frmReportEditor*()> m_activeEditor;
};

// Answers both the property value dialogs and the sub-report links. createPropertyDialogs makes
// two separate instances from this class, one for each role.
class MainFrameDialogHost : public PropertyDialogHost, public SubreportLinksHost {
public:
    MainFrameDialogHost(frmMainFrame& frame, std::function<frmReportEditor*()> activeEditor)
        : m_frame(frame), m_activeEditor(std::move(activeEditor))
    {
    }
    // Uses the main window's shared dialog box. The current colour is passed in as the start
    // colour. If ShowColor returns false, the method returns false and leaves color unchanged.
    bool ShowColor(const QString& title, qint32& color) override
    {
        CommonDialog& dialog = *m_frame.dlgBox();
        dialog.CancelError = false;
        dialog.DialogTitle = title;
        dialog.Flags = CommonDialog::cdlCCRGBInit | CommonDialog::cdlCCFullOpen;
        dialog.Color = color;
        if (!dialog.ShowColor())
            return false;
        color = dialog.Color;
        return true;
    }
    // Only the family, point size, bold and italic go to the dialog and come back. Any other
    // attribute of the font keeps its value. A failed ShowFont leaves the font unchanged.
    bool ShowFont(const QString& title, QFont& font) override
    {
        CommonDialog& dialog = *m_frame.dlgBox();
        dialog.CancelError = false;
        dialog.DialogTitle = title;
        dialog.Flags = 0x19003;
        dialog.FontName = font.family();
        dialog.FontSize = font.pointSizeF();
        dialog.FontBold = font.bold();
        dialog.FontItalic = font.italic();
        if (!dialog.ShowFont())
            return false;
        font.setFamily(dialog.FontName);
        font.setPointSizeF(dialog.FontSize);
        font.setBold(dialog.FontBold);
        font.setItalic(dialog.FontItalic);
        return true;
    }
    void EditExpression(const QString& text) override
    {
        if (frmReportEditor* editor = m_activeEditor())
            editor->Tools().InPlace().EditExpression(text);
    }
    void EditSubreportLinks() override { m_frame.EditSubreportLinks(); }
    // Returns nullopt when the dialog is not accepted. This lets the caller tell a cancel apart
    // from an accepted empty reference list.
    std::optional<QString> EditReferences(const QString& references) override
    {
        frmSelRef dialog(&m_frame);
        dialog.SetReferences(references);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.References();
    }
    // The sub-report links.
    ReportWindowInterface* ActiveReportWindow() override { return m_activeEditor(); }
    // Does nothing when no report window is active.
    void FillFieldList(QObject* list, engine::Report* report) override
    {
        if (frmReportEditor* editor = m_activeEditor())
            editor->FillFieldList(list, report);
    }
    QWidget* OwnerWindow() override { return &m_frame; }

private:
    frmMainFrame& m_frame;
    std::function<frmReportEditor*()> m_activeEditor;
};

} // namespace

// This needs m_propertyGrid to exist already, since both the link and the dialogs take it. The
// link is built first so the dialogs can be given it for expression editing.
void frmMainFrame::createPropertyDialogs()
{
    m_exprLinkHost = std::make_unique<MainFrameExpressionHost>(*this, [this] { return activeEditor(); });
    m_exprLink = std::make_unique<ExpressionEditorLink>(*m_exprLinkHost, m_properties);
    m_exprLink->SetPropertyEditing(m_propertyGrid.get());
    auto host = std::make_unique<MainFrameDialogHost>(*this, [this] { return activeEditor(); });
    m_dialogs = std::make_unique<PropertyValueDialogs>(m_properties, *m_propertyGrid, *host);
    m_dialogs->SetExpressionEditing(m_exprLink.get());
    m_linksHost = std::make_unique<MainFrameDialogHost>(*this, [this] { return activeEditor(); });
    // Moving the unique_ptr keeps the same host object, so the reference that m_dialogs holds to
    // it stays valid.
    m_dialogHost = std::move(host);
    zcXPButton* button = m_propertyGrid->cmdDialog();
    PropertyValueDialogs* dialogs = m_dialogs.get();
    // The lambdas hold a raw pointer to the dialogs. Using this as the connection context
    // disconnects them when the main window is destroyed.
    connect(button, &QToolButton::clicked, this, [dialogs] { dialogs->CmdDialogClick(); });
    connect(button, &QToolButton::released, this, [dialogs] { dialogs->CmdDialogMouseUp(); });
}

void frmMainFrame::EditSubreportLinks()
{
    ::EditSubreportLinks(*m_linksHost);
}

// Created on first use with the main window as parent. It is then reused by every colour and font
// request.
CommonDialog* frmMainFrame::dlgBox()
{
    if (!m_dlgBox)
        m_dlgBox = new CommonDialog(this);
    return m_dlgBox;
}
