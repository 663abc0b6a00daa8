/*
 * Paints and places the shared look of the update windows. UpdatePicture and UpdateBackground draw
 * pixmaps with QPainter. SetUpdateBackground sizes a window from twips and puts the background
 * into its palette. AddUpdateHeading builds the framed picture, the name and the description
 * through TwipsLabel and PlaceTwips, each widget created as a child of the window it is given.
 */
#include "update/check/UpdatePictures.h"

#include "common/utility/UtilityWindows.h"

#include "common/vb/Units.h"

#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWidget>

QPixmap UpdatePicture()
{
    // A fixed 40 x 40 pixels, white behind the globe.
    QPixmap picture(40, 40);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // A globe with an arrow down into it: a new version from the network.
    QRadialGradient globe(QPointF(16, 14), 22);
    globe.setColorAt(0, QColor(150, 200, 245));
    globe.setColorAt(1, QColor(30, 100, 180));
    painter.setBrush(globe);
    painter.setPen(QPen(QColor(20, 70, 140), 1.2));
    // The globe's circle spans x 4 to 34 and y 6 to 36; the gradient's centre sits at its upper
    // left as a highlight.
    painter.drawEllipse(QRectF(4, 6, 30, 30));
    painter.setPen(QPen(QColor(255, 255, 255, 150), 1));
    painter.setBrush(Qt::NoBrush);
    // A narrow ellipse and a line at y 21 through the globe's middle draw a meridian and an
    // equator in translucent white.
    painter.drawEllipse(QRectF(12, 6, 14, 30));
    painter.drawLine(QPointF(4, 21), QPointF(34, 21));
    QPainterPath arrow;
    // The arrow's shaft runs from x 25 to 33 down to y 16, then its head widens to x 20 to 38 and
    // ends at (29, 27), over the globe's upper right.
    arrow.moveTo(25, 2);
    arrow.lineTo(33, 2);
    arrow.lineTo(33, 16);
    arrow.lineTo(38, 16);
    arrow.lineTo(29, 27);
    arrow.lineTo(20, 16);
    arrow.lineTo(25, 16);
    arrow.closeSubpath();
    painter.setPen(QPen(QColor(20, 110, 40), 1));
    painter.setBrush(QColor(60, 180, 80));
    painter.drawPath(arrow);
    return picture;
}

QPixmap UpdateBackground(const QSize& size)
{
    // At least 1 x 1, so an empty size still gives a pixmap that can be painted on.
    QPixmap picture(size.expandedTo(QSize(1, 1)));
    QPainter painter(&picture);
    // Top to bottom over the requested height: white into a pale blue.
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, QColor(255, 255, 255));
    fill.setColorAt(1, QColor(222, 232, 244));
    painter.fillRect(picture.rect(), fill);
    // A band along the left edge, behind the picture.
    QLinearGradient band(0, 0, 60, 0);
    band.setColorAt(0, QColor(196, 214, 236));
    band.setColorAt(1, QColor(196, 214, 236, 0));
    // The band fades from solid to transparent across its 60 pixels.
    painter.fillRect(QRect(0, 0, 60, size.height()), band);
    return picture;
}

void SetUpdateBackground(QWidget* window, int widthTwips, int heightTwips)
{
    const QSize size(vb::twipsToPixels(widthTwips), vb::twipsToPixels(heightTwips));
    // A fixed size keeps the window the same size as its background picture.
    window->setFixedSize(size);
    QPalette palette = window->palette();
    palette.setBrush(QPalette::Window, UpdateBackground(size));
    window->setPalette(palette);
    // So the widget paints the palette's Window brush, the picture, behind its children.
    window->setAutoFillBackground(true);
}

QFont UpdateFont(double points, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    // A fractional point size such as 14.25 is kept as given.
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QLabel* TwipsLabel(QWidget* parent, int left, int top, int width, int height)
{
    auto* created = new QLabel(parent);
    // Names and versions come from the update server: never markup.
    created->setTextFormat(Qt::PlainText);
    UtilityGlobal::PlaceTwips(created, left, top, width, height);
    return created;
}

UpdateHeading AddUpdateHeading(QWidget* window)
{
    UpdateHeading heading{};
    // A read-only line edit that takes no focus, used only for its frame; it lies 30 twips outside
    // the picture label on each side (150 against 180, 660 against 600).
    heading.border = new QLineEdit(window);
    heading.border->setReadOnly(true);
    heading.border->setFocusPolicy(Qt::NoFocus);
    UtilityGlobal::PlaceTwips(heading.border, 150, 180, 660, 660);
    heading.picture = TwipsLabel(window, 180, 210, 600, 600);
    heading.picture->setPixmap(UpdatePicture());
    heading.picture->setAlignment(Qt::AlignCenter);
    // The name and the description start at 1110 twips, to the right of the frame, which ends at
    // 810.
    heading.name = TwipsLabel(window, 1110, 210, 3315, 375);
    heading.name->setFont(UpdateFont(14.25, true));
    heading.description = TwipsLabel(window, 1110, 660, 5415, 870);
    heading.description->setFont(UpdateFont(9.75));
    heading.description->setWordWrap(true);
    heading.description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return heading;
}
