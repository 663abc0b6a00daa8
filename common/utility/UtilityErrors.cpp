/*
 * Thin forwarders to the vb error sink; LogError ignores its flags argument.
 */
#include "common/utility/UtilityErrors.h"

namespace UtilityGlobal {

ErrorSink setErrorSink(ErrorSink sink)
{
    return vb::setErrorSink(std::move(sink));
}

void LogError(int number, const QString& description, const QString& source, int /*flags*/)
{
    vb::logError(number, description, source);
}

} // namespace UtilityGlobal
