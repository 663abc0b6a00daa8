// The window's side of its mouse and key handling: what the interaction
// library's tools see of the window, and the window's members that hand
// over to the tools.

#include "editor/designer/frmReportEditor.h"

#include "editor/designer/DesignSurface.h"
#include "editor/designer/ReportEditorHost.h"
#include "editor/interaction/ArrangeCommands.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/DropHandler.h"
#include "editor/interaction/GestureController.h"
#include "editor/interaction/InPlaceEditor.h"
#include "editor/interaction/KeyboardController.h"
#include "editor/interaction/RulerController.h"
#include "editor/interaction/SelectionTool.h"

// --- What the tools see of the window ------------------------------------------

interaction::DesignerServices& frmReportEditor::Services()
{
    return *m_host;
}

bool frmReportEditor::IsActiveEditor()
{
    return m_host->ActiveEditor() == this;
}

engine::ReportControl* frmReportEditor::EngineControlOf(const TablControl* control) const
{
    return engineControlOf(control);
}

QWidget* frmReportEditor::Surface(bool layoutView, bool inner) const
{
    if (layoutView)
        return inner ? m_picPage : m_picPageForm;
    return inner ? m_picReport : m_picForm;
}

QRectF frmReportEditor::SurfaceTwips(bool layoutView) const
{
    const DesignSurface* surface = layoutView ? m_picPage : m_picReport;
    return {surface->Left(), surface->Top(), surface->Width(), surface->Height()};
}

void frmReportEditor::MoveSurface(bool layoutView, double left, double top)
{
    DesignSurface* surface = layoutView ? m_picPage : m_picReport;
    surface->Move(left, top, surface->Width(), surface->Height());
}

// --- Selection and hit testing -----------------------------------------------------

void frmReportEditor::SelectControls(bool bInvert, int iIndex) { m_tools->Selection().SelectControls(bInvert, iIndex); }
void frmReportEditor::SelectSectionBand(bool bInvert, int iIndex) { m_tools->Selection().SelectSectionBand(bInvert, iIndex); }
void frmReportEditor::MarkLastSelectedControl() { m_tools->Selection().MarkLastSelectedControl(); }
void frmReportEditor::SelectInRectangle(const TablRect& rect, qint32 X, qint32 Y, bool bSelect)
{
    m_tools->Selection().SelectInRectangle(rect, X, Y, bSelect);
}
void frmReportEditor::SelectControlByName(const QString& Name) { m_tools->Selection().SelectControlByName(Name); }
void frmReportEditor::SelectSectionAndShow(int Index) { m_tools->Selection().SelectSectionAndShow(Index); }
void frmReportEditor::SelectControlGroup(int Group) { m_tools->Selection().SelectControlGroup(Group); }
void frmReportEditor::FormClick() { m_tools->Selection().FormClick(); }
qint16 frmReportEditor::GetHitControl() const { return m_tools->Selection().GetHitControl(); }
QList<qint16> frmReportEditor::GetHitList() const { return m_tools->Selection().GetHitList(); }
qint16 frmReportEditor::ControlUnderMouse() const { return m_tools->Gestures().ControlUnderMouse(); }

// --- Snapping, arrangement, spacing --------------------------------------------------

qint32 frmReportEditor::GridPosition(double orgPos, int direction) const
{
    return m_tools->Arrange().GridPosition(orgPos, direction);
}
qint32 frmReportEditor::GridPosition(double orgPos, int direction, bool bForce) const
{
    return m_tools->Arrange().GridPosition(orgPos, direction, bForce);
}
void frmReportEditor::AlignControls(int mode) { m_tools->Arrange().AlignControls(mode); }
void frmReportEditor::SizeControls(int mode) { m_tools->Arrange().SizeControls(mode); }
void frmReportEditor::SizeOneControl(TablControl* control, int mode, std::array<qint32, 2>& refSize)
{
    m_tools->Arrange().SizeOneControl(control, mode, refSize);
}
void frmReportEditor::ShowPositionAndSize() { m_tools->Arrange().ShowPositionAndSize(); }
void frmReportEditor::SetSpacing(bool Horizontal, int Type) { m_tools->Arrange().SetSpacing(Horizontal, Type); }
void frmReportEditor::SetControlGroup(bool bUngroup) { m_tools->Arrange().SetControlGroup(bUngroup); }

// --- Rulers ------------------------------------------------------------------------------

void frmReportEditor::PlaceSectionRulers() { m_tools->Rulers().PlaceSectionRulers(); }
void frmReportEditor::ClearRulers() { m_tools->Rulers().ClearRulers(); }
void frmReportEditor::MarkSelectionOnRulers(qint32 DeltaX, qint32 DeltaY) { m_tools->Rulers().MarkSelectionOnRulers(DeltaX, DeltaY); }
TablRect frmReportEditor::RulerSelectionRect() const { return m_tools->Rulers().RulerSelectionRect(); }

// --- Mouse gestures on bands -----------------------------------------------------------

void frmReportEditor::TablSectionCtrl_MouseDown(int Index, int Button, int Shift, float X, float Y)
{
    m_tools->Gestures().TablSectionCtrl_MouseDown(Index, Button, Shift, X, Y);
}
void frmReportEditor::TablSectionCtrl_MouseMove(int Index, int Button, int Shift, float X, float Y)
{
    m_tools->Gestures().TablSectionCtrl_MouseMove(Index, Button, Shift, X, Y);
}
void frmReportEditor::TablSectionCtrl_MouseUp(int Index, int Button, int Shift, float X, float Y)
{
    m_tools->Gestures().TablSectionCtrl_MouseUp(Index, Button, Shift, X, Y);
}
void frmReportEditor::TablSectionCtrl_MouseFreeDown(int Index, int Button, int Shift, float X, float Y)
{
    m_tools->Gestures().TablSectionCtrl_MouseFreeDown(Index, Button, Shift, X, Y);
}
bool frmReportEditor::LeftButtonDown() const { return m_tools->Gestures().LeftButtonDown(); }
qint32 frmReportEditor::HandleBits() const { return m_tools->Gestures().HandleBits(); }
bool frmReportEditor::RubberBandActive() const { return m_tools->Gestures().RubberBandActive(); }
QRect frmReportEditor::RubberBandRect() const { return m_tools->Gestures().RubberBandRect(); }

// --- In-place editing ------------------------------------------------------------------------

QWidget* frmReportEditor::txtInput() const { return m_tools->InPlace().txtInput(); }
qint16 frmReportEditor::InPlaceEditIndex() const { return m_tools->InPlace().InPlaceEditIndex(); }
void frmReportEditor::EditExpression(const QString& Text) { m_tools->InPlace().EditExpression(Text); }
void frmReportEditor::TablSectionCtrl_DblClick(int Index) { m_tools->InPlace().TablSectionCtrl_DblClick(Index); }
void frmReportEditor::TablSectionCtrl_DblClickOnHeader(int Index) { m_tools->InPlace().TablSectionCtrl_DblClickOnHeader(Index); }

// --- Keyboard ----------------------------------------------------------------------------------

void frmReportEditor::Form_KeyDown(int& KeyCode, int& Shift) { m_tools->Keyboard().Form_KeyDown(KeyCode, Shift); }
void frmReportEditor::Form_KeyPress(int& KeyAscii) { m_tools->Keyboard().Form_KeyPress(KeyAscii); }
void frmReportEditor::Form_KeyUp(int& KeyCode, int& Shift) { m_tools->Keyboard().Form_KeyUp(KeyCode, Shift); }
qint16 frmReportEditor::LastKeyDown() const { return m_tools->Keyboard().LastKeyDown(); }
void frmReportEditor::CommitKeyMoves() { m_tools->Keyboard().CommitKeyMoves(); }
bool frmReportEditor::KeyMovesPending() const { return m_tools->Keyboard().KeyMovesPending(); }

// --- Drops on bands ------------------------------------------------------------------------------

void frmReportEditor::TablSectionCtrl_OLEDragOver(int Index, const QMimeData* Data, int& Effect, int Button, int Shift,
                                                  float X, float Y, int& State)
{
    m_tools->Drops().TablSectionCtrl_OLEDragOver(Index, Data, Effect, Button, Shift, X, Y, State);
}
void frmReportEditor::TablSectionCtrl_OLEDragDrop(int Index, const QMimeData* Data, int& Effect, int Button, int Shift,
                                                  float X, float Y)
{
    m_tools->Drops().TablSectionCtrl_OLEDragDrop(Index, Data, Effect, Button, Shift, X, Y);
}
int frmReportEditor::DragIcon() const { return m_tools->Drops().DragIcon(); }
