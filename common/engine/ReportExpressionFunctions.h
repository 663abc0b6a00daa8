#pragma once
// The functions report expressions may call. Each takes its arguments as
// syntax nodes so that IIf and Nz evaluate only what they need and the
// sums can evaluate their argument once per record.

#include "common/engine/ReportExpressionParser.h"

#include <QStringList>
#include <QVariant>

#include <functional>

namespace engine::expr {

class FunctionHost {
public:
    virtual ~FunctionHost() = default;
    virtual QVariant eval(const Node& node) = 0;
    virtual bool forEachRecord(const std::function<bool()>& each, QString& error) = 0;
    // An aggregate call's value over the records of the scope, worked out
    // by `compute` unless known (see ExpressionContext::aggregateInScope).
    virtual QVariant aggregateInScope(const Node& call, const std::function<QVariant()>& compute) = 0;
    // Asked between the pieces of a function's work on a long text; throws
    // when the evaluation is to end.
    virtual void checkCancel() = 0;
};

// Characters of a text a function works through between two questions to
// FunctionHost::checkCancel.
constexpr qsizetype TextPieceBetweenCancels = 65536;

// Long texts joined and compared a piece at a time, the host asked between
// the pieces: `piece` appended to `text` (an error past MaxTextLength), and
// `a` against `b` as QStringView::compare orders them (-1, 0 or 1).
void appendText(QString& text, QStringView piece, FunctionHost& host);
int compareTexts(QStringView a, QStringView b, Qt::CaseSensitivity cs, FunctionHost& host);

// The longest mask Format takes. One character of a mask can make a few
// dozen (a "c" becomes a whole date and time), so longer masks could make a
// text longer than MaxTextLength before it can be checked.
constexpr qsizetype MaxFormatMask = 256 * 1024;

// Throws vb::Error for an unknown function, a wrong argument count or a value
// the function cannot take; the evaluator turns that into the error text.
QVariant callFunction(const Node& call, FunctionHost& host);

// What keeps an expression from being evaluated whatever the data: each call
// of an unknown function or with a wrong number of arguments, as the error
// text its evaluation gives; empty when there is none. Nothing is evaluated.
QStringList callProblems(const Expression& expression);

} // namespace engine::expr
