#pragma once

// The pictures of the editor's toolbars and menus, addressed like the image
// strips they replace: a strip and an index within it.

#include <QIcon>
#include <QList>
#include <QString>

namespace ImageStrips {

enum class Strip { Main, Format, Toolbox, Groups, Objects, ShowPos };

// The picture at that index of the strip: the desktop theme's icon when the
// theme has one under the standard name, else our own. Null for an index the
// strip does not define.
QIcon Icon(Strip strip, int index);

// The indices the strip defines, ascending.
QList<int> Indices(Strip strip);

// Our own picture only, never the theme's: for tests and for a uniform look.
QIcon OwnIcon(Strip strip, int index);

// The standard theme name of that picture, empty when it has none (or the
// index is undefined).
QString ThemeName(Strip strip, int index);

namespace detail {
// The theme's icon of that name, or `own` when the name is empty or the
// theme does not know it.
QIcon ThemedOrOwn(const QString& themeName, const QIcon& own);
// The resource path of the SVG behind an own picture, empty when undefined.
QString SvgPath(Strip strip, int index);
} // namespace detail

} // namespace ImageStrips
