#pragma once
// Language resources: XML documents (language texts, value lists, property
// catalogue, menu definition) and other texts compiled in with Qt's
// resource system, one folder per language:
//     :/lang/<language>/<id>.<type in lower case>     e.g. ":/lang/2/4.xml"
// Languages: 1 German, 2 English.

#include <QString>
#include <QStringList>

namespace UtilityGlobal {

// The product's key, and the key of its installed version
// ("SOFTWARE\VORLENK\Tabulon\5.0"), under which the editor keeps the
// language the user chose for the product.
QString ProductKey();
QString ProductVersionKey();

// The language configured under a product key (e.g. ProductVersionKey()):
// the 16-bit "Language" under HKEY_CURRENT_USER\<key>, by default the
// 16-bit "DefaultLanguage" under HKEY_LOCAL_MACHINE\<key>, by default 1.
// A stored 8 reads as 1; a number below 1 reads as 1. Never writes.
// For the version's key, a value it lacks is looked for under the
// product's key, where older installations kept it, so that every program
// of the product reads one language.
int GetLanguage(const QString& productKey);
// The language every program of the product follows: GetLanguage of
// ProductVersionKey().
int GetProductLanguage();

// The languages compiled into the program, as "<number>;<name>"
// ("1;Deutsch", "2;English"), in ascending number; those whose resource
// folder is present. productKey is accepted for the callers and not needed.
QStringList GetLanguageList(const QString& productKey);
int GetLanguageList(const QString& productKey, QStringList& list); // returns the count

// Remembers the product key whose language LoadResourceText follows. The
// language is read again at each LoadResourceText, so a changed "Language"
// takes effect at the next load. Without a key, language 1 is used.
void SetLanguageKey(const QString& productKey);
QString LanguageKey();

// The text (UTF-8) of the resource id of the given type in the current
// language; when the language lacks it, language 1's; "" when neither has
// it. module names a resource file of other programs and must be "".
QString LoadResourceText(int id, const QString& type = QStringLiteral("XML"), const QString& module = QString());
// The same for an explicit language.
QString LoadResourceText(int id, const QString& type, int language);

} // namespace UtilityGlobal
