/*
 * Saves and restores window placement in the registry under <key>\Positions\Forms\<name>. Position
 * and size are stored in twips, and the maximised and minimised flags as 16-bit numbers.
 * RestoreWindowPlacement records the flags it read in one static StoredState, which GetStateValue
 * answers from afterwards, and it may hand the window to MaximizeWindow. PlaceTwips and
 * GetClientSize convert between twips at the interface and widget pixels.
 */
#include "common/utility/UtilityWindows.h"

#include "common/utility/UtilityRegistry.h"
#include "common/vb/Units.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace UtilityGlobal {
namespace {

struct StoredState {
    bool maximized = false;
    bool minimized = false;
};

StoredState& lastState()
{
    static StoredState state;
    return state;
}

QString placementKey(const QString& key, const QString& name)
{
    return key + QStringLiteral("\\Positions\\Forms\\") + name;
}

// A window whose title bar no screen shows cannot be reached by the user.
QPoint onAScreen(const QRect& frame)
{
    // The title bar is taken as a 30-pixel strip at least 1 pixel wide. If no screen's available
    // area touches it, for example for a window saved on a monitor since removed, the window goes
    // to the primary screen's top-left, or to 0,0 when there is no screen.
    const QRect titleBar(frame.topLeft(), QSize(qMax(frame.width(), 1), 30));
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(titleBar))
            return frame.topLeft();
    }
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->availableGeometry().topLeft() : QPoint(0, 0);
}

} // namespace

bool SaveWindowPlacement(QWidget* window, const QString& name, qint64 hive, const QString& key)
{
    if (!window)
        return false;
    const QString k = placementKey(key, name);
    // The normal geometry survives a maximised or minimised state.
    const QRect normal = window->isMaximized() || window->isMinimized() ? window->normalGeometry() : window->geometry();
    // Left and Top are the frame position, the value move() takes back on restore. Width and
    // Height are the client size that resize() takes.
    const QPoint framePos = window->isMaximized() || window->isMinimized() ? normal.topLeft() : window->pos();
    // Because ok accumulates with &=, every value is still written after one write fails, and the
    // result is false if any write failed.
    bool ok = true;
    ok &= WriteRegistryValue(hive, k, QStringLiteral("Left"), qint32(vb::pixelsToTwipsInt(framePos.x())));
    ok &= WriteRegistryValue(hive, k, QStringLiteral("Top"), qint32(vb::pixelsToTwipsInt(framePos.y())));
    ok &= WriteRegistryValue(hive, k, QStringLiteral("Width"), qint32(vb::pixelsToTwipsInt(normal.width())));
    ok &= WriteRegistryValue(hive, k, QStringLiteral("Height"), qint32(vb::pixelsToTwipsInt(normal.height())));
    ok &= WriteRegistryValue(hive, k, QStringLiteral("Maximized"), qint16(window->isMaximized() ? 1 : 0));
    ok &= WriteRegistryValue(hive, k, QStringLiteral("Minimized"), qint16(window->isMinimized() ? 1 : 0));
    return ok;
}

bool RestoreWindowPlacement(QWidget* window, const QString& name, qint64 hive, const QString& key, bool flag)
{
    // Cleared first, so after a missing key GetStateValue reports neither maximised nor minimised.
    lastState() = StoredState();
    const QString k = placementKey(key, name);
    if (!RegistryKeyExists(hive, k))
        return false;
    lastState().maximized = ReadRegistryInteger(hive, k, QStringLiteral("Maximized"), 0) != 0;
    lastState().minimized = ReadRegistryInteger(hive, k, QStringLiteral("Minimized"), 0) != 0;
    // A null window still has its flags read, for GetStateValue.
    if (!window)
        return true;
    const int left = vb::twipsToPixels(ReadRegistryLong(hive, k, QStringLiteral("Left"), 0));
    const int top = vb::twipsToPixels(ReadRegistryLong(hive, k, QStringLiteral("Top"), 0));
    const int width = vb::twipsToPixels(ReadRegistryLong(hive, k, QStringLiteral("Width"), 0));
    const int height = vb::twipsToPixels(ReadRegistryLong(hive, k, QStringLiteral("Height"), 0));
    // A missing Width or Height reads as 0 and keeps the current size. A missing Left or Top reads
    // as 0.
    if (width > 0 && height > 0)
        window->resize(width, height);
    // Only top-level windows are pulled onto a screen; child widgets are placed as stored.
    if (window->isWindow())
        window->move(onAScreen(QRect(QPoint(left, top), window->size())));
    else
        window->move(left, top);
    if (flag) {
        // Maximised wins when both flags are stored.
        if (lastState().maximized)
            MaximizeWindow(window);
        else if (lastState().minimized)
            window->setWindowState(window->windowState() | Qt::WindowMinimized);
    }
    return true;
}

void MaximizeWindow(QWidget* window)
{
    if (!window)
        return;
    if (window->isWindow()) {
        if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
            window->setGeometry(screen->availableGeometry());
    }
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

// Answers from the last RestoreWindowPlacement, not from any window. Names match
// case-insensitively, and any other name gives false.
bool GetStateValue(const QString& name)
{
    if (name.compare(QStringLiteral("Maximized"), Qt::CaseInsensitive) == 0)
        return lastState().maximized;
    if (name.compare(QStringLiteral("Minimized"), Qt::CaseInsensitive) == 0)
        return lastState().minimized;
    return false;
}

void PlaceTwips(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(vb::twipsToPixels(QRect(left, top, width, height)));
}

QSize GetClientSize(QWidget* window)
{
    // A null window gives QSize(), which is invalid (-1 by -1). The size returned is the contents
    // rectangle, inside the contents margins.
    if (!window)
        return QSize();
    const QSize pixels = window->contentsRect().size();
    return QSize(vb::pixelsToTwipsInt(pixels.width()), vb::pixelsToTwipsInt(pixels.height()));
}

QSize GetClientSize(QWidget* window, QSize& size)
{
    size = GetClientSize(window);
    return size;
}

} // namespace UtilityGlobal
