/*
 * Builds one multi-size icon from every file in a resource folder, taken in name order, and sets
 * it on a window and on the outermost window above it.
 */
#include "common/hiresicon/HiresIcon.h"

#include <QDir>
#include <QWidget>

namespace HiresIcon {

QIcon LoadResIcon(const QString& iconResName)
{
    QIcon icon;
    // A missing folder lists no files, so the icon stays null and SetWindowIcons sets nothing.
    const QDir folder(QStringLiteral(":/media/ICON/") + iconResName);
    for (const QString& entry : folder.entryList(QDir::Files, QDir::Name))
        icon.addFile(folder.filePath(entry));
    return icon;
}

void SetWindowIcons(QWidget* window, const QString& iconResName)
{
    if (!window)
        return;
    const QIcon icon = LoadResIcon(iconResName);
    if (icon.isNull())
        return;
    window->setWindowIcon(icon);
    // Climbs parent windows until one has no parent; that top-level owner gets the icon too,
    // unless it is the window itself.
    QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    while (owner && owner->parentWidget())
        owner = owner->parentWidget()->window();
    if (owner && owner != window)
        owner->setWindowIcon(icon);
}

} // namespace HiresIcon
