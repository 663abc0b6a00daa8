#pragma once
// Fading a window in and out through its opacity. A window is "layered"
// while its opacity is set below full; the last window handled and its
// layered state are remembered, so the style changes only when it must.

#include <functional>

class QWidget;

namespace shell {

// Sets the opacity (alpha 0..255) when layered; not layered makes the
// window plainly opaque.
void SetWindowAlpha(QWidget* window, int alpha, bool layered);
// Opacity 1, 1+step, ... up to 255 with a wait of delayMs after each (the
// event loop runs meanwhile), then plainly opaque. A step below 1 counts as 1.
void FadeIn(QWidget* form, int step, int delayMs);
// Opacity 255, 255-step, ... down to 1, then layered with opacity 0.
void FadeOut(QWidget* form, int step, int delayMs);
// Almost fully transparent until a fade-in starts.
void MakeTransparent(QWidget* form);

// Tests watch every opacity set: (window, alpha, layered). Returns the
// previous observer.
using FadeObserver = std::function<void(QWidget*, int alpha, bool layered)>;
FadeObserver SetFadeObserver(FadeObserver observer);
// How often the layered state of a window was switched (tests).
int LayeredStyleChanges();

} // namespace shell
