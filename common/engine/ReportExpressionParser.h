#pragma once
// The syntax tree of a report expression and the parser that builds it.
// Operators bind as in the report language: ^, unary -, * /, \, Mod, + -,
// &, comparisons and Like, Not, And, Or / Xor; binary operators of one level
// group from the left.

#include "common/engine/ReportExpressionLexer.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace engine::expr {

// The deepest nesting an expression may have: parentheses, calls and prefix
// operators open at one place, and levels of its tree. With MaxTokens this
// turns any text into a value or an error, and evaluating and freeing the
// tree stay within a small stack.
constexpr int MaxNesting = 200;

enum class BinaryOp : quint8 {
    Or, Xor, And, Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, Like,
    Concat, Add, Subtract, Mod, IntDivide, Multiply, Divide, Power
};

class FunctionHost;

struct Node {
    enum class Kind { Literal, Field, Name, Unary, Chain, Call, Star };
    Kind kind = Kind::Literal;
    QVariant value;    // Literal
    QString name;      // Field, Name, Call (as written); operator of Unary ("-" or "not")
    // Operands of Unary and Chain, arguments of Call.
    std::vector<std::unique_ptr<Node>> args;
    // Chain: binary operators of one level, applied from the left; ops[i]
    // joins args[i + 1] to the value of the operands before it. A long run
    // such as 1 + 2 - 3 + ... is one node, not one per operator.
    std::vector<BinaryOp> ops;
    // Field, Name: the column this name has in the record set known by
    // `columnOf`, kept by the evaluation so that a name is looked up once
    // per set of records rather than once per record.
    mutable int column = -1;
    mutable quint64 columnOf = 0;
    // Call: the function its name names, found at its first call.
    mutable QVariant (*function)(const Node& call, FunctionHost& host) = nullptr;
};

class Expression {
public:
    // nullptr and an error text when the text is not a valid expression. A
    // leading "=" is allowed and ignored.
    static std::shared_ptr<const Expression> parse(const QString& text, QString& error);

    const Node& root() const { return *m_root; }
    // Whether the expression asks for the page count (it can only be
    // evaluated once all pages are laid out) or the page number.
    bool usesPageCount() const { return m_usesPageCount; }
    bool usesPage() const { return m_usesPage; }
    bool usesAggregate() const { return m_usesAggregate; }

private:
    std::unique_ptr<Node> m_root;
    bool m_usesPageCount = false;
    bool m_usesPage = false;
    bool m_usesAggregate = false;
};

// The functions that sum up the records of a group or the report.
bool isAggregateFunction(const QString& name);

} // namespace engine::expr
