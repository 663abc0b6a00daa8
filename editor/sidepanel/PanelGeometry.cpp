/*
 * Computes every side-panel rectangle from the panel's size, the panes' visibility, the stored
 * split and the splitter drag, in one pass from the outer panel to the inner pages. The split is
 * fitted to the room first, the properties pane takes it as its height, and the objects pane fills
 * what remains below an 8-pixel gap. Each pane's page controls are then placed in its tab strip's
 * client area. The result's PanelSplit is the input's, except while dragging, when it follows the
 * dragged height.
 */
#include "editor/sidepanel/PanelGeometry.h"

#include "common/vb/Units.h"

#include <algorithm>
#include <cmath>

namespace PanelGeometry {

QRect TabClient(int width, int height, int tabHeight)
{
    // The page frame below the tabs, two pixels inside the strip's border.
    return QRect(2 * vb::TwipsPerPixel, tabHeight + vb::TwipsPerPixel, width - 4 * vb::TwipsPerPixel,
                 height - tabHeight - 3 * vb::TwipsPerPixel);
}

Result Compute(const Input& in)
{
    Result r;
    r.PanelSplit = in.PanelSplit;
    const int width = in.Width;
    const int height = in.Height;

    // The panel (picInfo Resize).
    const int paneWidth = width - 2 * PaneLeft;
    // The split was set for a larger panel (another screen, a larger
    // window): it is shown within this one, each pane keeping its tabs and
    // a few rows, and comes back when the panel grows again.
    int split = in.PanelSplit;
    if (in.TopVisible && in.BottomVisible) {
        // The height both panes can share: the panel minus its top margin, the 8-pixel gap and a
        // 3-pixel bottom margin.
        const int room = height - PaneTop - 8 * vb::TwipsPerPixel - 3 * vb::TwipsPerPixel;
        const int minTop = in.TabHeightProps + 40 * vb::TwipsPerPixel;
        const int minBottom = in.TabHeightObjects + in.ToolbarHeight + 40 * vb::TwipsPerPixel;
        if (room < minTop + minBottom)
            split = std::max(0, room * minTop / std::max(1, minTop + minBottom));
        else
            split = std::clamp(split, minTop, room - minBottom);
    }
    // Without the objects pane, the properties pane takes the whole height, whatever the split.
    int topHeight = in.BottomVisible ? split : height - PaneTop - 3 * vb::TwipsPerPixel;
    if (in.SplitterDragging)
        topHeight = in.DraggedTopHeight;
    r.picTop = QRect(PaneLeft, PaneTop, paneWidth, topHeight);
    r.fraImagesVisible = in.TopVisible && in.BottomVisible;
    r.linPropsHorz = QLine(0, height - vb::TwipsPerPixel, width - vb::TwipsPerPixel, height - vb::TwipsPerPixel);
    r.linPropsVert = QLine(width - vb::TwipsPerPixel, 0, width - vb::TwipsPerPixel, height);

    // The properties pane (picTop Resize).
    int bottomTop = PaneTop;
    if (in.TopVisible) {
        r.tbsProps = QRect(0, 0, paneWidth, topHeight);
        const QRect client = TabClient(paneWidth, topHeight, in.TabHeightProps);
        r.fraAll = QRect(client.left() - 3 * vb::TwipsPerPixel, client.top(), client.width() + 4 * vb::TwipsPerPixel,
                         client.height());
        r.fraProps = QRect(0, -vb::TwipsPerPixel, r.fraAll.width(), r.fraAll.height() + vb::TwipsPerPixel);
        if (in.SplitterDragging)
            r.PanelSplit = int(std::lround(double(topHeight)));
        // A hidden properties pane leaves bottomTop at PaneTop, so the objects pane starts at the
        // top.
        bottomTop = PaneTop + (in.SplitterDragging ? r.PanelSplit : split) + 8 * vb::TwipsPerPixel;
    }
    r.picBottom = QRect(PaneLeft, bottomTop, paneWidth, height - bottomTop - 3 * vb::TwipsPerPixel);
    // The handle's left edge sits at mid-width, and its top one pixel above the gap.
    r.fraImages = QRect(width / 2, PaneTop + topHeight - vb::TwipsPerPixel, HandleWidth, HandleHeight);

    // The objects pane (picBottom Resize).
    const int bottomHeight = r.picBottom.height();
    r.tbsObjects = QRect(0, 0, paneWidth, bottomHeight);
    const QRect client = TabClient(paneWidth, bottomHeight, in.TabHeightObjects);
    r.shpProps = QRect(0, in.LabObjectsHeight + vb::TwipsPerPixel, in.GridCaptionLeft - vb::TwipsPerPixel,
                       bottomHeight);
    r.lvwFieldList = QRect(client.left() - 3 * vb::TwipsPerPixel, client.top(), client.width() + 3 * vb::TwipsPerPixel,
                           client.height());
    r.tlbObjects = QRect(r.lvwFieldList.left(), client.top(), r.lvwFieldList.width() + vb::TwipsPerPixel,
                         in.ToolbarHeight);
    r.tlbGroups = r.tlbObjects;
    // The library tree and the groups list sit below the toolbar and end where the field list
    // ends.
    const int listTop = r.lvwFieldList.top() + in.ToolbarHeight;
    r.tvwObjectList = QRect(r.lvwFieldList.left(), listTop, r.lvwFieldList.width(),
                            r.lvwFieldList.top() + r.lvwFieldList.height() - listTop);
    r.lvwGroups = r.tvwObjectList;
    r.stcControls = QRect(client.left() - 4 * vb::TwipsPerPixel, client.top() - 2 * vb::TwipsPerPixel,
                          client.width() + 6 * vb::TwipsPerPixel, client.height() + 4 * vb::TwipsPerPixel);
    return r;
}

} // namespace PanelGeometry
