#pragma once
// Which design controls and which band are selected, the reference control
// of the selection, the selection's mirror in the document, and the
// hit-test lists that tell overlapping design controls apart under the
// pointer.

#include "editor/design/DesignControlLayer.h"
#include "editor/design/TablControl.h"

#include <QList>
#include <QPoint>

#include <optional>
#include <vector>

class QWidget;

namespace interaction {

class DesignerTools;
class DesignerWindow;

class SelectionTool {
public:
    SelectionTool(DesignerTools& tools, DesignerWindow& window) : m_tools(tools), m_window(window) {}

    // Every control of the shown view gets bInvert Xor (its index = iIndex):
    // (False, -1) none, (False, i) i alone, (True, -1) all, (True, i) all but i.
    void SelectControls(bool bInvert, int iIndex);
    // Likewise for the bands (a hidden band is never selected); a band of
    // the other view switches the view.
    void SelectSectionBand(bool bInvert, int iIndex);
    // No control selected and band Index alone marked: where a new control
    // is made (drawn, dropped), as a click on it would mark its band.
    void SelectBandForNewControl(int Index);
    // Filled grab handles for the reference control, hollow for the others.
    void MarkLastSelectedControl();
    // Selects (bSelect) or deselects every control of the shown view whose
    // extent meets rect (surface twips); (X, Y) chooses the reference.
    void SelectInRectangle(const TablRect& rect, qint32 X, qint32 Y, bool bSelect);
    void SelectControlByName(const QString& Name);
    void SelectSectionAndShow(int Index);
    // Adds every control of group Group (above 0) to the selection.
    // Adds the controls of a group; shownOnly leaves out those hidden in
    // the editor (a pick in the design view, which shows only those).
    void SelectControlGroup(int Group, bool shownOnly = false);
    // The form's click outside its surfaces and rulers: no control and no
    // band selected (the gesture controller then clears the rulers).
    void FormClick();

    // The selection flags of a design control and of a band changed.
    void TablCtl_SelectionChanged(int Index, bool Selected);
    void TablSectionCtrl_SelectionChanged(int Index, bool Selected);

    // --- Hit-test lists -----------------------------------------------------
    // Records the hit test of the pointer event at globalPos (its timestamp)
    // on surface: each design control under the point, front to back, with
    // its verdict.
    void HitTestAt(QWidget* surface, QPoint globalPos, quint64 timestamp);
    void AddHitResult(qint16 Index, qint16 HitResult);
    void ClearHitList();
    // A design control that goes leaves no trace in the lists.
    void RemoveHitControl(int Index);
    // The design control the pointer is over by the recorded hit tests (0:
    // none), and the recorded indices in their order.
    qint16 GetHitControl() const;
    QList<qint16> GetHitList() const;
    bool HitListEmpty() const { return m_hitList.empty(); }
    // The recorded result of design control Index (none: not recorded).
    std::optional<qint16> HitResultOf(int Index) const;
    // Whether a hit test was reported since the last call.
    bool TakeHitTestSinceMove();
    // Recorded entries looked at to record results so far, for inspection.
    quint64 HitEntriesLookedAt() const { return m_hitEntriesLookedAt; }

private:
    DesignerTools& m_tools;
    DesignerWindow& m_window;

    struct HitEntry {
        qint16 index;
        qint16 result;
    };
    std::vector<HitEntry> m_hitList;
    // Where each index is in the list, one past its place (0: not in it),
    // by index: a move over a stack of thousands of controls records each
    // of them, and a hover over a few takes no hashing. Negative indices,
    // which no control has, are looked for in the list.
    std::vector<quint32> m_hitSlot;
    size_t hitPlace(int Index) const;
    quint64 m_hitEntriesLookedAt = 0;
    // Where the recorded hit test was made, pixels of that surface.
    const QWidget* m_hitSurface = nullptr;
    QPoint m_hitPoint;
    bool sameControls(const std::vector<DesignControlLayer::Hit>& hits) const;
    bool m_hitTestSinceMove = false;
};

} // namespace interaction
