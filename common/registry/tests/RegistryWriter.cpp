// A second process for the registry tests: writes COUNT values named
// PREFIX0 .. PREFIX<COUNT-1> into KEY of the user hive (the folder comes from
// TABULON_REGISTRY_DIR) and exits with 0 only when every write succeeded.
// Usage: registry_test_writer KEY PREFIX COUNT

#include "common/registry/Registry.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const int count = args[3].toInt();
    int failures = 0;
    for (int i = 0; i < count; ++i)
        if (!registry::write(registry::Hive::CurrentUser, args[1], args[2] + QString::number(i), i))
            ++failures;
    return failures == 0 ? 0 : 1;
}
