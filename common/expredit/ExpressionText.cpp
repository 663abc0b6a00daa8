/*
 * Converts between the text a report property stores and the text the editor shows and applies.
 * splitHeading and joinForApply take a "<name> (<caption>)" heading off a text and put it back;
 * textForEditing, valueSourceForEditing and storedValueSource move between the stored form, where
 * a leading "=" marks an expression, and the editor's form, with fields bracketed and no "=".
 * isRichText and isScript tell the forms apart, and the line-break helpers move text to "\n" and
 * back.
 */
#include "common/expredit/ExpressionText.h"

#include <QRegularExpression>

namespace expredit {

namespace {

const QString kHeadedValue = QStringLiteral("|=");
const QString kHeadedAny = QStringLiteral("|:");

} // namespace

HeadedText splitHeading(const QString& text)
{
    // The name may not hold "[", "{", "=" or "|": that keeps field
    // expressions, rich text and assignments from being read as a heading.
    static const QRegularExpression heading(
        QStringLiteral(R"(\A([^\r\n|{\[=]* \([^\r\n|]*\))\|[=:])"));
    // Example: "Total (Sum)|=[Amount]" gives heading "Total (Sum)" and value "[Amount]"; "[A]
    // (x)|=1" is left whole, as its name holds "[".
    const QRegularExpressionMatch match = heading.match(text);
    if (!match.hasMatch())
        return {QString(), text};
    return {match.captured(1), text.mid(match.capturedLength(0))};
}

QString joinForApply(const QString& heading, const QString& value)
{
    // A value holding a separator itself is joined with "|:", heading or not: "T (C)" and "a|=b"
    // give "T (C)|:a|=b", while "x" gives "T (C)|=x".
    if (value.contains(kHeadedAny) || value.contains(kHeadedValue))
        return heading + kHeadedAny + value;
    if (heading.isEmpty())
        return value;
    return heading + kHeadedValue + value;
}

bool isRichText(const QString& value)
{
    // Needs a "}" after "{\rtf" as well as the prefix.
    return value.startsWith(QLatin1String("{\\rtf")) && value.indexOf(QLatin1Char('}'), 5) >= 0;
}

QString textForEditing(const QString& text)
{
    if (text == QLatin1String("{Expression}"))
        return QString();
    if (isRichText(text) || text.startsWith(QLatin1String("// Javascript")) || text.isEmpty())
        return text;
    // Examples: "=1+2" becomes "1+2", "Amount" becomes "[Amount]", "Sum(x)" stays as it is.
    if (text.startsWith(QLatin1Char('=')))
        return text.mid(1);
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
        return text;
    for (QChar c : {QLatin1Char('['), QLatin1Char(']'), QLatin1Char('('), QLatin1Char(')')})
        if (text.contains(c))
            return text;
    return QLatin1Char('[') + text + QLatin1Char(']');
}

std::optional<QString> plainFieldName(const QString& text)
{
    static const QRegularExpression bracketed(QStringLiteral(R"(\A\[([^\[\]]*[^\[\]\s][^\[\]]*)\]\z)"));
    static const QRegularExpression bare(QStringLiteral(R"(\A[\p{L}_][\p{L}\p{N}_ ]*\z)"));
    const QString trimmed = text.trimmed();
    // "[ Amount ]" gives "Amount"; "[ ]" gives nothing, since the brackets must hold a non-blank
    // character.
    if (const QRegularExpressionMatch match = bracketed.match(trimmed); match.hasMatch())
        return match.captured(1).trimmed();
    if (bare.match(trimmed).hasMatch())
        return trimmed;
    return std::nullopt;
}

QString storedValueSource(const QString& applied, const QStringList& fields)
{
    // The editor shows an expression without its "=" and a field in
    // brackets; the report tells them apart by the "=".
    if (applied.trimmed().isEmpty() || applied == QLatin1String("{Expression}") || applied.startsWith(QLatin1Char('='))
        || isRichText(applied) || isScript(applied))
        return applied;
    // Field names are told apart as the engine tells them, in any case.
    if (const std::optional<QString> field = plainFieldName(applied); field && fields.contains(*field, Qt::CaseInsensitive))
        return *field;
    // Examples: "[amount]" with fields ["Amount"] is stored as "amount", the name as typed; "1+2"
    // is stored as "=1+2".
    return QLatin1Char('=') + applied;
}

QString valueSourceForEditing(const QString& stored, const QStringList& fields)
{
    if (stored.isEmpty() || isRichText(stored) || isScript(stored))
        return stored;
    if (stored == QLatin1String("{Expression}"))
        return QString();
    if (stored.startsWith(QLatin1Char('=')))
        return stored.mid(1);
    const bool bracketed = stored.startsWith(QLatin1Char('[')) && stored.endsWith(QLatin1Char(']'));
    if (fields.isEmpty())
        return bracketed ? stored : QLatin1Char('[') + stored + QLatin1Char(']');
    // The page looks the whole text up as a field name, in any case.
    const QString name = stored.trimmed();
    if (fields.contains(name, Qt::CaseInsensitive))
        return QLatin1Char('[') + name + QLatin1Char(']');
    // Any other text prints as it stands: shown as the quoted text it is.
    return QLatin1Char('"') + QString(stored).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

bool isScript(const QString& value)
{
    return value.startsWith(QLatin1String("// Javascript"), Qt::CaseInsensitive);
}

LineBreaks lineBreaksOf(const QString& text)
{
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    if (lf < 0)
        return LineBreaks::CrLf;
    // Only the first "\n" decides; a text without one counts as CrLf.
    return lf > 0 && text.at(lf - 1) == QLatin1Char('\r') ? LineBreaks::CrLf : LineBreaks::Lf;
}

QString toEditorLines(const QString& text)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

QString fromEditorLines(const QString& text, LineBreaks breaks)
{
    if (breaks == LineBreaks::Lf)
        return text;
    QString lines = text;
    lines.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return lines;
}

} // namespace expredit
