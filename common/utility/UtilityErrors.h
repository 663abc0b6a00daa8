#pragma once
// Silent error reports. LogError never shows anything: it hands the error to
// a replaceable sink (the programs route it into their log file). The
// default sink writes a qWarning line.

#include <QString>

#include <functional>

namespace UtilityGlobal {

// number, description, source
using ErrorSink = std::function<void(int, const QString&, const QString&)>;

// Replaces the sink; an empty function restores the default. Returns the
// previous sink so a test can put it back.
ErrorSink setErrorSink(ErrorSink sink);

// Records an error without showing it. Flags: reserved, pass 0.
void LogError(int number, const QString& description, const QString& source, int flags = 0);

} // namespace UtilityGlobal
