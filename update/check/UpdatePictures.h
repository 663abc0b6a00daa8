#pragma once
// The look the update dialog and the installer window share: the painted
// pictures (the 40 x 40 pixel picture beside the program's name and the
// window background), the fonts, and the heading with picture, name and
// description, placed in twips.

#include <QFont>
#include <QPixmap>
#include <QSize>

class QLabel;
class QLineEdit;
class QWidget;

QPixmap UpdatePicture();
QPixmap UpdateBackground(const QSize& size);

// Gives a window the background picture, at its client size in twips.
void SetUpdateBackground(QWidget* window, int widthTwips, int heightTwips);

// Tahoma (or the font the system puts in its place) in points.
QFont UpdateFont(double points, bool bold = false);
// A label of the window at a position and size in twips; it shows plain
// text.
QLabel* TwipsLabel(QWidget* parent, int left, int top, int width, int height);

// The heading of both windows: the picture in its frame, the program's name
// and its description.
struct UpdateHeading {
    QLineEdit* border;
    QLabel* picture;
    QLabel* name;
    QLabel* description;
};
UpdateHeading AddUpdateHeading(QWidget* window);
