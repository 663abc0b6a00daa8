#include "editor/propertygrid/ColorControl.h"

#include "common/controls/FlexGrid.h"
#include "common/vb/Colors.h"
#include "common/vb/Units.h"

#include <QEvent>
#include <QPainter>

namespace {

// The value column of the property grid.
constexpr int ValueColumn = 3;

} // namespace

ColorControl::ColorControl(FlexGrid* grid) : QWidget(grid->viewport()), m_grid(grid)
{
    setObjectName(QStringLiteral("cctProps"));
    // Clicks go through to the grid below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    grid->viewport()->installEventFilter(this);
    connect(grid, &FlexGrid::Scroll, this, [this] { update(); });
    setGeometry(grid->viewport()->rect());
}

void ColorControl::SetRows(int rows)
{
    m_colors.assign(size_t(std::max(0, rows)), std::nullopt);
    update();
}

void ColorControl::Reset()
{
    std::fill(m_colors.begin(), m_colors.end(), std::nullopt);
    update();
}

std::optional<qint32> ColorControl::Color(int row) const
{
    return (row >= 1 && row <= Rows()) ? m_colors[size_t(row - 1)] : std::nullopt;
}

void ColorControl::SetColor(int row, qint32 oleColor)
{
    if (row < 1)
        return;
    if (row > Rows())
        m_colors.resize(size_t(row), std::nullopt);
    m_colors[size_t(row - 1)] = oleColor;
    update();
}

QRect ColorControl::SquareRect(int row) const
{
    const int gridRow = row - 1;
    if (!Color(row) || gridRow >= m_grid->Rows() || !m_grid->RowIsVisible(gridRow))
        return {};
    const int height = m_grid->RowHeight(gridRow) / vb::TwipsPerPixel;
    if (height < 6)
        return {};
    const int top = m_grid->RowPos(gridRow) / vb::TwipsPerPixel;
    const int left = m_grid->ColPos(ValueColumn) / vb::TwipsPerPixel;
    return QRect(left + 2, top + 2, height - 4, height - 4);
}

void ColorControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int row = 1; row <= Rows(); ++row) {
        const QRect square = SquareRect(row);
        if (square.isEmpty())
            continue;
        painter.fillRect(square, vb::oleToColor(*Color(row), palette()));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(square.adjusted(0, 0, -1, -1));
    }
}

bool ColorControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        setGeometry(m_grid->viewport()->rect());
    return QWidget::eventFilter(watched, event);
}
