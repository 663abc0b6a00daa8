// The null-test rewrite of control sources: it agrees with the plain
// rescanning rewrite it replaced, costs the length of the text for every
// shape, and hears Esc during a long run.

#include "converter/Start.h"
#include "converter/Run.h"

#include "common/testsupport/TestSupport.h"
#include "common/utility/UtilityInput.h"
#include "common/utility/UtilityText.h"
#include "common/vb/Variant.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <random>

namespace {

// The rewrite as it was before it learnt to step over rewritten tests: each
// test scans back over its operand and copies it. Quadratic for chains of
// tests, but plain; the rewrite must give what it gives.
bool isOperatorChar(QChar c)
{
    return QStringView(u"+-/*^&=])(").contains(c);
}

template <typename CharAt>
int logicalWordLength(const CharAt& charAt, qsizetype j, qsizetype size)
{
    for (const QLatin1String word : {QLatin1String("AND"), QLatin1String("OR"), QLatin1String("NOT"),
                                     QLatin1String("XOR")}) {
        if (size < word.size() + 2 || charAt(j, 0) != QLatin1Char(' ') || charAt(j, word.size() + 1) != QLatin1Char(' '))
            continue;
        bool same = true;
        for (qsizetype k = 0; same && k < word.size(); ++k)
            same = charAt(j, k + 1).toUpper() == QLatin1Char(word.at(k));
        if (same)
            return int(word.size());
    }
    return 0;
}

QString functionOf(const QString& token)
{
    const QString upper = token.toUpper().simplified();
    if (upper == QLatin1String("IS NULL"))
        return QStringLiteral("IsNull(");
    if (upper == QLatin1String("IS NOT NULL"))
        return QStringLiteral("Not IsNull(");
    if (upper == QLatin1String("IS EMPTY"))
        return QStringLiteral("IsEmpty(");
    return QStringLiteral("Not IsEmpty(");
}

QString rewrittenByRescanning(const QString& text)
{
    QString source = text;
    if (source.startsWith(QLatin1String("='")))
        source.replace(QLatin1Char('\''), QLatin1Char('"'));
    const UtilityGlobal::TokenSearch tests(source, QStringLiteral("Is Null|Is Empty|Is Not Null|Is Not Empty"), true,
                                           true, false);
    QString s;
    qsizetype rest = 0;
    bool afterTest = false;
    QString operand;
    for (;;) {
        QString token;
        const qsizetype at = tests.next(rest, token, afterTest);
        if (at < 0)
            break;
        s.append(QStringView(source).mid(rest, at - rest));
        rest = at + token.size();
        afterTest = false;
        operand.clear();
        int brackets = 0;
        int parens = 0;
        qsizetype left = -1;
        qsizetype last = s.size() - 1;
        if (last >= 0 && s.at(last) == QLatin1Char(' '))
            --last;
        for (qsizetype i = last; i >= 0; --i) {
            const QChar c = s.at(i);
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                const qsizetype open = i > 0 ? s.lastIndexOf(c, i - 1) : -1;
                if (open < 0)
                    break;
                for (qsizetype k = i; k >= open; --k)
                    operand.append(s.at(k));
                i = open;
                if (brackets == 0 && parens == 0) {
                    left = i;
                    break;
                }
                continue;
            }
            if (c == QLatin1Char(']'))
                ++brackets;
            else if (c == QLatin1Char('['))
                --brackets;
            else if (c == QLatin1Char(')'))
                ++parens;
            else if (c == QLatin1Char('('))
                --parens;
            if (c != QLatin1Char(' ') || brackets != 0 || parens != 0)
                operand.append(c);
            if (!operand.isEmpty() && brackets == 0 && parens == 0) {
                left = i;
                break;
            }
        }
        std::reverse(operand.begin(), operand.end());
        if (left < 0 || operand.trimmed().isEmpty()) {
            s.append(token);
            continue;
        }
        const bool joined = left > 0 && (s.at(left - 1).isLetterOrNumber() || s.at(left - 1) == QLatin1Char('_')
                                         || s.at(left - 1) == QLatin1Char('!') || s.at(left - 1) == QLatin1Char('.'));
        if (UtilityGlobal::ParseOperand(operand) || joined) {
            const auto charAt = [&](qsizetype j, qsizetype k) {
                return j + k < left ? s.at(j + k) : operand.at(j + k - left);
            };
            const qsizetype length = left + operand.size();
            qsizetype newLeft = 0;
            for (qsizetype j = left - 1; j >= 0; --j) {
                if (isOperatorChar(s.at(j))) {
                    newLeft = j + 1;
                    break;
                }
                if (const int word = logicalWordLength(charAt, j, length - j); word > 0) {
                    qsizetype skip = word + 2;
                    while (skip < length - j && charAt(j, skip) == QLatin1Char(' '))
                        ++skip;
                    newLeft = j + skip;
                    break;
                }
            }
            operand.prepend(QStringView(s).mid(newLeft, left - newLeft));
            left = newLeft;
        }
        s.truncate(left);
        s += functionOf(token);
        s += operand;
        s += QLatin1Char(')');
        afterTest = true;
    }
    s.append(QStringView(source).mid(rest));
    return s;
}

QString repeated(const QString& piece, int times)
{
    QString out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

// Over ordinary control sources, tests chained on tests, tests in brackets,
// quotes and argument lists, and texts made of pieces at random, the
// rewrite gives what the rescanning rewrite gives.
TEST(NullTestRewrite, AgreesWithTheRescanningRewrite)
{
    const char* const table[] = {
        "=[A] Is Null", "=IIf([A] Is Not Null,[A],0)", "=[A] Is Null Or [B] Is Empty", "=[A] is not empty",
        "=\"[A] Is Null\" & [B]", "=[Is Null] Is Null", "Is Null", "   Is Null Or [A] Is Null", "=x) Is Null",
        "=Nz([A],0) Is Null", "=Nz(([A]),(0)) Is Null", "Nz([A]) Is Null", "=[X]=1 And Nz([A]) Is Null",
        "=[X] Or  Format([A]) Is Not Null", "=Forms![A] Is Null", "='a' & [A] Is Null", "=[A] & 'a' Is Null",
        "=Name Is Null", "=[A]+Len(\"a)\") Is Null", "=((([A] Is Null", "=[A]Is Null Or [B]Is Not Null",
        "=\"x\"Is Null", "'a)'Is Null",
        // Tests chained on tests, in every spelling and after every kind of left side.
        "=[a] Is Null Is Null", "[a] Is Null Is Null Is Null", "=Is Null Is Null Is Null", "Is Null Is Null",
        "=[a] Is Not Null Is Null Is Not Empty", "= [a] Is Not Null Is Not Null Is Not Null",
        "=[X] And [a] Is Null Is Null", "=[X] And    [a] Is Null Is Not Null Is Null",
        "=[X] And    Nz([a]) Is Not Null Is Not Null", "=x <[a] Is Null Is Null", "=f.g Is Null Is Null",
        "=Nz([a]) Is Null Is Null & [b] Is Null Is Null", "=((([a] Is Null) Is Null) Is Null) Is Null",
        "=([a] Is Null & ([b] Is Null) Is Null) Is Null", "=a\"x\"b\"c\" Is Null Is Null", "=a[b(x) Is Null Is Null",
        "=a)(  Is Null Is Null", "=[a] Is Null\tIs Null", "=\t Is Null Is Null", "=[X] Not [a] Is Null Is Null",
        "=[X] xor  f!g Is Empty Is Null", "=[a] IS NULL is null Is nUlL", "=\"a\" Is Null 'b' Is Null Is Null",
        "='a' Is Null 'b' Is Null Is Null", "=x( Is Null( Is Null( Is Null", "=\" Is Null) Is Null) Is Null",
        // A test whose operand starts inside a rewritten one, which is then no longer stepped over.
        "(Nz(, Is Empty,,(Is Null) Is Not Null", "=[a] Is Null,(Is Null) Is Null",
    };
    for (const char* in : table)
        EXPECT_EQ(Start::RewriteNullTests(QString::fromUtf8(in)).toStdString(),
                  rewrittenByRescanning(QString::fromUtf8(in)).toStdString())
            << in;

    const QStringList pieces{"[a]", " Is Null", " Is Not Null", " Is Empty", "Is Null", " ", "(", ")", "Nz(", "x",
                             "\"q\"", "'", "\"", " And ", " Or ", " Not ", "=", "&", ".", "!", "f", ",", "[", "]",
                             "  ", "\t"};
    std::mt19937 random(82);
    std::uniform_int_distribution<int> count(1, 24);
    std::uniform_int_distribution<int> pick(0, int(pieces.size()) - 1);
    int differing = 0;
    for (int n = 0; n < 40000 && differing < 5; ++n) {
        QString in = n % 2 ? QStringLiteral("=") : QString();
        for (int k = count(random); k > 0; --k)
            in += pieces[pick(random)];
        const QString expected = rewrittenByRescanning(in);
        const QString rewritten = Start::RewriteNullTests(in);
        if (rewritten != expected) {
            ++differing;
            ADD_FAILURE() << in.toStdString() << " -> " << rewritten.toStdString() << ", before "
                          << expected.toStdString();
        }
    }
}

// Shapes where each test's operand is everything before it (tests chained
// on tests, also behind a logical word with many blanks, as negations, and
// in parentheses around parentheses) and shapes where a scan finds no
// operand at all: each at two sizes, costing its length, where they cost
// the length squared before (10,000 chained tests: 40.8 s, 50,000 ran for
// hours; now 74 ms and 0.4 s).
// Inputs are built before the clock starts; bounds far above the quiet
// figure.
TEST(NullTestRewrite, ChainsOfTestsCostTheirLength)
{
    struct Shape {
        const char* what;
        QString (*make)(int n);
    };
    const Shape shapes[] = {
        {"= then Is Null n times", [](int n) { return QStringLiteral("=") + repeated(QStringLiteral("Is Null "), n); }},
        {"[a] then Is Null n times", [](int n) { return QStringLiteral("[a]") + repeated(QStringLiteral(" Is Null"), n); }},
        {"after And and many blanks",
         [](int n) {
             return QStringLiteral("=[X] And") + QString(8 * n, QLatin1Char(' ')) + QStringLiteral("[a]")
                 + repeated(QStringLiteral(" Is Null"), n);
         }},
        {"negations", [](int n) { return QStringLiteral("= [a]") + repeated(QStringLiteral(" Is Not Null"), n); }},
        {"parentheses around parentheses",
         [](int n) {
             return QStringLiteral("=") + QString(n, QLatin1Char('(')) + QStringLiteral("[a]")
                 + repeated(QStringLiteral(" Is Null)"), n);
         }},
        {"a long name and a chain",
         [](int n) { return QStringLiteral("=f") + QString(8 * n, QLatin1Char('f')) + QStringLiteral("[x]")
                         + repeated(QStringLiteral(" Is Null"), n); }},
    };
    for (const Shape& shape : shapes) {
        // The small size agrees with the rescanning rewrite.
        const QString small = shape.make(300);
        EXPECT_EQ(Start::RewriteNullTests(small), rewrittenByRescanning(small)) << shape.what;
        for (const int n : {5000, 25000}) {
            const QString in = shape.make(n);
            const qint64 before = testsupport::threadCpuMilliseconds();
            QString rewritten;
            try {
                rewritten = Start::RewriteNullTests(in);
            } catch (const vb::Error& error) {
                ADD_FAILURE() << shape.what << " " << n << ": " << error.description().toStdString();
            }
            const qint64 spent = testsupport::threadCpuMilliseconds() - before;
            EXPECT_LT(spent, 15000) << shape.what << " " << n;
            std::cout << shape.what << " " << n << ": " << spent << " ms" << std::endl;
            EXPECT_EQ(rewritten.count(QStringLiteral("Null(")), n) << shape.what << " " << n;
        }
    }
}

// Texts where no test finds an operand (a bracket opened and never closed,
// a quote never closed before each test) either are rewritten or are given
// up with a clear error, in time.
TEST(NullTestRewrite, TextsWithoutOperandsEndInTime)
{
    const QString shapes[] = {
        QStringLiteral("=x") + repeated(QStringLiteral("( Is Null"), 50000),
        QStringLiteral("=\"") + repeated(QStringLiteral(" Is Null)"), 50000),
        QStringLiteral("=[") + repeated(QStringLiteral("x Is Null "), 50000),
    };
    for (const QString& in : shapes) {
        const qint64 before = testsupport::threadCpuMilliseconds();
        try {
            const QString rewritten = Start::RewriteNullTests(in);
            EXPECT_FALSE(rewritten.isEmpty());
        } catch (const vb::Error& error) {
            EXPECT_TRUE(error.description().contains(QString::number(in.size()))) << error.description().toStdString();
        }
        const qint64 spent = testsupport::threadCpuMilliseconds() - before;
        EXPECT_LT(spent, 20000) << in.left(40).toStdString();
        std::cout << "[ info ] " << in.left(12).toStdString() << "...: " << spent << " ms\n";
    }
}

// Esc held down stops a long rewrite: the rewrite asks whether to stop
// every so many characters looked at, so it ends long before its work is
// done (the time of the whole rewrite is taken first, both as thread CPU).
TEST(NullTestRewrite, EscStopsALongRewrite)
{
    const QString in = QStringLiteral("=") + QString(100000, QLatin1Char('(')) + QStringLiteral("[a]")
        + repeated(QStringLiteral(" Is Null)"), 100000);
    qint64 before = testsupport::threadCpuMilliseconds();
    const QString whole = Start::RewriteNullTests(in);
    const qint64 wholeSpent = testsupport::threadCpuMilliseconds() - before;
    EXPECT_EQ(whole.count(QStringLiteral("IsNull(")), 100000);

    UtilityGlobal::InstallKeyTracker();
    UtilityGlobal::ResetKeyTracker();
    QLineEdit target;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&target, &press);
    before = testsupport::threadCpuMilliseconds();
    bool stopped = false;
    try {
        Start::RewriteNullTests(in);
    } catch (const vb::Error& error) {
        stopped = error.description() == QLatin1String("Benutzerabbruch");
    }
    const qint64 spent = testsupport::threadCpuMilliseconds() - before;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&target, &release);
    EXPECT_TRUE(stopped);
    std::cout << "whole " << wholeSpent << " ms, stopped after " << spent << " ms" << std::endl;
    EXPECT_LT(spent, wholeSpent / 2 + 50);
}

// Esc held down is heard from the first step of a rewrite on, its setup
// over the whole text included: the rewrite stops at its first look, not
// after the pieces of the setup. Counted: the looks made before the stop.
TEST(NullTestRewrite, EscIsHeardFromTheFirstStepOn)
{
    const QString shapes[] = {
        QStringLiteral("=") + QString(1 << 20, QLatin1Char('x')) + QStringLiteral(" Is Null"),
        QStringLiteral("='") + QString(1 << 20, QLatin1Char('x')) + QStringLiteral("' Is Null"),
        QStringLiteral("=\"") + QString(1 << 20, QLatin1Char('(')) + QStringLiteral("\" Is Null"),
    };
    UtilityGlobal::InstallKeyTracker();
    UtilityGlobal::ResetKeyTracker();
    QLineEdit target;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&target, &press);
    converter::RunGuard run;
    for (const QString& in : shapes) {
        int looks = 0;
        converter::WatchCallerServing([&] { ++looks; });
        bool stopped = false;
        try {
            Start::RewriteNullTests(in);
        } catch (const vb::Error& error) {
            stopped = error.description() == QLatin1String("Benutzerabbruch");
        }
        converter::WatchCallerServing({});
        EXPECT_TRUE(stopped) << in.left(12).toStdString();
        EXPECT_LE(looks, 1) << in.left(12).toStdString();
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&target, &release);
}
