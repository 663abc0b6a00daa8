/*
 * Test fixtures for TablControl. makeControl builds a control, gives it an OwnSelection, loads
 * empty settings, then sets its type and geometry. Heard records the listener callbacks, and
 * visibleHandles and testPicture produce results a test can check. OwnSelection and Heard take the
 * control as their QObject parent, so each is freed together with its control.
 */
#include "TablControlTestSupport.h"

#include <QPainter>

#include <algorithm>

namespace TablControlTest {

OwnSelection::OwnSelection(TablControl& control)
    : QObject(&control)
{
    // The control reads its selection through this object from construction onward, so no other
    // selection has to be set for it.
    control.setSelectionModel(this);
}

void OwnSelection::SelectControl(const QString& name, bool selected)
{
    if (selected)
        m_names.insert(name);
    else
        m_names.remove(name);
    // The revision rises on every call, even when the name was already in or out, so each
    // SelectControl counts as a change for a reader comparing revisions.
    ++m_revision;
}

std::unique_ptr<TablControl> makeControl(int type, double width, double height, int index)
{
    auto control = std::make_unique<TablControl>();
    control->setIndex(index);
    // Not leaked: the selection is a QObject child of the control and dies with it.
    new OwnSelection(*control);
    control->ReadProperties(DesignControlSettings());
    control->setControlType(type);
    control->Move(0, 0, width, height);
    return control;
}

Heard::Heard(TablControl& control) : QObject(&control)
{
    control.setListener(this, this);
}

void Heard::controlMouse(TablControl&, Mouse what, int button, int shift, float x, float y)
{
    mouse.append({what, button, shift, x, y});
}

int Heard::count(Mouse what) const
{
    return int(std::count_if(mouse.begin(), mouse.end(), [what](const Press& p) { return p.what == what; }));
}

QList<int> visibleHandles(const TablControl& control)
{
    QList<int> numbers;
    for (size_t i = 0; i < control.Items().handles.size(); ++i)
        if (control.Items().handles[i].visible)
            numbers.append(int(i) + 1);
    return numbers;
}

QImage testPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // 3780 dots per metre is about 96 dots per inch, which gives the 15 twips a pixel the header
    // promises.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(QColor(40, 110, 200));
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, QColor(240, 180, 40));
    // Subtracting the half (width - width / 2) covers odd sizes. For a width of 7, the top-left
    // quarter is 3 wide and this one is 4, so the picture is filled edge to edge.
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, QColor(200, 60, 60));
    return image;
}

} // namespace TablControlTest
