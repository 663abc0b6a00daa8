#include "common/engine/ReportExpressionEvaluator.h"
#include "common/engine/ReportExpressionText.h"

#include "common/engine/ReportExpressionFunctions.h"

#include "common/vb/Like.h"
#include "common/vb/Variant.h"

#include <QCoreApplication>

#include <cmath>
#include <iterator>
#include <optional>

namespace engine::expr {

namespace {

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

// A result beyond the largest number is an overflow, and one that is no
// number (a negative number to a broken power) an invalid call, as in
// Access: the report shows #Error, never "INF" or "NaN".
double checkedResult(double result)
{
    if (std::isnan(result))
        throw vb::Error(5, QString());
    if (std::isinf(result))
        throw vb::Error(6, QString());
    return result;
}

QVariant arithmetic(BinaryOp op, const QVariant& a, const QVariant& b)
{
    if (vb::isNull(a) || vb::isNull(b))
        return vb::Null();
    const bool aText = a.typeId() == QMetaType::QString;
    const bool bText = b.typeId() == QMetaType::QString;
    if (op == BinaryOp::Add && aText && bText) {
        const QString x = a.toString();
        const QString y = b.toString();
        checkTextLength(qint64(x.size()) + y.size());
        return x + y;
    }
    const bool whole = isWhole(a) && isWhole(b);
    const bool aDate = a.typeId() == QMetaType::QDateTime;
    const double x = toNumber(a);
    const double y = toNumber(b);
    switch (op) {
    case BinaryOp::Add:
    case BinaryOp::Subtract: {
        const double r = checkedResult(op == BinaryOp::Add ? x + y : x - y);
        // A date plus or minus days stays a date.
        if (aDate && b.typeId() != QMetaType::QDateTime)
            return vb::fromOleDate(r);
        return wholeOrDouble(r, whole);
    }
    case BinaryOp::Multiply:
        return wholeOrDouble(checkedResult(x * y), whole);
    case BinaryOp::Power:
        return checkedResult(std::pow(x, y));
    case BinaryOp::Divide:
        if (y == 0)
            throw vb::Error(11, tr("Division by zero"));
        return checkedResult(x / y);
    default:
        break;
    }
    // \ and Mod work on whole numbers rounded half to even.
    const double xi = vb::roundHalfEven(x);
    const double yi = vb::roundHalfEven(y);
    if (yi == 0)
        throw vb::Error(11, tr("Division by zero"));
    if (op == BinaryOp::IntDivide)
        return wholeOrDouble(std::trunc(xi / yi), true);
    return wholeOrDouble(std::fmod(xi, yi), true);
}

// Three-valued logic: Null where the answer depends on the unknown side.
QVariant logic(BinaryOp op, const QVariant& a, const QVariant& b)
{
    const bool aNull = vb::isNull(a);
    const bool bNull = vb::isNull(b);
    if (op == BinaryOp::Xor) {
        if (aNull || bNull)
            return vb::Null();
        return vb::CBool(a) != vb::CBool(b);
    }
    const bool isAnd = op == BinaryOp::And;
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
QVariant comparison(BinaryOp op, QVariant a, QVariant b, FunctionHost& host)
{
    if (vb::isNull(a) || vb::isNull(b))
        return vb::Null();
    if (op == BinaryOp::Like)
        return vb::Like(vb::CStr(a), vb::CStr(b), vb::CompareMode::Text, [&host] { host.checkCancel(); });
    const bool aText = a.typeId() == QMetaType::QString;
    const bool bText = b.typeId() == QMetaType::QString;
    if (aText != bText) {
        QVariant& text = aText ? a : b;
        if (const std::optional<double> number = vb::parseNumber(text.toString()))
            text = *number;
        else
            a = vb::CStr(a), b = vb::CStr(b);
    }
    // Two texts are compared a piece at a time, as the language compares
    // them in Text mode: ignoring case.
    const bool texts = a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString;
    const std::optional<int> r = texts ? std::optional<int>(compareTexts(*static_cast<const QString*>(a.constData()),
                                                                         *static_cast<const QString*>(b.constData()),
                                                                         Qt::CaseInsensitive, host))
                                       : vb::compare(a, b, vb::CompareMode::Text);
    if (!r)
        return vb::Null();
    switch (op) {
    case BinaryOp::Equal: return *r == 0;
    case BinaryOp::NotEqual: return *r != 0;
    case BinaryOp::Less: return *r < 0;
    case BinaryOp::Greater: return *r > 0;
    case BinaryOp::LessEqual: return *r <= 0;
    default: return *r >= 0;
    }
}

QVariant binary(BinaryOp op, const QVariant& a, const QVariant& b, FunctionHost& host)
{
    switch (op) {
    case BinaryOp::Or:
    case BinaryOp::Xor:
    case BinaryOp::And:
        return logic(op, a, b);
    case BinaryOp::Equal:
    case BinaryOp::NotEqual:
    case BinaryOp::Less:
    case BinaryOp::Greater:
    case BinaryOp::LessEqual:
    case BinaryOp::GreaterEqual:
    case BinaryOp::Like:
        return comparison(op, a, b, host);
    default:
        return arithmetic(op, a, b);
    }
}

// The depth of the evaluations under way on this thread (see
// MaxEvaluationDepth), held for as long as a node is worked out.
thread_local int t_depth = 0;

class DepthGuard {
public:
    explicit DepthGuard(int weight) : m_weight(weight)
    {
        t_depth += weight;
        if (t_depth > MaxEvaluationDepth) {
            t_depth -= weight;
            throw vb::Error(errTooDeep, tr("The expression goes more than %1 levels deep, counting its nested parts and the "
                                           "controls it refers to.")
                                            .arg(MaxEvaluationDepth));
        }
    }
    ~DepthGuard() { t_depth -= m_weight; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int m_weight;
};

// "&" takes Null as "".
QString concatText(const QVariant& v)
{
    return vb::isNull(v) ? QString() : vb::CStr(v);
}

class Evaluator : public FunctionHost {
public:
    explicit Evaluator(ExpressionContext& context) : m_context(context) {}

    QVariant eval(const Node& n) override
    {
        const DepthGuard depth(1);
        switch (n.kind) {
        case Node::Kind::Literal:
            return n.value;
        case Node::Kind::Field:
        case Node::Kind::Name:
            return lookup(n, n.kind == Node::Kind::Field);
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
        case Node::Kind::Chain:
            return chain(n);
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
    QVariant aggregateInScope(const Node& call, const std::function<QVariant()>& compute) override
    {
        return m_context.aggregateInScope(call, compute);
    }

    void checkCancel() override { m_context.checkCancel(); }

private:
    // Operators of one level from the left. A run of "&", or of "+" on
    // texts, grows one text rather than copying it at every step.
    QVariant chain(const Node& n)
    {
        if (n.ops.front() == BinaryOp::Concat) {
            QString text = concatText(eval(*n.args[0]));
            for (size_t i = 1; i < n.args.size(); ++i)
                appendText(text, concatText(eval(*n.args[i])), *this);
            return text;
        }
        QVariant value = eval(*n.args[0]);
        for (size_t i = 0; i < n.ops.size(); ++i) {
            const QVariant operand = eval(*n.args[i + 1]);
            if (n.ops[i] == BinaryOp::Add && value.typeId() == QMetaType::QString && operand.typeId() == QMetaType::QString) {
                QString text = value.toString();
                value = QVariant();
                appendText(text, *static_cast<const QString*>(operand.constData()), *this);
                value = std::move(text);
            } else {
                value = binary(n.ops[i], value, operand, *this);
            }
        }
        return value;
    }

    QVariant lookup(const Node& n, bool bracketed)
    {
        const QString& name = n.name;
        QVariant value;
        if (m_context.fieldOf(n, value))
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

void checkTextLength(qint64 length)
{
    if (length > MaxTextLength)
        throw vb::Error(14, tr("Out of string space: a text would be longer than %1 characters.").arg(MaxTextLength));
}

QVariant evaluate(const Expression& expression, ExpressionContext& context, QString& error)
{
    error.clear();
    Evaluator evaluator(context);
    // Started inside another evaluation (the value of a control another
    // names): too deep, it ends the outermost one, not only this part.
    const bool inner = t_depth > 0;
    try {
        const DepthGuard depth(inner ? ReferenceDepth : 0);
        QVariant value = evaluator.eval(expression.root());
        // A field may hold a text longer than any expression may give.
        if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
            checkTextLength(value.typeId() == QMetaType::QString ? value.toString().size() : value.toByteArray().size());
        return value;
    } catch (const vb::Error& e) {
        if (inner && e.number() == errTooDeep)
            throw;
        error = e.description().isEmpty() ? vb::Error::standardDescription(e.number()) : e.description();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    return QVariant();
}

namespace {

// Thrown where the evaluation needs data it does not have.
struct NeedsData {};

class DataFreeContext : public ExpressionContext {
public:
    bool field(const QString&, QVariant&) const override { throw NeedsData{}; }
    bool fieldOf(const Node&, QVariant&) const override { throw NeedsData{}; }
    int page() const override { throw NeedsData{}; }
    int pageCount() const override { throw NeedsData{}; }
    bool forEachRecordInScope(const std::function<bool()>&, QString&) override { throw NeedsData{}; }
    QVariant aggregateInScope(const Node&, const std::function<QVariant()>&) override { throw NeedsData{}; }
    // Judged once per expression before any run, with nobody to cancel it.
    void checkCancel() override {}
};

// The same with a page number and a page count standing for the pages.
class PageNumberContext : public DataFreeContext {
public:
    PageNumberContext(int page, int pageCount) : m_page(page), m_pageCount(pageCount) {}
    // [Page] and [Pages] are no fields: the lookup goes on to the page.
    bool field(const QString& name, QVariant& value) const override
    {
        return isPageName(name) ? false : DataFreeContext::field(name, value);
    }
    bool fieldOf(const Node& node, QVariant& value) const override
    {
        return isPageName(node.name) ? false : DataFreeContext::fieldOf(node, value);
    }
    int page() const override { return m_page; }
    int pageCount() const override { return m_pageCount; }

private:
    static bool isPageName(const QString& name)
    {
        return name.compare(QLatin1String("page"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("pages"), Qt::CaseInsensitive) == 0;
    }
    int m_page;
    int m_pageCount;
};

// Page numbers and counts an expression over [Page] and [Pages] is tried
// with: every page of reports of one to three pages, and the first, the one
// before the last and the last page of long reports.
struct PageSample {
    int page;
    int pageCount;
};
constexpr PageSample kPageSamples[] = {
    {1, 1},     {1, 2},     {2, 2},       {1, 3},       {2, 3},         {3, 3},
    {1, 100},   {99, 100},  {100, 100},   {1, 100000},  {99999, 100000}, {100000, 100000},
};

// Without data but with page numbers: an error on every sample fails on
// every page; on some of them it may fail. A sample that needs data leaves
// the judgement to what needs no page (nullopt).
std::optional<DataFreeVerdict> judgeOverPages(const Expression& expression)
{
    DataFreeVerdict verdict;
    int failed = 0;
    int tried = 0;
    for (const PageSample& sample : kPageSamples) {
        PageNumberContext context(sample.page, sample.pageCount);
        QString error;
        try {
            evaluate(expression, context, error);
        } catch (const NeedsData&) {
            continue;
        }
        ++tried;
        if (error.isEmpty())
            continue;
        ++failed;
        if (!verdict.problems.contains(error))
            verdict.problems << error;
    }
    if (failed == 0)
        return std::nullopt;
    verdict.outcome = failed == tried && tried == int(std::size(kPageSamples)) ? DataFreeVerdict::Outcome::Fails
                                                                              : DataFreeVerdict::Outcome::MayFail;
    return verdict;
}

} // namespace

DataFreeVerdict judgeWithoutData(const Expression& expression)
{
    DataFreeVerdict verdict;
    DataFreeContext context;
    try {
        QString error;
        evaluate(expression, context, error);
        if (!error.isEmpty()) {
            verdict.outcome = DataFreeVerdict::Outcome::Fails;
            verdict.problems << error;
        }
    } catch (const NeedsData&) {
        if (expression.usesPage() || expression.usesPageCount()) {
            if (std::optional<DataFreeVerdict> overPages = judgeOverPages(expression))
                return *overPages;
        }
        verdict.problems = callProblems(expression);
        if (!verdict.problems.isEmpty())
            verdict.outcome = DataFreeVerdict::Outcome::MayFail;
    }
    return verdict;
}

} // namespace engine::expr
