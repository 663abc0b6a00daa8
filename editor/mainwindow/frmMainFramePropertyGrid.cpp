// The property grid in the side panel's properties pane, with the colour
// strip over it, as far as the property model fills and reads it: the
// columns, the layout in its frame, the category pictures, the busy flag,
// and the cell entry that tells the model the current property.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/controls/FlexGrid.h"
#include "common/expredit/ExpressionEditor.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/document/frmReportEditor.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/properties/TablProperties.h"
#include "editor/propertygrid/ColorControl.h"
#include "editor/shell/EditorLog.h"
#include "editor/sidepanel/SidePanel.h"
#include "editor/sidepanel/StructureSelection.h"

#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int GridColumns = 14;

} // namespace

void frmMainFrame::createPropertyGrid()
{
    auto* layout = new QVBoxLayout(m_fraProps);
    layout->setContentsMargins(0, 0, 0, 0);
    m_flxProperties = new FlexGrid(m_fraProps);
    m_flxProperties->setObjectName(QStringLiteral("flxProperties"));
    layout->addWidget(m_flxProperties);
    m_cctProps = new ColorControl(m_flxProperties);
    connect(m_flxProperties, &FlexGrid::EnterCell, this, [this] {
        // Filling the grid moves the current cell; only the user's moves
        // change the current property.
        if (m_propertyGridBusy || m_flxProperties->Row() < 0)
            return;
        try {
            TheProperties().SetExpressionProperty(m_flxProperties->TextMatrix(m_flxProperties->Row(), 5));
        } catch (const vb::Error& error) {
            // The selection lacks what the expression editor would show.
            Globals::LogProcError(QStringLiteral("frmMainFrame.flxProperties_EnterCell"), error);
        }
    });
}

void frmMainFrame::InitPropertyGrid()
{
    FlexGrid* grid = m_flxProperties;
    grid->SetRedraw(false);
    grid->SetFixedRows(0);
    grid->SetFixedCols(0);
    grid->SetCols(GridColumns);
    grid->SetRows(0);
    grid->SetColAlignment(-1, 1);
    // Columns 0 to 2 fixed widths, 3 the rest, 4 to 13 carry data only.
    const int widths[] = {0, 300, 2100};
    for (int col = 0; col < GridColumns; ++col)
        grid->SetColWidth(col, col < 3 ? widths[col] : 0);
    grid->SetRedraw(true);
    LayoutPropertyGrid();
}

void frmMainFrame::LayoutPropertyGrid()
{
    FlexGrid* grid = m_flxProperties;
    if (!grid)
        return;
    const int rest = grid->ClientWidth() - grid->ColPos(3);
    grid->SetColWidth(3, std::max(vb::TwipsPerPixel * 20, rest));
    m_cctProps->setGeometry(grid->viewport()->rect());
    m_cctProps->update();
}

FlexGrid* frmMainFrame::flxProperties()
{
    return m_flxProperties;
}

ColorControl* frmMainFrame::cctProps() const
{
    return m_cctProps;
}

void frmMainFrame::ColorStripReset(int rows)
{
    m_cctProps->SetRows(rows);
    m_cctProps->Reset();
}

void frmMainFrame::ColorStripSetColor(int row, qint32 oleColor)
{
    m_cctProps->SetColor(row, oleColor);
}

void frmMainFrame::ShowColorStrip()
{
    if (!m_cctProps->isVisible())
        m_cctProps->show();
    m_cctProps->raise();
    m_cctProps->update();
}

QPixmap frmMainFrame::CategoryPicture(bool open)
{
    // A small box with a minus (open) or a plus (closed).
    QPixmap picture(11, 11);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(palette().color(QPalette::Mid));
    painter.fillRect(0, 0, 10, 10, palette().color(QPalette::Base));
    painter.drawRect(0, 0, 10, 10);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawLine(3, 5, 7, 5);
    if (!open)
        painter.drawLine(5, 3, 5, 7);
    return picture;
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
