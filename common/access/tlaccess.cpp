// tlaccess: the Access program of the converter's installation. It opens
// the source database named by its arguments, writes "READY" and serves
// until its standard input closes. It speaks the user interface language
// of its environment, as Access does: German when that is German (the
// converter passes its own language on), else English.

#include "common/access/AccessProgram.h"
#include "common/access/AccessTexts.h"
#include "common/vb/GermanTexts.h"

#include <QCoreApplication>
#include <QLocale>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList languages = QLocale::system().uiLanguages();
    if (!languages.isEmpty() && languages.first().startsWith(QLatin1String("de"))) {
        vb::addGermanTexts(msaccess::germanTexts());
        static const std::unique_ptr<QTranslator> german = vb::makeGermanTranslator();
        QCoreApplication::installTranslator(german.get());
    }
    return msaccess::RunAccessProgram(QCoreApplication::arguments().mid(1), stdin, stdout, stderr);
}
