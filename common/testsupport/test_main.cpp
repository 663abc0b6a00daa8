// Shared main() of every test executable: an offscreen application (the
// program's own, so its guard at the event dispatch is tested), and a
// private folder for registry hives, settings and logs so no test ever
// touches the user's real configuration.

#include "common/testsupport/PrivateSettings.h"
#include "common/testsupport/TestSupport.h"
#include "common/utility/GuardedApplication.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<testsupport::PrivateSettings> g_configDir;
}

namespace testsupport {
QString privateConfigDir()
{
    return g_configDir ? g_configDir->path() : QString();
}
} // namespace testsupport

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    g_configDir = std::make_unique<testsupport::PrivateSettings>(QStringLiteral("tabulon-test"));
    // No test mode: it sends every process to one shared ~/.qttest, while
    // the private settings' XDG folders are this process's own.

    GuardedApplication app(argc, argv);
    QApplication::setOrganizationName("VORLENK");
    QApplication::setApplicationName("TabulonTests");

    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    g_configDir.reset();
    return rc;
}
