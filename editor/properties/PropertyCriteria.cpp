/*
 * Parses and evaluates the catalogue's dependency rules without a script engine. ParseCriteria
 * splits a rule and decodes its operator. EvaluateCriteria maps the operator text to an Op, then
 * compares either two texts or two numbers. The comparison becomes an order of -1, 0 or 1, which
 * Holds tests against the operator. A number or Boolean value is compared with the compare value
 * read as a literal, and other kinds of value give nullopt.
 */
#include "editor/properties/PropertyCriteria.h"

#include "common/vb/Variant.h"

#include <QLocale>

#include <cmath>

namespace {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

std::optional<Op> OperatorOf(const QString& text)
{
    const QString op = text.trimmed();
    if (op == QLatin1String("="))
        return Op::Eq;
    if (op == QLatin1String("<>"))
        return Op::Ne;
    if (op == QLatin1String("<"))
        return Op::Lt;
    if (op == QLatin1String(">"))
        return Op::Gt;
    if (op == QLatin1String("<="))
        return Op::Le;
    if (op == QLatin1String(">="))
        return Op::Ge;
    return std::nullopt;
}

// Turns a three-way order into the operator's truth: an order of -1 satisfies Lt, Le and Ne.
bool Holds(Op op, int order)
{
    switch (op) {
    case Op::Eq: return order == 0;
    case Op::Ne: return order != 0;
    case Op::Lt: return order < 0;
    case Op::Gt: return order > 0;
    case Op::Le: return order <= 0;
    case Op::Ge: return order >= 0;
    }
    return false;
}

template <typename T>
int Order(T a, T b)
{
    // Only operator< is used: Order(2.0, 5.0) is -1 and Order(5.0, 5.0) is 0.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A number written as a script literal: "." decimal point, optional sign
// and exponent, or "&H" hexadecimal.
std::optional<double> NumberLiteral(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // "&H1F" leaves "1F" after the prefix, which base 16 reads as 31.
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        bool ok = false;
        const qint64 v = t.mid(2).toLongLong(&ok, 16);
        if (!ok)
            return std::nullopt;
        return double(v);
    }
    bool ok = false;
    // The C locale fixes "." as the decimal point whatever the user's locale; an infinite result
    // is refused.
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> BooleanLiteral(const QString& text)
{
    const QString t = text.trimmed();
    // TRUE reads as -1 and FALSE as 0, so a Boolean value compares with them as numbers.
    if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return -1.0;
    if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return 0.0;
    return std::nullopt;
}

// The compare value as the number the comparison with a number or a
// Boolean uses; a quoted text counts when it holds a number or TRUE/FALSE.
std::optional<double> NumericOperand(const QString& compare)
{
    QString t = compare.trimmed();
    // Quotes are stripped once: "\"12\"" reads as 12.
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) {
        t = t.mid(1, t.size() - 2);
        // An inner quote means the text was not one quoted literal.
        if (t.contains(QLatin1Char('"')))
            return std::nullopt;
    }
    if (const std::optional<double> b = BooleanLiteral(t))
        return b;
    return NumberLiteral(t);
}

std::optional<double> NumericValue(const QVariant& value)
{
    // Only these kinds convert; a conversion error also gives nullopt.
    switch (vb::varType(value)) {
    case vb::vbInteger:
    case vb::vbLong:
    case vb::vbSingle:
    case vb::vbDouble:
    case vb::vbCurrency:
    case vb::vbBoolean:
        try {
            return vb::CDbl(value);
        } catch (const vb::Error&) {
            return std::nullopt;
        }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<QString> DecodeCriteriaOperator(const QString& op)
{
    // Only a four-character text starting with lower-case "0x" is a code: "0x3E" gives ">".
    if (op.size() == 4 && op.startsWith(QLatin1String("0x"))) {
        bool ok = false;
        const int code = op.mid(2).toInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        return QString(QChar(code));
    }
    return op;
}

std::optional<CriteriaRule> ParseCriteria(const QString& criteria)
{
    if (criteria.isEmpty())
        return std::nullopt;
    // Parts after the third are ignored: "=|1|A;B" gives operator "=", compare value "1" and
    // dependents A and B.
    const QStringList parts = criteria.split(QLatin1Char('|'));
    if (parts.size() < 3)
        return std::nullopt;
    CriteriaRule rule;
    // An undecodable operator becomes empty, and OperatorOf later rejects it.
    rule.Operator = DecodeCriteriaOperator(parts[0]).value_or(QString());
    rule.Compare = parts[1];
    rule.Dependents = parts[2].split(QLatin1Char(';'));
    return rule;
}

std::optional<bool> EvaluateCriteria(const QVariant& value, const QString& opText, const QString& compare)
{
    const std::optional<Op> op = OperatorOf(opText);
    if (!op)
        return std::nullopt;
    const vb::VarType kind = vb::varType(value);
    // A text value compares case-sensitively by code unit, so "b" orders after "A"; the compare
    // value is taken as written, with no quotes stripped.
    if (kind == vb::vbString) {
        // Both sides are texts between quotes; a compare value holding a
        // quote would not have been one text.
        if (compare.contains(QLatin1Char('"')))
            return std::nullopt;
        const int r = QString::compare(value.toString(), compare, Qt::CaseSensitive);
        return Holds(*op, r < 0 ? -1 : (r > 0 ? 1 : 0));
    }
    const std::optional<double> left = NumericValue(value);
    if (!left)
        return std::nullopt; // Empty, Null, dates and objects make no expression
    const std::optional<double> right = NumericOperand(compare);
    if (!right)
        return std::nullopt;
    // A value of 3 with "<=" and compare value "\"3\"" gives order 0, so the rule holds.
    return Holds(*op, Order(*left, *right));
}
