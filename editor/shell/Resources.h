#pragma once
// The program's own pictures and texts (compiled in as Qt resources under
// ":/media/<TYPE>/<id>"), read and decoded in memory, and the program icon.
//   JPG 1, 2, 8   splash picture per language number
//   RTF 1, 2, 8   licence agreement per language number
//   PNG "LOGO"    the about box's logo strip
//   ICON "A00"    the program icon, one picture per size under ICON/A00/

#include "common/hiresicon/HiresIcon.h"

#include <QIcon>
#include <QPixmap>
#include <QString>

class QWidget;

namespace shell {

// The resource's picture; an empty pixmap when it is missing or cannot be
// decoded.
QPixmap LoadResPicture(int id, const QString& resType);
QPixmap LoadResPicture(const QString& name, const QString& resType);
// The resource's bytes as text (UTF-8); "" when it is missing.
QString LoadResText(int id, const QString& resType);

// The program icon, shared with the update installer.
using HiresIcon::LoadResIcon;
using HiresIcon::SetWindowIcons;

// The first step of a window's load: the program icon and the product key
// and language properties (UtilityGlobal::InitializeForm with 3).
void PrepareForm(QWidget* form);

} // namespace shell
