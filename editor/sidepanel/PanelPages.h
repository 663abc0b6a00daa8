#pragma once
// The side panel's open pages as one bit set (PanelPages): bits 1 and 2 the
// properties pane (1 program options, 2 the selection's properties), bits
// 4 to 32 the objects pane (4 groups, 8 object library, 16 field list,
// 32 structure). Saved as "Properties" under the editor key's "OpenAuto".

namespace PanelPages {

constexpr int PropertiesGroup = 3;
constexpr int ObjectsGroup = 60;
constexpr int DefaultPropertiesPage = 2;
constexpr int DefaultObjectsPage = 8;

// The pages after a change: with replace the pages become pages; else
// without add their bits are removed; with add a bit of the properties
// group replaces that group and a bit of the objects group that group.
// An empty group then takes its default page.
int Merge(int current, int pages, bool add, bool replace);

// The pages ApplyPanelPages shows: without bit 1 and when no report window
// is active or none of the bits 2, 4, 16, 32 is set, the properties pane
// shows the program options (1).
int Effective(int pages, bool reportWindowActive);

} // namespace PanelPages
