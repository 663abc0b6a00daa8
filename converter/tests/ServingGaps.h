#pragma once
// The silences of a long step: how often it let other callers in, and the
// longest thread CPU time between two of those moments.

#include "common/testsupport/TestSupport.h"
#include "converter/Run.h"

#include <QtGlobal>

#include <algorithm>
#include <optional>

namespace convtest {

// Watches from its making (the step's start) until it goes.
struct ServingGaps {
    qint64 last = 0;
    qint64 longest = 0;
    quint64 calls = 0;

    ServingGaps()
    {
        converter::WatchCallerServing([this] {
            const qint64 now = testsupport::threadCpuMilliseconds();
            longest = std::max(longest, now - last);
            last = now;
            ++calls;
        });
        last = testsupport::threadCpuMilliseconds();
    }
    ~ServingGaps() { converter::WatchCallerServing({}); }
    ServingGaps(const ServingGaps&) = delete;
    ServingGaps& operator=(const ServingGaps&) = delete;
};

} // namespace convtest
