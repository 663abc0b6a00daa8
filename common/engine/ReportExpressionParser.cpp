#include "common/engine/ReportExpressionParser.h"

#include <QCoreApplication>

namespace engine::expr {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ReportExpression", text);
}

// Deep nesting is refused rather than running the stack out.
constexpr int MaxDepth = 200;

class Parser {
public:
    explicit Parser(const std::vector<Token>& tokens) : m_tokens(tokens) {}

    std::unique_ptr<Node> parseAll(QString& error)
    {
        std::unique_ptr<Node> root = orExpr();
        if (root && peek().kind != TokenKind::End)
            failAt(tr("Unexpected \"%1\" at position %2."), peek());
        if (!m_error.isEmpty()) {
            error = m_error;
            return nullptr;
        }
        return root;
    }

    bool usesPageCount = false;
    bool usesPage = false;
    bool usesAggregate = false;

private:
    const Token& peek() const { return m_tokens[m_pos]; }
    const Token& next() { return m_tokens[m_pos < m_tokens.size() - 1 ? m_pos++ : m_pos]; }
    bool isOperator(const char* op) const { return peek().kind == TokenKind::Operator && peek().text == QLatin1String(op); }

    std::unique_ptr<Node> failAt(const QString& message, const Token& t)
    {
        if (m_error.isEmpty()) {
            const QString shown = t.kind == TokenKind::End ? tr("end of expression") : tokenText(t);
            m_error = QString(message).arg(shown).arg(t.position + 1);
        }
        return nullptr;
    }

    static QString tokenText(const Token& t)
    {
        switch (t.kind) {
        case TokenKind::LeftParen: return QStringLiteral("(");
        case TokenKind::RightParen: return QStringLiteral(")");
        case TokenKind::Comma: return QStringLiteral(",");
        case TokenKind::Field: return QLatin1Char('[') + t.text + QLatin1Char(']');
        case TokenKind::Number:
        case TokenKind::Text:
        case TokenKind::Date: return t.value.toString();
        default: return t.text;
        }
    }

    static std::unique_ptr<Node> binary(const QString& op, std::unique_ptr<Node> a, std::unique_ptr<Node> b)
    {
        auto n = std::make_unique<Node>();
        n->kind = Node::Kind::Binary;
        n->name = op;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }

    static std::unique_ptr<Node> unary(const QString& op, std::unique_ptr<Node> a)
    {
        auto n = std::make_unique<Node>();
        n->kind = Node::Kind::Unary;
        n->name = op;
        n->args.push_back(std::move(a));
        return n;
    }

    template <typename Next>
    std::unique_ptr<Node> leftAssoc(std::initializer_list<const char*> ops, Next nextLevel)
    {
        std::unique_ptr<Node> left = (this->*nextLevel)();
        while (left) {
            const char* found = nullptr;
            for (const char* op : ops) {
                if (isOperator(op))
                    found = op;
            }
            if (!found)
                break;
            next();
            std::unique_ptr<Node> right = (this->*nextLevel)();
            if (!right)
                return nullptr;
            left = binary(QString::fromLatin1(found), std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Node> orExpr() { return leftAssoc({"or", "xor"}, &Parser::andExpr); }
    std::unique_ptr<Node> andExpr() { return leftAssoc({"and"}, &Parser::notExpr); }
    std::unique_ptr<Node> notExpr()
    {
        if (isOperator("not")) {
            next();
            if (++m_depth > MaxDepth)
                return failAt(tr("The expression is nested too deeply (at position %2)."), peek());
            std::unique_ptr<Node> operand = notExpr();
            --m_depth;
            return operand ? unary(QStringLiteral("not"), std::move(operand)) : nullptr;
        }
        return compareExpr();
    }
    std::unique_ptr<Node> compareExpr() { return leftAssoc({"=", "<>", "<", ">", "<=", ">=", "like"}, &Parser::concatExpr); }
    std::unique_ptr<Node> concatExpr() { return leftAssoc({"&"}, &Parser::addExpr); }
    std::unique_ptr<Node> addExpr() { return leftAssoc({"+", "-"}, &Parser::modExpr); }
    std::unique_ptr<Node> modExpr() { return leftAssoc({"mod"}, &Parser::intDivExpr); }
    std::unique_ptr<Node> intDivExpr() { return leftAssoc({"\\"}, &Parser::mulExpr); }
    std::unique_ptr<Node> mulExpr() { return leftAssoc({"*", "/"}, &Parser::unaryExpr); }

    std::unique_ptr<Node> unaryExpr()
    {
        if (isOperator("-") || isOperator("+")) {
            const QString op = next().text;
            if (++m_depth > MaxDepth)
                return failAt(tr("The expression is nested too deeply (at position %2)."), peek());
            std::unique_ptr<Node> operand = unaryExpr();
            --m_depth;
            if (!operand)
                return nullptr;
            return op == QLatin1String("-") ? unary(op, std::move(operand)) : std::move(operand);
        }
        return powerExpr();
    }

    std::unique_ptr<Node> powerExpr()
    {
        std::unique_ptr<Node> left = primary();
        while (left && isOperator("^")) {
            next();
            std::unique_ptr<Node> right = isOperator("-") ? unaryExpr() : primary();
            if (!right)
                return nullptr;
            left = binary(QStringLiteral("^"), std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Node> primary()
    {
        const Token& t = next();
        auto n = std::make_unique<Node>();
        switch (t.kind) {
        case TokenKind::Number:
        case TokenKind::Text:
        case TokenKind::Date:
            n->kind = Node::Kind::Literal;
            n->value = t.value;
            return n;
        case TokenKind::Field:
            n->kind = Node::Kind::Field;
            n->name = t.text;
            notePageName(t.text);
            return n;
        case TokenKind::LeftParen: {
            if (++m_depth > MaxDepth)
                return failAt(tr("The expression is nested too deeply (at position %2)."), t);
            std::unique_ptr<Node> inner = orExpr();
            --m_depth;
            if (!inner)
                return nullptr;
            if (peek().kind != TokenKind::RightParen)
                return failAt(tr("A \")\" is missing before \"%1\" at position %2."), peek());
            next();
            return inner;
        }
        case TokenKind::Name:
            return nameOrCall(t);
        case TokenKind::End:
            return failAt(tr("The expression ends too early (%1 at position %2)."), t);
        default:
            return failAt(tr("Unexpected \"%1\" at position %2."), t);
        }
    }

    std::unique_ptr<Node> nameOrCall(const Token& t)
    {
        auto n = std::make_unique<Node>();
        n->name = t.text;
        const QString lower = t.text.toLower();
        if (peek().kind != TokenKind::LeftParen) {
            if (lower == QLatin1String("true") || lower == QLatin1String("false")) {
                n->kind = Node::Kind::Literal;
                n->value = lower == QLatin1String("true");
                return n;
            }
            if (lower == QLatin1String("null")) {
                n->kind = Node::Kind::Literal;
                n->value = QVariant::fromValue(nullptr);
                return n;
            }
            n->kind = Node::Kind::Name;
            notePageName(t.text);
            return n;
        }
        next(); // (
        n->kind = Node::Kind::Call;
        const bool aggregate = isAggregateFunction(lower);
        if (aggregate) {
            if (m_inAggregate)
                return failAt(tr("\"%1\" cannot sum up inside another sum (position %2)."), t);
            usesAggregate = true;
        }
        m_inAggregate += aggregate ? 1 : 0;
        if (++m_depth > MaxDepth)
            return failAt(tr("The expression is nested too deeply (at position %2)."), t);
        if (peek().kind != TokenKind::RightParen) {
            for (;;) {
                if (aggregate && lower == QLatin1String("count") && isOperator("*")) {
                    next();
                    auto star = std::make_unique<Node>();
                    star->kind = Node::Kind::Star;
                    n->args.push_back(std::move(star));
                } else {
                    std::unique_ptr<Node> arg = orExpr();
                    if (!arg)
                        return nullptr;
                    n->args.push_back(std::move(arg));
                }
                if (peek().kind == TokenKind::Comma) {
                    next();
                    continue;
                }
                break;
            }
        }
        --m_depth;
        m_inAggregate -= aggregate ? 1 : 0;
        if (peek().kind != TokenKind::RightParen)
            return failAt(tr("A \")\" is missing before \"%1\" at position %2."), peek());
        next();
        return n;
    }

    void notePageName(const QString& name)
    {
        if (name.compare(QLatin1String("pages"), Qt::CaseInsensitive) == 0)
            usesPageCount = true;
        else if (name.compare(QLatin1String("page"), Qt::CaseInsensitive) == 0)
            usesPage = true;
    }

    const std::vector<Token>& m_tokens;
    size_t m_pos = 0;
    int m_depth = 0;
    int m_inAggregate = 0;
    QString m_error;
};

} // namespace

bool isAggregateFunction(const QString& name)
{
    static const QStringList names = {QStringLiteral("sum"), QStringLiteral("count"), QStringLiteral("avg"),
                                      QStringLiteral("min"), QStringLiteral("max")};
    return names.contains(name.toLower());
}

std::shared_ptr<const Expression> Expression::parse(const QString& text, QString& error)
{
    error.clear();
    QString body = text.trimmed();
    if (body.startsWith(QLatin1Char('=')))
        body = body.mid(1);
    std::vector<Token> tokens;
    if (!tokenize(body, tokens, error))
        return nullptr;
    if (tokens.size() == 1) {
        error = tr("The expression is empty.");
        return nullptr;
    }
    Parser parser(tokens);
    std::unique_ptr<Node> root = parser.parseAll(error);
    if (!root)
        return nullptr;
    auto expression = std::make_shared<Expression>();
    expression->m_root = std::move(root);
    expression->m_usesPageCount = parser.usesPageCount;
    expression->m_usesPage = parser.usesPage;
    expression->m_usesAggregate = parser.usesAggregate;
    return expression;
}

} // namespace engine::expr
