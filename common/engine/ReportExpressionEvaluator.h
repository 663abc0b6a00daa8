#pragma once
// Evaluates a parsed report expression against a record. Values follow the
// Variant rules of common/vb (Null propagates through arithmetic and
// comparisons, "&" takes Null as ""); every failure comes back as an error
// text, never as an exception. A text longer than MaxTextLength is an error
// as soon as it would be made.

#include "common/engine/ReportExpressionParser.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace engine::expr {

// What an expression can see: the fields of the current record, the page
// number and count, and the records a sum runs over.
class ExpressionContext {
public:
    virtual ~ExpressionContext() = default;
    // False when there is no such field.
    virtual bool field(const QString& name, QVariant& value) const = 0;
    // The same for the name of a Field or Name node, which a context may
    // use to keep where it found the name.
    virtual bool fieldOf(const Node& node, QVariant& value) const = 0;
    virtual int page() const = 0;
    virtual int pageCount() const = 0;
    // Runs `each` once per record that a sum of the current band covers
    // (the group of a group band, else the whole report), with that record
    // made current. False with an error text when sums are not possible.
    virtual bool forEachRecordInScope(const std::function<bool()>& each, QString& error) = 0;
    // The value of an aggregate call (Sum, Count, Avg, Min, Max) over the
    // records of the current scope, which `compute` works out. Every record
    // of a scope has the same answer: a context may keep it for the same
    // call over the same records (a share of the total in the detail band
    // asks once per record).
    virtual QVariant aggregateInScope(const Node& call, const std::function<QVariant()>& compute) = 0;
    // Called between the pieces of long work on a text (some ten thousand
    // characters each): ends the evaluation by throwing vb::Error when the
    // run it belongs to is cancelled.
    virtual void checkCancel() = 0;
};

// Empty context: no fields, page 1 of 1, no records to sum.
class NoDataContext : public ExpressionContext {
public:
    bool field(const QString&, QVariant&) const override { return false; }
    bool fieldOf(const Node&, QVariant&) const override { return false; }
    int page() const override { return 1; }
    int pageCount() const override { return 1; }
    bool forEachRecordInScope(const std::function<bool()>&, QString& error) override
    {
        error = QStringLiteral("Sums need the records of a report.");
        return false;
    }
    QVariant aggregateInScope(const Node&, const std::function<QVariant()>& compute) override { return compute(); }
    void checkCancel() override {}
};

// The longest text an expression may give or build on the way, in
// characters.
constexpr qsizetype MaxTextLength = 16 * 1024 * 1024;

// How deep one evaluation may go, counted on the thread across every
// expression it starts on the way (the value of another control, and of the
// control that one names): each node evaluated within another counts one,
// each expression started inside another counts ReferenceDepth more. Apart
// the nesting of one expression and a chain of controls are bounded
// (MaxNesting, 256 links); together they would multiply. Within this bound
// an evaluation stays well inside a default stack of 8 MB, whatever program
// runs it; beyond it the outermost expression fails with errTooDeep.
constexpr int MaxEvaluationDepth = 2000;
constexpr int ReferenceDepth = 4;
constexpr qint32 errTooDeep = 28; // "Out of stack space"

// Throws "Out of string space" (error 14) when a text of `length` characters
// would be longer than MaxTextLength; called before such a text is made.
void checkTextLength(qint64 length);

QVariant evaluate(const Expression& expression, ExpressionContext& context, QString& error);

// How an expression fares whatever the data, told before it is printed.
// It is evaluated with every name, the page numbers and the sums standing
// for data that is not known yet: an error reached without such data is
// shown on every record (Fails); where the value needs data, a call that
// cannot be made (an unknown function, a wrong number of arguments) is
// shown on the records that reach it (MayFail); otherwise nothing is known
// to fail (Fine). A call in a branch that is never taken counts for nothing.
// [Page] and [Pages] are whole numbers from 1 to the page count: an
// expression over them alone is tried on short and long reports' pages, and
// fails when it fails on all of them, may fail when on some.
struct DataFreeVerdict {
    enum class Outcome { Fine, Fails, MayFail };
    Outcome outcome = Outcome::Fine;
    QStringList problems; // the error texts
};
DataFreeVerdict judgeWithoutData(const Expression& expression);

// A value source may name other text boxes of its report; a print follows
// such a name to that control's value, and one evaluation may follow at
// most MaxReferenceChain of them in a row. A control met again on the way
// is a circle: the print that started it shows #Error, with the error
// (errCircularReference) of circularReferenceText naming the controls of
// the circle, and so does one whose chain is longer.
constexpr int MaxReferenceChain = 256;
constexpr qint32 errCircularReference = 5;
QString circularReferenceText(const QStringList& circle);
QString referenceChainTooLongText();

// The text boxes of a report, as a judgement that follows references sees
// them: for a name, the control (any pointer that stays the same for it),
// its name as spelt and its value source; nullptr for a name that is no
// text box.
struct ReferencedControl {
    const void* identity = nullptr;
    QString name;
    QString valueSource;
};
using ControlLookup = std::function<ReferencedControl(const QString& name)>;

// judgeWithoutData for the value source of the text box `self` of a
// report (a self without identity for another expression of the report,
// such as a group level's): a name that is a text box of the report (`controls`) is followed
// to that control's value as a print follows it, with the same bounds, so
// that a circle, a chain past MaxReferenceChain or past
// MaxEvaluationDepth fails as it does in print. A referenced control whose
// value fails otherwise gives Null, as in print; one whose value needs data
// needs data here too.
DataFreeVerdict judgeWithoutData(const Expression& expression, const ReferencedControl& self,
                                 const ControlLookup& controls);

// The text an evaluation error shows in a report.
inline QString errorMarker() { return QStringLiteral("#Error"); }

} // namespace engine::expr
