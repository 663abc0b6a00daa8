/*
 * Runs the registered Google Benchmark benchmarks through a reporter that forwards everything to
 * the default display reporter while recording runs that reported errors. RunBenchmarks parses the
 * benchmark flags, runs the benchmarks and shuts the library down. RunWidgetBenchmarks first
 * creates a QApplication. Both give exit code 1 when no benchmark matched or any run failed.
 */
#include "common/testsupport/BenchMain.h"

#include <QApplication>

#include <iostream>
#include <set>
#include <vector>

namespace testsupport {
namespace {

// Shows every run through the reporter the command line chose and keeps
// the names of the runs that reported an error.
class FailureCollector : public benchmark::BenchmarkReporter {
public:
    // The wrapped reporter is not owned and must outlive the collector.
    explicit FailureCollector(benchmark::BenchmarkReporter& shown) : m_shown(shown) {}

    bool ReportContext(const Context& context) override { return m_shown.ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The set keeps failures sorted and merges repeated runs that share a name and message.
        for (const Run& run : runs)
            if (run.error_occurred)
                m_failed.insert(run.benchmark_name() + ": " + run.error_message);
        m_shown.ReportRuns(runs);
    }
    void Finalize() override { m_shown.Finalize(); }

    const std::set<std::string>& Failed() const { return m_failed; }

private:
    benchmark::BenchmarkReporter& m_shown;
    std::set<std::string> m_failed;
};

} // namespace

int RunMatchingBenchmarks(const std::string& filter)
{
    // The library keeps the reporter it makes here for the whole process.
    benchmark::BenchmarkReporter* shown = benchmark::CreateDefaultDisplayReporter();
    FailureCollector collector(*shown);
    // With no filter argument, the library uses the filter taken from the command line.
    const size_t matched = filter.empty() ? benchmark::RunSpecifiedBenchmarks(&collector)
                                          : benchmark::RunSpecifiedBenchmarks(&collector, filter);
    // Flushing stdout first keeps the report ahead of the failure list written to stderr.
    std::cout.flush();
    if (matched == 0) {
        std::cerr << "No benchmark ran.\n";
        return 1;
    }
    if (collector.Failed().empty())
        return 0;
    std::cerr << collector.Failed().size() << " benchmark run(s) failed:\n";
    for (const std::string& failure : collector.Failed())
        std::cerr << "  " << failure << '\n';
    return 1;
}

int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Unknown arguments end the program before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const int result = RunMatchingBenchmarks();
    benchmark::Shutdown();
    return result;
}

int RunWidgetBenchmarks(int argc, char** argv)
{
    // A platform already set in the environment is kept. The application lives on the stack until
    // the run returns.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}

} // namespace testsupport
