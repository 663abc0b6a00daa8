#pragma once
// Applying the editor options is a row of independent steps: a step that
// fails (a missing control, a value it does not take) is skipped and the
// next one runs; nothing reaches the caller.

namespace Globals {

template <typename Step>
void RunOptionStep(Step&& step) noexcept
{
    try {
        step();
    } catch (...) {
    }
}

// Any other row of independent steps whose failures go unreported (the
// main window's load, resize, unload and menu updates).
template <typename Step>
void SkipFailedStep(Step&& step) noexcept
{
    RunOptionStep(static_cast<Step&&>(step));
}

} // namespace Globals
