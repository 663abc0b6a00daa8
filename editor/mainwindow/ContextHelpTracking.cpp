/*
 * Keeps the what's-this help ids in step with the mouse pointer. TrackPointer sorts the widget
 * under the pointer: over the property grid, TrackGrid copies the id written in the hovered row's
 * help-id column onto the grid; over a designer's surface, TrackDesigner finds the band and
 * control at the point and writes the id on the band's holder. Positions are turned from pixels
 * into twips before any row or band is looked up. HelpIdOf later reads those ids back by walking
 * up from the clicked widget.
 */
#include "editor/mainwindow/ContextHelpTracking.h"

#include "common/controls/FlexGrid.h"
#include "common/controls/zcToolbar.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/SectionControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/shell/ContextHelp.h"

#include <QPoint>
#include <QWidget>

#include <cmath>

namespace ContextHelpTracking {

namespace {

// The highest band number; BandHelpId gives it an id of its own and returns 0 for any number above
// it.
constexpr int PageLayoutBand = 25;
// How far up from the window under the pointer a designer window is looked for.
constexpr int MaxParentSteps = 20;

void setHelpId(QWidget* widget, qint32 id)
{
    // Most moves find the id already in place.
    if (widget && widget->property(shell::HelpContextIdProperty) != QVariant(id))
        widget->setProperty(shell::HelpContextIdProperty, id);
}

template <typename T>
T* ancestorOf(QWidget* widget, int steps = MaxParentSteps)
{
    // steps counts down to 0 inclusive, so with 20 the widget itself and up to 20 of its parents
    // are tested.
    for (QWidget* w = widget; w && steps >= 0; w = w->parentWidget(), --steps)
        if (auto* found = qobject_cast<T*>(w))
            return found;
    return nullptr;
}

} // namespace

qint32 ControlHelpId(int controlType)
{
    // Type 107 has a page for F1 only: the pointer's table knows the types
    // of the toolbox.
    return controlType == 107 ? 0 : shell::ControlHelpContextId(controlType);
}

qint32 BandHelpId(int band)
{
    if (band == -1)
        return DesignSurfaceHelpId;
    if (band == PageLayoutBand)
        return 794;
    // Negative numbers other than -1, such as -2, and numbers such as 26 get 0.
    if (band < 0 || band > PageLayoutBand)
        return 0;
    return shell::SectionHelpContextId(band);
}

std::optional<int> GridRowAt(const FlexGrid& grid, int y)
{
    // The test is inclusive at both ends, so a y on the line where row r ends and row r+1 begins
    // goes to r, the first match.
    for (int r = 0; r < grid.Rows(); ++r) {
        const int top = grid.RowPos(r);
        if (top <= y && y <= top + grid.RowHeight(r))
            return r;
    }
    return std::nullopt;
}

qint32 TrackGrid(FlexGrid& grid, int y)
{
    // With no row at y, or 12 or fewer columns, the grid keeps the id it had.
    if (const auto row = GridRowAt(grid, y); row && grid.Cols() > GridHelpIdColumn)
        grid.SetWhatsThisHelpID(int(std::lround(vb::Val(grid.TextMatrix(*row, GridHelpIdColumn)))));
    return grid.WhatsThisHelpID();
}

std::optional<qint32> TrackDesigner(frmReportEditor& editor, int x, int y)
{
    const int band = editor.SectionAtPosition(y);
    // A band with no section control gives a null holder, and nothing is written.
    QWidget* holder = band == -1 ? static_cast<QWidget*>(editor.picReport()) : editor.TablSectionCtrl(band);
    if (!holder)
        return std::nullopt;
    qint32 id = BandHelpId(band);
    // The band's id stands unless a named control at the point is found in the report, or no
    // report is loaded.
    if (const QString name = editor.ControlAtPoint(x, y, band); !name.isEmpty()) {
        const engine::Report* report = editor.Document().Report();
        if (const engine::ReportControl* control = report ? report->Controls()->Item(name) : nullptr)
            id = ControlHelpId(control->controlType());
    }
    setHelpId(holder, id);
    return id;
}

std::optional<qint32> TrackPointer(QWidget* under, const QPoint& globalPos, FlexGrid* grid)
{
    if (!under)
        return std::nullopt;
    // Mapped into the viewport so y counts from the grid's top, in twips like RowPos.
    if (grid && (under == grid || grid->isAncestorOf(under)))
        return TrackGrid(*grid, vb::pixelsToTwipsInt(grid->viewport()->mapFromGlobal(globalPos).y()));
    // The toolbars' buttons carry their own ids.
    if (ancestorOf<zcToolbar>(under))
        return std::nullopt;
    frmReportEditor* editor = ancestorOf<frmReportEditor>(under);
    DesignSurface* surface = editor ? editor->picReport() : nullptr;
    // A widget inside a designer window but outside its surface changes nothing.
    if (!surface || !(under == surface || surface->isAncestorOf(under)))
        return std::nullopt;
    const QPoint at = vb::pixelsToTwips(surface->mapFromGlobal(globalPos));
    return TrackDesigner(*editor, at.x(), at.y());
}

std::optional<qint32> HelpIdOf(const QWidget* widget)
{
    // No step limit here: the nearest ancestor holding any id wins.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* grid = qobject_cast<const FlexGrid*>(w))
            return grid->WhatsThisHelpID();
        if (const auto* bar = qobject_cast<const zcToolbar*>(w))
            return bar->WhatsThisHelpID();
        const QVariant id = w->property(shell::HelpContextIdProperty);
        if (id.isValid())
            return id.toInt();
    }
    return std::nullopt;
}

} // namespace ContextHelpTracking
