#pragma once
// Registry access for the callers, thin over common/registry.
//
// Hive numbers: 0x80000000 classes root, 0x80000001 current user,
// 0x80000002 local machine; any other number reads as "missing" and fails
// to write (the failure goes to LogError). Name "" is the key's default value.
//
// The Flag of the reads: True stores the default under the name when the
// value is missing, with the reader's type (Long -> 32-bit, Integer ->
// 16-bit, String -> text, Value -> by the default's type), so that first
// defaults show up in the settings. False only reads.
//
// A stored value of another type is converted with the language's rules
// (text "12" reads as 12 through ReadRegistryLong); a value that cannot be
// converted, or is out of range, reads as the default.
//
// Problems of the store itself (a corrupt hive, a failed write) are reported
// to LogError; the store's reporter is routed there on first use.

#include <QString>
#include <QStringList>
#include <QVariant>

namespace UtilityGlobal {

constexpr qint64 HKEY_CLASSES_ROOT = 0x80000000LL;
constexpr qint64 HKEY_CURRENT_USER = 0x80000001LL;
constexpr qint64 HKEY_LOCAL_MACHINE = 0x80000002LL;

qint32 ReadRegistryLong(qint64 hive, const QString& key, const QString& name, qint32 defaultValue, bool flag = false);
qint16 ReadRegistryInteger(qint64 hive, const QString& key, const QString& name, qint16 defaultValue, bool flag = false);
QString ReadRegistryString(qint64 hive, const QString& key, const QString& name, const QString& defaultValue, bool flag = false);
// The stored value with its stored type (QString, qint16 or qint32), else the
// default (an Empty or Null default is never stored, whatever the flag).
// QVariant(short) holds an int, so 16-bit defaults have their own overload.
QVariant ReadRegistryValue(qint64 hive, const QString& key, const QString& name, const QVariant& defaultValue, bool flag = false);
QVariant ReadRegistryValue(qint64 hive, const QString& key, const QString& name, qint16 defaultValue, bool flag = false);
QVariant ReadRegistryValue(qint64 hive, const QString& key, const QString& name, qint32 defaultValue, bool flag = false);

// Stores by the value's type: qint16 and bool -> 16-bit, other integers that
// fit -> 32-bit, everything else (doubles too) -> text. Creates the key.
// False on failure. The typed overloads keep a qint16 16-bit (a QVariant
// built from a short would hold an int).
bool WriteRegistryValue(qint64 hive, const QString& key, const QString& name, const QVariant& value);
bool WriteRegistryValue(qint64 hive, const QString& key, const QString& name, qint16 value);
bool WriteRegistryValue(qint64 hive, const QString& key, const QString& name, qint32 value);
bool WriteRegistryValue(qint64 hive, const QString& key, const QString& name, qint64 value);
bool WriteRegistryValue(qint64 hive, const QString& key, const QString& name, bool value);
bool WriteRegistryValue(qint64 hive, const QString& key, const QString& name, double value);
bool WriteRegistryValue(qint64 hive, const QString& key, const QString& name, const QString& value);
bool WriteRegistryValue(qint64 hive, const QString& key, const QString& name, const char* value);

// The key of a registered class under the classes root: "CLSID\{...}".
QString ClassKey(const char* classId);

// Deletes the key with its subkeys; true when it existed and is gone.
bool DeleteRegistryKey(qint64 hive, const QString& key);
bool RegistryKeyExists(qint64 hive, const QString& key);

// Subkey names in registry order ("" lists the hive's top-level keys).
QStringList GetRegistrySubkeys(qint64 hive, const QString& key);
// Same, into names; returns their number.
int GetRegistrySubkeys(qint64 hive, const QString& key, QStringList& names);

} // namespace UtilityGlobal
