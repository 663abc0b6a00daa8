#include "common/engine/ReportExpressionFunctions.h"

#include "common/engine/ReportExpressionEvaluator.h"

#include "common/vb/Format.h"
#include "common/vb/Variant.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace engine::expr {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ReportExpression", text);
}

using Function = QVariant (*)(const Node& call, FunctionHost& host);

void needArgs(const Node& call, size_t min, size_t max)
{
    const size_t n = call.args.size();
    if (n < min || n > max)
        throw vb::Error(450, tr("%1 takes %2 argument(s), not %3.")
                                 .arg(call.name)
                                 .arg(min == max ? QString::number(min) : tr("%1 to %2").arg(min).arg(max))
                                 .arg(n));
}

QVariant arg(const Node& call, FunctionHost& host, size_t i)
{
    return host.eval(*call.args[i]);
}

// Text functions give Null for Null, as the report language does.
template <typename F>
QVariant onText(const Node& call, FunctionHost& host, F f)
{
    const QVariant v = arg(call, host, 0);
    if (vb::isNull(v))
        return v;
    return f(vb::CStr(v));
}

qint32 wholeArg(const Node& call, FunctionHost& host, size_t i, qint32 min)
{
    const QVariant v = arg(call, host, i);
    if (vb::isNull(v))
        throw vb::Error(vb::errInvalidUseOfNull);
    const qint32 n = vb::CLng(v);
    if (n < min)
        throw vb::Error(vb::errInvalidCall, tr("%1: the argument %2 is out of range.").arg(call.name).arg(n));
    return n;
}

QDateTime dateArg(const Node& call, FunctionHost& host)
{
    const QVariant v = arg(call, host, 0);
    if (vb::isNull(v))
        throw vb::Error(vb::errInvalidUseOfNull);
    return vb::CDate(v);
}

// Asks the host whether to go on each time the work on a text has come
// another TextPieceBetweenCancels characters further.
class CancelPoints {
public:
    explicit CancelPoints(FunctionHost& host) : m_host(host) {}
    void reached(qsizetype position)
    {
        if (position < m_next)
            return;
        m_host.checkCancel();
        m_next = position + TextPieceBetweenCancels;
    }

private:
    FunctionHost& m_host;
    qsizetype m_next = TextPieceBetweenCancels;
};

// The first match of `find` in `s` from `from` on, or -1: searched a piece
// at a time, so that a search through a long text hears a cancel.
qsizetype findFrom(const QString& s, const QString& find, qsizetype from, Qt::CaseSensitivity cs, CancelPoints& points)
{
    const qsizetype length = find.size();
    while (from + length <= s.size()) {
        points.reached(from);
        // A match that starts in this piece ends within the window.
        const qsizetype window = std::min(s.size() - from, TextPieceBetweenCancels + length - 1);
        if (const qsizetype at = QStringView(s).mid(from, window).indexOf(find, 0, cs); at >= 0)
            return from + at;
        from += TextPieceBetweenCancels;
    }
    return -1;
}

// Every match of `find` in `s` replaced by `with`: from the left, not
// overlapping, in any letter case. Linear in the result (QString::replace
// turns quadratic with many matches), and an error as soon as the result
// would pass MaxTextLength.
QString replaced(const QString& s, const QString& find, const QString& with, FunctionHost& host)
{
    QString out;
    qsizetype from = 0;
    CancelPoints points(host);
    for (qsizetype at = findFrom(s, find, 0, Qt::CaseInsensitive, points); at >= 0;
         at = findFrom(s, find, from, Qt::CaseInsensitive, points)) {
        checkTextLength(qint64(out.size()) + (at - from) + with.size() + (s.size() - at - find.size()));
        out.append(QStringView(s).mid(from, at - from));
        out.append(with);
        from = at + find.size();
    }
    out.append(QStringView(s).mid(from));
    return out;
}

// The upper or lower case of a text as QString::toUpper and toLower give it,
// in linear time: those slow down to quadratic on texts full of characters
// whose case is longer than they are ("ß" becomes "SS"). The case of a
// character does not depend on its neighbours, so each one is mapped once.
QString changeCase(const QString& s, bool upper, FunctionHost& host)
{
    QString out;
    out.reserve(s.size());
    QHash<char32_t, QString> mapped;
    CancelPoints points(host);
    for (qsizetype i = 0; i < s.size();) {
        points.reached(i);
        const QChar c = s.at(i);
        if (c.unicode() < 0x80) {
            out += upper ? c.toUpper() : c.toLower();
            ++i;
            continue;
        }
        const qsizetype length = c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate() ? 2 : 1;
        const char32_t code = length == 2 ? QChar::surrogateToUcs4(c, s.at(i + 1)) : c.unicode();
        auto it = mapped.constFind(code);
        if (it == mapped.cend()) {
            const QString one = s.mid(i, length);
            it = mapped.insert(code, upper ? one.toUpper() : one.toLower());
        }
        checkTextLength(qint64(out.size()) + it->size());
        out += *it;
        i += length;
    }
    return out;
}

// Sum, Avg, Min, Max and Count over the records of the current scope.
QVariant aggregate(const Node& call, FunctionHost& host)
{
    needArgs(call, 1, 1);
    const QString fn = call.name.toLower();
    const Node& argument = *call.args[0];
    const bool star = argument.kind == Node::Kind::Star;
    double sum = 0;
    qint32 count = 0;
    bool allWhole = true;
    QVariant best;
    QString error;
    const bool ok = host.forEachRecord(
        [&]() {
            if (star) {
                ++count;
                return true;
            }
            const QVariant v = host.eval(argument);
            if (vb::isNull(v) || vb::isEmpty(v))
                return true;
            ++count;
            if (fn == QLatin1String("min") || fn == QLatin1String("max")) {
                const std::optional<int> r = best.isValid() ? vb::compare(v, best, vb::CompareMode::Text) : std::optional<int>(0);
                if (!best.isValid() || (r && (fn == QLatin1String("min") ? *r < 0 : *r > 0)))
                    best = v;
            } else if (fn != QLatin1String("count")) {
                allWhole = allWhole && (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Short || v.typeId() == QMetaType::Bool);
                sum += vb::CDbl(v);
            }
            return true;
        },
        error);
    if (!ok)
        throw vb::Error(5, error);
    if (fn == QLatin1String("count"))
        return QVariant::fromValue<qint32>(count);
    if (fn == QLatin1String("min") || fn == QLatin1String("max"))
        return best.isValid() ? best : vb::Null();
    if (count == 0)
        return vb::Null();
    if (fn == QLatin1String("avg"))
        return sum / count;
    if (allWhole && std::abs(sum) < 2147483647.0)
        return QVariant::fromValue<qint32>(qint32(sum));
    // Sums of decimal amounts keep the cents exact for display.
    return std::round(sum * 1e8) / 1e8;
}

using FunctionTable = std::unordered_map<std::string, Function>;

// IIf, Nz and the questions a value answers (IsNull, IsNumeric ...).
void addLogicFunctions(FunctionTable& table)
{
    table.insert({
        {"iif", [](const Node& c, FunctionHost& h) -> QVariant {
             needArgs(c, 3, 3);
             const QVariant cond = arg(c, h, 0);
             const bool truth = !vb::isNull(cond) && vb::CBool(cond);
             return arg(c, h, truth ? 1 : 2);
         }},
        {"isnull", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return vb::isNull(arg(c, h, 0)); }},
        {"isempty", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return vb::isEmpty(arg(c, h, 0)); }},
        {"isnumeric", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return vb::IsNumeric(arg(c, h, 0)); }},
        {"isdate", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return vb::IsDate(arg(c, h, 0)); }},
        {"nz", [](const Node& c, FunctionHost& h) -> QVariant {
             needArgs(c, 1, 2);
             const QVariant v = arg(c, h, 0);
             if (!vb::isNull(v))
                 return v;
             return c.args.size() > 1 ? arg(c, h, 1) : vb::Empty();
         }},
    });
}

// Format and the functions of texts.
void addTextFunctions(FunctionTable& table)
{
    table.insert({
        {"format", [](const Node& c, FunctionHost& h) -> QVariant {
             needArgs(c, 1, 2);
             const QVariant v = arg(c, h, 0);
             // A mask written as a text is taken as it stands, not evaluated again for each record.
             const Node* maskNode = c.args.size() > 1 ? c.args[1].get() : nullptr;
             const bool constant = maskNode && maskNode->kind == Node::Kind::Literal && maskNode->value.typeId() == QMetaType::QString;
             const QString mask = constant ? *static_cast<const QString*>(maskNode->value.constData())
                                           : maskNode ? vb::CStr(arg(c, h, 1)) : QString();
             if (mask.size() > MaxFormatMask)
                 throw vb::Error(vb::errInvalidCall, tr("Format: the mask has %1 characters, more than %2.").arg(mask.size()).arg(MaxFormatMask));
             return vb::Format(v, mask);
         }},
        {"left", [](const Node& c, FunctionHost& h) -> QVariant {
             needArgs(c, 2, 2);
             const qint32 n = wholeArg(c, h, 1, 0);
             return onText(c, h, [n](const QString& s) { return s.left(n); });
         }},
        {"right", [](const Node& c, FunctionHost& h) -> QVariant {
             needArgs(c, 2, 2);
             const qint32 n = wholeArg(c, h, 1, 0);
             return onText(c, h, [n](const QString& s) { return s.right(n); });
         }},
        {"mid", [](const Node& c, FunctionHost& h) -> QVariant {
             needArgs(c, 2, 3);
             const qint32 start = wholeArg(c, h, 1, 1);
             const qint32 length = c.args.size() > 2 ? wholeArg(c, h, 2, 0) : -1;
             return onText(c, h, [=](const QString& s) { return s.mid(start - 1, length); });
         }},
        {"len", [](const Node& c, FunctionHost& h) -> QVariant {
             needArgs(c, 1, 1);
             return onText(c, h, [](const QString& s) { return QVariant::fromValue<qint32>(qint32(s.size())); });
         }},
        {"trim", [](const Node& c, FunctionHost& h) -> QVariant {
             needArgs(c, 1, 1);
             return onText(c, h, [](const QString& s) { return s.trimmed(); });
         }},
        {"ltrim", [](const Node& c, FunctionHost& h) -> QVariant {
             needArgs(c, 1, 1);
             return onText(c, h, [](const QString& s) {
                 qsizetype first = 0;
                 while (first < s.size() && s.at(first) == QLatin1Char(' '))
                     ++first;
                 return s.mid(first);
         });
     }},
    {"rtrim", [](const Node& c, FunctionHost& h) -> QVariant {
         needArgs(c, 1, 1);
         return onText(c, h, [](const QString& s) {
             qsizetype end = s.size();
             while (end > 0 && s.at(end - 1) == QLatin1Char(' '))
                 --end;
             return s.left(end);
         });
     }},
    {"ucase", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return onText(c, h, [&h](const QString& s) { return changeCase(s, true, h); }); }},
    {"lcase", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return onText(c, h, [&h](const QString& s) { return changeCase(s, false, h); }); }},
    {"instr", [](const Node& c, FunctionHost& h) -> QVariant {
         needArgs(c, 2, 2);
         const QVariant a = arg(c, h, 0);
         const QVariant b = arg(c, h, 1);
         if (vb::isNull(a) || vb::isNull(b))
             return vb::Null();
         CancelPoints points(h);
         return QVariant::fromValue<qint32>(qint32(findFrom(vb::CStr(a), vb::CStr(b), 0, Qt::CaseSensitive, points)) + 1);
     }},
    {"replace", [](const Node& c, FunctionHost& h) -> QVariant {
         needArgs(c, 3, 3);
         const QString find = vb::CStr(arg(c, h, 1));
         const QString with = vb::CStr(arg(c, h, 2));
         return onText(c, h, [&](const QString& s) { return find.isEmpty() ? s : replaced(s, find, with, h); });
     }},
    {"space", [](const Node& c, FunctionHost& h) -> QVariant {
         needArgs(c, 1, 1);
         const qint32 n = wholeArg(c, h, 0, 0);
         checkTextLength(n);
         return QString(n, QLatin1Char(' '));
     }},
    });
}

// The current date and time, the parts of a date, and dates made of parts.
void addDateFunctions(FunctionTable& table)
{
    table.insert({
        {"date", [](const Node& c, FunctionHost&) -> QVariant { needArgs(c, 0, 0); return QDateTime(QDate::currentDate(), QTime(0, 0)); }},
        {"now", [](const Node& c, FunctionHost&) -> QVariant {
             needArgs(c, 0, 0);
             const QDateTime now = QDateTime::currentDateTime();
             return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
         }},
        {"time", [](const Node& c, FunctionHost&) -> QVariant {
             needArgs(c, 0, 0);
             return QDateTime(QDate(1899, 12, 30), QTime::currentTime());
         }},
        {"year", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return QVariant::fromValue<qint32>(dateArg(c, h).date().year()); }},
        {"month", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return QVariant::fromValue<qint32>(dateArg(c, h).date().month()); }},
        {"day", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return QVariant::fromValue<qint32>(dateArg(c, h).date().day()); }},
        {"weekday", [](const Node& c, FunctionHost& h) -> QVariant {
             needArgs(c, 1, 1);
             return QVariant::fromValue<qint32>(dateArg(c, h).date().dayOfWeek() % 7 + 1); // Sunday 1
         }},
        {"hour", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return QVariant::fromValue<qint32>(dateArg(c, h).time().hour()); }},
        {"minute", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return QVariant::fromValue<qint32>(dateArg(c, h).time().minute()); }},
        {"dateserial", [](const Node& c, FunctionHost& h) -> QVariant {
             needArgs(c, 3, 3);
             qint32 year = wholeArg(c, h, 0, std::numeric_limits<qint32>::min());
             const qint32 month = wholeArg(c, h, 1, std::numeric_limits<qint32>::min());
             const qint32 day = wholeArg(c, h, 2, std::numeric_limits<qint32>::min());
             if (year >= 0 && year < 30)
                 year += 2000;
             else if (year >= 30 && year < 100)
                 year += 1900;
             // A month or day beyond its range runs on into the next (or
             // back into the last): DateSerial(2024, 13, 0) is 31 December 2024.
             const QDate date = QDate(year, 1, 1).addMonths(qint64(month) - 1).addDays(qint64(day) - 1);
             if (!date.isValid() || date.year() < 100 || date.year() > 9999)
                 throw vb::Error(vb::errInvalidCall, tr("%1: the date is out of range.").arg(c.name));
             return QDateTime(date, QTime(0, 0));
         }},
        {"datevalue", [](const Node& c, FunctionHost& h) -> QVariant {
             needArgs(c, 1, 1);
             return QDateTime(dateArg(c, h).date(), QTime(0, 0));
         }},
    });
}

// Conversions between kinds, and the functions of numbers.
void addConversionFunctions(FunctionTable& table)
{
    table.insert({
        {"cstr", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return vb::CStr(arg(c, h, 0)); }},
        {"cint", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return QVariant::fromValue<qint16>(vb::CInt(arg(c, h, 0))); }},
        {"clng", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return QVariant::fromValue<qint32>(vb::CLng(arg(c, h, 0))); }},
        {"cdbl", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return vb::CDbl(arg(c, h, 0)); }},
        {"cbool", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return vb::CBool(arg(c, h, 0)); }},
        {"cdate", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return vb::CDate(arg(c, h, 0)); }},
        {"val", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return vb::Val(vb::CStr(arg(c, h, 0))); }},
        {"abs", [](const Node& c, FunctionHost& h) -> QVariant {
             needArgs(c, 1, 1);
             const QVariant v = arg(c, h, 0);
             return vb::isNull(v) ? v : QVariant(std::abs(vb::CDbl(v)));
         }},
        {"int", [](const Node& c, FunctionHost& h) -> QVariant {
             needArgs(c, 1, 1);
             const QVariant v = arg(c, h, 0);
             return vb::isNull(v) ? v : QVariant(std::floor(vb::CDbl(v)));
         }},
        {"round", [](const Node& c, FunctionHost& h) -> QVariant {
             needArgs(c, 1, 2);
             const QVariant v = arg(c, h, 0);
             const int places = c.args.size() > 1 ? wholeArg(c, h, 1, 0) : 0;
             return vb::isNull(v) ? v : QVariant(vb::round(vb::CDbl(v), places));
         }},
    });
}

// The sums over the records of a scope.
void addAggregateFunctions(FunctionTable& table)
{
    table.insert({
        {"sum", aggregate},
        {"count", aggregate},
        {"avg", aggregate},
        {"min", aggregate},
        {"max", aggregate},
    });
}

// Every function by its name in lower case.
const FunctionTable& functions()
{
    static const FunctionTable table = [] {
        FunctionTable made;
        addLogicFunctions(made);
        addTextFunctions(made);
        addDateFunctions(made);
        addConversionFunctions(made);
        addAggregateFunctions(made);
        return made;
    }();
    return table;
}

} // namespace

QVariant callFunction(const Node& call, FunctionHost& host)
{
    // A call is looked up by its name once and then called straight for
    // every record.
    if (!call.function) {
        const auto& table = functions();
        thread_local std::string key;
        key.clear();
        for (const QChar c : call.name) {
            const char16_t u = c.unicode();
            if (u >= 0x80) {
                key = call.name.toLower().toStdString();
                break;
            }
            key.push_back(char(u >= u'A' && u <= u'Z' ? u + 32 : u));
        }
        const auto it = table.find(key);
        if (it == table.end())
            throw vb::Error(2425, tr("The function \"%1\" is unknown.").arg(call.name));
        call.function = it->second;
    }
    QVariant value = call.function(call, host);
    // Texts that can grow by a bounded factor (UCase of "ß" is "SS") are
    // checked once made.
    if (value.typeId() == QMetaType::QString)
        checkTextLength(value.toString().size());
    return value;
}

namespace {

// Stands for the first argument a function takes up: by then the function
// has taken its name and its number of arguments.
struct ArgumentsTaken {};

class ProbeHost : public FunctionHost {
public:
    QVariant eval(const Node&) override { throw ArgumentsTaken{}; }
    bool forEachRecord(const std::function<bool()>&, QString&) override { throw ArgumentsTaken{}; }
    void checkCancel() override {}
};

void collectCallProblems(const Node& node, QStringList& problems)
{
    if (node.kind == Node::Kind::Call) {
        ProbeHost probe;
        try {
            callFunction(node, probe);
        } catch (const ArgumentsTaken&) {
        } catch (const vb::Error& error) {
            problems << error.description();
        }
    }
    // The parser bounds the nesting, so the walk stays within the stack.
    for (const std::unique_ptr<Node>& child : node.args)
        if (child)
            collectCallProblems(*child, problems);
}

} // namespace

QStringList callProblems(const Expression& expression)
{
    QStringList problems;
    collectCallProblems(expression.root(), problems);
    return problems;
}

} // namespace engine::expr
