#pragma once
// Symbols that programs using the status library link against.

#include <QtGlobal>

#define HVSTAT_EXPORT Q_DECL_EXPORT
