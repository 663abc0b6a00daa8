// Data dragged from other programs onto a band: text, rich text, a picture
// or a single file becomes a control of the band at the drop point; data
// dropped on the report view's empty surface goes to the main window, and
// a drop on a design control goes to the control's band.

#include "editor/interaction/DropHandler.h"

#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/VectorPicture.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityText.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignInput.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/document/ReportDocument.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/foundation/UiTexts.h"
#include "editor/interaction/DesignerServices.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/DesignerWindow.h"
#include "editor/interaction/WindowSteps.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/interaction/DropFormat.h"
#include "editor/interaction/HandlerFilter.h"
#include "editor/interaction/EditingRules.h"
#include "editor/interaction/GridPosition.h"
#include "editor/interaction/ObjectLibrary.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace interaction {

namespace {

// Why a dropped picture is not taken, in the user's language.
QString pictureRefusalText(const engine::PictureDecoder::Refused& refused)
{
    using Why = engine::PictureDecoder::Refusal;
    // The drawing-limit message gets the engine's element limit as its one argument.
    if (refused.why == Why::TooManyElements)
        return UtilityGlobal::FormatText(foundation::ResText(QStringLiteral("idMsgDropDrawingTooComplex")),
                                         QStringList{QString::number(engine::MaxDrawingElements)});
    // A too-large refusal without a valid size falls through to the unreadable message.
    if (refused.why == Why::TooLarge && refused.size.isValid())
        return UtilityGlobal::FormatText(foundation::ResText(QStringLiteral("idMsgDropPictureTooLarge")),
                                         QStringList{QString::number(refused.size.width()), QString::number(refused.size.height()),
                                                     QString::number(engine::PictureDecoder::largestPicture())});
    return foundation::ResText(QStringLiteral("idMsgDropPictureUnreadable"));
}

} // namespace

void DropHandler::wireDrops(SectionControl* band)
{
    // The filter is made and installed once, on the first band wired; later calls only connect
    // that band's signals.
    if (!m_dropFilter) {
        // Drags over the report surface, seen before the surface gets them.
        m_dropFilter = new HandlerFilter(m_tools.Context(),
                                         [this](QObject* watched, QEvent* event) { return surfaceDragEvent(watched, event); });
        QWidget* surface = m_window.Surface(false, true);
        surface->setAcceptDrops(true);
        surface->installEventFilter(m_dropFilter);
    }
    QObject::connect(band, &SectionControl::OLEDragOver, m_tools.Context(),
            [this, band](const QMimeData* data, int& effect, int button, int shift, float x, float y, int state) {
                // The band's index is read when the signal fires, not when it is wired.
                TablSectionCtrl_OLEDragOver(band->Index(), data, effect, button, shift, x, y, state);
            });
    QObject::connect(band, &SectionControl::OLEDragDrop, m_tools.Context(),
            [this, band](const QMimeData* data, int& effect, int button, int shift, float x, float y) {
                TablSectionCtrl_OLEDragDrop(band->Index(), data, effect, button, shift, x, y);
            });
}

// Drags over the report view's surface: over a design control they belong
// to its band; elsewhere the main window's handlers answer.
bool DropHandler::surfaceDragEvent(QObject* watched, QEvent* event)
{
    // Events of other objects, and non-drag events, pass on untouched.
    if (watched != m_window.Surface(false, true))
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop && type != QEvent::DragLeave)
        return false;
    if (type == QEvent::DragLeave) {
        // A leave is consumed and forgets the drag's file list, so the next drag is read anew.
        ForgetDraggedFiles();
        return true;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    const QPoint pixels = drop->position().toPoint();
    const float x = float(pixels.x() * vb::TwipsPerPixel);
    const float y = float(pixels.y() * vb::TwipsPerPixel);
    const int shift = DesignInput::ShiftCode(drop->modifiers());
    int band = -1;
    // Searches from the last design control down to 1 (0 is the hidden template) and stops at the
    // first visible one under the pointer; its engine control's section type is taken as the band
    // index.
    for (int i = m_window.TablCtlUBound(); i >= 1 && band < 0; --i) {
        const TablControl* control = m_window.TablCtl(i);
        if (control && control->isVisible() && control->geometry().contains(pixels))
            if (const engine::ReportControl* engineControl = m_window.EngineControlOf(control))
                band = engineControl->sectionType();
    }
    // The effect starts from the action the drag proposes; the handlers below may overwrite it.
    int effect = DesignInput::EffectCode(drop->proposedAction());
    int state = type == QEvent::DragEnter ? DragEnter : DragOver;
    if (type == QEvent::Drop) {
        if (band >= 0)
            TablSectionCtrl_OLEDragDrop(band, drop->mimeData(), effect, 1, shift, x, y);
        else
            m_window.Services().DesignerDragDrop(drop->mimeData(), effect, shift);
    } else if (band >= 0) {
        TablSectionCtrl_OLEDragOver(band, drop->mimeData(), effect, 1, shift, x, y, state);
    } else {
        // A side-panel drag over empty surface asks for the pointer that says nothing takes it.
        if (drop->mimeData() && drop->mimeData()->hasFormat(QString::fromLatin1(SidePanelDragMimeType)))
            m_dragIcon = 215;
        m_window.Services().DesignerDragOver(drop->mimeData(), effect, shift, state);
    }
    const Qt::DropAction action = DesignInput::DropActionOf(effect);
    // Entering is accepted even with no action, so later moves over controls arrive.
    if (action == Qt::IgnoreAction && type != QEvent::DragEnter) {
        drop->ignore();
    } else {
        // Entering is taken so that the moves over controls and bands follow.
        drop->setDropAction(action);
        drop->accept();
    }
    return true;
}

void DropHandler::bringMainWindowToFront()
{
    QWidget* main = m_window.ReportWindow()->window();
    // Nothing is done when the top-level window is already active.
    if (main->isActiveWindow())
        return;
    main->activateWindow();
    main->raise();
}

void DropHandler::TablSectionCtrl_OLEDragOver(int Index, const QMimeData* Data, int& Effect, int, int Shift,
                                                  float, float, int& State)
{
    Q_UNUSED(Index);
    // A leave without data only forgets the memo.
    if (State == DragLeave && !Data) {
        ForgetDraggedFiles();
        return;
    }
    // Side-panel drags skip the external-data path entirely.
    if (Data && Data->hasFormat(QString::fromLatin1(SidePanelDragMimeType))) {
        panelDragOver(Data, Effect);
        return;
    }
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.TablSectionCtrl_OLEDragOver"));
    // Each step goes through goOn, so a step that fails leaves the later ones to run.
    goOn([&] { bringMainWindowToFront(); });
    goOn([&] { DragOverEffect(Data, Shift, Effect, State); });
}

void DropHandler::TablSectionCtrl_OLEDragDrop(int Index, const QMimeData* Data, int& Effect, int, int Shift,
                                                  float X, float Y)
{
    if (Data && Data->hasFormat(QString::fromLatin1(SidePanelDragMimeType))) {
        panelDrop(Index, Data, Effect, X, Y);
        return;
    }
    oleDrop(Index, Data, Effect, Shift, X, Y);
}

void DropHandler::oleDrop(int Index, const QMimeData* Data, int& Effect, int Shift, float X, float Y)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.TablSectionCtrl_OLEDragDrop"));
    DropChoice choice;
    goOn([&] { choice = ChooseDrop(Data); });
    // The effect is set before any check, so a refused or no-report drop still reports it; a
    // refused picture below resets it to none and shows the reason.
    Effect = DropEffectOf(choice, Shift);
    if (!choice.controlType)
        return;
    if (choice.refusal.why != engine::PictureDecoder::Refusal::None) {
        Effect = DropEffectNone;
        goOn([&] { UtilityGlobal::ShowMessageBox(pictureRefusalText(choice.refusal), UtilityGlobal::mbExclamation,
                                                 foundation::ProgramFileDescription()); });
        return;
    }
    const SectionControl* band = m_window.TablSectionCtrl(Index);
    // Without a report or band the drop adds nothing, though the effect stays set.
    if (!m_window.Document().Report() || !band)
        return;
    // The busy state brackets the whole insertion and is cleared as the last step.
    goOn([&] { m_window.Services().SetBusy(true); });
    // A drop is a user action of its own: one undo takes it away, and
    // nothing done before.
    goOn([&] { m_window.InitNewUndoGroup(); });
    goOn([&] { m_tools.Selection().SelectBandForNewControl(Index); });
    ReportDocument::DroppedControl drop;
    drop.band = Index;
    drop.type = choice.controlType;
    // The drop point becomes band-relative twips: the band's pixel x is converted, and its
    // external top is subtracted from Y.
    drop.left = X - band->x() * double(vb::TwipsPerPixel);
    drop.top = Y - band->ExternalTopOfSection();
    drop.text = choice.text;
    drop.picture = choice.picture;
    drop.path = choice.path;
    // Only types that have a default insert size get a fallback size.
    if (const auto fallback = DefaultInsertSize(choice.controlType))
        drop.fallbackSize = QSizeF(fallback->width, fallback->height);
    const auto snap = [this](double twips, int direction) { return SnapToGrid(m_window, twips, direction); };
    engine::ReportControl* control = nullptr;
    {
        // The operation scope ends before the position display, so the views hear of the drop, its
        // selection and the band's resize as one change.
        const ReportDocument::Operation operation(m_window.Document());
        goOn([&] { control = m_window.Document().DropControl(drop, snap); });
        // The new control comes selected; it is the reference.
        goOn([&] {
            // With no new control, or no design control showing it, the reference control stays as
            // it was.
            if (TablControl* design = control ? m_window.TablCtl(m_window.DesignIndexOf(*control)) : nullptr) {
                m_window.SetLastSelectedControl(qint16(design->Index()));
                m_tools.Selection().MarkLastSelectedControl();
            }
        });
        // The band is sized to its new content with reorganising forced.
        goOn([&] { m_window.CheckSize(qint16(Index), true); });
    }
    goOn([&] { ShowPositionAndSize(m_window); });
    goOn([&] { bringMainWindowToFront(); });
    goOn([&] { m_window.Services().SetBusy(false); });
}

} // namespace interaction
