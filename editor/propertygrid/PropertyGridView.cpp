// The property grid's set-up, layout, current row, colour strip and
// category pictures.

#include "editor/propertygrid/PropertyGridView.h"

#include "common/controls/FlexGrid.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/properties/TablProperties.h"
#include "editor/propertygrid/ColorControl.h"
#include "editor/shell/EditorLog.h"

#include <QPainter>
#include <QPixmap>

PropertyGridView::PropertyGridView(FlexGrid& grid, ColorControl& strip) : m_grid(grid), m_strip(strip) {}

void PropertyGridView::InitPropertyGrid()
{
    m_grid.SetRedraw(false);
    m_grid.SetFixedRows(0);
    m_grid.SetFixedCols(0);
    m_grid.SetCols(PropertyGridColumns);
    m_grid.SetRows(0);
    m_grid.SetColAlignment(-1, 1);
    // Columns 0 to 2 fixed widths, 3 the rest, 4 to 13 carry data only.
    const int widths[] = {0, 300, 2100};
    for (int col = 0; col < PropertyGridColumns; ++col)
        m_grid.SetColWidth(col, col < 3 ? widths[col] : 0);
    m_grid.SetRedraw(true);
    LayoutPropertyGrid();
}

void PropertyGridView::LayoutPropertyGrid()
{
    const int rest = m_grid.ClientWidth() - m_grid.ColPos(3);
    m_grid.SetColWidth(3, std::max(vb::TwipsPerPixel * 20, rest));
    m_strip.setGeometry(m_grid.viewport()->rect());
    m_strip.update();
}

void PropertyGridView::SelectCurrentProp(TablProperties& set)
{
    const QString remembered = set.ExpressionProperty();
    int found = 0;
    // The grid is frozen and its handlers quiet while the row is looked up;
    // both come back on every path.
    SetPropertyGridBusy(true);
    m_grid.SetRedraw(false);
    try {
        m_grid.SetCol(0);
        if (m_grid.Rows() > 0)
            m_grid.SetRow(0);
        // The row as the set lays it out, within what the grid holds.
        const int row = set.GridRowOf(remembered);
        if (row >= 0 && row < m_grid.Rows())
            found = row;
        m_grid.SetCol(2);
    } catch (const vb::Error& error) {
        Globals::LogProcError(QStringLiteral("SelectCurrentProp"), error.number(), error.description());
    }
    m_grid.SetRedraw(true);
    set.StoreExpressionProperty(remembered);
    SetPropertyGridBusy(false);
    // Entering the row hands its property to the expression editor.
    if (m_grid.Rows() > 0)
        m_grid.SetRow(found);
}

void PropertyGridView::ShowColorStrip()
{
    if (!m_strip.isVisible())
        m_strip.show();
    m_strip.raise();
    m_strip.update();
}

QPixmap PropertyGridView::CategoryPicture(bool open) const
{
    // A small box with a minus (open) or a plus (closed).
    QPixmap picture(11, 11);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QPalette& palette = m_grid.palette();
    painter.setPen(palette.color(QPalette::Mid));
    painter.fillRect(0, 0, 10, 10, palette.color(QPalette::Base));
    painter.drawRect(0, 0, 10, 10);
    painter.setPen(palette.color(QPalette::Text));
    painter.drawLine(3, 5, 7, 5);
    if (!open)
        painter.drawLine(5, 3, 5, 7);
    return picture;
}
