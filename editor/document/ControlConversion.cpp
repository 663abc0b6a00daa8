#include "editor/document/ControlConversion.h"


namespace document {

QString TextLiteral(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QStringLiteral("=\"") + doubled + QLatin1Char('"');
}

std::optional<QString> TextOfLiteral(const QString& valueSource)
{
    if (valueSource.size() < 3 || !valueSource.startsWith(QStringLiteral("=\"")) || !valueSource.endsWith(QLatin1Char('"')))
        return std::nullopt;
    const QStringView inner = QStringView(valueSource).mid(2, valueSource.size() - 3);
    QString text;
    text.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] != QLatin1Char('"')) {
            text.append(inner[i]);
            continue;
        }
        // A quote inside a literal is always written twice; a single one
        // ends the literal, so the value source is an expression.
        if (i + 1 >= inner.size() || inner[i + 1] != QLatin1Char('"'))
            return std::nullopt;
        text.append(QLatin1Char('"'));
        ++i;
    }
    return text;
}

} // namespace document
