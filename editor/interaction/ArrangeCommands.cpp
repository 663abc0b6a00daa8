// Grid snapping, aligning and sizing the selection against its reference
// control, and the reference control's place and size on the main window.

#include "editor/interaction/ArrangeCommands.h"
#include "editor/interaction/EditingRules.h"

#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/utility/UtilityValues.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/TablControl.h"
#include "editor/design/TablControlTypes.h"
#include "editor/document/ReportDocument.h"
#include "editor/interaction/DesignerServices.h"
#include "editor/interaction/DesignerWindow.h"
#include "editor/interaction/DrawingHidden.h"
#include "editor/interaction/GridPosition.h"
#include "editor/interaction/WindowSteps.h"
#include "editor/foundation/EditorOptions.h"

#include <QFontMetrics>
#include <QImage>

#include <optional>

namespace interaction {

namespace {

// These numbers are the modes AlignControls and SizeControls take. An unknown align mode writes
// nothing. An unknown size mode only trims the width to the report's edge.
enum AlignMode { AlignLeft = 0, AlignTop = 1, AlignRight = 2, AlignBottom = 3, AlignGrid = 4 };
enum SizeMode { SizeToText = 1, SizeWidth = 2, SizeHeight = 3, SizeBoth = 4 };

// Text extent in whole pixels of the screen (96 dpi) for the control's font.
QSize textExtent(const QFont& font, const QString& text)
{
    // Built once, on the first call. The 1×1 image gives QFontMetrics a fixed 96 dpi device (3780
    // dots per metre ≈ 96 per inch), so the measure does not depend on the real screen.
    static const QImage screen = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(3780); // 96 dpi
        image.setDotsPerMeterY(3780);
        return image;
    }();
    const QFontMetrics metrics(font, &screen);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

// Changes every selected control but the reference control against it, as one
// undo step, and shows the preview again. `measure` reads the reference first,
// `plan` names each control's writes; changes too many for the undo history
// are asked about before any is written. A failed write leaves the others to
// be written.
template <typename Measure, typename Plan>
void againstReference(DesignerWindow& window, const QString& source, bool hideDrawing, Measure&& measure, Plan&& plan)
{
    // Each step passed to goOn that fails lets the following steps still run. This is how one
    // failed plan or write leaves the rest to go ahead.
    const vb::ResumeNext goOn(source);
    const TablControl* reference = window.TablCtl(window.ReferenceControl());
    // No selection, no reference index (-1) or no design control at that index: nothing is done,
    // and no undo group is opened.
    if (window.SelCount() <= 0 || window.ReferenceControl() == -1 || !reference)
        return;
    window.InitNewUndoGroup();
    // Held until the function returns. This includes the early return when the undo history has no
    // room, which happens after the undo group is already opened.
    const ReportDocument::Operation operation(window.Document());
    measure(*reference, goOn);
    std::vector<ArrangeCommands::Write> writes;
    // Design control indices run from 1 to TablCtlUBound inclusive. The reference is skipped, and
    // a control whose plan fails adds fewer writes.
    for (int i = 1; i <= window.TablCtlUBound(); ++i) {
        TablControl* control = window.TablCtl(i);
        if (control && control->Selected() && control != reference)
            goOn([&] { plan(control, writes); });
    }
    // Only writes that differ from the report count. If the room is refused, nothing is written.
    if (!window.Document().RoomForUndo(ArrangeCommands::Changes(window, writes)))
        return;
    // Kept until the function ends, so the drawing stays hidden through every write and the
    // preview refresh.
    std::optional<DrawingHidden> hidden;
    if (hideDrawing)
        hidden.emplace(window, false);
    for (const ArrangeCommands::Write& write : writes)
        goOn([&] { ArrangeCommands::Apply(window, write); });
    goOn([&] {
        if (window.PreviewVisible())
            window.RefreshPreview(false, false);
    });
}

} // namespace

qint32 ArrangeCommands::GridPosition(double orgPos, int direction) const
{
    return GridPosition(orgPos, direction, false);
}

qint32 ArrangeCommands::GridPosition(double orgPos, int direction, bool bForce) const
{
    return SnapToGrid(m_window, orgPos, direction, bForce);
}

// Example: Left=120 on a control already at 120 and Top=240 on one at 200 count 1. A write whose
// control has no report control counts 0.
qsizetype ArrangeCommands::Changes(DesignerWindow& window, const std::vector<Write>& writes)
{
    // What the report already holds records nothing.
    qsizetype changes = 0;
    for (const Write& write : writes)
        if (const engine::ReportControl* control = window.EngineControlOf(write.control))
            changes += vb::CLng(control->GetProperty(QLatin1String(write.property))) != write.value;
    return changes;
}

void ArrangeCommands::Apply(DesignerWindow& window, const Write& write)
{
    window.Document().SetControlProperty(window.EngineControlOf(write.control), QLatin1String(write.property),
                                         QVariant::fromValue(write.value));
}

// The reference rectangle is in whole twips, with Right and Bottom being the far edges. Example:
// Left 100 with width 500 gives Right 600.
void ArrangeCommands::AlignControls(int mode)
{
    TablRect rect;
    againstReference(m_window, QStringLiteral("ReportEditor.AlignControls"), false,
                     [&](const TablControl& reference, const vb::ResumeNext& goOn) {
                         goOn([&] {
                             rect.Left = whole(reference.ControlLeft());
                             rect.Top = whole(reference.RelativeTop());
                             rect.Right = whole(reference.ControlLeft() + reference.ControlWidth());
                             rect.Bottom = whole(reference.RelativeTop() + reference.ControlHeight());
                         });
                     },
                     [&](TablControl* control, std::vector<Write>& writes) { AlignOneControl(control, mode, rect, writes); });
}

// For right and bottom, the control's own size is taken off the reference edge. Example: Right 600
// and width 200 give Left 400. Grid mode ignores the reference and forces a snap of both axes.
void ArrangeCommands::AlignOneControl(TablControl* control, int mode, const TablRect& reference,
                                      std::vector<Write>& writes) const
{
    switch (mode) {
    case AlignLeft: writes.push_back({control, "Left", reference.Left}); break;
    case AlignTop: writes.push_back({control, "Top", reference.Top}); break;
    case AlignRight: writes.push_back({control, "Left", whole(reference.Right - control->ControlWidth())}); break;
    case AlignBottom: writes.push_back({control, "Top", whole(reference.Bottom - control->ControlHeight())}); break;
    case AlignGrid:
        writes.push_back({control, "Left", GridPosition(control->ControlLeft(), interaction::GridHorizontal, true)});
        writes.push_back({control, "Top", GridPosition(control->RelativeTop(), interaction::GridVertical, true)});
        break;
    default: break;
    }
}

void ArrangeCommands::SizeControls(int mode)
{
    std::array<qint32, 2> size{};
    // Passes true, so the drawing is hidden while the sizes are written; aligning does not hide
    // it.
    againstReference(m_window, QStringLiteral("ReportEditor.SizeControls"), true,
                     [&](const TablControl& reference, const vb::ResumeNext&) {
                         size = {whole(reference.ControlWidth()), whole(reference.ControlHeight())};
                     },
                     [&](TablControl* control, std::vector<Write>& writes) { SizeOneControl(control, mode, size, writes); });
}

// Writes at once, one by one. It has none of the undo group, undo-room check or hidden drawing
// that SizeControls gets through againstReference.
void ArrangeCommands::SizeOneControl(TablControl* control, int mode, std::array<qint32, 2>& refSize)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SizeOneControl"));
    std::vector<Write> writes;
    SizeOneControl(control, mode, refSize, writes);
    for (const Write& write : writes)
        goOn([&] { Apply(m_window, write); });
}

void ArrangeCommands::SizeOneControl(TablControl* control, int mode, std::array<qint32, 2>& refSize,
                                     std::vector<Write>& writes) const
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SizeOneControl"));
    if (!control)
        return;
    // Start from the current size, rounded. A dimension the mode does not set is only rewritten if
    // it differs or is trimmed below.
    qint32 width = whole(control->ControlWidth());
    qint32 height = whole(control->ControlHeight());
    const qint32 type = control->ControlType();
    const bool line = type == TablControlTypes::ControlTypeLine;
    switch (mode) {
    case SizeToText:
        // Only labels and text boxes are measured. refSize gets the pixel measure even when it is
        // zero. Example: 40×16 px gives a height of 18 px in twips, and for a label a width of 44
        // px; a text box keeps its width.
        if (type == TablControlTypes::ControlTypeLabel || type == TablControlTypes::ControlTypeTextBox) {
            const QSize measured = textExtent(control->Font(), control->Text());
            refSize = {measured.width(), measured.height()};
            if (measured.width() >= 1 && measured.height() >= 1) {
                height = whole((measured.height() + 2) * vb::TwipsPerPixel);
                if (type == TablControlTypes::ControlTypeLabel)
                    width = whole((measured.width() + 4) * vb::TwipsPerPixel);
            }
        }
        break;
    case SizeWidth:
    case SizeHeight:
    case SizeBoth:
        // A line at most 3 pixels wide (or high) keeps that dimension, so a vertical line is not
        // widened to the reference.
        if (mode != SizeHeight && !(line && control->ControlWidth() <= 3 * vb::TwipsPerPixel))
            width = refSize[0];
        if (mode != SizeWidth && !(line && control->ControlHeight() <= 3 * vb::TwipsPerPixel))
            height = refSize[1];
        break;
    default: break;
    }
    // In every mode, the width is cut so the control ends at the report's right edge. Example:
    // report 9000, left 8000, width 1500 gives 1000.
    goOn([&] {
        const qint32 reportWidth = m_window.GetReportWidth();
        if (control->ControlLeft() + width > reportWidth)
            width = whole(reportWidth - control->ControlLeft());
    });
    // Only a dimension that now differs from the control becomes a write.
    if (width != control->ControlWidth())
        writes.push_back({control, "Width", width});
    if (height != control->ControlHeight())
        writes.push_back({control, "Height", height});
}

void ArrangeCommands::ShowPositionAndSize()
{
    interaction::ShowPositionAndSize(m_window);
}

} // namespace interaction
