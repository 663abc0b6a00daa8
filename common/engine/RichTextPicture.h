#pragma once
// A rich-text field's picture for the design view, painted by the page
// painter itself so that the surface shows the text as a page prints it.

#include <QImage>
#include <QSize>
#include <QString>

namespace engine {

// A rich (or plain) text laid out for a box of `box` twips and painted as a
// page paints it, one pixel for each pixel's twips, on a transparent
// picture the box's size. Null for an empty text or box.
QImage richTextPicture(const QString& text, const QSize& box);

} // namespace engine
