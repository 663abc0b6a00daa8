#pragma once
// Steps whose failure must not stop the next one ("On Error Resume Next" for
// one statement), and the one place errors go that are recorded rather than
// shown: a replaceable sink. The editor routes the sink into its log file;
// the default writes a qWarning line.
//
//     const vb::ResumeNext goOn(QStringLiteral("ReportEditor.ApplyOptions"));
//     goOn([&] { first(); });   // a failure is logged under the source ...
//     goOn([&] { second(); });  // ... and the next step runs

#include "common/vb/Variant.h"

#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace vb {

// number, description, source
using ErrorSink = std::function<void(int, const QString&, const QString&)>;

// Replaces the sink; an empty function restores the default. Returns the
// previous sink so a test can put it back.
ErrorSink setErrorSink(ErrorSink sink);

// Records an error without showing it. Never throws: a sink that fails
// leaves a qWarning line instead.
void logError(int number, const QString& description, const QString& source) noexcept;

// An exception as an Error: a vb::Error as it is, any other std::exception
// as error 5 with its text, anything else as error 5.
Error caughtError(std::exception_ptr error);

// Runs the steps of one procedure; source names it ("module.procedure").
class ResumeNext {
public:
    // Gets the error of a failed step and the source.
    using Handler = std::function<void(const Error&, const QString&)>;

    // A failed step is logged under the source.
    explicit ResumeNext(QString source) : m_source(std::move(source)) {}
    // A failed step goes to onError instead (which shows it, or logs it in
    // words of its own); when onError fails too, the step's error is logged.
    ResumeNext(QString source, Handler onError) : m_source(std::move(source)), m_onError(std::move(onError)) {}

    // Runs step. An error it raises is dealt with once (logged, or given to
    // the handler) and goes no further. Returns whether the step ran to its
    // end.
    template <typename Step>
    bool operator()(Step&& step) const noexcept
    {
        try {
            std::forward<Step>(step)();
            return true;
        } catch (...) {
            handleCaught(std::current_exception());
            return false;
        }
    }

    // Deals with an error as with that of a failed step; for a handler that
    // must catch it itself (a slot, a destructor, a step with a fallback).
    void handleCaught(std::exception_ptr error = std::current_exception()) const noexcept;

    const QString& source() const { return m_source; }

private:
    QString m_source;
    Handler m_onError;
};

} // namespace vb
