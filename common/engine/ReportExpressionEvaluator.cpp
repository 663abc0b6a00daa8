#include "common/engine/ReportExpressionEvaluator.h"

#include "common/engine/ReportExpressionFunctions.h"

#include "common/vb/Like.h"
#include "common/vb/Variant.h"

#include <QCoreApplication>

#include <cmath>

namespace engine::expr {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ReportExpression", text);
}

bool isWhole(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::Short || t == QMetaType::Int || t == QMetaType::Bool || t == QMetaType::LongLong;
}

// A number from an operand: numbers and Booleans as they are, dates as OLE
// dates, texts when they read as a number; anything else is a type mismatch.
double toNumber(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return vb::toOleDate(v.toDateTime());
    return vb::CDbl(v);
}

QVariant wholeOrDouble(double result, bool whole)
{
    if (whole && result >= -2147483648.0 && result <= 2147483647.0 && result == std::floor(result))
        return QVariant::fromValue<qint32>(qint32(result));
    return result;
}

QVariant arithmetic(const QString& op, const QVariant& a, const QVariant& b)
{
    if (vb::isNull(a) || vb::isNull(b))
        return vb::Null();
    const bool aText = a.typeId() == QMetaType::QString;
    const bool bText = b.typeId() == QMetaType::QString;
    if (op == QLatin1String("+") && aText && bText)
        return a.toString() + b.toString();
    const bool whole = isWhole(a) && isWhole(b);
    const bool aDate = a.typeId() == QMetaType::QDateTime;
    const double x = toNumber(a);
    const double y = toNumber(b);
    const QChar c = op.at(0);
    if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
        const double r = c == QLatin1Char('+') ? x + y : x - y;
        // A date plus or minus days stays a date.
        if (aDate && b.typeId() != QMetaType::QDateTime)
            return vb::fromOleDate(r);
        return wholeOrDouble(r, whole);
    }
    if (c == QLatin1Char('*'))
        return wholeOrDouble(x * y, whole);
    if (c == QLatin1Char('^'))
        return std::pow(x, y);
    if (c == QLatin1Char('/')) {
        if (y == 0)
            throw vb::Error(11, tr("Division by zero"));
        return x / y;
    }
    // \ and Mod work on whole numbers rounded half to even.
    const double xi = vb::roundHalfEven(x);
    const double yi = vb::roundHalfEven(y);
    if (yi == 0)
        throw vb::Error(11, tr("Division by zero"));
    if (c == QLatin1Char('\\'))
        return wholeOrDouble(std::trunc(xi / yi), true);
    return wholeOrDouble(std::fmod(xi, yi), true);
}

// Three-valued logic: Null where the answer depends on the unknown side.
QVariant logic(const QString& op, const QVariant& a, const QVariant& b)
{
    const bool aNull = vb::isNull(a);
    const bool bNull = vb::isNull(b);
    if (op == QLatin1String("xor")) {
        if (aNull || bNull)
            return vb::Null();
        return vb::CBool(a) != vb::CBool(b);
    }
    const bool isAnd = op == QLatin1String("and");
    const std::optional<bool> x = aNull ? std::nullopt : std::optional<bool>(vb::CBool(a));
    const std::optional<bool> y = bNull ? std::nullopt : std::optional<bool>(vb::CBool(b));
    if (isAnd) {
        if ((x && !*x) || (y && !*y))
            return false;
        if (x && y)
            return true;
    } else {
        if ((x && *x) || (y && *y))
            return true;
        if (x && y)
            return false;
    }
    return vb::Null();
}

// A field value compared with a literal: a text that reads as a number
// compares as a number, as the report language does for field values.
QVariant comparison(const QString& op, QVariant a, QVariant b)
{
    if (vb::isNull(a) || vb::isNull(b))
        return vb::Null();
    if (op == QLatin1String("like"))
        return vb::Like(vb::CStr(a), vb::CStr(b), vb::CompareMode::Text);
    const bool aText = a.typeId() == QMetaType::QString;
    const bool bText = b.typeId() == QMetaType::QString;
    if (aText != bText) {
        QVariant& text = aText ? a : b;
        if (const std::optional<double> number = vb::parseNumber(text.toString()))
            text = *number;
        else
            a = vb::CStr(a), b = vb::CStr(b);
    }
    const std::optional<int> r = vb::compare(a, b, vb::CompareMode::Text);
    if (!r)
        return vb::Null();
    if (op == QLatin1String("="))
        return *r == 0;
    if (op == QLatin1String("<>"))
        return *r != 0;
    if (op == QLatin1String("<"))
        return *r < 0;
    if (op == QLatin1String(">"))
        return *r > 0;
    if (op == QLatin1String("<="))
        return *r <= 0;
    return *r >= 0;
}

class Evaluator : public FunctionHost {
public:
    explicit Evaluator(ExpressionContext& context) : m_context(context) {}

    QVariant eval(const Node& n) override
    {
        switch (n.kind) {
        case Node::Kind::Literal:
            return n.value;
        case Node::Kind::Field:
        case Node::Kind::Name:
            return lookup(n.name, n.kind == Node::Kind::Field);
        case Node::Kind::Unary: {
            const QVariant v = eval(*n.args[0]);
            if (vb::isNull(v))
                return v;
            if (n.name == QLatin1String("not")) {
                if (isWhole(v) && v.typeId() != QMetaType::Bool)
                    return QVariant::fromValue<qint32>(~vb::CLng(v));
                return !vb::CBool(v);
            }
            return wholeOrDouble(-toNumber(v), isWhole(v));
        }
        case Node::Kind::Binary: {
            const QString& op = n.name;
            const QVariant a = eval(*n.args[0]);
            const QVariant b = eval(*n.args[1]);
            if (op == QLatin1String("&"))
                return (vb::isNull(a) ? QString() : vb::CStr(a)) + (vb::isNull(b) ? QString() : vb::CStr(b));
            if (op == QLatin1String("and") || op == QLatin1String("or") || op == QLatin1String("xor"))
                return logic(op, a, b);
            if (op.at(0).isLetter() && op != QLatin1String("mod"))
                return comparison(op, a, b);
            if (QStringLiteral("=<>").contains(op.at(0)))
                return comparison(op, a, b);
            return arithmetic(op == QLatin1String("mod") ? QStringLiteral("m") : op, a, b);
        }
        case Node::Kind::Call:
            return callFunction(n, *this);
        case Node::Kind::Star:
            break;
        }
        throw vb::Error(5, tr("\"*\" is only allowed in Count(*)."));
    }

    bool forEachRecord(const std::function<bool()>& each, QString& error) override
    {
        return m_context.forEachRecordInScope(each, error);
    }

private:
    QVariant lookup(const QString& name, bool bracketed)
    {
        QVariant value;
        if (m_context.field(name, value))
            return value;
        const QString lower = name.toLower();
        if (lower == QLatin1String("page"))
            return QVariant::fromValue<qint32>(m_context.page());
        if (lower == QLatin1String("pages"))
            return QVariant::fromValue<qint32>(m_context.pageCount());
        if (!bracketed) {
            // Functions without arguments may be written without parentheses.
            if (lower == QLatin1String("date") || lower == QLatin1String("now") || lower == QLatin1String("time")) {
                Node call;
                call.kind = Node::Kind::Call;
                call.name = name;
                return callFunction(call, *this);
            }
        }
        throw vb::Error(2465, tr("The name \"%1\" is unknown.").arg(name));
    }

    ExpressionContext& m_context;
};

} // namespace

QVariant evaluate(const Expression& expression, ExpressionContext& context, QString& error)
{
    error.clear();
    Evaluator evaluator(context);
    try {
        return evaluator.eval(expression.root());
    } catch (const vb::Error& e) {
        error = e.description().isEmpty() ? vb::Error::standardDescription(e.number()) : e.description();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    return QVariant();
}

} // namespace engine::expr
