#include "common/engine/ReportExpressionEvaluator.h"
#include "common/engine/ReportExpressionText.h"

#include "common/engine/ReportExpressionFunctions.h"

#include "common/vb/Like.h"
#include "common/vb/Variant.h"

#include <QCoreApplication>
#include <QHash>

#include <cmath>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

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

class DataFreeContext;

// Follows the names of text boxes to their values, as a print does: the
// chain of controls under way, its bounds and the error of a chain that
// goes wrong, which ends the whole evaluation.
class ReferenceFollower {
public:
    // A self without identity (the expression of a group level) starts
    // with no control under way.
    ReferenceFollower(const ReferencedControl& self, const ControlLookup& controls) : m_controls(controls)
    {
        if (self.identity)
            m_chain.push_back(self);
    }
    // False when name is no text box; else its value, or throws.
    bool follow(const QString& name, DataFreeContext& context, QVariant& value);
    // The error a chain gave the evaluation, "" when none; once per sample.
    QString takeChainError() { return std::exchange(m_chainError, QString()); }

private:
    std::shared_ptr<const Expression> parsed(const ReferencedControl& control, QString& error);

    const ControlLookup& m_controls;
    std::vector<ReferencedControl> m_chain;
    QString m_chainError;
    QHash<const void*, std::pair<std::shared_ptr<const Expression>, QString>> m_parsed;
    // Values worked out during the evaluation, as a print keeps them.
    QHash<const void*, QVariant> m_known;
};

class DataFreeContext : public ExpressionContext {
public:
    explicit DataFreeContext(ReferenceFollower* references = nullptr) : m_references(references) {}
    bool field(const QString& name, QVariant& value) const override
    {
        if (m_references && m_references->follow(name, const_cast<DataFreeContext&>(*this), value))
            return true;
        throw NeedsData{};
    }
    bool fieldOf(const Node& node, QVariant& value) const override { return DataFreeContext::field(node.name, value); }
    int page() const override { throw NeedsData{}; }
    int pageCount() const override { throw NeedsData{}; }
    bool forEachRecordInScope(const std::function<bool()>&, QString&) override { throw NeedsData{}; }
    QVariant aggregateInScope(const Node&, const std::function<QVariant()>&) override { throw NeedsData{}; }
    // Judged once per expression before any run, with nobody to cancel it.
    void checkCancel() override {}

private:
    ReferenceFollower* m_references;
};

std::shared_ptr<const Expression> ReferenceFollower::parsed(const ReferencedControl& control, QString& error)
{
    auto it = m_parsed.find(control.identity);
    if (it == m_parsed.end()) {
        QString failure;
        std::shared_ptr<const Expression> e = Expression::parse(control.valueSource.trimmed(), failure);
        it = m_parsed.insert(control.identity, {std::move(e), failure});
    }
    error = it->second;
    return it->first;
}

bool ReferenceFollower::follow(const QString& name, DataFreeContext& context, QVariant& value)
{
    if (!m_controls)
        return false;
    const ReferencedControl control = m_controls(name);
    if (!control.identity)
        return false;
    if (const auto known = m_known.constFind(control.identity); known != m_known.cend()) {
        value = *known;
        return true;
    }
    const QString source = control.valueSource.trimmed();
    if (source.isEmpty()) {
        value = QVariant();
        return true;
    }
    // A field's name or a text: what it shows depends on the data.
    if (!source.startsWith(QLatin1Char('=')))
        throw NeedsData{};
    const auto seen = std::find_if(m_chain.begin(), m_chain.end(),
                                   [&](const ReferencedControl& c) { return c.identity == control.identity; });
    if (seen != m_chain.end()) {
        QStringList circle;
        for (auto it = seen; it != m_chain.end(); ++it)
            circle << it->name;
        circle << control.name;
        m_chainError = circularReferenceText(circle);
    } else if (m_chain.size() >= size_t(MaxReferenceChain)) {
        m_chainError = referenceChainTooLongText();
    }
    if (!m_chainError.isEmpty())
        throw vb::Error(errCircularReference, m_chainError);
    QString error;
    const std::shared_ptr<const Expression> e = parsed(control, error);
    if (e) {
        m_chain.push_back(control);
        struct Pop {
            std::vector<ReferencedControl>& chain;
            ~Pop() { chain.pop_back(); }
        } pop{m_chain};
        value = evaluate(*e, context, error);
    }
    if (!m_chainError.isEmpty())
        throw vb::Error(errCircularReference, m_chainError);
    // Another control's failure reads as Null here; it shows its own error.
    if (!error.isEmpty())
        value = vb::Null();
    m_known.insert(control.identity, value);
    return true;
}

// The same with a page number and a page count standing for the pages.
class PageNumberContext : public DataFreeContext {
public:
    PageNumberContext(int page, int pageCount, ReferenceFollower* references = nullptr)
        : DataFreeContext(references), m_page(page), m_pageCount(pageCount)
    {
    }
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
// A fresh follower of references for each evaluation, as each print
// starts afresh; none without a lookup.
struct Follow {
    const ReferencedControl* self = nullptr;
    const ControlLookup* controls = nullptr;
    std::optional<ReferenceFollower> make() const
    {
        if (!self || !controls)
            return std::nullopt;
        return std::optional<ReferenceFollower>(std::in_place, *self, *controls);
    }
};

// An evaluation in context; the error a chain of references gave stands
// for whatever the expression made of it.
template <typename Context>
void evaluateFollowing(const Expression& expression, Context& context, std::optional<ReferenceFollower>& references,
                       QString& error)
{
    evaluate(expression, context, error);
    if (references)
        if (const QString chain = references->takeChainError(); !chain.isEmpty())
            error = chain;
}

std::optional<DataFreeVerdict> judgeOverPages(const Expression& expression, const Follow& follow)
{
    DataFreeVerdict verdict;
    int failed = 0;
    int tried = 0;
    for (const PageSample& sample : kPageSamples) {
        std::optional<ReferenceFollower> references = follow.make();
        PageNumberContext context(sample.page, sample.pageCount, references ? &*references : nullptr);
        QString error;
        try {
            evaluateFollowing(expression, context, references, error);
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

QString circularReferenceText(const QStringList& circle)
{
    return tr("Circular reference: %1").arg(circle.join(QStringLiteral(" -> ")));
}

QString referenceChainTooLongText()
{
    return tr("The controls refer to each other more than %1 deep.").arg(MaxReferenceChain);
}

namespace {

DataFreeVerdict judge(const Expression& expression, const Follow& follow)
{
    DataFreeVerdict verdict;
    std::optional<ReferenceFollower> references = follow.make();
    DataFreeContext context(references ? &*references : nullptr);
    try {
        QString error;
        evaluateFollowing(expression, context, references, error);
        if (!error.isEmpty()) {
            verdict.outcome = DataFreeVerdict::Outcome::Fails;
            verdict.problems << error;
        }
    } catch (const NeedsData&) {
        // Page numbers reached through another control count as well.
        if (expression.usesPage() || expression.usesPageCount() || follow.controls) {
            if (std::optional<DataFreeVerdict> overPages = judgeOverPages(expression, follow))
                return *overPages;
        }
        verdict.problems = callProblems(expression);
        if (!verdict.problems.isEmpty())
            verdict.outcome = DataFreeVerdict::Outcome::MayFail;
    }
    return verdict;
}

} // namespace

DataFreeVerdict judgeWithoutData(const Expression& expression)
{
    return judge(expression, {});
}

DataFreeVerdict judgeWithoutData(const Expression& expression, const ReferencedControl& self,
                                 const ControlLookup& controls)
{
    return judge(expression, {&self, &controls});
}

} // namespace engine::expr
