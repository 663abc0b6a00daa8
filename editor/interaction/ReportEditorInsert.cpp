// Inserting a control of the toolbox type: the press shows the white
// rectangle, the drag draws it on the grid with the read-out, the release
// makes the control in the engine report and on the design surface, sized
// as drawn or, for a click, by its type's default size, and starts editing
// it.

#include "editor/document/frmReportEditor.h"

#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/design/TablControlTypes.h"
#include "editor/document/ReportEditorHost.h"
#include "editor/interaction/EditingRules.h"
#include "editor/interaction/GridPosition.h"
#include "editor/shell/WindowServices.h"

#include <QLocale>

using namespace TablControlTypes;

namespace {

QString centimetres(double twips)
{
    return QLocale().toString(vb::twipsToCentimetres(twips), 'f', 2);
}

} // namespace

void frmReportEditor::insertPress(float Y)
{
    if (Y < 0)
        return;
    InsertRect& rect = m_insertRect;
    rect = {m_pressPoint.x(), m_pressPoint.y(), 0, 0};
    if (!m_picResizeRect->testAttribute(Qt::WA_StyledBackground)) {
        // A white box with the single border of a picture box.
        m_picResizeRect->setAttribute(Qt::WA_StyledBackground);
        m_picResizeRect->setStyleSheet(QStringLiteral("#picResizeRect { background: white; border: 1px solid black; }"));
    }
    m_picResizeRect->setGeometry(vb::twipsToPixels(rect.left), vb::twipsToPixels(rect.top), 0, 0);
    m_picResizeRect->show();
    m_picResizeRect->raise();
}

void frmReportEditor::trackInsert(QPoint surfacePoint)
{
    InsertRect& rect = m_insertRect;
    const QPoint press = m_lastPoint;
    if (surfacePoint.x() < press.x()) {
        rect.left = GridPosition(surfacePoint.x(), interaction::GridHorizontal);
        rect.width = GridPosition(press.x() - surfacePoint.x(), interaction::GridHorizontal);
    } else {
        rect.left = press.x();
        rect.width = GridPosition(surfacePoint.x() - press.x(), interaction::GridHorizontal);
    }
    if (press.y() < surfacePoint.y()) {
        rect.top = press.y();
        rect.height = GridPosition(surfacePoint.y() - press.y(), interaction::GridVertical);
    } else {
        rect.top = GridPosition(surfacePoint.y(), interaction::GridVertical);
        rect.height = GridPosition(press.y() - surfacePoint.y(), interaction::GridVertical);
    }
    if (m_picResizeRect->isVisible()) {
        const auto px = [](double twips) { return vb::twipsToPixels(twips); };
        m_picResizeRect->setGeometry(px(rect.left), px(rect.top), px(rect.width), px(rect.height));
    }
    m_host->SetPositionReadout(centimetres(rect.left) + QStringLiteral(" x ") + centimetres(rect.top),
                               centimetres(rect.width) + QStringLiteral(" x ") + centimetres(rect.height));
}

void frmReportEditor::releaseInsert(int Index)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.InsertControl"));
    const InsertRect rect = m_insertRect;
    const SectionControl* band = TablSectionCtrl(Index);
    // What the new control gets: the toolbox type, the drawn place snapped
    // to the grid, and the drawn size, or a click's default size.
    ReportDocument::NewControl wanted;
    goOn([&] { wanted.type = WindowServices::IndexToControlType(m_host->InsertControlType()); });
    auto& properties = wanted.properties;
    properties.emplace_back(QStringLiteral("ControlType"), wanted.type);
    goOn([&] { properties.emplace_back(QStringLiteral("Left"), GridPosition(rect.left, interaction::GridHorizontal)); });
    goOn([&] {
        properties.emplace_back(QStringLiteral("Top"), GridPosition(rect.top - band->ExternalTopOfSection(), interaction::GridVertical));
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
        properties.emplace_back(QStringLiteral("Width"), GridPosition(width, interaction::GridHorizontal));
        properties.emplace_back(QStringLiteral("Height"), GridPosition(height, interaction::GridVertical));
    });
    goOn([&] { SelectControls(false, -1); });
    // As a click on a control does, the insert chooses the new control's
    // band: no other band stays selected for the grid to show.
    goOn([&] { SelectSectionBand(false, Index); });
    // The document makes the control; its design control comes selected.
    TablControl* control = nullptr;
    goOn([&] {
        const std::vector<engine::ReportControl*> made = m_document.InsertControls(Index, {wanted});
        if (!made.empty())
            control = TablCtl(DesignIndexOf(*made.front()));
    });
    goOn([&] { m_picResizeRect->hide(); });
    goOn([&] { m_host->ResetInsertControlType(); });
    goOn([&] { CheckSize(qint16(Index), true); });
    if (control) {
        goOn([&] { m_lastSelectedControl = qint16(control->Index()); });
        goOn([&] { MarkLastSelectedControl(); });
        // The in-place edit hides the new control's handles while it is
        // open; its end selects the control again.
        goOn([&] {
            m_inPlaceEditOfNewControl = true;
            StartInPlaceEdit(control->Index());
            m_inPlaceEditOfNewControl = m_inPlaceEditActive;
        });
    }
    goOn([&] { ShowPositionAndSize(); });
}
