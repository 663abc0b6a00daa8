// Inserting a control of the toolbox type: the press shows the white
// rectangle, the drag draws it on the grid with the read-out, the release
// makes the control in the engine report and on the design surface, sized
// as drawn or, for a click, by its type's default size, and names it for
// editing.

#include "editor/interaction/InsertTool.h"

#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/design/TablControlTypes.h"
#include "editor/document/ReportDocument.h"
#include "editor/interaction/DesignerServices.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/DesignerWindow.h"
#include "editor/interaction/WindowSteps.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/interaction/EditingRules.h"
#include "editor/interaction/GridPosition.h"
#include "editor/shell/WindowServices.h"


using namespace TablControlTypes;

namespace interaction {

namespace {

} // namespace

void InsertTool::insertPress(QPoint pressPoint, float Y)
{
    if (Y < 0)
        return;
    InsertRect& rect = m_insertRect;
    rect = {pressPoint.x(), pressPoint.y(), 0, 0};
    if (!m_window.picResizeRect()->testAttribute(Qt::WA_StyledBackground)) {
        // A white box with the single border of a picture box.
        m_window.picResizeRect()->setAttribute(Qt::WA_StyledBackground);
        m_window.picResizeRect()->setStyleSheet(QStringLiteral("#picResizeRect { background: white; border: 1px solid black; }"));
    }
    m_window.picResizeRect()->setGeometry(vb::twipsToPixels(rect.left), vb::twipsToPixels(rect.top), 0, 0);
    m_window.picResizeRect()->show();
    m_window.picResizeRect()->raise();
}

void InsertTool::trackInsert(QPoint from, QPoint surfacePoint)
{
    InsertRect& rect = m_insertRect;
    const QPoint press = from;
    if (surfacePoint.x() < press.x()) {
        rect.left = SnapToGrid(m_window, surfacePoint.x(), interaction::GridHorizontal);
        rect.width = SnapToGrid(m_window, press.x() - surfacePoint.x(), interaction::GridHorizontal);
    } else {
        rect.left = press.x();
        rect.width = SnapToGrid(m_window, surfacePoint.x() - press.x(), interaction::GridHorizontal);
    }
    if (press.y() < surfacePoint.y()) {
        rect.top = press.y();
        rect.height = SnapToGrid(m_window, surfacePoint.y() - press.y(), interaction::GridVertical);
    } else {
        rect.top = SnapToGrid(m_window, surfacePoint.y(), interaction::GridVertical);
        rect.height = SnapToGrid(m_window, press.y() - surfacePoint.y(), interaction::GridVertical);
    }
    if (m_window.picResizeRect()->isVisible()) {
        m_window.picResizeRect()->setGeometry(vb::twipsToPixels(rect.left), vb::twipsToPixels(rect.top),
                                              vb::twipsToPixels(rect.width), vb::twipsToPixels(rect.height));
    }
    m_window.Services().SetPositionReadout(ReadoutPair(rect.left, rect.top), ReadoutPair(rect.width, rect.height));
}

int InsertTool::releaseInsert(int Index, int toolboxIndex)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.InsertControl"));
    const InsertRect rect = m_insertRect;
    const SectionControl* band = m_window.TablSectionCtrl(Index);
    // What the new control gets: the toolbox type, the drawn place snapped
    // to the grid, and the drawn size, or a click's default size.
    ReportDocument::NewControl wanted;
    goOn([&] { wanted.type = WindowServices::IndexToControlType(toolboxIndex); });
    auto& properties = wanted.properties;
    properties.emplace_back(QStringLiteral("ControlType"), wanted.type);
    goOn([&] { properties.emplace_back(QStringLiteral("Left"), SnapToGrid(m_window, rect.left, interaction::GridHorizontal)); });
    goOn([&] {
        properties.emplace_back(QStringLiteral("Top"), SnapToGrid(m_window, rect.top - band->ExternalTopOfSection(), interaction::GridVertical));
    });
    goOn([&] {
        const bool click = rect.width < 6 * vb::TwipsPerPixel && rect.height < 6 * vb::TwipsPerPixel;
        double width = rect.width;
        double height = rect.height;
        if (click) {
            const auto size = interaction::DefaultInsertSize(wanted.type);
            if (!size)
                return;
            width = size->width;
            height = size->height;
        } else if (wanted.type == ControlTypeLine) {
            width = rect.width < 4 * vb::TwipsPerPixel ? 0 : rect.width;
            height = rect.height < 4 * vb::TwipsPerPixel ? 0 : rect.height;
        }
        properties.emplace_back(QStringLiteral("Width"), SnapToGrid(m_window, width, interaction::GridHorizontal));
        properties.emplace_back(QStringLiteral("Height"), SnapToGrid(m_window, height, interaction::GridVertical));
    });
    goOn([&] { m_tools.Selection().SelectBandForNewControl(Index); });
    // The document makes the control; its design control comes selected.
    TablControl* control = nullptr;
    goOn([&] {
        const std::vector<engine::ReportControl*> made = m_window.Document().InsertControls(Index, {wanted});
        if (!made.empty())
            control = m_window.TablCtl(m_window.DesignIndexOf(*made.front()));
    });
    goOn([&] { m_window.picResizeRect()->hide(); });
    goOn([&] { m_window.Services().ResetInsertControlType(); });
    goOn([&] { m_window.CheckSize(qint16(Index), true); });
    if (!control)
        return 0;
    goOn([&] { m_window.SetLastSelectedControl(qint16(control->Index())); });
    goOn([&] { m_tools.Selection().MarkLastSelectedControl(); });
    return control->Index();
}

} // namespace interaction
