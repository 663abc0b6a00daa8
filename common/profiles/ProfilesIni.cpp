/*
 * Reads and writes profile values as text through inifile, using the standard profile file when no
 * file is named. Defaults and values become text through vb::DisplayText, and a default may be
 * written back at its first read.
 */
#include "common/profiles/IniFile.h"
#include "common/profiles/Profiles.h"

#include "common/vb/Variant.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtDebug>

namespace Profiles {
namespace {

QString fileOrStandard(const QString& file)
{
    return file.isEmpty() ? IniFilePath() : file;
}

} // namespace

QString ReadIniValue(const QString& section, const QString& key, const QVariant& defaultValue, bool writeBack,
                     const QString& file)
{
    const QString path = fileOrStandard(file);
    // A missing file, section or key reads the same as a stored empty text.
    const QString stored = inifile::readIniString(path, section, key).value_or(QString());
    const QString fallback = vb::DisplayText(defaultValue);
    // A stored text wins; without a default even an empty stored text is returned.
    if (!stored.isEmpty() || fallback.isEmpty())
        return stored;
    // The resolved path is passed on, so the default lands in the same file that was read.
    if (writeBack)
        WriteIniValue(section, key, fallback, path);
    return fallback;
}

QString ReadIniValue(const QString& section, const QString& key)
{
    return ReadIniValue(section, key, QVariant(), false);
}

void WriteIniValue(const QString& section, const QString& key, const QVariant& value, const QString& file)
{
    const QString path = fileOrStandard(file);
    const QString text = vb::DisplayText(value);
    // A missing key reads as "", so writing "" to it is skipped as well, and an unchanged value
    // never rewrites the file.
    if (inifile::readIniString(path, section, key).value_or(QString()) == text)
        return;
    QString error;
    // A failure is only logged; callers get no result.
    if (!inifile::writeIniString(path, section, key, text, &error))
        qWarning().noquote() << "profile file" << path << "not written:" << error;
}

QString IniFilePath()
{
    static const QString path = [] {
        // completeBaseName drops only the last suffix, so "/opt/app/Conv" gives "conv" and then
        // "<folder>/conv.ini".
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toLower();
        const QString folder = ProfileFolder();
        // ProfileFolder ends in "/" only when it is the root, so no double slash is formed.
        return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + program + QStringLiteral(".ini");
    }();
    return path;
}

} // namespace Profiles
