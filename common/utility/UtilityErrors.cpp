#include "common/utility/UtilityErrors.h"

#include <QDebug>
#include <QMutex>

namespace UtilityGlobal {
namespace {

QMutex& sinkMutex()
{
    static QMutex mutex;
    return mutex;
}

ErrorSink& currentSink()
{
    static ErrorSink sink;
    return sink;
}

} // namespace

ErrorSink setErrorSink(ErrorSink sink)
{
    QMutexLocker lock(&sinkMutex());
    ErrorSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

void LogError(int number, const QString& description, const QString& source, int /*flags*/)
{
    ErrorSink sink;
    {
        QMutexLocker lock(&sinkMutex());
        sink = currentSink();
    }
    // Called outside the lock: a sink may itself log again.
    if (sink)
        sink(number, description, source);
    else
        qWarning().noquote() << QStringLiteral("Error %1 in %2: %3").arg(number).arg(source, description);
}

} // namespace UtilityGlobal
