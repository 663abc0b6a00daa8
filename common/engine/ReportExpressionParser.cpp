/*
 * Turns the lexer's tokens into a syntax tree for a report expression, and notes whether the text
 * names the page, the page count or an aggregate function. Expression::parse blanks a leading "=",
 * tokenizes, rejects a text that yields only the End token, and runs Parser over the rest. Parser
 * alternates between reading an operand and reading what may follow one. It keeps finished
 * subtrees on one stack and waiting operators, parentheses and calls on another, reducing waiting
 * operators whenever one of equal or looser binding arrives. Binary operators of one level collect
 * into a single Chain node, and only the first error met is reported.
 */
#include "common/engine/ReportExpressionParser.h"
#include "common/engine/ReportExpressionText.h"

#include <QCoreApplication>

#include <algorithm>

namespace engine::expr {

namespace {

// Binding levels of the operators, loosest first. Not and unary minus are
// prefix operators between the binary levels.
constexpr int NotLevel = 3;
// These sit between the binary levels. "not a = b" is Not (a = b), because comparisons bind at 4,
// above 3. "-a * b" is (-a) * b, because 10 is at or above the 9 of "*", while "-a ^ b" is -(a ^
// b).
constexpr int NegateLevel = 10;

struct BinaryInfo {
    const char* text;
    BinaryOp op;
    int level;
};

// Word operators match here in lower case because the lexer lowers them. Each level groups from
// the left: a pending operator of an equal level is reduced before the next is pushed, so "2 ^ 3 ^
// 2" becomes one Chain of 2, 3 and 2 with two "^".
constexpr BinaryInfo binaryOperators[] = {
    {"or", BinaryOp::Or, 1},
    {"xor", BinaryOp::Xor, 1},
    {"and", BinaryOp::And, 2},
    {"=", BinaryOp::Equal, 4},
    {"<>", BinaryOp::NotEqual, 4},
    {"<", BinaryOp::Less, 4},
    {">", BinaryOp::Greater, 4},
    {"<=", BinaryOp::LessEqual, 4},
    {">=", BinaryOp::GreaterEqual, 4},
    {"like", BinaryOp::Like, 4},
    {"&", BinaryOp::Concat, 5},
    {"+", BinaryOp::Add, 6},
    {"-", BinaryOp::Subtract, 6},
    {"mod", BinaryOp::Mod, 7},
    {"\\", BinaryOp::IntDivide, 8},
    {"*", BinaryOp::Multiply, 9},
    {"/", BinaryOp::Divide, 9},
    {"^", BinaryOp::Power, 11},
};

// Null for any token that is not an operator, and for "not", which is only a prefix; afterOperand
// then falls to its default case.
const BinaryInfo* binaryOperator(const Token& t)
{
    if (t.kind != TokenKind::Operator)
        return nullptr;
    for (const BinaryInfo& info : binaryOperators) {
        if (t.text == QLatin1String(info.text))
            return &info;
    }
    return nullptr;
}

// Tells whether a Chain's first operator shares a level with the one being reduced; 0 for an op
// missing from the table, a level no entry has.
int levelOf(BinaryOp op)
{
    for (const BinaryInfo& info : binaryOperators) {
        if (info.op == op)
            return info.level;
    }
    return 0;
}

// Operator-precedence parsing with explicit stacks: neither a long run of
// operators nor deep nesting costs the parser stack frames, and the tree it
// builds is at most MaxNesting levels deep.
class Parser {
public:
    // The tokens must end with an End token and outlive the parser, because pending entries keep
    // pointers into them.
    explicit Parser(const std::vector<Token>& tokens) : m_tokens(tokens) {}

    // Each step returns whether an operand comes next. On success exactly one operand remains,
    // because the End case has reduced every pending entry and found none still open.
    std::unique_ptr<Node> parseAll(QString& error)
    {
        bool expectOperand = true;
        bool done = false;
        while (!done && m_error.isEmpty())
            expectOperand = expectOperand ? operand() : afterOperand(done);
        if (!m_error.isEmpty()) {
            error = m_error;
            return nullptr;
        }
        return std::move(m_operands.back().node);
    }

    // Set during parsing when a field or bare name is "pages" or "page" in any case, or when any
    // aggregate call appears; Expression::parse copies them afterwards.
    bool usesPageCount = false;
    bool usesPage = false;
    bool usesAggregate = false;

private:
    // A finished operand and the depth of its tree (0 for a leaf).
    struct Operand {
        std::unique_ptr<Node> node;
        // Kept alongside the node so that long runs and deep nesting can be capped at MaxNesting
        // without walking the tree.
        int height = 0;
    };

    // What waits on the operator stack: a binary operator for its right
    // operand, a prefix operator for its operand, an open parenthesis, or a
    // call collecting its arguments.
    struct Pending {
        enum class Kind { Binary, Prefix, Group, Call };
        Kind kind = Kind::Binary;
        // Gives the position for error messages and, for a prefix, the operator text that the
        // Unary node takes as its name.
        const Token* token = nullptr; // where it was written (the name of a call)
        int level = 0;                // Binary, Prefix
        BinaryOp op = BinaryOp::Or;   // Binary
        std::unique_ptr<Node> call;   // Call
        int height = 0;               // Call: the deepest argument so far
        bool aggregate = false;       // Call
    };

    const Token& peek() const { return m_tokens[m_pos]; }
    void advance()
    {
        // Never moves past the last token, the End, so peek() stays valid after the text has run
        // out.
        if (m_pos < m_tokens.size() - 1)
            ++m_pos;
    }
    bool isOperator(const Token& t, const char* op) const { return t.kind == TokenKind::Operator && t.text == QLatin1String(op); }

    bool failAt(const QString& message, const Token& t)
    {
        // Only the first message is kept; later calls leave it unchanged. Returning false lets
        // callers return this result directly.
        if (m_error.isEmpty()) {
            const QString shown = t.kind == TokenKind::End ? tr("end of expression") : tokenText(t);
            m_error = errorText(message, shown, t.position);
        }
        return false;
    }

    bool tooDeep(const Token& t) { return failAt(tr("The expression is nested too deeply (at position %2)."), t); }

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

    // Opens a parenthesis, a call or a prefix operator at `t`.
    bool open(Pending pending, const Token& t)
    {
        // m_nesting counts every open Group, Call and Prefix; each pop of one of them lowers it
        // again.
        if (++m_nesting > MaxNesting)
            return tooDeep(t);
        pending.token = &t;
        m_pending.push_back(std::move(pending));
        return true;
    }

    bool pushOperand(std::unique_ptr<Node> node, int height, const Token& t)
    {
        // A leaf is 0, and each Unary, call or Chain adds 1 over its deepest argument.
        if (height > MaxNesting)
            return tooDeep(t);
        m_operands.push_back(Operand{std::move(node), height});
        return true;
    }

    // Reads what may start an operand. True when an operand is still
    // expected, false when one is complete (or on an error).
    bool operand()
    {
        const Token& t = peek();
        // The flag holds only for the first token after a call's "(" or ","; clearing it here
        // keeps "count(-*)" from taking the star.
        const bool argumentStart = m_argumentStart;
        m_argumentStart = false;
        // A prefix operator waits on the stack and an operand is still expected; a unary "+" is
        // dropped without a node.
        if (isOperator(t, "-") || isOperator(t, "not")) {
            advance();
            Pending prefix;
            prefix.kind = Pending::Kind::Prefix;
            prefix.level = t.text == QLatin1String("-") ? NegateLevel : NotLevel;
            open(std::move(prefix), t);
            return true;
        }
        if (isOperator(t, "+")) {
            advance();
            return true;
        }
        // "*" is an operand only as a whole argument of an aggregate call named count, as in
        // "Count(*)", and must be followed by "," or ")". m_pending.back() is that call here,
        // since m_argumentStart is set only right after a call opens or takes a comma.
        if (isOperator(t, "*") && argumentStart && m_pending.back().aggregate
            && m_pending.back().call->name.compare(QLatin1String("count"), Qt::CaseInsensitive) == 0) {
            advance();
            auto star = std::make_unique<Node>();
            star->kind = Node::Kind::Star;
            pushOperand(std::move(star), 0, t);
            if (peek().kind != TokenKind::Comma && peek().kind != TokenKind::RightParen)
                failAt(tr("A \")\" is missing before \"%1\" at position %2."), peek());
            return false;
        }
        auto n = std::make_unique<Node>();
        switch (t.kind) {
        case TokenKind::Number:
        case TokenKind::Text:
        case TokenKind::Date:
            advance();
            n->kind = Node::Kind::Literal;
            n->value = t.value;
            pushOperand(std::move(n), 0, t);
            return false;
        case TokenKind::Field:
            advance();
            n->kind = Node::Kind::Field;
            n->name = t.text;
            notePageName(t.text);
            pushOperand(std::move(n), 0, t);
            return false;
        case TokenKind::LeftParen: {
            advance();
            Pending group;
            group.kind = Pending::Kind::Group;
            open(std::move(group), t);
            return true;
        }
        case TokenKind::Name:
            advance();
            return nameOrCall(t, std::move(n));
        // Reached when the text stops after an operator, a "(" or a ",".
        case TokenKind::End:
            failAt(tr("The expression ends too early (%1 at position %2)."), t);
            return false;
        default:
            failAt(tr("Unexpected \"%1\" at position %2."), t);
            return false;
        }
    }

    bool nameOrCall(const Token& t, std::unique_ptr<Node> n)
    {
        n->name = t.text;
        const QString lower = t.text.toLower();
        if (peek().kind != TokenKind::LeftParen) {
            // "true", "false" and "null" become literals only when no "(" follows.
            if (lower == QLatin1String("true") || lower == QLatin1String("false")) {
                n->kind = Node::Kind::Literal;
                n->value = lower == QLatin1String("true");
            } else if (lower == QLatin1String("null")) {
                n->kind = Node::Kind::Literal;
                n->value = QVariant::fromValue(nullptr);
            } else {
                n->kind = Node::Kind::Name;
                notePageName(t.text);
            }
            pushOperand(std::move(n), 0, t);
            return false;
        }
        advance(); // (
        n->kind = Node::Kind::Call;
        Pending call;
        call.kind = Pending::Kind::Call;
        call.aggregate = isAggregateFunction(lower);
        // An aggregate inside another one fails here, so "Sum(Count(*))" is an error; finishCall
        // lowers m_inAggregate again.
        if (call.aggregate) {
            if (m_inAggregate)
                return failAt(tr("\"%1\" cannot sum up inside another sum (position %2)."), t);
            usesAggregate = true;
            ++m_inAggregate;
        }
        call.call = std::move(n);
        if (!open(std::move(call), t))
            return false;
        // "f()" closes at once, with no arguments and a height of 1.
        if (peek().kind == TokenKind::RightParen) {
            advance();
            finishCall();
            return false;
        }
        m_argumentStart = true;
        return true;
    }

    // Reads what may follow a complete operand. Returns whether an operand
    // is expected next; sets `done` at the end of the text.
    bool afterOperand(bool& done)
    {
        const Token& t = peek();
        // A binary operator first reduces every pending one of equal or higher level, then waits
        // for its right operand. In "1 + 2 * 3", "*" meets "+" at 6, below its own 9, and stacks
        // above it, so the tree is 1 + (2 * 3).
        if (const BinaryInfo* info = binaryOperator(t)) {
            if (!reduceWhile(info->level))
                return false;
            advance();
            Pending binary;
            binary.kind = Pending::Kind::Binary;
            binary.token = &t;
            binary.level = info->level;
            binary.op = info->op;
            m_pending.push_back(std::move(binary));
            return true;
        }
        switch (t.kind) {
        case TokenKind::RightParen:
            // reduceWhile(0) stops only at an open parenthesis or call, since every operator level
            // is 1 or more; an empty stack means the ")" has nothing to close.
            if (!reduceWhile(0))
                return false;
            if (m_pending.empty())
                return failAt(tr("Unexpected \"%1\" at position %2."), t);
            advance();
            // A parenthesis adds no node; its content stands as the operand.
            if (m_pending.back().kind == Pending::Kind::Group) {
                m_pending.pop_back();
                --m_nesting;
                return false;
            }
            addArgument();
            finishCall();
            return false;
        case TokenKind::Comma:
            if (!reduceWhile(0))
                return false;
            if (m_pending.empty())
                return failAt(tr("Unexpected \"%1\" at position %2."), t);
            // Commas separate only call arguments, so a comma directly inside parentheses is
            // reported as a missing ")".
            if (m_pending.back().kind == Pending::Kind::Group)
                return failAt(tr("A \")\" is missing before \"%1\" at position %2."), t);
            advance();
            addArgument();
            m_argumentStart = true;
            return true;
        case TokenKind::End:
            if (!reduceWhile(0))
                return false;
            if (!m_pending.empty())
                return failAt(tr("A \")\" is missing before \"%1\" at position %2."), t);
            done = true;
            return false;
        default:
            // Reached for two operands in a row, as in "a b". When a parenthesis or call is open,
            // this is reported as a missing ")".
            if (std::any_of(m_pending.begin(), m_pending.end(), [](const Pending& p) {
                    return p.kind == Pending::Kind::Group || p.kind == Pending::Kind::Call;
                }))
                return failAt(tr("A \")\" is missing before \"%1\" at position %2."), t);
            return failAt(tr("Unexpected \"%1\" at position %2."), t);
        }
    }

    // Applies the waiting operators that bind at least as tightly as
    // `level`, down to the innermost open parenthesis or call.
    bool reduceWhile(int level)
    {
        while (!m_pending.empty()) {
            Pending& top = m_pending.back();
            // Stops at the innermost open parenthesis or call, or at an operator that binds more
            // loosely than `level`.
            if (top.kind == Pending::Kind::Group || top.kind == Pending::Kind::Call || top.level < level)
                return true;
            // A prefix takes the top operand alone and makes a Unary one level taller.
            if (top.kind == Pending::Kind::Prefix) {
                Operand operand = std::move(m_operands.back());
                m_operands.pop_back();
                const Token& t = *top.token;
                m_pending.pop_back();
                --m_nesting;
                auto n = std::make_unique<Node>();
                n->kind = Node::Kind::Unary;
                n->name = t.text;
                n->args.push_back(std::move(operand.node));
                if (!pushOperand(std::move(n), operand.height + 1, t))
                    return false;
                continue;
            }
            Operand right = std::move(m_operands.back());
            m_operands.pop_back();
            Operand& left = m_operands.back();
            const Token& t = *top.token;
            const BinaryOp op = top.op;
            const int opLevel = top.level;
            m_pending.pop_back();
            // Operators of one level group from the left: a run of them
            // extends one node.
            if (left.node->kind == Node::Kind::Chain && levelOf(left.node->ops.front()) == opLevel) {
                left.node->ops.push_back(op);
                left.node->args.push_back(std::move(right.node));
                left.height = std::max(left.height, right.height + 1);
            } else {
                auto n = std::make_unique<Node>();
                n->kind = Node::Kind::Chain;
                n->ops.push_back(op);
                n->args.push_back(std::move(left.node));
                n->args.push_back(std::move(right.node));
                left.node = std::move(n);
                left.height = std::max(left.height, right.height) + 1;
            }
            if (left.height > MaxNesting)
                return tooDeep(t);
        }
        return true;
    }

    // Moves the finished top operand into the call waiting on top; the call's height follows its
    // deepest argument.
    void addArgument()
    {
        Pending& call = m_pending.back();
        Operand argument = std::move(m_operands.back());
        m_operands.pop_back();
        call.height = std::max(call.height, argument.height);
        call.call->args.push_back(std::move(argument.node));
    }

    // The whole call becomes one operand, one level taller than its deepest argument.
    void finishCall()
    {
        Pending call = std::move(m_pending.back());
        m_pending.pop_back();
        --m_nesting;
        if (call.aggregate)
            --m_inAggregate;
        pushOperand(std::move(call.call), call.height + 1, *call.token);
    }

    void notePageName(const QString& name)
    {
        // Reached only for fields and bare names, never for calls.
        if (name.compare(QLatin1String("pages"), Qt::CaseInsensitive) == 0)
            usesPageCount = true;
        else if (name.compare(QLatin1String("page"), Qt::CaseInsensitive) == 0)
            usesPage = true;
    }

    // Every pointer held in m_pending points into this vector.
    const std::vector<Token>& m_tokens;
    size_t m_pos = 0;
    std::vector<Operand> m_operands;
    std::vector<Pending> m_pending;
    int m_nesting = 0; // open parentheses, calls and prefix operators
    int m_inAggregate = 0;
    bool m_argumentStart = false; // right after the "(" or "," of a call
    QString m_error;
};

} // namespace

bool isAggregateFunction(const QString& name)
{
    // Compared in lower case, so "SUM" and "Sum" are aggregates too; the parser uses this list to
    // refuse nested sums.
    static const QStringList names = {QStringLiteral("sum"), QStringLiteral("count"), QStringLiteral("avg"),
                                      QStringLiteral("min"), QStringLiteral("max")};
    return names.contains(name.toLower());
}

std::shared_ptr<const Expression> Expression::parse(const QString& text, QString& error)
{
    error.clear();
    // A leading "=" is read as a blank, so that positions count every
    // character of the text as written.
    QString body = text;
    // Only the first non-blank character is checked, so "= a" loses its "=" but "a = b" keeps its
    // "=".
    const qsizetype first = std::find_if(body.cbegin(), body.cend(), [](QChar c) { return !c.isSpace(); }) - body.cbegin();
    if (first < body.size() && body.at(first) == QLatin1Char('='))
        body[first] = QLatin1Char(' ');
    std::vector<Token> tokens;
    if (!tokenize(body, tokens, error))
        return nullptr;
    // Only the End token, so the text held nothing but blanks or a lone "=".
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
