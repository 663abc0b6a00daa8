#pragma once
// The error numbers the common controls raise, numbered as the platform's
// own controls number them, so callers can tell the errors apart.

namespace Controls {

constexpr int ErrInvalidCall = 5;
constexpr int errIndexOutOfBounds = 35600;
constexpr int errElementNotFound = 35601;
constexpr int errKeyNotUnique = 35602;

} // namespace Controls
