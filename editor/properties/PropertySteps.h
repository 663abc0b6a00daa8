#pragma once
// The property model runs its procedures step by step: a failing step is
// logged or shown, and the next one runs.

#include "common/vb/Variant.h"

#include <QString>

#include <exception>
#include <functional>

namespace PropertySteps {

// The error a failing step raised, as a vb::Error (other exceptions become
// error 5 with their text).
vb::Error CaughtError(std::exception_ptr error);

// Runs step; a failure goes to the editor log under procName.
void Logged(const char* procName, const std::function<void()>& step);
// Runs step; a failure is shown in the runtime-error box, except error 49.
void Shown(const char* procName, const std::function<void()>& step);

} // namespace PropertySteps
