#pragma once
// The program's own pictures and texts (compiled in as Qt resources under
// ":/media/<TYPE>/<id>"), read and decoded in memory, and the program icon.
//   JPG 1, 2, 8   splash picture per language number
//   RTF 1, 2, 8   licence agreement per language number
//   PNG "LOGO"    the about box's logo strip
//   ICON "A00"    the program icon, one picture per size under ICON/A00/

#include <QIcon>
#include <QPixmap>
#include <QString>

class QWidget;

namespace Globals {

// The resource's picture; an empty pixmap when it is missing or cannot be
// decoded.
QPixmap LoadResPicture(int id, const QString& resType);
QPixmap LoadResPicture(const QString& name, const QString& resType);
// The resource's bytes as text (UTF-8); "" when it is missing.
QString LoadResText(int id, const QString& resType);

// The icon group of that name with every size it carries; null when none.
QIcon LoadResIcon(const QString& iconResName);
// Gives the window and its top-level owner the icon; an icon that cannot
// be loaded is not set.
void SetWindowIcons(QWidget* window, const QString& iconResName);

// The first step of a window's load: the program icon and the product key
// and language properties (UtilityGlobal::InitializeForm with 3).
void PrepareForm(QWidget* form);

} // namespace Globals
