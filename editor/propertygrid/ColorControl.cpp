/*
 * Keeps one colour and one square per row in vectors indexed from 1. Repaint lays the squares out
 * from the host grid's row positions and heights, converting twips to pixels, and paintEvent draws
 * the visible ones. SetColor and Reset change only colours; visibility changes only in Repaint.
 */
#include "editor/propertygrid/ColorControl.h"

#include "common/controls/FlexGrid.h"
#include "common/vb/Colors.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/foundation/EditorLog.h"

#include <QPainter>

namespace {

// The grid's error for a row it does not have.
constexpr int ErrNoSuchRow = 30009;

} // namespace

// Without a host, the widget has no parent.
ColorControl::ColorControl(FlexGrid* host) : QWidget(host ? host->viewport() : nullptr), m_grid(host)
{
    setObjectName(QStringLiteral("cctProps"));
    // Clicks go through to the value cells below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void ColorControl::SetRows(int rows)
{
    const int known = Rows();
    // Growing sizes both vectors to rows + 1: from 3 rows, SetRows(5) gives six elements, with
    // element 0 unused.
    if (rows > known) {
        m_colors.resize(size_t(rows) + 1, -1);
        m_squares.resize(size_t(rows) + 1);
        return;
    }
    // Shrinking keeps the sizes: from 5 rows, SetRows(2) sets rows 3 to 5 to -1, and a negative
    // count clears every row.
    for (int row = std::max(rows, 0) + 1; row <= known; ++row)
        m_colors[size_t(row)] = -1;
}

qint32 ColorControl::Color(int row) const
{
    return (row >= 1 && row <= Rows()) ? m_colors[size_t(row)] : -1;
}

void ColorControl::SetColor(int row, qint32 oleColor)
{
    if (row < 1 || row > Rows())
        return;
    m_colors[size_t(row)] = oleColor;
    // A hidden square is left for Repaint to show.
    if (m_squares[size_t(row)].visible)
        update(m_squares[size_t(row)].rect);
}

void ColorControl::Reset()
{
    std::fill(m_colors.begin(), m_colors.end(), -1);
}

void ColorControl::Repaint()
{
    if (Rows() <= 0)
        return;
    try {
        if (!m_grid)
            return; // no host to follow
        const int gridRows = m_grid->Rows();
        // The column is as tall as all grid rows: the last row's position plus its height, in
        // twips, converted to pixels.
        const int bottom = gridRows > 0 ? m_grid->RowPos(gridRows - 1) + m_grid->RowHeight(gridRows - 1) : 0;
        resize(width(), std::max(0, bottom / vb::TwipsPerPixel));
        for (int row = 1; row <= Rows(); ++row) {
            Square& square = m_squares[size_t(row)];
            if (row > gridRows || m_colors[size_t(row)] == -1) {
                square.visible = false;
                continue;
            }
            // Every square takes its side from row 0's height less 4 pixels, so a 20-pixel row 0
            // gives 16-pixel squares. Each sits 3 pixels in and 1 pixel below its row's top.
            const int side = m_grid->RowHeight(0) / vb::TwipsPerPixel - 4;
            const int top = m_grid->RowPos(row - 1) / vb::TwipsPerPixel + 1;
            square.rect = QRect(3, top, side, side);
            // A collapsed row of zero height hides its square.
            square.visible = m_grid->RowHeight(row - 1) > 0 && side > 0;
        }
    } catch (const vb::Error& error) {
        // A missing grid row goes unlogged and other errors are logged; update still runs. Squares
        // after the failing row keep their earlier layout.
        if (error.number() != ErrNoSuchRow)
            foundation::WriteLog(QStringLiteral("-> ColorControl.Repaint (Err %1, %2)").arg(error.number()).arg(error.description()), false);
    }
    update();
}

QRect ColorControl::SquareRect(int row) const
{
    if (row < 1 || row > Rows() || !m_squares[size_t(row)].visible)
        return {};
    return m_squares[size_t(row)].rect;
}

void ColorControl::ReadProperties(const QVariantMap& bag)
{
    // A bag without "Rows" reads as 0, which clears every colour.
    SetRows(bag.value(QStringLiteral("Rows"), 0).toInt());
    Repaint();
}

void ColorControl::WriteProperties(QVariantMap& bag) const
{
    bag.insert(QStringLiteral("Rows"), Rows());
}

void ColorControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    for (int row = 1; row <= Rows(); ++row) {
        const Square& square = m_squares[size_t(row)];
        if (!square.visible)
            continue;
        painter.fillRect(square.rect, vb::oleToColor(m_colors[size_t(row)], palette()));
        // The outline is drawn one pixel in, so it stays inside the filled square.
        painter.drawRect(square.rect.adjusted(0, 0, -1, -1));
    }
}
