#pragma once
// The main of every benchmark program: the registered benchmarks run and
// the program ends non-zero when one of them reported an error (the work
// it times did not happen as its name says) or when none ran at all.

#include <benchmark/benchmark.h>

#include <string>

namespace testsupport {

// Runs the benchmarks whose names match `filter` (all for an empty one),
// shown as the command line asks; lists the failed ones on stderr. 0 when
// at least one ran and none failed, 1 otherwise.
int RunMatchingBenchmarks(const std::string& filter = std::string());

// The whole main after the program made its application: flags read from
// the command line, the benchmarks run, the library shut down.
int RunBenchmarks(int argc, char** argv);

// The same for benchmarks that need widgets: a QApplication on the
// offscreen platform (unless another platform is set) around the run.
int RunWidgetBenchmarks(int argc, char** argv);

} // namespace testsupport
