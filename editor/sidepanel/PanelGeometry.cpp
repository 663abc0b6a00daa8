#include "editor/sidepanel/PanelGeometry.h"

#include <algorithm>
#include <cmath>

namespace PanelGeometry {

QRect TabClient(int width, int height, int tabHeight)
{
    // The page frame below the tabs, two pixels inside the strip's border.
    return QRect(2 * Px, tabHeight + Px, width - 4 * Px, height - tabHeight - 3 * Px);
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
        const int room = height - PaneTop - 8 * Px - 3 * Px;
        const int minTop = in.TabHeightProps + 40 * Px;
        const int minBottom = in.TabHeightObjects + in.ToolbarHeight + 40 * Px;
        if (room < minTop + minBottom)
            split = std::max(0, room * minTop / std::max(1, minTop + minBottom));
        else
            split = std::clamp(split, minTop, room - minBottom);
    }
    int topHeight = in.BottomVisible ? split : height - PaneTop - 3 * Px;
    if (in.SplitterDragging)
        topHeight = in.DraggedTopHeight;
    r.picTop = QRect(PaneLeft, PaneTop, paneWidth, topHeight);
    r.fraImagesVisible = in.TopVisible && in.BottomVisible;
    r.linPropsHorz = QLine(0, height - Px, width - Px, height - Px);
    r.linPropsVert = QLine(width - Px, 0, width - Px, height);

    // The properties pane (picTop Resize).
    int bottomTop = PaneTop;
    if (in.TopVisible) {
        r.tbsProps = QRect(0, 0, paneWidth, topHeight);
        const QRect client = TabClient(paneWidth, topHeight, in.TabHeightProps);
        r.fraAll = QRect(client.left() - 3 * Px, client.top(), client.width() + 4 * Px, client.height());
        r.fraProps = QRect(0, -Px, r.fraAll.width(), r.fraAll.height() + Px);
        if (in.SplitterDragging)
            r.PanelSplit = int(std::lround(double(topHeight)));
        bottomTop = PaneTop + (in.SplitterDragging ? r.PanelSplit : split) + 8 * Px;
    }
    r.picBottom = QRect(PaneLeft, bottomTop, paneWidth, height - bottomTop - 3 * Px);
    r.fraImages = QRect(width / 2, PaneTop + topHeight - Px, HandleWidth, HandleHeight);

    // The objects pane (picBottom Resize).
    const int bottomHeight = r.picBottom.height();
    r.tbsObjects = QRect(0, 0, paneWidth, bottomHeight);
    const QRect client = TabClient(paneWidth, bottomHeight, in.TabHeightObjects);
    r.shpProps = QRect(0, in.LabObjectsHeight + Px, in.GridCaptionLeft - Px, bottomHeight);
    r.lvwFieldList = QRect(client.left() - 3 * Px, client.top(), client.width() + 3 * Px, client.height());
    r.tlbObjects = QRect(r.lvwFieldList.left(), client.top(), r.lvwFieldList.width() + Px, in.ToolbarHeight);
    r.tlbGroups = r.tlbObjects;
    const int listTop = r.lvwFieldList.top() + in.ToolbarHeight;
    r.tvwObjectList = QRect(r.lvwFieldList.left(), listTop, r.lvwFieldList.width(),
                            r.lvwFieldList.top() + r.lvwFieldList.height() - listTop);
    r.lvwGroups = r.tvwObjectList;
    r.stcControls = QRect(client.left() - 4 * Px, client.top() - 2 * Px, client.width() + 6 * Px, client.height() + 4 * Px);
    return r;
}

} // namespace PanelGeometry
