#pragma once
// What the main window does with the structure views' events: a pick in
// the selector or the docked tree selects the report, a band, a group of
// controls or a control in the active report window (the property grid and
// the panes follow the selection) and repaints a shown preview; Delete in the
// tree deletes the design selection; the right button over a control or
// group node pops up the "STRUCT" menu.

#include <QString>


// What the handlers do in a report window.
class StructureEditor {
public:
    virtual ~StructureEditor() = default;
    virtual void SelectControls(bool invert, int index) = 0;
    virtual void SelectSectionBand(bool invert, int index) = 0;
    virtual void SelectControlByName(const QString& name) = 0;
    virtual void SelectSectionAndShow(int sectionType) = 0;
    virtual void SelectControlGroup(int group) = 0;
    // Toggles the selection of the design control whose engine control has
    // that name; nothing when there is none.
    virtual void ToggleControlSelected(const QString& name) = 0;
    // Whether the control of that name is selected; whether every control
    // of the group is.
    virtual bool ControlSelected(const QString& name) const = 0;
    virtual bool GroupSelected(int group) const = 0;
    virtual bool PreviewVisible() const = 0;
    virtual void RepaintPreview() = 0;
};

// What the handlers ask of the main window.
class StructureEventHost {
public:
    virtual ~StructureEventHost() = default;
    // The active report window; nullptr when none.
    virtual StructureEditor* ActiveStructureEditor() = 0;
    virtual bool ShiftKeyDown() = 0;
    virtual void UpdateEditMenu() = 0;
    // Whether the Edit menu's "EDIT|DELETE" is enabled.
    virtual bool DeleteEnabled() = 0;
    virtual void DeleteSelection() = 0;
    // The selection's "VisibleInEditor" as the property model has it.
    virtual bool SelectionVisibleInEditor() = 0;
    // Checks "STRUCT|VISIBLEINEDITOR" and pops "STRUCT" up at (x, y)
    // twips of the structure tree.
    virtual void PopupStructMenu(bool visibleChecked, float x, float y) = 0;
};

class StructureEvents {
public:
    // The property model follows each pick from the document's selection.
    explicit StructureEvents(StructureEventHost& host) : m_host(host) {}

    void SelectReport();
    void SelectControl(const QString& ControlName);
    void SelectGroup(qint16 GroupID);
    void SelectSection(qint32 SectionType);
    // The control name is not used: the design selection is deleted.
    void DeleteControl(const QString& ControlName);
    // The press was over the node of the control named (or of the group
    // numbered, above 0): a right press on one outside the selection
    // selects it first, so the pop-up acts on what was pressed.
    void TreeMouseDown(int Button, int Shift, float X, float Y, const QString& controlName = {}, qint16 group = 0);

private:
    void refresh(StructureEditor& editor);

    StructureEventHost& m_host;
};
