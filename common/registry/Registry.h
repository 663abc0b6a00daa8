#pragma once
// The settings store in place of the system registry: hives HKCR, HKCU and
// HKLM, each one XML file, with keys, subkeys, a default value (name "") and
// named values typed text, 16-bit or 32-bit.
//
// Key paths use "\" and compare case-insensitively, as registry keys do; the
// spelling of first creation is kept. Subkeys and values are listed in the
// order they were created ("registry order").
//
// Files: HKCU in the user's config folder (<config>/Tabulon/registry/HKCU.xml),
// HKLM and HKCR beside the installation (<program folder>/registry/).
// TABULON_REGISTRY_DIR redirects all three hives into one folder; tests set it.
// The folders are found at the first use of a hive and kept until reset().
// Hives are kept in memory. Each call looks at its hive file once (identity,
// size and times) and reads it again when another process replaced it, so
// a change made elsewhere is seen at the next call; while a batch holds
// changes for a hive, its reads keep to the memory copy.
// Writes are atomic (temporary file, then rename) and read-modify-write under
// an exclusive flock on "<hive file>.lock": once the lock is held, the file is
// read again when another process replaced it, so processes that write one
// hive keep each other's values. A corrupt hive file is reported once through the
// error reporter and read as empty; it is left on disk untouched until the
// next successful write keeps it as "<hive file>.corrupt" and replaces it;
// a later damaged file is kept as "<hive file>.corrupt.2" and so on, so no
// kept copy is lost.
// Keys nest at most 256 levels: a file nested deeper is corrupt, and a write
// that would nest deeper is refused. A hive file larger than MaxHiveBytes is
// corrupt as well; it is not read at all.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace registry {

// Settings are a few hundred keys; a hive file beyond this is damaged, and is
// not read: every program that reads a setting would wait on it.
inline constexpr qint64 MaxHiveBytes = 1024 * 1024;
// The class hive follows the classes registered on the machine, not the
// user's settings: thousands of classes fit, a runaway file still does not.
inline constexpr qint64 MaxClassesHiveBytes = 8 * 1024 * 1024;

enum class Hive : quint32 {
    ClassesRoot = 0x80000000u,
    CurrentUser = 0x80000001u,
    LocalMachine = 0x80000002u,
};

// Maps the numeric hive handles the callers pass (&H80000000 ...);
// nullopt for an unknown number.
std::optional<Hive> hiveFromNumber(qint64 number);

enum class ValueType { Text, Int16, Int32 };

// Reads: the stored value as QString (Text), qint16 (Int16) or qint32 (Int32);
// nullopt when the key or value is missing (or the hive is unusable).
std::optional<QVariant> read(Hive hive, const QString& key, const QString& name);
QVariant read(Hive hive, const QString& key, const QString& name, const QVariant& defaultValue);
std::optional<ValueType> valueType(Hive hive, const QString& key, const QString& name);

// Writes create the key and its parents. The stored type follows the value:
// qint16/short and bool -> Int16 (bool as -1/0); other integers that fit
// 32 bits -> Int32; everything else -> Text (its text form).
// Returns false (and reports why) when the change is not on disk. A write of
// what is already stored (same type and value) leaves the file untouched.
bool write(Hive hive, const QString& key, const QString& name, const QVariant& value);
bool writeTyped(Hive hive, const QString& key, const QString& name, ValueType type, const QVariant& value);

bool keyExists(Hive hive, const QString& key);
bool valueExists(Hive hive, const QString& key, const QString& name);
QStringList subkeys(Hive hive, const QString& key);
QStringList valueNames(Hive hive, const QString& key); // "" stands for the default value
// Deletes the key with all its subkeys; true when it existed and is gone.
bool deleteKey(Hive hive, const QString& key);
bool deleteValue(Hive hive, const QString& key, const QString& name);

// While a batch lives, writes and deletes change the cached hives at once
// (every read sees them), and their files are written when the outermost
// batch ends: once per changed hive, read afresh under its lock so that
// what other processes wrote meanwhile is kept. For runs of many writes,
// such as the editor's start. A write inside a batch returns true; a file
// that then cannot be written is reported through the error reporter.
// Batches nest.
class SaveBatch {
public:
    SaveBatch();
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;
};

// The file a hive lives in (after the redirect is applied).
QString hiveFile(Hive hive);
// Forgets cached hives and re-reads the folders (tests change the redirect);
// changes a batch still holds are dropped.
void reset();

// A hive file found damaged (corrupt or oversized) and read as empty, and
// the name its damaged copy is kept under: "" while it is left in place,
// untouched (no write replaced it yet, or keeping it aside failed).
struct DamagedHive {
    QString file;
    QString keptAs;
};
// The damaged hive files met since the last call (or reset), each once, so
// the program can tell its user that the settings start afresh. Kept
// names are known once a write set the file aside: a run of writes (the
// editor's start) first ends its batch.
std::vector<DamagedHive> takeDamagedHives();

// Where problems (a corrupt hive, a failed write) are reported; by default
// qWarning. The utility library routes them into the program's log.
void setErrorReporter(std::function<void(const QString&)> reporter);

} // namespace registry
