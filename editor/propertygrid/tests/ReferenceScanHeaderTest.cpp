// The scan header read on its own, without the precompiled header that
// declares Qt's classes ahead of it: its progress window takes the owner
// window a caller hands it, Qt's own QWidget, not a twin declared in the
// header's namespace. (This file is built without the precompiled header.)

#include "editor/propertygrid/ReferenceScan.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <type_traits>

static_assert(std::is_constructible_v<references::WindowScanProgress, ::QWidget*>,
              "the scan progress takes Qt's QWidget as its owner");

TEST(ReferenceScanHeader, TheProgressTakesAnyWindowAsItsOwner)
{
    QWidget owner;
    references::WindowScanProgress progress(&owner);
    references::ScanProgress& asProgress = progress;
    // Nothing was begun: ending shows and hides nothing.
    asProgress.End();
    EXPECT_FALSE(owner.isVisible());
}
