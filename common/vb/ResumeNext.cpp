/*
 * Keeps one replaceable error sink behind a mutex and turns caught exceptions into vb::Error
 * values. logError copies the sink under the lock and calls it outside, writing a qWarning line
 * when the sink is empty or throws. ResumeNext::handleCaught converts an exception with
 * caughtError, offers it to the handler, and logs it when there is no handler or the handler
 * throws.
 */
#include "common/vb/ResumeNext.h"

#include <new>

#include <QDebug>
#include <QMutex>

namespace vb {
namespace {

QMutex& sinkMutex()
{
    // Function-local statics are built on first use, so the mutex and the sink exist even when an
    // error is logged while other statics are still being initialised.
    static QMutex mutex;
    return mutex;
}

ErrorSink& currentSink()
{
    static ErrorSink sink;
    return sink;
}

void warn(int number, const QString& description, const QString& source) noexcept
{
    try {
        qWarning().noquote() << QStringLiteral("Error %1 in %2: %3").arg(number).arg(source, description);
    } catch (...) {
        // Nowhere left to write to.
    }
}

} // namespace

ErrorSink setErrorSink(ErrorSink sink)
{
    QMutexLocker lock(&sinkMutex());
    ErrorSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

void logError(int number, const QString& description, const QString& source) noexcept
{
    ErrorSink sink;
    {
        QMutexLocker lock(&sinkMutex());
        // A copy is taken so that a concurrent setErrorSink cannot destroy the function while it
        // runs.
        sink = currentSink();
    }
    if (!sink) {
        warn(number, description, source);
        return;
    }
    // Called outside the lock: a sink may itself log again.
    try {
        sink(number, description, source);
    } catch (...) {
        warn(number, description, source);
    }
}

Error caughtError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return e;
    } catch (const std::bad_alloc&) {
        // The description of error 7 comes from Error::standardDescription.
        return Error(7); // "Out of memory" in the user's language
    } catch (const std::exception& e) {
        return Error(errInvalidCall, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return Error(errInvalidCall);
    }
}

void ResumeNext::handleCaught(std::exception_ptr error) const noexcept
{
    try {
        const Error e = caughtError(error);
        if (m_onError) {
            try {
                m_onError(e, m_source);
                return;
            } catch (...) {
                // Not shown after all: the log keeps it.
            }
        }
        logError(e.number(), e.description(), m_source);
    } catch (...) {
        warn(errInvalidCall, QString(), m_source);
    }
}

} // namespace vb
