// Reads arbitrary bytes as the user's hive file, lists everything in it,
// then writes one value. A damaged file reads as empty; a readable one keeps
// every key and value it held through the write, and the written value
// reads back.

#include "common/registry/Registry.h"
#include "common/testsupport/FuzzSupport.h"

#include <QFile>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using registry::Hive;

// Everything reachable by key paths, as "path|name|type|value" lines; at
// most `limit` keys are visited. Empty optional when the hive holds more.
std::optional<QStringList> contents(int limit)
{
    QStringList lines;
    std::vector<QString> pending{QString()};
    int visited = 0;
    while (!pending.empty()) {
        if (++visited > limit)
            return std::nullopt;
        const QString key = pending.back();
        pending.pop_back();
        lines << QStringLiteral("key %1").arg(key);
        for (const QString& name : registry::valueNames(Hive::CurrentUser, key)) {
            const std::optional<QVariant> value = registry::read(Hive::CurrentUser, key, name);
            const std::optional<registry::ValueType> type = registry::valueType(Hive::CurrentUser, key, name);
            if (!value || !type)
                fuzzsupport::fail(QStringLiteral("a listed value cannot be read: %1 / %2").arg(key, name));
            lines << QStringLiteral("%1|%2|%3|%4").arg(key, name).arg(int(*type)).arg(value->toString());
        }
        const QStringList names = registry::subkeys(Hive::CurrentUser, key);
        for (auto it = names.rbegin(); it != names.rend(); ++it)
            pending.push_back(key.isEmpty() ? *it : key + QLatin1Char('\\') + *it);
    }
    return lines;
}

// The lines the write of this run may add or change.
QStringList withoutWritten(QStringList lines)
{
    lines.removeIf([](const QString& line) {
        return line.compare(QLatin1String("key Fuzz"), Qt::CaseInsensitive) == 0
               || line.compare(QLatin1String("key Fuzz\\Written"), Qt::CaseInsensitive) == 0
               || line.startsWith(QLatin1String("Fuzz\\Written|Value|"), Qt::CaseInsensitive);
    });
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize(fuzzsupport::Application::Core);
    registry::setErrorReporter([](const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = registry::hiveFile(Hive::CurrentUser);
    QFile::remove(file + QStringLiteral(".corrupt"));
    if (!fuzzsupport::writeFile(file, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        fuzzsupport::fail(QStringLiteral("cannot write ") + file);
    registry::reset();

    const std::optional<QStringList> before = contents(2000);
    (void)registry::keyExists(Hive::CurrentUser, QStringLiteral("SOFTWARE\\VORLENK\\Tabulon\\5.0\\Editor"));

    const QString key = QStringLiteral("Fuzz\\Written");
    if (!registry::write(Hive::CurrentUser, key, QStringLiteral("Value"), 12345))
        fuzzsupport::fail(QStringLiteral("a value cannot be written into the hive"));
    registry::reset();
    if (registry::read(Hive::CurrentUser, key, QStringLiteral("Value")) != QVariant(qint32(12345)))
        fuzzsupport::fail(QStringLiteral("the written value does not read back"));

    // The keys and values read before the write are all still there.
    if (before) {
        const std::optional<QStringList> after = contents(2100);
        if (!after)
            fuzzsupport::fail(QStringLiteral("the hive grew on writing one value"));
        const QStringList was = withoutWritten(*before);
        const QStringList is = withoutWritten(*after);
        if (is != was)
            fuzzsupport::fail(QStringLiteral("writing one value changed the rest of the hive:\nbefore:\n%1\nafter:\n%2")
                                  .arg(was.join(QLatin1Char('\n')), is.join(QLatin1Char('\n'))));
    }
    return 0;
}
