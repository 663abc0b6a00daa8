#pragma once
// What the designer's mouse and key handling asks of the report window it
// works in: the window itself, its document and the main window's services,
// the bands, rulers and design controls it shows, its surfaces and the
// shared marks on them (guide bars, insert rectangle, move outlines), and
// the window's own steps (undo group, band sizes, scrolling, the preview).
// The report window implements it; the tools never reach the window's
// members another way.

#include <QRectF>
#include <QString>
#include <QVariant>
#include <QtGlobal>

class QWidget;
class Ruler;
class ReportDocument;
class SectionControl;
class TablControl;
class movControl;
class zcResize;

namespace engine {
class ReportControl;
}

namespace interaction {

class DesignerServices;

class DesignerWindow {
public:
    virtual ~DesignerWindow() = default;

    // The window, the main window's services and the report document.
    virtual QWidget* ReportWindow() = 0;
    virtual DesignerServices& Services() = 0;
    virtual ReportDocument& Document() = 0;
    virtual bool IsUnloaded() const = 0;
    // This window is the one the editor session holds as active.
    virtual bool IsActiveEditor() = 0;

    // Bands 0 to 25, their rulers, the horizontal ruler, and the design
    // controls by element index (0 the hidden template; nullptr: none).
    virtual SectionControl* TablSectionCtrl(int index) const = 0;
    virtual Ruler* rlrSection(int index) const = 0;
    virtual Ruler* rlrReport() const = 0;
    virtual TablControl* TablCtl(int index) const = 0;
    virtual int TablCtlUBound() const = 0;
    virtual engine::ReportControl* EngineControlOf(const TablControl* control) const = 0;
    virtual int DesignIndexOf(const engine::ReportControl& control) = 0;

    // The views: the report view (bands 0 to 24) or the page layout view
    // (band 25); each has an outer surface (its viewport) and an inner one
    // (the scrolled drawing).
    virtual bool IsLayoutView() const = 0;
    virtual void ToggleLayoutView() = 0;
    virtual QWidget* Surface(bool layoutView, bool inner) const = 0;
    // The inner surface's place and size in twips, exactly as set.
    virtual QRectF SurfaceTwips(bool layoutView) const = 0;
    virtual void MoveSurface(bool layoutView, double left, double top) = 0;
    virtual void SetDrawingVisible(bool Inner, bool Visible) = 0;
    virtual void EnsureVisible(TablControl* control) = 0;
    virtual void EnsureVisible(SectionControl* band) = 0;
    virtual qint16 SectionAtPosition(qint32 Y) const = 0;
    virtual void ScrollToLeft(qint32& Left) = 0;
    virtual void ScrollToTop(qint32& Top) = 0;
    virtual zcResize* Resizer() const = 0;
    // The pointer the window reports as its MousePointer (no cursor change).
    virtual void RecordMousePointer(int pointer) = 0;

    // The marks on the surfaces: guide bars 0 to 3 (0 and 1 on the report
    // surface, 2 and 3 on the page surface), the insert rectangle, the
    // outlines that follow a move.
    virtual QWidget* picResizeVert(int index) const = 0;
    virtual QWidget* picResizeHorz(int index) const = 0;
    virtual QWidget* picResizeRect() const = 0;
    virtual movControl* movCtrl() const = 0;

    // The selection as the window counts it, and its reference control
    // (element index; -1 none) as last set.
    virtual qint16 SelCount() = 0;
    virtual qint16 SelectedSection() = 0;
    virtual qint16 FirstSelectedControl() const = 0;
    virtual qint16 ReferenceControl() const = 0;
    virtual void SetLastSelectedControl(qint16 index) = 0;
    // The report's controls that the window cannot show (past the controls a
    // window can show) join the selection (of the view shown: the page
    // layout's or the report's) or leave it.
    virtual void SelectUnseenControls(bool selected) = 0;

    // The window's steps around an edit.
    virtual void InitNewUndoGroup() = 0;
    virtual void AddUndoCommand(qint32 CommandType, const QString& ControlName, qint32 SectionType,
                                const QString& PropertyName, const QVariant& OldValue, const QVariant& NewValue) = 0;
    virtual void CheckSize(qint16 SectionType, bool bForceReorg) = 0;
    virtual qint32 GetReportWidth() const = 0;
    virtual void SetSectionProps(int Index, const QString& sPropName, const QVariant& vNewValue) = 0;
    virtual bool PreviewVisible() const = 0;
    virtual void RefreshPreview(bool bForceRefresh, bool bForceReset) = 0;
    // A key's release the window itself handles (the preview's keys).
    virtual void KeyUp(int KeyCode, int Shift) = 0;
};

} // namespace interaction
