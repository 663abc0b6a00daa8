#pragma once
// What the groups page asks of the program: the active report window's
// report, its band selection and its document's grouping levels. The
// property model, the grid's editing and its value dialogs are given to
// the page directly (SidePanel::SetPropertyModel, SetPropertyEditing,
// SetPropertyDialogs). The main window implements it; tests fake it.

#include <QtGlobal>

namespace engine {
class Report;
}

class GroupPageHost {
public:
    virtual ~GroupPageHost() = default;
    // The active report window's engine report; nullptr without a window.
    virtual engine::Report* ActiveReport() = 0;
    // The window's first selected band, -1 when none.
    virtual int SelectedSection() = 0;
    virtual void DeselectControls() = 0;
    // Selects the band and scrolls it into view; a band not shown stays
    // unselected.
    virtual void SelectSectionAndShow(int band) = 0;
    // The report's document adds a grouping level at that header band or
    // removes the level there (the window's bands follow); false when the
    // report refused.
    virtual bool AddGroupLevel(int header) = 0;
    virtual bool RemoveGroupLevel(int header) = 0;
    // Moves the level of that header band one place up or down.
    virtual void MoveGroupLevel(int level, bool up) = 0;
    virtual void SetBusy(bool busy) = 0;
};
