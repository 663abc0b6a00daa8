/*
 * Combines the panel's page bit sets and picks the properties page shown, keeping at least one
 * page in each pane.
 */
#include "editor/sidepanel/PanelPages.h"

namespace PanelPages {

int Merge(int current, int pages, bool add, bool replace)
{
    int result = current;
    if (replace) {
        result = pages;
    } else if (!add) {
        result = current & ~pages;
    } else {
        // Adding 8 to 18 (2|16) swaps 16 for 8, giving 10.
        if (pages & PropertiesGroup)
            result = (result & ~PropertiesGroup) | (pages & PropertiesGroup);
        if (pages & ObjectsGroup)
            result = (result & ~ObjectsGroup) | (pages & ObjectsGroup);
    }
    if ((result & PropertiesGroup) == 0)
        result |= DefaultPropertiesPage;
    if ((result & ObjectsGroup) == 0)
        result |= DefaultObjectsPage;
    return result;
}

int Effective(int pages, bool reportWindowActive)
{
    constexpr int needsReport = 2 | 4 | 16 | 32;
    // Pages 10 (2|8) become 9 without an active report and stay 10 with one.
    if (pages != 0 && (pages & 1) == 0 && (!reportWindowActive || (pages & needsReport) == 0))
        return (pages & ~PropertiesGroup) | 1;
    return pages;
}

} // namespace PanelPages
