/*
 * Sets a window's opacity for fades. The last window handled and whether it was layered are kept
 * in file-wide state, so a switch of the layered state happens, and is counted, only when it
 * changes. FadeIn and FadeOut step the opacity through SetWindowAlpha, waiting with the event loop
 * running between steps. A QPointer ends the loop if the window is closed meanwhile. An installed
 * observer sees every opacity set.
 */
#include "editor/shell/Fades.h"

#include "common/utility/UtilityWindows.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {

QPointer<QWidget> g_lastWindow;
bool g_lastLayered = false;
int g_styleChanges = 0;
shell::FadeObserver g_observer;

} // namespace

namespace shell {

void SetWindowAlpha(QWidget* window, int alpha, bool layered)
{
    if (!window)
        return;
    if (window != g_lastWindow) {
        g_lastWindow = window;
        // For a new window the remembered state is set to the opposite, so its first call always
        // counts as a switch: a first call with layered true finds false remembered and counts one
        // change.
        g_lastLayered = !layered;
    }
    if (layered != g_lastLayered) {
        ++g_styleChanges;
        g_lastLayered = layered;
        // Leaving the layered state puts opacity back to full, since later calls without layering
        // set no opacity.
        if (!layered)
            window->setWindowOpacity(1.0);
    }
    if (layered)
        window->setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0);
    if (g_observer)
        g_observer(window, alpha, layered);
}

void FadeIn(QWidget* form, int step, int delayMs)
{
    // The wait runs the event loop, which may close the window meanwhile.
    QPointer<QWidget> window(form);
    step = std::max(step, 1);
    // The last step may fall short of 255: with step 100, alpha runs 1, 101, 201 and stops at 301.
    // The opaque call after the loop covers that.
    for (int a = 1; a <= 255 && window; a += step) {
        SetWindowAlpha(window, a, true);
        UtilityGlobal::WaitMilliseconds(delayMs, true);
    }
    if (window)
        SetWindowAlpha(window, 0, false);
}

void FadeOut(QWidget* form, int step, int delayMs)
{
    QPointer<QWidget> window(form);
    step = std::max(step, 1);
    for (int a = 255; a >= 1 && window; a -= step) {
        SetWindowAlpha(window, a, true);
        UtilityGlobal::WaitMilliseconds(delayMs, true);
    }
    // Ends layered at alpha 0, so the window stays fully transparent.
    if (window)
        SetWindowAlpha(window, 0, true);
}

void MakeTransparent(QWidget* form)
{
    // Alpha 1 gives an opacity of 1/255.
    SetWindowAlpha(form, 1, true);
}

FadeObserver SetFadeObserver(FadeObserver observer)
{
    FadeObserver previous = std::move(g_observer);
    g_observer = std::move(observer);
    return previous;
}

int LayeredStyleChanges()
{
    return g_styleChanges;
}

} // namespace shell
