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

} // namespace Globals
