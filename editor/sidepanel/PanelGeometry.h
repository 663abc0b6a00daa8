#pragma once
// The places of the side panel's parts, in twips of their parents, as the
// panel lays itself out: the properties pane (picTop) over the objects pane
// (picBottom), 8 pixels apart, with the splitter handle across the gap;
// the tab strips fill their panes and the page controls their strips'
// client areas. One plain function so that the layout can be checked
// without widgets.

#include <QLine>
#include <QRect>

namespace PanelGeometry {

// Design places of the panes and the handle's size.
constexpr int PaneLeft = 60;
constexpr int PaneTop = 45;
constexpr int HandleWidth = 315;
constexpr int HandleHeight = 120;

struct Input {
    int Width = 0;  // picInfo
    int Height = 0; // picInfo
    bool TopVisible = true;
    bool BottomVisible = true;
    int PanelSplit = 0;
    // While the splitter is dragged the pane's height leads and PanelSplit
    // follows it.
    bool SplitterDragging = false;
    int DraggedTopHeight = 0;
    // Client areas of the two tab strips (relative to the strip at 0, 0,
    // for the strip's size given by the pane), as functions of that size.
    int TabHeightProps = 0;
    int TabHeightObjects = 0;
    int GridCaptionLeft = 0; // left of the grid's caption column
    int LabObjectsHeight = 0;
    int ToolbarHeight = 0;
};

struct Result {
    int PanelSplit = 0;
    QRect picTop, picBottom;
    bool fraImagesVisible = false;
    QRect fraImages;
    QLine linPropsHorz, linPropsVert;
    // Properties pane, relative to picTop (fraProps relative to fraAll).
    QRect tbsProps, fraAll, fraProps;
    // Objects pane, relative to picBottom.
    QRect tbsObjects, shpProps, lvwFieldList, tlbObjects, tlbGroups, tvwObjectList, lvwGroups, stcControls;
};

// The client area of a tab strip of that size with tabs that high.
QRect TabClient(int width, int height, int tabHeight);

Result Compute(const Input& in);

} // namespace PanelGeometry
