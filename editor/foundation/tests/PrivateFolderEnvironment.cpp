// The shell's files (log, state folder) go to the test run's private
// folder, never to the user's own.

#include "common/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class ShellEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const QString base = testsupport::privateConfigDir();
        ASSERT_FALSE(base.isEmpty());
        const QString state = base + QStringLiteral("/state");
        const QString runtime = base + QStringLiteral("/runtime");
        QDir().mkpath(state);
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_STATE_HOME", QFile::encodeName(state));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new ShellEnvironment);

} // namespace
