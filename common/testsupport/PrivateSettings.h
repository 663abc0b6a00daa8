#pragma once
// Settings, registry, caches and state of one run only, never the user's:
// a private folder whose subfolders the registry and the XDG variables
// name while the object lives. Tests, benchmarks and review tools make one
// before their QApplication.

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

namespace testsupport {

class PrivateSettings {
public:
    explicit PrivateSettings(const QString& prefix = QStringLiteral("tabulon-run"))
        : m_dir(QDir::tempPath() + QLatin1Char('/') + prefix + QStringLiteral("-XXXXXX"))
    {
        const QByteArray root = m_dir.path().toUtf8();
        qputenv("TABULON_REGISTRY_DIR", root + "/registry");
        qputenv("XDG_CONFIG_HOME", root + "/config");
        qputenv("XDG_DATA_HOME", root + "/data");
        qputenv("XDG_CACHE_HOME", root + "/cache");
        qputenv("XDG_STATE_HOME", root + "/state");
    }
    PrivateSettings(const PrivateSettings&) = delete;
    PrivateSettings& operator=(const PrivateSettings&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
