#include "common/registry/Registry.h"

#include "common/xml/Xml.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace registry {

namespace {

// One key of a hive: subkeys and values keep their creation order.
struct Value {
    QString name;
    ValueType type = ValueType::Text;
    QVariant data;
};

struct Key {
    QString name;
    std::vector<std::unique_ptr<Key>> subkeys;
    std::vector<Value> values;

    Key* child(const QString& n) const
    {
        for (const auto& k : subkeys)
            if (k->name.compare(n, Qt::CaseInsensitive) == 0)
                return k.get();
        return nullptr;
    }
    Value* value(const QString& n)
    {
        for (auto& v : values)
            if (v.name.compare(n, Qt::CaseInsensitive) == 0)
                return &v;
        return nullptr;
    }
};

struct HiveState {
    bool loaded = false;
    QString file;
    QDateTime stamp;       // modification time of the file we loaded
    qint64 size = -1;
    QByteArray reportedCorrupt; // content we already complained about
    bool dirty = false;         // changed in memory, its file not yet written (a batch runs)
    QByteArray onDisk;          // the file's text for what was last read or written
    Key root;
};

std::recursive_mutex g_mutex;
std::map<Hive, HiveState> g_hives;
int g_batchDepth = 0; // open SaveBatch scopes
std::function<void(const QString&)> g_reporter;

void report(const QString& text)
{
    if (g_reporter)
        g_reporter(text);
    else
        qWarning().noquote() << text;
}

const char* hiveName(Hive hive)
{
    switch (hive) {
    case Hive::ClassesRoot: return "HKCR";
    case Hive::CurrentUser: return "HKCU";
    case Hive::LocalMachine: return "HKLM";
    }
    return "HK";
}

QString hiveFolder(Hive hive)
{
    const QString redirect = qEnvironmentVariable("TABULON_REGISTRY_DIR");
    if (!redirect.isEmpty())
        return redirect;
    if (hive == Hive::CurrentUser)
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Tabulon/registry";
    return QCoreApplication::applicationDirPath() + "/registry";
}

QStringList splitKey(const QString& key)
{
    QStringList parts;
    for (const QString& p : key.split('\\', Qt::SkipEmptyParts)) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            parts << t;
    }
    return parts;
}

const char* typeName(ValueType t)
{
    switch (t) {
    case ValueType::Int16: return "int16";
    case ValueType::Int32: return "int32";
    case ValueType::Text: break;
    }
    return "text";
}

void readKey(const pugi::xml_node& node, Key& key)
{
    for (pugi::xml_node child : node.children()) {
        if (std::string_view(child.name()) == "key") {
            const QString name = xml::attr(child, "name");
            if (name.isEmpty() || key.child(name))
                continue;
            auto sub = std::make_unique<Key>();
            sub->name = name;
            readKey(child, *sub);
            key.subkeys.push_back(std::move(sub));
        } else if (std::string_view(child.name()) == "value") {
            Value v;
            v.name = xml::attr(child, "name");
            if (key.value(v.name))
                continue;
            const QString type = xml::attr(child, "type");
            const QString text = xml::text(child);
            if (type == "int16") {
                v.type = ValueType::Int16;
                v.data = QVariant::fromValue<qint16>(qint16(text.toInt()));
            } else if (type == "int32") {
                v.type = ValueType::Int32;
                v.data = QVariant::fromValue<qint32>(qint32(text.toLongLong()));
            } else {
                v.data = text;
            }
            key.values.push_back(std::move(v));
        }
    }
}

void writeKey(pugi::xml_node node, const Key& key)
{
    for (const Value& v : key.values) {
        pugi::xml_node n = node.append_child("value");
        n.append_attribute("name").set_value(v.name.toStdString().c_str());
        n.append_attribute("type").set_value(typeName(v.type));
        n.text().set(v.data.toString().toStdString().c_str());
    }
    for (const auto& k : key.subkeys) {
        pugi::xml_node n = node.append_child("key");
        n.append_attribute("name").set_value(k->name.toStdString().c_str());
        writeKey(n, *k);
    }
}

// The file's text for the keys and values of a hive.
QByteArray fileText(Hive hive, const Key& root)
{
    pugi::xml_document doc;
    pugi::xml_node rootNode = doc.append_child("registry");
    rootNode.append_attribute("hive").set_value(hiveName(hive));
    writeKey(rootNode, root);
    return xml::toText(doc).toUtf8();
}

// Loads the hive when first used or when another process changed the file.
HiveState& state(Hive hive)
{
    HiveState& s = g_hives[hive];
    const QString file = hiveFolder(hive) + "/" + hiveName(hive) + ".xml";
    // Changes waiting for the end of a batch are the newest state.
    if (s.loaded && s.dirty && s.file == file)
        return s;
    const QFileInfo info(file);
    const QDateTime stamp = info.exists() ? info.lastModified() : QDateTime();
    const qint64 size = info.exists() ? info.size() : -1;
    if (s.loaded && s.file == file && s.stamp == stamp && s.size == size)
        return s;

    s.loaded = true;
    s.dirty = false;
    s.file = file;
    s.stamp = stamp;
    s.size = size;
    s.root = Key();
    s.onDisk.clear();
    if (!info.exists())
        return s;

    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        report(QString("Registry: cannot read %1: %2").arg(file, f.errorString()));
        return s;
    }
    const QByteArray bytes = f.readAll();
    pugi::xml_document doc;
    const xml::LoadResult r = xml::loadBytes(doc, bytes);
    pugi::xml_node rootNode = doc.child("registry");
    if (!r.ok || !rootNode) {
        // Complain once per broken content, read as empty, leave the file
        // alone so nothing more is lost until a write replaces it.
        if (s.reportedCorrupt != bytes) {
            s.reportedCorrupt = bytes;
            report(QString("Registry: %1 is corrupt and is read as empty (%2)")
                       .arg(file, r.ok ? QString("no registry root") : r.error));
        }
        return s;
    }
    readKey(rootNode, s.root);
    s.onDisk = fileText(hive, s.root);
    return s;
}

bool writeFile(Hive hive, HiveState& s)
{
    s.dirty = false;
    const QByteArray bytes = fileText(hive, s.root);
    // Changes that cancel out (a list deleted and written again as it was)
    // leave the file alone.
    if (bytes == s.onDisk && s.reportedCorrupt.isEmpty())
        return true;

    QDir().mkpath(QFileInfo(s.file).absolutePath());
    if (!s.reportedCorrupt.isEmpty()) {
        // Keep the unreadable file aside so a user can still recover it.
        QSaveFile aside(s.file + ".corrupt");
        if (aside.open(QIODevice::WriteOnly)) {
            aside.write(s.reportedCorrupt);
            aside.commit();
        }
    }
    QSaveFile out(s.file);
    if (!out.open(QIODevice::WriteOnly)) {
        report(QString("Registry: cannot write %1: %2").arg(s.file, out.errorString()));
        s.loaded = false; // re-read what is on disk next time
        return false;
    }
    if (out.write(bytes) != bytes.size() || !out.commit()) {
        report(QString("Registry: cannot write %1: %2").arg(s.file, out.errorString()));
        s.loaded = false;
        return false;
    }
    const QFileInfo info(s.file);
    s.stamp = info.lastModified();
    s.size = info.size();
    s.reportedCorrupt.clear();
    s.onDisk = bytes;
    return true;
}

// Writes the hive's file now, or marks it for the end of the running batch.
bool save(Hive hive, HiveState& s)
{
    if (g_batchDepth > 0) {
        s.dirty = true;
        return true;
    }
    return writeFile(hive, s);
}

QVariant storedForm(ValueType type, const QVariant& value)
{
    switch (type) {
    case ValueType::Int16: return QVariant::fromValue<qint16>(qint16(value.toLongLong()));
    case ValueType::Int32: return QVariant::fromValue<qint32>(qint32(value.toLongLong()));
    case ValueType::Text: break;
    }
    return value.toString();
}

Key* findKey(Key& root, const QString& key)
{
    Key* k = &root;
    for (const QString& part : splitKey(key)) {
        k = k->child(part);
        if (!k)
            return nullptr;
    }
    return k;
}

Key* makeKey(Key& root, const QString& key)
{
    Key* k = &root;
    for (const QString& part : splitKey(key)) {
        Key* next = k->child(part);
        if (!next) {
            auto sub = std::make_unique<Key>();
            sub->name = part;
            next = sub.get();
            k->subkeys.push_back(std::move(sub));
        }
        k = next;
    }
    return k;
}

bool isSmallInteger(int typeId)
{
    return typeId == QMetaType::Short || typeId == QMetaType::UShort || typeId == QMetaType::Bool
           || typeId == QMetaType::Char || typeId == QMetaType::SChar || typeId == QMetaType::UChar;
}

bool isInteger(int typeId)
{
    return typeId == QMetaType::Int || typeId == QMetaType::UInt || typeId == QMetaType::Long
           || typeId == QMetaType::ULong || typeId == QMetaType::LongLong || typeId == QMetaType::ULongLong;
}

} // namespace

std::optional<Hive> hiveFromNumber(qint64 number)
{
    switch (quint32(number)) {
    case 0x80000000u: return Hive::ClassesRoot;
    case 0x80000001u: return Hive::CurrentUser;
    case 0x80000002u: return Hive::LocalMachine;
    default: return std::nullopt;
    }
}

std::optional<QVariant> read(Hive hive, const QString& key, const QString& name)
{
    std::lock_guard lock(g_mutex);
    Key* k = findKey(state(hive).root, key);
    if (!k)
        return std::nullopt;
    const Value* v = k->value(name);
    if (!v)
        return std::nullopt;
    return v->data;
}

QVariant read(Hive hive, const QString& key, const QString& name, const QVariant& defaultValue)
{
    return read(hive, key, name).value_or(defaultValue);
}

std::optional<ValueType> valueType(Hive hive, const QString& key, const QString& name)
{
    std::lock_guard lock(g_mutex);
    Key* k = findKey(state(hive).root, key);
    const Value* v = k ? k->value(name) : nullptr;
    if (!v)
        return std::nullopt;
    return v->type;
}

bool write(Hive hive, const QString& key, const QString& name, const QVariant& value)
{
    const int t = value.typeId();
    if (t == QMetaType::Bool)
        return writeTyped(hive, key, name, ValueType::Int16, value.toBool() ? -1 : 0);
    if (isSmallInteger(t))
        return writeTyped(hive, key, name, ValueType::Int16, value);
    if (isInteger(t)) {
        const qint64 n = value.toLongLong();
        if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max())
            return writeTyped(hive, key, name, ValueType::Int32, value);
    }
    return writeTyped(hive, key, name, ValueType::Text, value);
}

bool writeTyped(Hive hive, const QString& key, const QString& name, ValueType type, const QVariant& value)
{
    std::lock_guard lock(g_mutex);
    HiveState& s = state(hive);
    const QVariant data = storedForm(type, value);
    Key* k = makeKey(s.root, key);
    Value* v = k->value(name);
    if (v && v->type == type && v->data == data)
        return true; // already stored: the file stays as it is
    if (!v) {
        k->values.push_back(Value{name, type, {}});
        v = &k->values.back();
    }
    v->type = type;
    v->data = data;
    return save(hive, s);
}

bool keyExists(Hive hive, const QString& key)
{
    std::lock_guard lock(g_mutex);
    return findKey(state(hive).root, key) != nullptr;
}

bool valueExists(Hive hive, const QString& key, const QString& name)
{
    return read(hive, key, name).has_value();
}

QStringList subkeys(Hive hive, const QString& key)
{
    std::lock_guard lock(g_mutex);
    QStringList names;
    if (Key* k = findKey(state(hive).root, key))
        for (const auto& sub : k->subkeys)
            names << sub->name;
    return names;
}

QStringList valueNames(Hive hive, const QString& key)
{
    std::lock_guard lock(g_mutex);
    QStringList names;
    if (Key* k = findKey(state(hive).root, key))
        for (const auto& v : k->values)
            names << v.name;
    return names;
}

bool deleteKey(Hive hive, const QString& key)
{
    std::lock_guard lock(g_mutex);
    const QStringList parts = splitKey(key);
    if (parts.isEmpty())
        return false; // the hive itself cannot be deleted
    HiveState& s = state(hive);
    Key* parent = findKey(s.root, QStringList(parts.mid(0, parts.size() - 1)).join('\\'));
    if (!parent)
        return false;
    auto& subs = parent->subkeys;
    for (auto it = subs.begin(); it != subs.end(); ++it) {
        if ((*it)->name.compare(parts.last(), Qt::CaseInsensitive) == 0) {
            subs.erase(it);
            return save(hive, s);
        }
    }
    return false;
}

bool deleteValue(Hive hive, const QString& key, const QString& name)
{
    std::lock_guard lock(g_mutex);
    HiveState& s = state(hive);
    Key* k = findKey(s.root, key);
    if (!k)
        return false;
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
        if (it->name.compare(name, Qt::CaseInsensitive) == 0) {
            k->values.erase(it);
            return save(hive, s);
        }
    }
    return false;
}

QString hiveFile(Hive hive)
{
    return hiveFolder(hive) + "/" + hiveName(hive) + ".xml";
}

SaveBatch::SaveBatch()
{
    std::lock_guard lock(g_mutex);
    ++g_batchDepth;
}

SaveBatch::~SaveBatch()
{
    std::lock_guard lock(g_mutex);
    if (--g_batchDepth > 0)
        return;
    for (auto& [hive, s] : g_hives)
        if (s.dirty)
            writeFile(hive, s);
}

void reset()
{
    std::lock_guard lock(g_mutex);
    g_hives.clear();
}

void setErrorReporter(std::function<void(const QString&)> reporter)
{
    std::lock_guard lock(g_mutex);
    g_reporter = std::move(reporter);
}

} // namespace registry
