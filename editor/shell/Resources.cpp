/*
 * Reads the program's compiled-in Qt resources under ":/media/<TYPE>/<name>" as pixmaps or UTF-8
 * text, where a missing resource gives an empty result. PrepareForm passes a window on to
 * UtilityGlobal::InitializeForm.
 */
#include "editor/shell/Resources.h"

#include "common/utility/UtilityWindows.h"
#include "editor/foundation/EditorOptions.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QWidget>

namespace {

QString resourcePath(const QString& type, const QString& name)
{
    // Only the type is upper-cased: ("png", "LOGO") gives ":/media/PNG/LOGO".
    return QStringLiteral(":/media/") + type.toUpper() + QLatin1Char('/') + name;
}

QByteArray readResource(const QString& type, const QString& name)
{
    QFile file(resourcePath(type, name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

namespace shell {

QPixmap LoadResPicture(const QString& name, const QString& resType)
{
    const QByteArray bytes = readResource(resType, name);
    if (bytes.isEmpty())
        return {};
    // Decoded from memory: the format is recognised by the content.
    return QPixmap::fromImage(QImage::fromData(bytes));
}

QPixmap LoadResPicture(int id, const QString& resType)
{
    // The id becomes the decimal name, so 8 reads ":/media/<TYPE>/8".
    return LoadResPicture(QString::number(id), resType);
}

QString LoadResText(int id, const QString& resType)
{
    // A missing resource reads as empty bytes and so as "".
    return QString::fromUtf8(readResource(resType, QString::number(id)));
}

void PrepareForm(QWidget* form)
{
    UtilityGlobal::InitializeForm(form, 3, foundation::ProductRegistryKey(false));
}

} // namespace shell
