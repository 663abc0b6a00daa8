/*
 * Builds help resource paths and qrc URLs from a language number and a page name. A context id's
 * page is simply its decimal number, so context 823 in language 1 becomes ":/help/1/823.html".
 * HasPage checks that same resource path for existence.
 */
#include "editor/resources/help/EditorHelp.h"

#include <QFile>

namespace EditorHelp {

QString PageResource(int language, const QString& page)
{
    // The same pattern as PageUrl without the "qrc" scheme, so QFile can open it directly.
    return QStringLiteral(":/help/%1/%2.html").arg(language).arg(page);
}

QUrl PageUrl(int language, const QString& page)
{
    return QUrl(QStringLiteral("qrc:/help/%1/%2.html").arg(language).arg(page));
}

QString ContextPage(qint32 contextId)
{
    return QString::number(contextId);
}

QString ContentsPage()
{
    return QStringLiteral("index");
}

QString PropertyTextsResource(int language)
{
    return QStringLiteral(":/help/%1/property.xml").arg(language);
}

bool HasPage(int language, const QString& page)
{
    return QFile::exists(PageResource(language, page));
}

} // namespace EditorHelp
