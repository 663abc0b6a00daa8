// The engine's front end for a test executable: the preview widget, the
// progress window and the dialogs, as the program has them.

#include "common/engine/ui/ReportUi.h"

#include <gtest/gtest.h>

namespace {

class EngineUiEnvironment : public ::testing::Environment {
public:
    void SetUp() override { engine::ReportUi::install(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new EngineUiEnvironment);

} // namespace
