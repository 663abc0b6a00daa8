#pragma once
// Silent error reports. LogError never shows anything: it hands the error to
// the sink of recorded errors (vb::setErrorSink; the editor routes it into
// its log file).

#include "common/vb/ResumeNext.h"

#include <QString>

namespace UtilityGlobal {

// number, description, source
using ErrorSink = vb::ErrorSink;

// Replaces the sink; an empty function restores the default. Returns the
// previous sink so a test can put it back.
ErrorSink setErrorSink(ErrorSink sink);

// Records an error without showing it. Flags: reserved, pass 0.
void LogError(int number, const QString& description, const QString& source, int flags = 0);

} // namespace UtilityGlobal
