// Steps that go on after an error: each failure is recorded once, under the
// procedure's name, and the next step runs.

#include "common/vb/ResumeNext.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// One call that reached the error sink: its error number, description and the source it was logged
// under.
struct Logged {
    int number;
    QString description;
    QString source;
};

// Collects what reaches the sink while it lives; puts the previous sink back.
class RecordingSink {
public:
    // The lambda captures this, so the recorder must stay where it was made while installed;
    // setErrorSink hands back the sink it replaces, kept in m_previous.
    RecordingSink()
        : m_previous(vb::setErrorSink([this](int number, const QString& description, const QString& source) {
              lines.push_back({number, description, source});
          }))
    {
    }
    // The destructor body runs before lines is destroyed, so the old sink is back before the
    // recorder's storage goes.
    ~RecordingSink() { vb::setErrorSink(std::move(m_previous)); }

    std::vector<Logged> lines;

private:
    vb::ErrorSink m_previous;
};

// A thrown type that is neither a std::exception nor a vb::Error, to reach the catch-all path.
struct NotAnException {};

TEST(ResumeNext, EveryKindOfFailureIsLoggedOnceUnderTheSourceAndTheNextStepRuns)
{
    struct Case {
        const char* what;
        std::function<void()> fail;
        int number;
        QString description;
    };
    // A vb::Error keeps its own number and description; a standard exception becomes
    // errInvalidCall with its what() text; any other type becomes errInvalidCall with the standard
    // description of 5; a failed CLng conversion throws errTypeMismatch.
    const Case cases[] = {
        {"vb error", [] { throw vb::Error(13, QStringLiteral("Type mismatch"), QStringLiteral("Engine.Read")); }, 13,
         QStringLiteral("Type mismatch")},
        {"standard exception", [] { throw std::runtime_error("disk gone"); }, vb::errInvalidCall, QStringLiteral("disk gone")},
        {"anything else", [] { throw NotAnException(); }, vb::errInvalidCall, vb::Error::standardDescription(5)},
        {"conversion", [] { vb::CLng(QStringLiteral("abc")); }, vb::errTypeMismatch, vb::Error::standardDescription(13)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recorder for each case, so lines holds only that case's log.
        RecordingSink sink;
        const vb::ResumeNext goOn(QStringLiteral("Report.Apply"));
        int ran = 0;
        // The call returns false when the step threw; the same object then runs the next step,
        // which returns true and logs nothing.
        EXPECT_FALSE(goOn(c.fail));
        EXPECT_TRUE(goOn([&] { ++ran; }));
        EXPECT_EQ(ran, 1);
        ASSERT_EQ(sink.lines.size(), 1u);
        EXPECT_EQ(sink.lines[0].number, c.number);
        EXPECT_EQ(sink.lines[0].description, c.description);
        // The source logged is the ResumeNext's name, not the one the thrown vb::Error carried
        // ("Engine.Read").
        EXPECT_EQ(sink.lines[0].source, QStringLiteral("Report.Apply"));
    }
}

TEST(ResumeNext, AStepThatRunsThroughLogsNothing)
{
    RecordingSink sink;
    int value = 0;
    EXPECT_TRUE(vb::ResumeNext(QStringLiteral("Report.Apply"))([&] { value = 7; }));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(sink.lines.empty());
}

TEST(ResumeNext, AHandlerTakesTheFailureInsteadOfTheLog)
{
    RecordingSink sink;
    std::vector<Logged> shown;
    // With a handler the failure goes to it, with the procedure's name as source, and the sink
    // gets nothing.
    const vb::ResumeNext goOn(QStringLiteral("Main.Init"), [&](const vb::Error& error, const QString& source) {
        shown.push_back({error.number(), error.description(), source});
    });
    EXPECT_FALSE(goOn([] { throw vb::Error(91); }));
    EXPECT_TRUE(sink.lines.empty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].number, 91);
    EXPECT_EQ(shown[0].source, QStringLiteral("Main.Init"));
}

TEST(ResumeNext, AFailingHandlerLeavesTheStepsErrorInTheLog)
{
    RecordingSink sink;
    // The handler's own exception does not escape the call; the sink gets the step's error 6, not
    // the handler's text.
    const vb::ResumeNext goOn(QStringLiteral("Main.Close"), [](const vb::Error&, const QString&) {
        throw std::runtime_error("no box");
    });
    EXPECT_FALSE(goOn([] { throw vb::Error(6); }));
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].number, 6);
    EXPECT_EQ(sink.lines[0].source, QStringLiteral("Main.Close"));
}

TEST(ResumeNext, AHandlerThatCatchesItselfLogsTheSameWay)
{
    RecordingSink sink;
    const vb::ResumeNext goOn(QStringLiteral("Panel.Refresh"));
    try {
        throw std::logic_error("broken");
    } catch (...) {
        // Called inside a catch block, handleCaught maps the exception in flight as the call
        // operator does: a logic_error becomes errInvalidCall with its what() text.
        goOn.handleCaught();
    }
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].number, vb::errInvalidCall);
    EXPECT_EQ(sink.lines[0].description, QStringLiteral("broken"));
    EXPECT_EQ(sink.lines[0].source, QStringLiteral("Panel.Refresh"));
}

TEST(ResumeNext, AFailingSinkStopsNothing)
{
    // A sink that throws: neither the step's failure nor a direct logError lets that exception
    // out, and the next step still runs; the replaced sink is put back at the end.
    const vb::ErrorSink previous = vb::setErrorSink([](int, const QString&, const QString&) {
        throw std::runtime_error("log full");
    });
    int ran = 0;
    const vb::ResumeNext goOn(QStringLiteral("Report.Apply"));
    EXPECT_FALSE(goOn([] { throw vb::Error(5); }));
    EXPECT_TRUE(goOn([&] { ++ran; }));
    EXPECT_EQ(ran, 1);
    EXPECT_NO_THROW(vb::logError(5, QStringLiteral("x"), QStringLiteral("Report.Apply")));
    vb::setErrorSink(previous);
}

TEST(ResumeNext, CaughtErrorKeepsAVbErrorWhole)
{
    try {
        throw vb::Error(30001, QStringLiteral("File not found"), QStringLiteral("Engine.Open"));
    } catch (...) {
        // caughtError turns an exception_ptr into a vb::Error; one that already is a vb::Error
        // keeps its number, description and source unchanged.
        const vb::Error error = vb::caughtError(std::current_exception());
        EXPECT_EQ(error.number(), 30001);
        EXPECT_EQ(error.description(), QStringLiteral("File not found"));
        EXPECT_EQ(error.source(), QStringLiteral("Engine.Open"));
    }
}

// Memory that runs out is told as such, not in the library's words.
TEST(ResumeNext, CaughtErrorTellsMemoryThatRanOut)
{
    try {
        // bad_alloc becomes number 7 with the standard description, not the library's what() text.
        throw std::bad_alloc();
    } catch (...) {
        const vb::Error error = vb::caughtError(std::current_exception());
        EXPECT_EQ(error.number(), 7);
        EXPECT_EQ(error.description(), vb::Error::standardDescription(7));
        EXPECT_FALSE(error.description().contains(QLatin1String("bad_alloc")));
    }
}

} // namespace
