#include "common/testsupport/FuzzSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

namespace {

QTemporaryDir* g_folder = nullptr;

// Qt keeps a reference to argc for the application's lifetime, and may take
// options out of argv; the fuzzer's own arguments stay untouched.
int g_argc = 1;
char g_name[] = "fuzz";
char* g_argv[] = {g_name, nullptr};

} // namespace

void initialize(Application kind)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_folder = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/tabulon-fuzz-XXXXXX"));
    if (!g_folder->isValid())
        fail(QStringLiteral("cannot make a private folder in ") + QDir::tempPath());
    const QString root = g_folder->path();
    for (const char* sub : {"registry", "config", "data", "cache", "runtime", "work"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("TABULON_REGISTRY_DIR", QFile::encodeName(root + QStringLiteral("/registry")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/runtime")));
    // No test mode: it sends every process to one shared ~/.qttest, while
    // the XDG folders above are this process's own.

    // Never deleted: the objects under test live as long as the process.
    if (kind == Application::Widgets)
        new QApplication(g_argc, g_argv);
    else
        new QCoreApplication(g_argc, g_argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VORLENK"));
    QCoreApplication::setApplicationName(QStringLiteral("TabulonFuzz"));
}

QString workFolder()
{
    return g_folder ? g_folder->path() + QStringLiteral("/work") : QString();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString visible(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'\\')
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
    }
    return out;
}

void fail(const QString& what)
{
    std::fprintf(stderr, "FINDING: %s\n", what.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzzsupport
