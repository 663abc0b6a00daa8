#pragma once
// A step of a build or of a handler stands alone: an error in it ends that
// step, and the steps after it still run.

#include <exception>
#include <utility>

namespace sidepanel {

template <typename F> void step(F&& work)
{
    try {
        std::forward<F>(work)();
    } catch (const std::exception&) {
    }
}

} // namespace sidepanel
