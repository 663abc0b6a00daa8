// Filling the property grid from the property set: a category row before
// each run of properties of one group, then one row per property with its
// caption, the value as shown, and the hidden columns the grid's handlers
// and in-place editors read (see PropertyGridView.h).

#include "editor/propertygrid/PropertyGridView.h"

#include "common/controls/ColorInput.h"
#include "common/controls/FlexGrid.h"
#include "common/vb/Colors.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/properties/TablProperties.h"
#include "editor/propertygrid/ColorControl.h"
#include "editor/shell/Application.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/foundation/UiTexts.h"
#include "common/engine/EngineTypes.h"

#include <QFontMetrics>
#include <QPixmap>

namespace {

const QString Indent = QString(10, QLatin1Char(' '));

// The height of a standard row, twips; an empty grid has no row 0 to ask.
int standardRowHeight(const FlexGrid& grid)
{
    return grid.Rows() > 0 ? grid.RowHeight(0) : grid.RowHeightMin();
}

// Blanks enough to keep a value clear of the colour square at its left:
// at least as wide as a standard row is high.
QString colorGap(const FlexGrid& grid)
{
    const QFontMetrics metrics(grid.font());
    const int needed = standardRowHeight(grid) / vb::TwipsPerPixel;
    QString gap = QStringLiteral(" ");
    while (metrics.horizontalAdvance(gap) < needed && gap.size() < 64)
        gap += QLatin1Char(' ');
    return gap;
}

// What a rich-text value reads as in the grid, in the user's language.
QString richTextShown()
{
    const QString text = foundation::ResText(QStringLiteral("idGridRichText"));
    return text.isEmpty() ? QStringLiteral("(Formatierter Text)") : text;
}

// The field of a group band whose level has none yet: it reads as the
// placeholder in the user's language, as in the list of levels.
bool levelWithoutField(const TablProperties& set, TablProperty& record)
{
    return set.SelectionCount == 0 && engine::isGroupSection(set.CurrentSection) && record.Name == QLatin1String("VALUESOURCE")
        && foundation::ValueSourceOfShown(record.FormattedValue()).isEmpty();
}

const qint32 GrayText = qint32(vb::vbGrayText);

// The grid's colours: the user's options, else the system's.
struct GridColours {
    qint32 back;
    qint32 fore;
    qint32 groupBack;
    qint32 groupFore;
};

GridColours gridColours(const EditorOptions* options)
{
    if (!options)
        return {qint32(vb::vbWindowBackground), qint32(vb::vbWindowText), qint32(vb::vbButtonFace), qint32(vb::vbButtonText)};
    return {options->PropertyBackColor, options->PropertyForeColor, options->PropertyGroupBackColor, options->PropertyGroupForeColor};
}

void paintCell(FlexGrid& grid, int row, int col, qint32 back, qint32 fore)
{
    grid.SetRow(row);
    grid.SetCol(col);
    grid.SetCellBackColor(back);
    grid.SetCellForeColor(fore);
}

void grayCell(FlexGrid& grid, int row, int col)
{
    grid.SetRow(row);
    grid.SetCol(col);
    grid.SetCellForeColor(GrayText);
}

// The value column of a property's row, as the property's kind shows it.
void writeValue(FlexGrid& grid, ColorControl& strip, const TablProperties& set, TablProperty& record, int r, const QString& gap)
{
    const PropertyKind kind = record.Kind();
    const ValueFormat format = record.FormatKind();
    if (kind == PropertyKind::Code) {
        // A code value never shows in the clear, not even in a hidden
        // column; its editor reads it from the record.
        grid.SetTextMatrix(r, 3, QString(10, QLatin1Char('*')));
    } else if (kind == PropertyKind::Colour && record.IntValue == -1) {
        // Controls that disagree: no colour (a blank value would read
        // as black) and no square.
        grid.SetTextMatrix(r, 3, QString());
    } else if (kind == PropertyKind::Colour) {
        if (!vb::isNull(record.Value()))
            strip.SetColor(r + 1, qint32(record.Value().toLongLong()));
        grid.SetTextMatrix(r, 3, gap + ColorInput::FormatColor(qint32(record.Value().toLongLong())));
    } else if (kind == PropertyKind::TreeView && (format == ValueFormat::RichText || format == ValueFormat::JavaScript)) {
        grid.SetTextMatrix(r, 13, record.FormattedValue());
        grid.SetTextMatrix(r, 3, format == ValueFormat::RichText ? richTextShown() : QStringLiteral("(Javascript)"));
        grayCell(grid, r, 3);
    } else if (levelWithoutField(set, record)) {
        grid.SetTextMatrix(r, 3, foundation::ShownValueSource(QString()));
    } else {
        grid.SetTextMatrix(r, 3, record.FormattedValue());
    }
}

// One row's texts: the group, then a category's description or a
// property's caption, value and the hidden columns.
void writeRow(FlexGrid& grid, ColorControl& strip, const TablProperties& set, const PropertyGridRow& row, int r,
              const QString& gap, const GridColours& colours)
{
    TablProperty& record = *row.Record;
    paintCell(grid, r, 1, colours.groupBack, colours.groupFore);
    grid.SetTextMatrix(r, 1, Indent + record.Group);
    if (row.Category) {
        grid.SetTextMatrix(r, 2, QString());
        grid.SetTextMatrix(r, 5, record.Group);
        grid.SetTextMatrix(r, 6, record.GroupDesc);
        grid.SetTextMatrix(r, 7, QStringLiteral("GROUP"));
        return;
    }
    grid.SetTextMatrix(r, 2, record.Caption);
    writeValue(grid, strip, set, record, r, gap);
    grid.SetTextMatrix(r, 5, record.Name);
    grid.SetTextMatrix(r, 12, QString::number(record.HelpID));
    grid.SetTextMatrix(r, 4, record.ReadOnly ? QStringLiteral("RO") : QStringLiteral("RW"));
}

// Row heights, category pictures and captions: the rows of a closed
// category have no height.
void shapeRows(FlexGrid& grid, const std::vector<PropertyGridRow>& gridRows, const QString& expanded, const GridColours& colours,
               const QPixmap& openPicture, const QPixmap& closedPicture)
{
    const int standard = standardRowHeight(grid);
    int height = standard;
    for (int i = 0; i < int(gridRows.size()); ++i) {
        const PropertyGridRow& row = gridRows[size_t(i)];
        if (!row.Category) {
            grid.SetRowHeight(i, height);
            if (row.Record->ReadOnly)
                for (int col : {3, 2})
                    grayCell(grid, i, col);
            continue;
        }
        grid.SetRow(i);
        grid.SetCol(1);
        grid.SetCellForeColor(colours.back);
        grid.SetRowHeight(i, standard);
        const bool open = TablProperties::CategoryExpanded(expanded, row.Record->Group);
        grid.SetCellPicture(open ? openPicture : closedPicture);
        // On the category's own row, not in the middle of its block.
        grid.SetCellPictureAlignment(0);
        grid.SetTextMatrix(i, 13, open ? QStringLiteral("EXPAND") : QString());
        height = open ? standard : 0;
        for (int col : {2, 3}) {
            paintCell(grid, i, col, colours.groupBack, colours.groupFore);
            grid.SetCellFontBold(true);
            grid.SetTextMatrix(i, col, row.Record->GroupDesc);
        }
        grid.SetMergeRow(i, true);
    }
}

} // namespace

void PropertyGridView::FillPropertyGrid(const TablProperties& set)
{
    closeColorListForOtherTarget(true);
    FlexGrid* grid = &m_grid;
    const Application* app = ServingApplication(m_model.Session());
    const GridColours colours = gridColours(app ? &app->Options() : nullptr);

    QString expanded; // unreadable: every category closed
    vb::ResumeNext(QStringLiteral("Properties.FillPropertyGrid"))([&] { expanded = TablProperties::ExpandedCategories(set.CurrentType()); });

    const int topRow = grid->TopRow();
    grid->SetRedraw(false);
    // Whatever fails below, the grid draws again.
    struct RedrawOn {
        FlexGrid* grid;
        ~RedrawOn() { grid->SetRedraw(true); }
    } redrawOn{grid};
    grid->Clear();
    grid->SetCols(PropertyGridColumns);
    grid->SetBackColor(colours.back);
    grid->SetForeColor(colours.fore);

    const std::vector<PropertyGridRow> gridRows = set.GridRows();
    const int rows = int(gridRows.size());
    grid->SetRows(rows);
    grid->SetMergeCells(1);
    m_strip.SetRows(rows);
    m_strip.Reset();

    const QString gap = colorGap(*grid);
    for (int r = 0; r < rows; ++r)
        writeRow(*grid, m_strip, set, gridRows[size_t(r)], r, gap, colours);

    const int current = grid->Rows() > 0 ? grid->Row() : 0;
    shapeRows(*grid, gridRows, expanded, colours, CategoryPicture(true), CategoryPicture(false));
    grid->SetMergeCol(1, true);

    if (grid->Rows() > 0) {
        grid->SetTopRow(std::min(topRow, grid->Rows() - 1));
        grid->SetRow(std::min(current, grid->Rows() - 1));
        grid->SetCol(2);
    }
    LayoutPropertyGrid();
    grid->SetRedraw(true);
    grid->Refresh();
}
