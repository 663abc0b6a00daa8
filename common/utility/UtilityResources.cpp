/*
 * Chooses the language of the language resources from the registry and loads resource texts from
 * Qt's compiled-in resource tree, falling back to language 1. The product key whose language is
 * followed is kept in a static string behind a mutex. LoadResourceText reads that key and then
 * asks GetLanguage, so the registry is read at every load.
 */
#include "common/utility/UtilityResources.h"

#include "common/utility/UtilityRegistry.h"

#include <QDir>
#include <QFile>
#include <QMutex>

#include <optional>

namespace UtilityGlobal {
namespace {

constexpr int kFallbackLanguage = 1;

struct LanguageName {
    int number;
    const char* name;
};
constexpr LanguageName kLanguages[] = {{1, "Deutsch"}, {2, "English"}};

QMutex& keyMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& languageKey()
{
    static QString key;
    return key;
}

QString resourcePath(int language, int id, const QString& type)
{
    // For example, language 1, id 7 and type "TXT" give ":/lang/1/7.txt".
    return QStringLiteral(":/lang/%1/%2.%3").arg(language).arg(id).arg(type.toLower());
}

} // namespace

QString ProductKey()
{
    return QStringLiteral("SOFTWARE\\VORLENK\\Tabulon");
}

QString ProductVersionKey()
{
    return ProductKey() + QStringLiteral("\\5.0");
}

int GetLanguage(const QString& productKey)
{
    // The user's choice comes before the machine's default, wherever each
    // was kept.
    QStringList keys{productKey};
    if (productKey.compare(ProductVersionKey(), Qt::CaseInsensitive) == 0)
        keys << ProductKey();
    // A value counts as present when reading it with an Empty default gives a valid QVariant. A
    // present but unconvertible value then reads as 1, and no further key is tried.
    const auto firstStored = [&](qint64 hive, const QString& name) -> std::optional<qint16> {
        for (const QString& key : keys) {
            if (ReadRegistryValue(hive, key, name, QVariant(), false).isValid())
                return ReadRegistryInteger(hive, key, name, qint16(kFallbackLanguage), false);
        }
        return std::nullopt;
    };
    // The user's Language is searched in every key before the machine's DefaultLanguage. For
    // example, with no Language under the version key but 2 under the product key, the result is
    // 2.
    const qint16 language = firstStored(HKEY_CURRENT_USER, QStringLiteral("Language"))
                                .value_or(firstStored(HKEY_LOCAL_MACHINE, QStringLiteral("DefaultLanguage"))
                                              .value_or(qint16(kFallbackLanguage)));
    if (language == 8 || language < 1)
        return kFallbackLanguage;
    return language;
}

int GetProductLanguage()
{
    return GetLanguage(ProductVersionKey());
}

QStringList GetLanguageList(const QString& /*productKey*/)
{
    QStringList list;
    for (const LanguageName& language : kLanguages) {
        // A language is listed only when its resource folder exists.
        if (QDir(QStringLiteral(":/lang/%1").arg(language.number)).exists())
            list.append(QStringLiteral("%1;%2").arg(language.number).arg(QLatin1String(language.name)));
    }
    return list;
}

int GetLanguageList(const QString& productKey, QStringList& list)
{
    list = GetLanguageList(productKey);
    return int(list.size());
}

void SetLanguageKey(const QString& productKey)
{
    QMutexLocker lock(&keyMutex());
    languageKey() = productKey;
}

QString LanguageKey()
{
    QMutexLocker lock(&keyMutex());
    return languageKey();
}

QString LoadResourceText(int id, const QString& type, const QString& module)
{
    // A named module gives "" at once.
    if (!module.isEmpty())
        return QString();
    const QString key = LanguageKey();
    // An empty key uses language 1 without reading the registry.
    return LoadResourceText(id, type, key.isEmpty() ? kFallbackLanguage : GetLanguage(key));
}

QString LoadResourceText(int id, const QString& type, int language)
{
    // When language is already 1, the same path is tried twice, with the same outcome.
    for (int candidate : {language, kFallbackLanguage}) {
        QFile file(resourcePath(candidate, id, type));
        if (file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.readAll());
    }
    return QString();
}

} // namespace UtilityGlobal
