#pragma once
// The engine properties that travel with a control of each type when the
// object library stores it as a reusable entry.

#include <QStringList>

namespace shell {

// The names (engine spelling, mixed case) for controlType, in a fixed order
// that is always a selection from ControlPropertyNamesAll(). A type without
// a list of its own (104, negative numbers, ...) gives the full list. Every
// call returns a fresh list.
QStringList ControlPropertyNames(qint32 controlType);

// The full list (47 names).
QStringList ControlPropertyNamesAll();

} // namespace shell
