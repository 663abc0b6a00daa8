#include "editor/designer/SearchReplace.h"

#include "common/engine/EngineTypes.h"
#include "common/vb/Like.h"

namespace search {

QStringList SearchedProperties(int controlType)
{
    const auto list = [](const char* second) {
        return QStringList{QStringLiteral("Name"), QString::fromLatin1(second), QStringLiteral("PrintCondition"),
                           QStringLiteral("Tag")};
    };
    switch (controlType) {
    case engine::ControlTypeLabel: return list("Caption");
    case engine::ControlTypeImage: return list("Picture");
    case engine::ControlTypeTextBox:
    case engine::ControlTypeBarcode:
    case engine::ControlTypeRichText: return list("ValueSource");
    case engine::ControlTypeSubReport: return list("SourceObject");
    case engine::ControlTypeObjectFrame: return list("SourceDocument");
    default: return {QStringLiteral("Name"), QStringLiteral("Tag"), QStringLiteral("PrintCondition")};
    }
}

QString UpperKeepingPositions(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper)
        c = c.toUpper();
    return upper;
}

QString WildcardPattern(const QString& searchText)
{
    QString p = searchText;
    p.replace(QLatin1Char('['), QStringLiteral("\\\\<"));
    p.replace(QLatin1Char(']'), QStringLiteral("\\\\>"));
    p.replace(QStringLiteral("\\\\<"), QStringLiteral("[[]"));
    p.replace(QStringLiteral("\\\\>"), QStringLiteral("[]]"));
    p.replace(QLatin1Char('#'), QStringLiteral("[#]"));
    // "?" after "#": the brackets just made hold no "?".
    QString out;
    for (const QChar c : p)
        out += c == QLatin1Char('?') ? QStringLiteral("[?]") : QString(c);
    return QLatin1Char('*') + out + QLatin1Char('*');
}

Match MatchValue(const QString& value, const QString& searchText, const QString& pattern, const QString& replacement,
                 bool caseSensitive, bool wholeField)
{
    Match match;
    QString compared = caseSensitive ? value : UpperKeepingPositions(value);
    if (wholeField) {
        match.found = compared == searchText;
        match.newValue = replacement;
        return match;
    }
    if (!searchText.contains(QLatin1Char('*'))) {
        // Without a wildcard the pattern stands for the text itself.
        match.found = compared.contains(searchText, Qt::CaseSensitive);
    } else {
        try {
            match.found = vb::Like(compared, pattern);
        } catch (const vb::Error&) {
            return match; // a pattern the match refuses finds nothing
        }
    }
    match.newValue = value;
    if (!match.found || searchText.isEmpty())
        return match;
    // Built once from the left, not copied whole at every occurrence: a
    // value of megabytes with an occurrence in every few characters took
    // hours. The search goes on after each occurrence, never within a
    // replacement.
    QString result;
    result.reserve(value.size());
    qsizetype from = 0;
    for (qsizetype at; (at = compared.indexOf(searchText, from, Qt::CaseSensitive)) >= 0;) {
        result += QStringView(value).mid(from, at - from);
        result += replacement;
        from = at + searchText.size();
    }
    result += QStringView(value).mid(from);
    match.newValue = result;
    return match;
}

} // namespace search
