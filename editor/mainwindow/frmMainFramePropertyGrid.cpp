// The property grid in the side panel's properties pane, with the colour
// strip over it: the grid view that shows the property model's set, edits
// it in place and drops the colour list, and the members that forward to it.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/controls/ColorCombo.h"
#include "common/controls/FlexGrid.h"
#include "common/controls/zcCombo.h"
#include "common/engine/ui/PaperBins.h"
#include "editor/design/TablControl.h"
#include "editor/propertygrid/PropertyGridHost.h"
#include "editor/shell/WindowServices.h"
#include "common/expredit/ExpressionEditor.h"
#include "common/engine/Report.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/properties/TablProperties.h"
#include "editor/propertygrid/ColorControl.h"
#include "editor/propertygrid/PropertyGridView.h"
#include "editor/propertygrid/ExpressionEditorLink.h"
#include "editor/foundation/EditorLog.h"
#include "editor/sidepanel/SidePanel.h"
#include "editor/sidepanel/StructureSelection.h"

#include <QDockWidget>
#include <QFrame>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The main window as the property grid sees it.
class MainFrameGridHost : public PropertyGridHost {
public:
    MainFrameGridHost(frmMainFrame& frame, std::function<frmReportEditor*()> activeEditor)
        : m_frame(frame), m_activeEditor(std::move(activeEditor))
    {
    }

    QWidget* OwnerWindow() override { return &m_frame; }
    void FillRecordSourceList(zcCombo* combo) override { requireEditor().FillRecordSourceList(combo); }
    void FillPaperBins(zcCombo* combo) override
    {
        engine::Report* report = requireEditor().Document().Report();
        if (!report)
            throw vb::Error(91, QStringLiteral("Object variable or With block variable not set"));
        engine::FillPaperBins(*report, combo, QString(), 0, true);
    }
    void FillPrinterFontList(zcCombo* combo) override
    {
        frmReportEditor* editor = m_activeEditor();
        WindowServices::FillPrinterFontList(combo, editor ? editor->ReportPrinterName() : QString());
    }
    void ShowTypedText(const QString& text, bool valueSource) override
    {
        frmReportEditor* editor = m_activeEditor();
        if (!editor)
            return;
        for (const int index : editor->SelectedDesignIndices()) {
            TablControl* control = editor->TablCtl(index);
            // Check boxes and option buttons show their caption, not their source.
            if (valueSource && (control->ControlType() == 106 || control->ControlType() == 105))
                continue;
            control->setText(text);
            if (!m_typedInto.contains(control->Tag()))
                m_typedInto << control->Tag();
        }
        m_typedWindow = editor;
    }
    void DropTypedText() override
    {
        // The controls typed into, not the selection of now: a click may
        // have moved it before the editor closed.
        if (m_typedWindow)
            m_typedWindow->ShowStoredLooks(m_typedInto);
        m_typedWindow = nullptr;
        m_typedInto.clear();
    }
    void ResetPanelPointer() override
    {
        if (QWidget* panel = m_frame.picInfo(); panel && panel->cursor().shape() != Qt::ArrowCursor)
            panel->unsetCursor();
    }

private:
    frmReportEditor& requireEditor()
    {
        frmReportEditor* editor = m_activeEditor();
        if (!editor)
            throw vb::Error(91, QStringLiteral("Object variable or With block variable not set"));
        return *editor;
    }

    frmMainFrame& m_frame;
    std::function<frmReportEditor*()> m_activeEditor;
    // Where typed text shows that the report does not hold yet.
    QPointer<frmReportEditor> m_typedWindow;
    QStringList m_typedInto;
};

} // namespace

void frmMainFrame::createPropertyGrid()
{
    auto* layout = new QVBoxLayout(m_fraProps);
    layout->setContentsMargins(0, 0, 0, 0);
    m_flxProperties = new FlexGrid(m_fraProps);
    m_flxProperties->setObjectName(QStringLiteral("flxProperties"));
    layout->addWidget(m_flxProperties);
    m_cctProps = new ColorControl(m_flxProperties);
    m_propertyGridHost = std::make_unique<MainFrameGridHost>(*this, [this] { return activeEditor(); });
    m_propertyGrid = std::make_unique<PropertyGridView>(*m_flxProperties, *m_cctProps, m_properties, *m_propertyGridHost,
                                                        *m_ccbColProp);
    // Whether a grid editor is shown decides the edit commands.
    connect(m_propertyGrid.get(), &PropertyGridView::EditorShownChanged, this, [this] { oweCommandState(); });
    createPropertyDialogs();
}

FlexGrid* frmMainFrame::flxProperties()
{
    return m_flxProperties;
}

ColorControl* frmMainFrame::cctProps() const
{
    return m_cctProps;
}

ExpressionEditor* frmMainFrame::oExprEdit()
{
    return m_oExpEdt.data();
}

bool frmMainFrame::ExpressionEditorShown()
{
    return m_oExpEdt && vb::CBool(m_oExpEdt->GetProperty(QStringLiteral("Visible")));
}

ReportWindowInterface* frmMainFrame::ActiveFormReportWindow()
{
    // The report window on top of the designer area.
    const QList<frmReportEditor*> windows = reportWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->isVisible())
            return *it;
    return nullptr;
}
