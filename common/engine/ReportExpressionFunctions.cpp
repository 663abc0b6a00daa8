#include "common/engine/ReportExpressionFunctions.h"
#include "common/engine/ReportExpressionText.h"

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
// another TextPieceBetweenCancels characters further, or has compared,
// copied or looked at that many characters.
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
    void worked(qsizetype characters)
    {
        m_work += characters;
        if (m_work < TextPieceBetweenCancels)
            return;
        // One question for the work done, however many pieces it made;
        // what is left over counts towards the next.
        m_work %= TextPieceBetweenCancels;
        m_host.checkCancel();
    }

private:
    FunctionHost& m_host;
    qsizetype m_next = TextPieceBetweenCancels;
    qsizetype m_work = 0;
};

// Search texts up to this long are looked for by the library a window of
// starts at a time; longer ones are compared at each start by this code.
constexpr qsizetype ShortSearchText = 64;

// Whether `find` stands in `s` at `at` (which leaves room for it), compared
// a piece at a time: the first pieces short, as most starts differ early,
// every piece counted as work done.
bool standsAt(QStringView s, QStringView find, qsizetype at, Qt::CaseSensitivity cs, CancelPoints& points)
{
    qsizetype piece = 16;
    for (qsizetype done = 0; done < find.size();) {
        qsizetype n = std::min(piece, find.size() - done);
        // A pair of surrogates is compared whole: its case is that of the pair.
        if (done + n < find.size() && find.at(done + n - 1).isHighSurrogate())
            ++n;
        points.worked(n);
        if (s.mid(at + done, n).compare(find.mid(done, n), cs) != 0)
            return false;
        done += n;
        piece = std::min(piece * 4, TextPieceBetweenCancels);
    }
    return true;
}

// The first match of `find` in `s` from `from` on, or -1, the host asked
// between pieces of the work: a start can cost as many comparisons as
// `find` has characters, so the work is counted, not the starts.
qsizetype findFrom(const QString& s, const QString& find, qsizetype from, Qt::CaseSensitivity cs, CancelPoints& points)
{
    const qsizetype length = find.size();
    if (length <= ShortSearchText) {
        // So many starts that their work at most makes a piece.
        const qsizetype starts = TextPieceBetweenCancels / std::max<qsizetype>(length, 1);
        while (from + length <= s.size()) {
            const qsizetype window = std::min(s.size() - from, starts + length - 1);
            const qsizetype at = QStringView(s).mid(from, window).indexOf(find, 0, cs);
            // The starts the library tried, each costing up to `find` once:
            // a match found at once costs little, whatever the window.
            points.worked((at >= 0 ? at + 1 : std::min(window, starts)) * std::max<qsizetype>(length, 1));
            if (at >= 0)
                return from + at;
            from += starts;
        }
        return -1;
    }
    // Only where the first character stands can the rest follow; the first
    // of a pair of surrogates may stand for another pair in another case.
    const QChar first = find.front();
    const bool lookForFirst = !first.isSurrogate();
    while (from + length <= s.size()) {
        if (lookForFirst) {
            const qsizetype starts = std::min(TextPieceBetweenCancels, s.size() - length + 1 - from);
            const qsizetype at = QStringView(s).mid(from, starts).indexOf(first, 0, cs);
            points.worked(at < 0 ? starts : at + 1);
            if (at < 0) {
                from += starts;
                continue;
            }
            from += at;
        }
        if (standsAt(s, find, from, cs, points))
            return from;
        ++from;
    }
    return -1;
}

// `s` copied a piece at a time; a text within a piece is shared, not copied.
QString copied(QStringView s, const QString& whole, CancelPoints& points)
{
    if (s.size() == whole.size())
        return whole;
    if (s.size() <= TextPieceBetweenCancels)
        return s.toString();
    QString out;
    out.reserve(s.size());
    for (qsizetype done = 0; done < s.size(); done += TextPieceBetweenCancels) {
        points.worked(TextPieceBetweenCancels);
        out.append(s.mid(done, std::min(TextPieceBetweenCancels, s.size() - done)));
    }
    return out;
}

// How many characters at the start (or the end) of `s` are `blank`, looked
// at a piece at a time.
template <typename Blank>
qsizetype blanksAtStart(QStringView s, Blank blank, CancelPoints& points)
{
    const QChar* d = s.data();
    for (qsizetype piece = 0; piece < s.size(); piece += TextPieceBetweenCancels) {
        const qsizetype end = std::min(s.size(), piece + TextPieceBetweenCancels);
        for (qsizetype i = piece; i < end; ++i)
            if (!blank(d[i]))
                return i;
        points.worked(end - piece);
    }
    return s.size();
}

template <typename Blank>
qsizetype blanksAtEnd(QStringView s, Blank blank, CancelPoints& points)
{
    const QChar* d = s.data();
    for (qsizetype piece = 0; piece < s.size(); piece += TextPieceBetweenCancels) {
        const qsizetype end = std::min(s.size(), piece + TextPieceBetweenCancels);
        for (qsizetype i = piece; i < end; ++i)
            if (!blank(d[s.size() - 1 - i]))
                return i;
        points.worked(end - piece);
    }
    return s.size();
}

bool isSpace(QChar c) { return c.isSpace(); }
bool isBlankChar(QChar c) { return c == QLatin1Char(' '); }

// `s` without the blanks at either end (`blank` says which), a piece at a
// time.
template <typename Blank>
QString trimmedText(const QString& s, Blank blank, bool start, bool end, CancelPoints& points)
{
    const qsizetype first = start ? blanksAtStart(s, blank, points) : 0;
    const qsizetype last = end ? s.size() - blanksAtEnd(QStringView(s).mid(first), blank, points) : s.size();
    return copied(QStringView(s).mid(first, last - first), s, points);
}

// The text of a conversion's argument as the conversion reads it: a number
// or a date is read from its text without the blanks around it, which are
// taken off here a piece at a time, the rest read by the conversion.
QVariant readableArg(const Node& call, FunctionHost& host)
{
    QVariant v = arg(call, host, 0);
    if (v.typeId() != QMetaType::QString)
        return v;
    const QString s = *static_cast<const QString*>(v.constData());
    if (s.size() <= TextPieceBetweenCancels)
        return v;
    CancelPoints points(host);
    const qsizetype first = blanksAtStart(s, isSpace, points);
    const qsizetype end = s.size() - blanksAtEnd(QStringView(s).mid(first), isSpace, points);
    // Too long for a number or a date, it is read as no text is: whatever
    // stands in it, the answer is the same.
    constexpr qsizetype LongestReadable = 4096;
    if (end - first > LongestReadable)
        return QStringLiteral("?");
    return QStringView(s).mid(first, end - first).toString();
}

// The text Val reads: blanks anywhere are skipped, here a piece at a time.
QString withoutBlanks(const QString& s, FunctionHost& host)
{
    if (s.size() <= TextPieceBetweenCancels)
        return s;
    CancelPoints points(host);
    QString out;
    const QChar* d = s.constData();
    qsizetype run = 0; // start of the run of characters kept
    for (qsizetype piece = 0; piece < s.size(); piece += TextPieceBetweenCancels) {
        const qsizetype end = std::min(s.size(), piece + TextPieceBetweenCancels);
        for (qsizetype i = piece; i < end; ++i) {
            const char16_t ch = d[i].unicode();
            if (ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r') {
                if (i > run)
                    out.append(QStringView(d + run, i - run));
                run = i + 1;
            }
        }
        points.worked(end - piece);
    }
    out.append(QStringView(d + run, s.size() - run));
    return out;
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
        // What is copied is work too: a short match replaced by a long
        // text many times over makes a long result.
        points.worked(at - from + with.size());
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
QVariant aggregateOverRecords(const Node& call, FunctionHost& host)
{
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

QVariant aggregate(const Node& call, FunctionHost& host)
{
    needArgs(call, 1, 1);
    return host.aggregateInScope(call, [&] { return aggregateOverRecords(call, host); });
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
        {"isnumeric", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return vb::IsNumeric(readableArg(c, h)); }},
        {"isdate", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return vb::IsDate(readableArg(c, h)); }},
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
             return onText(c, h, [n, &h](const QString& s) {
                 CancelPoints points(h);
                 return copied(QStringView(s).left(n), s, points);
             });
         }},
        {"right", [](const Node& c, FunctionHost& h) -> QVariant {
             needArgs(c, 2, 2);
             const qint32 n = wholeArg(c, h, 1, 0);
             return onText(c, h, [n, &h](const QString& s) {
                 CancelPoints points(h);
                 return copied(QStringView(s).right(n), s, points);
             });
         }},
        {"mid", [](const Node& c, FunctionHost& h) -> QVariant {
             needArgs(c, 2, 3);
             const qint32 start = wholeArg(c, h, 1, 1);
             const qint32 length = c.args.size() > 2 ? wholeArg(c, h, 2, 0) : -1;
             return onText(c, h, [=, &h](const QString& s) {
                 CancelPoints points(h);
                 const qsizetype from = std::min<qsizetype>(start - 1, s.size());
                 return copied(QStringView(s).mid(from, length < 0 ? -1 : std::min<qsizetype>(length, s.size() - from)), s, points);
             });
         }},
        {"len", [](const Node& c, FunctionHost& h) -> QVariant {
             needArgs(c, 1, 1);
             return onText(c, h, [](const QString& s) { return QVariant::fromValue<qint32>(qint32(s.size())); });
         }},
    });
}

// Trimming, case, finding, replacing and blanks.
void addTextEditFunctions(FunctionTable& table)
{
    table.insert({
        {"trim", [](const Node& c, FunctionHost& h) -> QVariant {
             needArgs(c, 1, 1);
             return onText(c, h, [&h](const QString& s) {
                 CancelPoints points(h);
                 return trimmedText(s, isSpace, true, true, points);
             });
         }},
        {"ltrim", [](const Node& c, FunctionHost& h) -> QVariant {
             needArgs(c, 1, 1);
             return onText(c, h, [&h](const QString& s) {
                 CancelPoints points(h);
                 return trimmedText(s, isBlankChar, true, false, points);
             });
     }},
    {"rtrim", [](const Node& c, FunctionHost& h) -> QVariant {
         needArgs(c, 1, 1);
         return onText(c, h, [&h](const QString& s) {
             CancelPoints points(h);
             return trimmedText(s, isBlankChar, false, true, points);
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
         if (n <= TextPieceBetweenCancels)
             return QString(std::max(n, 0), QLatin1Char(' '));
         // Filled a piece at a time: ten million blanks are work too.
         CancelPoints points(h);
         QString blanks(n, Qt::Uninitialized);
         QChar* d = blanks.data();
         for (qsizetype done = 0; done < n; done += TextPieceBetweenCancels) {
             const qsizetype piece = std::min<qsizetype>(TextPieceBetweenCancels, n - done);
             points.worked(piece);
             std::fill(d + done, d + done + piece, QLatin1Char(' '));
         }
         return blanks;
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
        {"cint", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return QVariant::fromValue<qint16>(vb::CInt(readableArg(c, h))); }},
        {"clng", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return QVariant::fromValue<qint32>(vb::CLng(readableArg(c, h))); }},
        {"cdbl", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return vb::CDbl(readableArg(c, h)); }},
        {"cbool", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return vb::CBool(readableArg(c, h)); }},
        {"cdate", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return vb::CDate(readableArg(c, h)); }},
        {"val", [](const Node& c, FunctionHost& h) -> QVariant { needArgs(c, 1, 1); return vb::Val(withoutBlanks(vb::CStr(arg(c, h, 0)), h)); }},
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
        addTextEditFunctions(made);
        addDateFunctions(made);
        addConversionFunctions(made);
        addAggregateFunctions(made);
        return made;
    }();
    return table;
}

} // namespace

namespace {

void appendInPieces(QString& text, QStringView piece, CancelPoints& points)
{
    for (qsizetype done = 0; done < piece.size(); done += TextPieceBetweenCancels) {
        const qsizetype n = std::min(TextPieceBetweenCancels, piece.size() - done);
        points.worked(n);
        text.append(piece.mid(done, n));
    }
}

} // namespace

void appendText(QString& text, QStringView piece, FunctionHost& host)
{
    const qint64 total = qint64(text.size()) + piece.size();
    checkTextLength(total);
    if (total <= TextPieceBetweenCancels) {
        text += piece;
        return;
    }
    CancelPoints points(host);
    // A text shared with another value, or without room, is copied first:
    // that copy is work too. It grows by half again, so a long run of
    // pieces costs no copy per piece.
    if (!text.isDetached() || text.capacity() < total) {
        QString grown;
        grown.reserve(qsizetype(std::min<qint64>(std::max<qint64>(total, text.size() + text.size() / 2), MaxTextLength)));
        appendInPieces(grown, text, points);
        text = std::move(grown);
    }
    appendInPieces(text, piece, points);
}

int compareTexts(QStringView a, QStringView b, Qt::CaseSensitivity cs, FunctionHost& host)
{
    CancelPoints points(host);
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype done = 0;
    while (done < common) {
        qsizetype n = std::min(TextPieceBetweenCancels, common - done);
        // A pair of surrogates is compared whole: its case is that of the pair.
        if (done + n < common && (a.at(done + n - 1).isHighSurrogate() || b.at(done + n - 1).isHighSurrogate()))
            ++n;
        if (const int r = a.mid(done, n).compare(b.mid(done, n), cs); r != 0)
            return r < 0 ? -1 : 1;
        done += n;
        if (done < common)
            points.worked(n);
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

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
    QVariant aggregateInScope(const Node&, const std::function<QVariant()>& compute) override { return compute(); }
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
