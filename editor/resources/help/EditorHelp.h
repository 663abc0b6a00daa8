#pragma once
// Where the compiled-in help pages live: ":/help/<language>/<page>.html",
// one page per help context id ("823.html") and the contents "index.html".

#include <QString>
#include <QUrl>

namespace EditorHelp {

// The resource path of a page ("index" for the contents).
QString PageResource(int language, const QString& page);
// The same as a URL that QTextBrowser resolves relative links against.
QUrl PageUrl(int language, const QString& page);
// The page of a context id.
QString ContextPage(qint32 contextId);
// The contents page's name.
QString ContentsPage();
// The texts of the pages built for properties ":/help/<language>/property.xml".
QString PropertyTextsResource(int language);
// True when the page exists in that language.
bool HasPage(int language, const QString& page);

} // namespace EditorHelp
