#pragma once
// The program icon of every program of the suite: an icon group compiled in
// as Qt resources under ":/media/ICON/<name>/", one picture per size.

#include <QIcon>
#include <QString>

class QWidget;

namespace HiresIcon {

// The icon group of that name with every size it carries; null when none.
QIcon LoadResIcon(const QString& iconResName);

// Gives the window and its top-level owner the icon in all its sizes; an
// icon that cannot be loaded is not set.
void SetWindowIcons(QWidget* window, const QString& iconResName);

} // namespace HiresIcon
