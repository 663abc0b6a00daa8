// The benchmark main fails the program when a benchmark reports that its
// work did not happen, and when nothing ran at all.

#include "common/testsupport/BenchMain.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void doesItsWork(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(state.iterations());
}

void writesNothing(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(state.iterations());
    state.SkipWithError("the work wrote nothing");
}

void failsBeforeTiming(benchmark::State& state)
{
    state.SkipWithError("the fixture did not open");
}

struct Registered {
    Registered()
    {
        benchmark::RegisterBenchmark("BenchMainCase/doesItsWork", doesItsWork)->Iterations(1);
        benchmark::RegisterBenchmark("BenchMainCase/writesNothing", writesNothing)->Iterations(1);
        benchmark::RegisterBenchmark("BenchMainCase/failsBeforeTiming", failsBeforeTiming)->Iterations(1);
        benchmark::RegisterBenchmark("BenchMainCase/repeated", doesItsWork)->Iterations(1)->Repetitions(3);
        benchmark::RegisterBenchmark("BenchMainCase/repeatedFailing", writesNothing)->Iterations(1)->Repetitions(3);
    }
};

TEST(BenchMain, ExitCodeSaysWhetherEveryMatchingBenchmarkDidItsWork)
{
    static const Registered registered;
    const struct {
        const char* filter;
        int exitCode;
    } cases[] = {
        // A name goes on with "/iterations:1" and the like.
        {"^BenchMainCase/doesItsWork/", 0},
        {"^BenchMainCase/repeated/", 0},
        {"^BenchMainCase/writesNothing/", 1},
        {"^BenchMainCase/failsBeforeTiming/", 1},
        {"^BenchMainCase/repeatedFailing/", 1},
        // One failure among passing ones fails the whole program.
        {"^BenchMainCase/(doesItsWork|writesNothing|repeated)/", 1},
        // A filter that matches nothing timed nothing.
        {"^NoSuchBenchmark$", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testsupport::RunMatchingBenchmarks(c.filter), c.exitCode) << c.filter;
}

} // namespace
