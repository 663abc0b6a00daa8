/*
 * Maps the callers' hive numbers onto registry::Hive and passes reads, writes and key operations
 * through to common/registry. Every entry point resolves its hive through hiveOf, which first
 * routes the store's error reporter to LogError, once per process. Typed reads go through
 * readConverted, which converts with the vb rules and can store a missing default.
 * ReadRegistryValue returns the stored value unconverted.
 */
#include "common/utility/UtilityRegistry.h"

#include "common/registry/Registry.h"
#include "common/utility/UtilityErrors.h"
#include "common/vb/Variant.h"

#include <mutex>
#include <optional>

namespace UtilityGlobal {
namespace {

const QString kSource = QStringLiteral("UtilityGlobal.Registry");

// The store's own problems (a corrupt hive, a failed write) belong in the
// program's log like every other silent error.
void routeStoreErrors()
{
    static std::once_flag once;
    // call_once installs the reporter a single time, even when several threads make their first
    // registry call together. Store errors are logged with number -1.
    std::call_once(once, [] {
        registry::setErrorReporter([](const QString& message) { LogError(-1, message, kSource); });
    });
}

std::optional<registry::Hive> hiveOf(qint64 number)
{
    routeStoreErrors();
    return registry::hiveFromNumber(number);
}

// The stored value converted by convert(); nullopt when missing or not
// convertible. A missing value is stored as the default when flag is set.
template <typename T, typename Convert>
T readConverted(qint64 hiveNumber, const QString& key, const QString& name, T defaultValue, bool flag,
                registry::ValueType storeAs, Convert convert)
{
    // An unknown hive number gives the default and never writes.
    const auto hive = hiveOf(hiveNumber);
    if (!hive)
        return defaultValue;
    const std::optional<QVariant> stored = registry::read(*hive, key, name);
    // Only a missing value is written back, typed as storeAs. For example, ReadRegistryLong with
    // default 5 and the flag set stores 5 as a 32-bit value. A value that exists but does not
    // convert is left as it is.
    if (!stored) {
        if (flag)
            registry::writeTyped(*hive, key, name, storeAs, QVariant::fromValue(defaultValue));
        return defaultValue;
    }
    // A conversion that throws vb::Error yields the default. Stored text "12" reads as 12 through
    // CLng, while text that CLng rejects reads as the default.
    try {
        return convert(*stored);
    } catch (const vb::Error&) {
        return defaultValue;
    }
}

} // namespace

qint32 ReadRegistryLong(qint64 hive, const QString& key, const QString& name, qint32 defaultValue, bool flag)
{
    return readConverted<qint32>(hive, key, name, defaultValue, flag, registry::ValueType::Int32,
                                 [](const QVariant& v) { return vb::CLng(v); });
}

qint16 ReadRegistryInteger(qint64 hive, const QString& key, const QString& name, qint16 defaultValue, bool flag)
{
    return readConverted<qint16>(hive, key, name, defaultValue, flag, registry::ValueType::Int16,
                                 [](const QVariant& v) { return vb::CInt(v); });
}

QString ReadRegistryString(qint64 hive, const QString& key, const QString& name, const QString& defaultValue,
                           bool flag)
{
    return readConverted<QString>(hive, key, name, defaultValue, flag, registry::ValueType::Text,
                                  [](const QVariant& v) { return vb::CStr(v); });
}

QVariant ReadRegistryValue(qint64 hiveNumber, const QString& key, const QString& name, const QVariant& defaultValue,
                           bool flag)
{
    const auto hive = hiveOf(hiveNumber);
    if (!hive)
        return defaultValue;
    // No conversion here: the value is returned with its stored type.
    if (std::optional<QVariant> stored = registry::read(*hive, key, name))
        return *stored;
    // registry::write picks the stored type from the default's type. An Empty or Null default is
    // skipped.
    if (flag && !vb::isEmpty(defaultValue) && !vb::isNull(defaultValue))
        registry::write(*hive, key, name, defaultValue);
    return defaultValue;
}

bool WriteRegistryValue(qint64 hiveNumber, const QString& key, const QString& name, const QVariant& value)
{
    const auto hive = hiveOf(hiveNumber);
    // Unlike the other operations, a write to an unknown hive is logged, with number 5.
    if (!hive) {
        LogError(5, QStringLiteral("Unknown registry hive %1").arg(hiveNumber), kSource);
        return false;
    }
    return registry::write(*hive, key, name, value);
}

QVariant ReadRegistryValue(qint64 hive, const QString& key, const QString& name, qint16 defaultValue, bool flag)
{
    return ReadRegistryValue(hive, key, name, QVariant::fromValue(defaultValue), flag);
}

QVariant ReadRegistryValue(qint64 hive, const QString& key, const QString& name, qint32 defaultValue, bool flag)
{
    return ReadRegistryValue(hive, key, name, QVariant::fromValue(defaultValue), flag);
}

bool WriteRegistryValue(qint64 hive, const QString& key, const QString& name, qint16 value)
{
    return WriteRegistryValue(hive, key, name, QVariant::fromValue(value));
}

bool WriteRegistryValue(qint64 hive, const QString& key, const QString& name, qint32 value)
{
    return WriteRegistryValue(hive, key, name, QVariant::fromValue(value));
}

bool WriteRegistryValue(qint64 hive, const QString& key, const QString& name, qint64 value)
{
    return WriteRegistryValue(hive, key, name, QVariant::fromValue(value));
}

bool WriteRegistryValue(qint64 hive, const QString& key, const QString& name, bool value)
{
    return WriteRegistryValue(hive, key, name, QVariant::fromValue(value));
}

bool WriteRegistryValue(qint64 hive, const QString& key, const QString& name, double value)
{
    return WriteRegistryValue(hive, key, name, QVariant::fromValue(value));
}

bool WriteRegistryValue(qint64 hive, const QString& key, const QString& name, const QString& value)
{
    return WriteRegistryValue(hive, key, name, QVariant::fromValue(value));
}

bool WriteRegistryValue(qint64 hive, const QString& key, const QString& name, const char* value)
{
    // The bytes are read as UTF-8 before being stored as text.
    return WriteRegistryValue(hive, key, name, QVariant::fromValue(QString::fromUtf8(value)));
}

bool DeleteRegistryKey(qint64 hiveNumber, const QString& key)
{
    const auto hive = hiveOf(hiveNumber);
    // An unknown hive gives false without logging.
    return hive && registry::deleteKey(*hive, key);
}

QString ClassKey(const char* classId)
{
    // classId is appended as Latin-1 text, unchanged.
    return QStringLiteral("CLSID\\") + QLatin1String(classId);
}

bool RegistryKeyExists(qint64 hiveNumber, const QString& key)
{
    const auto hive = hiveOf(hiveNumber);
    return hive && registry::keyExists(*hive, key);
}

QStringList GetRegistrySubkeys(qint64 hiveNumber, const QString& key)
{
    const auto hive = hiveOf(hiveNumber);
    // An unknown hive gives an empty list.
    return hive ? registry::subkeys(*hive, key) : QStringList();
}

int GetRegistrySubkeys(qint64 hive, const QString& key, QStringList& names)
{
    names = GetRegistrySubkeys(hive, key);
    // names is replaced, not appended to.
    return int(names.size());
}

} // namespace UtilityGlobal
