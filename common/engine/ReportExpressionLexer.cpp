#include "common/engine/ReportExpressionLexer.h"
#include "common/engine/ReportExpressionText.h"

#include "common/vb/Variant.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>

#include <limits>
#include <optional>

namespace engine::expr {

namespace {

// A date literal as the report language writes it, whatever the locale:
// month first ("3/5/2024", "3-5-24", "3/5" in this year), or the ISO form
// ("2024-03-05"), each with an optional time; or a time alone, on the
// language's day zero. A month above 12 with a day that can be a month is
// read day first, as the language does.
std::optional<QDateTime> dateLiteral(const QString& text)
{
    static const QRegularExpression date(
        QStringLiteral(R"(^(\d{1,4})([/-])(\d{1,2})(?:\2(\d{1,4}))?(?:(?:\s+|T)(.+))?$)"));
    const QRegularExpressionMatch m = date.match(text);
    if (!m.hasMatch()) {
        const std::optional<QTime> t = vb::ReadTimeText(text);
        return t ? std::optional<QDateTime>(QDateTime(QDate(1899, 12, 30), *t)) : std::nullopt;
    }
    QTime t(0, 0);
    if (!m.captured(5).isEmpty()) {
        const std::optional<QTime> given = vb::ReadTimeText(m.captured(5));
        if (!given)
            return std::nullopt;
        t = *given;
    }
    const int first = m.captured(1).toInt();
    const int second = m.captured(3).toInt();
    QDate d;
    if (m.captured(1).size() > 2) {
        // year first: only the ISO order
        if (m.captured(4).isEmpty())
            return std::nullopt;
        d = QDate(first, second, m.captured(4).toInt());
    } else {
        const int year = m.captured(4).isEmpty() ? QDate::currentDate().year()
                                                 : vb::FullYear(m.captured(4).toInt(), m.captured(4).size());
        d = QDate(year, first, second);
        if (!d.isValid())
            d = QDate(year, second, first);
    }
    return d.isValid() ? std::optional<QDateTime>(QDateTime(d, t)) : std::nullopt;
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('$');
}

// A number as written: digits with an optional fraction and exponent, or
// "&H" / "&O" followed by hexadecimal or octal digits.
bool readNumber(const QString& s, int& i, QVariant& value)
{
    const int start = i;
    if (s.at(i) == QLatin1Char('&')) {
        const bool hex = s.at(i + 1).toUpper() == QLatin1Char('H');
        i += 2;
        const int digitsStart = i;
        while (i < s.size() && (hex ? isxdigit(s.at(i).toLatin1()) : (s.at(i) >= QLatin1Char('0') && s.at(i) <= QLatin1Char('7'))))
            ++i;
        if (i == digitsStart)
            return false;
        bool ok = false;
        const qlonglong v = s.mid(digitsStart, i - digitsStart).toLongLong(&ok, hex ? 16 : 8);
        if (!ok || v > 0xFFFFFFFFLL)
            return false;
        value = QVariant::fromValue<qint32>(qint32(quint32(v)));
        return true;
    }
    bool fraction = false;
    while (i < s.size() && (s.at(i).isDigit() || (s.at(i) == QLatin1Char('.') && !fraction))) {
        fraction = fraction || s.at(i) == QLatin1Char('.');
        ++i;
    }
    bool exponent = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < s.size() && (s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-')))
            ++j;
        if (j < s.size() && s.at(j).isDigit()) {
            exponent = true;
            i = j;
            while (i < s.size() && s.at(i).isDigit())
                ++i;
        }
    }
    const QString text = s.mid(start, i - start);
    bool ok = false;
    if (!fraction && !exponent) {
        const qlonglong v = text.toLongLong(&ok);
        if (ok && v >= -2147483648LL && v <= 2147483647LL) {
            value = v >= -32768 && v <= 32767 ? QVariant::fromValue<qint16>(qint16(v)) : QVariant::fromValue<qint32>(qint32(v));
            return true;
        }
    }
    const double d = text.toDouble(&ok);
    if (!ok)
        return false;
    value = d;
    return true;
}

} // namespace

QString errorText(const QString& message, const QString& what, int position)
{
    QString out;
    out.reserve(message.size() + what.size() + 10);
    for (qsizetype i = 0; i < message.size(); ++i) {
        const QChar c = message.at(i);
        const QChar n = i + 1 < message.size() ? message.at(i + 1) : QChar();
        if (c == QLatin1Char('%') && (n == QLatin1Char('1') || n == QLatin1Char('2'))) {
            out += n == QLatin1Char('1') ? what : QString::number(position + 1);
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// Each reader below takes the token that starts at i into t and moves i past
// it; on a fault it puts the message (%2 the token's position) in message.

bool startsNumber(const QString& s, int i, QChar c)
{
    return c.isDigit() || (c == QLatin1Char('.') && i + 1 < s.size() && s.at(i + 1).isDigit())
        || (c == QLatin1Char('&') && i + 1 < s.size() && QStringLiteral("HhOo").contains(s.at(i + 1))
            && i + 2 < s.size() && s.at(i + 2).isLetterOrNumber());
}

bool readNumberToken(const QString& s, int& i, Token& t, QString& message)
{
    t.kind = TokenKind::Number;
    if (!readNumber(s, i, t.value)) {
        message = tr("A number at position %2 is malformed.");
        return false;
    }
    if (i < s.size() && isNameStart(s.at(i))) {
        message = tr("A number at position %2 runs into a name.");
        return false;
    }
    return true;
}

// A doubled quote inside the text stands for one quote.
bool readText(const QString& s, int& i, Token& t, QString& message)
{
    QString text;
    ++i;
    while (i < s.size()) {
        if (s.at(i) == QLatin1Char('"')) {
            if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('"')) {
                text += QLatin1Char('"');
                i += 2;
                continue;
            }
            ++i;
            t.kind = TokenKind::Text;
            t.value = text;
            return true;
        }
        text += s.at(i++);
    }
    message = tr("The text that starts at position %2 is not closed.");
    return false;
}

// The text between the sign at i and the next `close`, trimmed, with i
// moved past it; none when nothing closes it.
std::optional<QString> enclosed(const QString& s, int& i, QChar close)
{
    const int end = s.indexOf(close, i + 1);
    if (end < 0)
        return std::nullopt;
    QString text = s.mid(i + 1, end - i - 1).trimmed();
    i = end + 1;
    return text;
}

bool readDate(const QString& s, int& i, Token& t, QString& message)
{
    const std::optional<QString> text = enclosed(s, i, QLatin1Char('#'));
    if (!text) {
        message = tr("The date that starts at position %2 is not closed.");
        return false;
    }
    // Never the locale's order: "#3/5/2024#" is the fifth of March everywhere.
    if (const std::optional<QDateTime> literal = dateLiteral(*text)) {
        t.value = *literal;
    } else {
        try {
            t.value = vb::CDate(*text); // a month written out, such as "5 March 2024"
        } catch (const vb::Error&) {
            message = tr("The date at position %2 is not a valid date.");
            return false;
        }
    }
    t.kind = TokenKind::Date;
    return true;
}

bool readField(const QString& s, int& i, Token& t, QString& message)
{
    std::optional<QString> name = enclosed(s, i, QLatin1Char(']'));
    if (!name) {
        message = tr("The field name that starts at position %2 is not closed.");
        return false;
    }
    t.kind = TokenKind::Field;
    t.text = std::move(*name);
    if (t.text.isEmpty()) {
        message = tr("The brackets at position %2 name no field.");
        return false;
    }
    return true;
}

// Word operators are operators; everything else is a name.
void readWord(const QString& s, int& i, Token& t)
{
    const int start = i;
    while (i < s.size() && isNamePart(s.at(i)))
        ++i;
    t.text = s.mid(start, i - start);
    static const QStringList words = {QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("not"),
                                      QStringLiteral("xor"), QStringLiteral("mod"), QStringLiteral("like")};
    t.kind = words.contains(t.text.toLower()) ? TokenKind::Operator : TokenKind::Name;
    if (t.kind == TokenKind::Operator)
        t.text = t.text.toLower();
}

// Brackets, separators and the operators written with signs.
bool readSign(const QString& s, int& i, QChar c, Token& t, QString& message)
{
    if (c == QLatin1Char('(')) {
        t.kind = TokenKind::LeftParen;
        ++i;
        return true;
    }
    if (c == QLatin1Char(')')) {
        t.kind = TokenKind::RightParen;
        ++i;
        return true;
    }
    if (c == QLatin1Char(',') || c == QLatin1Char(';')) {
        t.kind = TokenKind::Comma;
        ++i;
        return true;
    }
    static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
    const QString two = s.mid(i, 2);
    t.kind = TokenKind::Operator;
    if (twoChar.contains(two)) {
        t.text = two;
        i += 2;
        return true;
    }
    if (QStringLiteral("&+-*/\\^=<>").contains(c)) {
        t.text = c;
        ++i;
        return true;
    }
    message = tr("The character \"%1\" at position %2 is not allowed here.");
    return false;
}

// c is the character at i.
bool readToken(const QString& s, int& i, QChar c, Token& t, QString& message)
{
    if (startsNumber(s, i, c))
        return readNumberToken(s, i, t, message);
    if (c == QLatin1Char('"'))
        return readText(s, i, t, message);
    if (c == QLatin1Char('#'))
        return readDate(s, i, t, message);
    if (c == QLatin1Char('['))
        return readField(s, i, t, message);
    if (isNameStart(c)) {
        readWord(s, i, t);
        return true;
    }
    return readSign(s, i, c, t, message);
}

// Positions count characters, so a surrogate pair is one. Asked for in
// increasing order, they are counted in one pass over the text.
class CharacterPositions
{
public:
    explicit CharacterPositions(const QString& s) : m_s(s) {}

    int at(qsizetype index)
    {
        for (; m_counted < index; ++m_counted) {
            if (m_counted > 0 && m_s.at(m_counted).isLowSurrogate() && m_s.at(m_counted - 1).isHighSurrogate())
                ++m_pairs;
        }
        return int(index - m_pairs);
    }

private:
    const QString& m_s;
    qsizetype m_counted = 0;
    int m_pairs = 0;
};

QString tooLongError(int position)
{
    return errorText(tr("The expression is too long (at position %2): it has more than %1 names, values and operators."),
                     QString::number(MaxTokens), position);
}

} // namespace

bool tokenize(const QString& s, std::vector<Token>& tokens, QString& error)
{
    tokens.clear();
    CharacterPositions positions(s);
    // The message's %1 is the character at the index, %2 its position.
    const auto fail = [&](const QString& message, int at) {
        const bool pair = s.at(at).isHighSurrogate() && at + 1 < s.size() && s.at(at + 1).isLowSurrogate();
        error = errorText(message, s.mid(at, pair ? 2 : 1), positions.at(at));
        return false;
    };
    // Positions are ints; a text that long is no expression anyone wrote.
    if (s.size() >= std::numeric_limits<int>::max()) {
        error = tooLongError(std::numeric_limits<int>::max() - 1);
        return false;
    }
    int i = 0;
    int lastEnd = 0;
    QString message;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (tokens.size() >= size_t(MaxTokens)) {
            error = tooLongError(positions.at(i));
            return false;
        }
        Token t;
        const int start = i;
        t.position = positions.at(i);
        if (!readToken(s, i, c, t, message))
            return fail(message, start);
        tokens.push_back(std::move(t));
        lastEnd = i;
    }
    // The end lies right after the last token, whatever blanks follow.
    Token end;
    end.kind = TokenKind::End;
    end.position = positions.at(lastEnd);
    tokens.push_back(end);
    return true;
}

} // namespace engine::expr
