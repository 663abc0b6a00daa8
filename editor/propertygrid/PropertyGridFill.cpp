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

} // namespace

void PropertyGridView::FillPropertyGrid(const TablProperties& set)
{
    closeColorListForOtherTarget(true);
    FlexGrid* grid = &m_grid;
    const Application* app = ServingApplication(m_model.Session());
    const EditorOptions* options = app ? &app->Options() : nullptr;
    const qint32 backColor = options ? options->PropertyBackColor : qint32(vb::vbWindowBackground);
    const qint32 foreColor = options ? options->PropertyForeColor : qint32(vb::vbWindowText);
    const qint32 groupBack = options ? options->PropertyGroupBackColor : qint32(vb::vbButtonFace);
    const qint32 groupFore = options ? options->PropertyGroupForeColor : qint32(vb::vbButtonText);
    const qint32 grayText = qint32(vb::vbGrayText);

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
    grid->SetBackColor(backColor);
    grid->SetForeColor(foreColor);

    const std::vector<PropertyGridRow> gridRows = set.GridRows();
    const int rows = int(gridRows.size());
    grid->SetRows(rows);
    grid->SetMergeCells(1);
    m_strip.SetRows(rows);
    m_strip.Reset();

    const QString gap = colorGap(*grid);
    const auto paint = [&](int row, int col, qint32 back, qint32 fore) {
        grid->SetRow(row);
        grid->SetCol(col);
        grid->SetCellBackColor(back);
        grid->SetCellForeColor(fore);
    };

    for (int r = 0; r < rows; ++r) {
        const PropertyGridRow& row = gridRows[size_t(r)];
        TablProperty& record = *row.Record;
        paint(r, 1, groupBack, groupFore);
        grid->SetTextMatrix(r, 1, Indent + record.Group);
        if (row.Category) {
            grid->SetTextMatrix(r, 2, QString());
            grid->SetTextMatrix(r, 5, record.Group);
            grid->SetTextMatrix(r, 6, record.GroupDesc);
            grid->SetTextMatrix(r, 7, QStringLiteral("GROUP"));
            continue;
        }
        grid->SetTextMatrix(r, 2, record.Caption);
        const PropertyKind kind = record.Kind();
        const ValueFormat format = record.FormatKind();
        if (kind == PropertyKind::Code) {
            // A code value never shows in the clear, not even in a hidden
            // column; its editor reads it from the record.
            grid->SetTextMatrix(r, 3, QString(10, QLatin1Char('*')));
        } else if (kind == PropertyKind::Colour && record.IntValue == -1) {
            // Controls that disagree: no colour (a blank value would read
            // as black) and no square.
            grid->SetTextMatrix(r, 3, QString());
        } else if (kind == PropertyKind::Colour) {
            if (!vb::isNull(record.Value()))
                m_strip.SetColor(r + 1, qint32(record.Value().toLongLong()));
            grid->SetTextMatrix(r, 3, gap + ColorInput::FormatColor(qint32(record.Value().toLongLong())));
        } else if (kind == PropertyKind::TreeView && (format == ValueFormat::RichText || format == ValueFormat::JavaScript)) {
            grid->SetTextMatrix(r, 13, record.FormattedValue());
            grid->SetTextMatrix(r, 3, format == ValueFormat::RichText ? richTextShown() : QStringLiteral("(Javascript)"));
            grid->SetRow(r);
            grid->SetCol(3);
            grid->SetCellForeColor(grayText);
        } else if (levelWithoutField(set, record)) {
            grid->SetTextMatrix(r, 3, foundation::ShownValueSource(QString()));
        } else {
            grid->SetTextMatrix(r, 3, record.FormattedValue());
        }
        grid->SetTextMatrix(r, 5, record.Name);
        grid->SetTextMatrix(r, 12, QString::number(record.HelpID));
        grid->SetTextMatrix(r, 4, record.ReadOnly ? QStringLiteral("RO") : QStringLiteral("RW"));
    }

    const int current = grid->Rows() > 0 ? grid->Row() : 0;
    const int standard = standardRowHeight(*grid);
    const QPixmap openPicture = CategoryPicture(true);
    const QPixmap closedPicture = CategoryPicture(false);
    int height = standard;
    for (int i = 0; i < rows; ++i) {
        const PropertyGridRow& row = gridRows[size_t(i)];
        if (row.Category) {
            grid->SetRow(i);
            grid->SetCol(1);
            grid->SetCellForeColor(backColor);
            grid->SetRowHeight(i, standard);
            const bool open = TablProperties::CategoryExpanded(expanded, row.Record->Group);
            grid->SetCellPicture(open ? openPicture : closedPicture);
            // On the category's own row, not in the middle of its block.
            grid->SetCellPictureAlignment(0);
            grid->SetTextMatrix(i, 13, open ? QStringLiteral("EXPAND") : QString());
            height = open ? standard : 0;
            for (int col : {2, 3}) {
                paint(i, col, groupBack, groupFore);
                grid->SetCellFontBold(true);
                grid->SetTextMatrix(i, col, row.Record->GroupDesc);
            }
            grid->SetMergeRow(i, true);
        } else {
            grid->SetRowHeight(i, height);
            if (row.Record->ReadOnly)
                for (int col : {3, 2}) {
                    grid->SetRow(i);
                    grid->SetCol(col);
                    grid->SetCellForeColor(grayText);
                }
        }
    }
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

