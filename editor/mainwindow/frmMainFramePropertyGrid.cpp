// The property grid in the side panel's properties pane, with the colour
// strip over it: the grid view that shows the property model's set, and the
// cell entry that tells the model the current property.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/controls/FlexGrid.h"
#include "common/expredit/ExpressionEditor.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/Variant.h"
#include "editor/document/frmReportEditor.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/properties/TablProperties.h"
#include "editor/propertygrid/ColorControl.h"
#include "editor/propertygrid/PropertyGridView.h"
#include "editor/shell/EditorLog.h"
#include "editor/sidepanel/SidePanel.h"
#include "editor/sidepanel/StructureSelection.h"

#include <QFrame>
#include <QVBoxLayout>

void frmMainFrame::createPropertyGrid()
{
    auto* layout = new QVBoxLayout(m_fraProps);
    layout->setContentsMargins(0, 0, 0, 0);
    m_flxProperties = new FlexGrid(m_fraProps);
    m_flxProperties->setObjectName(QStringLiteral("flxProperties"));
    layout->addWidget(m_flxProperties);
    m_cctProps = new ColorControl(m_flxProperties);
    m_propertyGrid = std::make_unique<PropertyGridView>(*m_flxProperties, *m_cctProps);
    connect(m_flxProperties, &FlexGrid::EnterCell, this, [this] {
        // Filling the grid moves the current cell; only the user's moves
        // change the current property.
        if (PropertyGridBusy() || m_flxProperties->Row() < 0)
            return;
        try {
            m_properties.SetExpressionProperty(m_flxProperties->TextMatrix(m_flxProperties->Row(), 5));
        } catch (const vb::Error& error) {
            // The selection lacks what the expression editor would show.
            Globals::LogProcError(QStringLiteral("frmMainFrame.flxProperties_EnterCell"), error);
        }
    });
}

void frmMainFrame::InitPropertyGrid()
{
    m_propertyGrid->InitPropertyGrid();
}

void frmMainFrame::LayoutPropertyGrid()
{
    m_propertyGrid->LayoutPropertyGrid();
}

FlexGrid* frmMainFrame::flxProperties()
{
    return m_flxProperties;
}

ColorControl* frmMainFrame::cctProps() const
{
    return m_cctProps;
}

bool frmMainFrame::PropertyGridBusy() const
{
    return m_propertyGrid->PropertyGridBusy();
}

void frmMainFrame::SetPropertyGridBusy(bool busy)
{
    m_propertyGrid->SetPropertyGridBusy(busy);
}

void frmMainFrame::EnablePropertyGrid()
{
    m_fraProps->setEnabled(true);
}

void frmMainFrame::ShowProperties(const TablProperties& set)
{
    m_propertyGrid->FillPropertyGrid(set);
}

void frmMainFrame::ShowCurrentProperty(TablProperties& set)
{
    m_propertyGrid->SelectCurrentProp(set);
}

void frmMainFrame::FocusPropertyGrid()
{
    UtilityGlobal::SetFocusTo(m_flxProperties);
}

void frmMainFrame::ShowColorStrip()
{
    m_propertyGrid->ShowColorStrip();
}

void frmMainFrame::CommitPropertyEdit()
{
    if (!m_propertyEditDirty)
        return;
    m_propertyEditDirty = false;
    HidePropertyEditors(false);
}

ExpressionEditor* frmMainFrame::oExprEdit()
{
    return m_oExpEdt.data();
}

bool frmMainFrame::ExpressionEditorShown()
{
    return m_oExpEdt && vb::CBool(m_oExpEdt->GetProperty(QStringLiteral("Visible")));
}

void frmMainFrame::ShowExpression(const QString& text, bool enabled)
{
    if (!m_oExpEdt)
        return;
    m_oExpEdt->SetText(text);
    m_oExpEdt->SetEnabled(enabled);
}

void frmMainFrame::SetStructureSelection(QObject* selection)
{
    m_structureSelection = selection;
}

void frmMainFrame::ShowStructureTree(const QString& key)
{
    m_structureTreeKey = key;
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
