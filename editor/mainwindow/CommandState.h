#pragma once
// The enabled, pressed, checked and visible state of the main window's
// commands, computed from the active report window, the property model's
// selection, the property grid's in-place editors and the clipboard:
//   UpdateCommandState: the buttons of the three main toolbars, the font
//     combos and the structure selector;
//   UpdateEditMenu: the Edit menu's items and the COPY button.
// Each call reads the values it needs once, at its start; every state is
// set on its own, and a button, item or value that is missing leaves its
// state as it was.

#include <QString>
#include <QVariant>

#include <array>
#include <functional>

class QMimeData;
class ReportWindowState;
class StructureSelection;
class cZCMenuBar;
class zcCombo;
class zcToolbar;

// What the property model knows of the current selection.
class SelectionProperties {
public:
    virtual ~SelectionProperties() = default;
    // The selection has the property (names in any case).
    virtual bool IsProperty(const QString& name) const = 0;
    // Its value as the selection shows it; invalid when it has none.
    virtual QVariant Value(const QString& name) const = 0;
};

struct CommandStateSources {
    // The active report window; nullptr when there is none.
    ReportWindowState* window = nullptr;
    const SelectionProperties* properties = nullptr;
    // The property grid shows its text, list or dialog editor.
    bool gridEditorShown = false;
    // The property grid shows its colour input.
    bool colorInputShown = false;
    // The clipboard holds text or a picture.
    std::function<bool()> clipboardHasData;
    // The clipboard holds the editor's own copied controls.
    std::function<bool()> clipboardHasControls;
};

struct CommandStateTargets {
    std::array<zcToolbar*, 3> toolbars{};
    cZCMenuBar* menu = nullptr;
    zcCombo* fontName = nullptr;
    zcCombo* fontSize = nullptr;
    StructureSelection* structure = nullptr;
    // Applies the toolbox choice again (the pointer and the pressed button).
    std::function<void()> reapplyToolbox;
};

namespace CommandState {

void UpdateCommandState(const CommandStateSources& sources, const CommandStateTargets& targets);
void UpdateEditMenu(const CommandStateSources& sources, const CommandStateTargets& targets);

// The clipboard test: text or a picture.
bool ClipboardHoldsTextOrPicture();
// The clipboard holds copied report controls: control clipboard text and
// no rich text beside it.
bool ClipboardHoldsControls();
// The rich text of the clipboard's data, "" when it holds none.
QString RichTextOf(const QMimeData& data);

} // namespace CommandState
