#include "TablControlItems.h"

namespace TablControlItems {

namespace {

Items makeDesignDefaults()
{
    using namespace TablControlTypes;
    Items items;
    items.border.rect = QRect(0, 0, 555, 285);
    items.border.backStyle = 0;
    items.text.rect = QRect(0, 0, 1275, 285);
    items.text.font = QFont(QStringLiteral("DejaVu Sans"), 8);
    items.line.from = QPoint(270, 270);
    items.line.to = QPoint(810, 720);
    items.picture.rect = QRect(360, 90, 555, 375);
    items.shadow.backStyle = 1;
    items.shadow.backColor = Black;
    items.shadow.borderColor = Black;
    for (auto& handle : items.handles)
        handle.rect = QRect(0, 0, HandleSize, HandleSize);
    return items;
}

} // namespace

const Items& Items::designDefaults()
{
    // Made once: each control starts from a copy, which shares the font
    // until the control sets its own.
    static const Items defaults = makeDesignDefaults();
    return defaults;
}

} // namespace TablControlItems
