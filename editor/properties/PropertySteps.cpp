/*
 * Runs one property-model step and turns whatever it throws into a vb::Error, which is either
 * logged or shown, so the caller's next step still runs.
 */
#include "editor/properties/PropertySteps.h"

#include "editor/shell/EditorLog.h"
#include "editor/shell/RuntimeErrorBox.h"

namespace PropertySteps {

namespace {
constexpr int ErrBadDllCallingConvention = 49; // passed over silently by writes
}

vb::Error CaughtError(std::exception_ptr error)
{
    try {
        // Rethrowing lets each catch clause pick out the exception's type; a throw that is not a
        // std::exception becomes errInvalidCall with no text.
        std::rethrow_exception(error);
    } catch (const vb::Error& e) {
        return e;
    } catch (const std::exception& e) {
        return vb::Error(vb::errInvalidCall, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return vb::Error(vb::errInvalidCall);
    }
}

void Logged(const char* procName, const std::function<void()>& step)
{
    try {
        step();
    } catch (...) {
        Globals::LogProcError(QString::fromLatin1(procName), CaughtError(std::current_exception()));
    }
}

void Shown(const char* procName, const std::function<void()>& step)
{
    try {
        step();
    } catch (...) {
        const vb::Error error = CaughtError(std::current_exception());
        if (error.number() == ErrBadDllCallingConvention)
            return;
        // The error's own source wins; procName only labels an error that came without one.
        const QString source = error.source().isEmpty() ? QString::fromLatin1(procName) : error.source();
        Globals::ShowRuntimeError(error.number(), error.description(), source);
    }
}

} // namespace PropertySteps
