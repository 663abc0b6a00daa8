// The text forms between the editor and its owner: headings split off and
// put back so that the owner's stripping always recovers the value.

#include "common/expredit/ExpressionText.h"
#include "common/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>


using namespace expredit;

namespace {

// What the owner does with an applied text: drop up to the first "|:", or
// else up to the first "|=".
QString ownerStrips(const QString& applied)
{
    // The owner tries "|:" first, so a value placed after "|:" may itself hold "|=": "T|:a|=b"
    // strips to "a|=b".
    qsizetype at = applied.indexOf(QLatin1String("|:"));
    if (at < 0)
        at = applied.indexOf(QLatin1String("|="));
    return at < 0 ? applied : applied.mid(at + 2);
}

// Each case gives a text, the heading it should yield and the value; when no heading is
// recognized, the whole text must come back as the value with an empty heading.
TEST(ExpressionText, SplitsOnlyARealHeading)
{
    const struct {
        const char* text;
        const char* heading;
        const char* value;
    } cases[] = {
        {"Text1 (Value source)|=[Amount]", "Text1 (Value source)", "[Amount]"},
        {"Text1 (Value source)|:a|=b", "Text1 (Value source)", "a|=b"},
        {"Detail (Print condition)|=", "Detail (Print condition)", ""},
        {" (Filter)|==x", " (Filter)", "=x"},
        {"[Amount] * 2", "", "[Amount] * 2"},
        {"", "", ""},
        // Look like a heading at first glance, but are values.
        {"{\\rtf1 Total (net)|=x}", "", "{\\rtf1 Total (net)|=x}"},
        {"Format([a], \"x (y)\")|=z", "", "Format([a], \"x (y)\")|=z"},
        {"=Sum (x)|=1", "", "=Sum (x)|=1"},
        {"a\r\nb (c)|=d", "", "a\r\nb (c)|=d"},
        {"Name (Caption)", "", "Name (Caption)"},
    };
    // The later cases expect rich text, a quoted parenthesis, a leading "=", a line break before
    // the heading, or a heading without a separator to leave the text whole.
    for (const auto& c : cases) {
        const HeadedText split = splitHeading(QString::fromUtf8(c.text));
        // Streaming c.text into the expectation makes a failure name the input that broke it.
        EXPECT_EQ(split.heading, QString::fromUtf8(c.heading)) << c.text;
        EXPECT_EQ(split.value, QString::fromUtf8(c.value)) << c.text;
    }
}

TEST(ExpressionText, AppliedTextGivesTheOwnerTheExactValue)
{
    // An empty heading and a real one are both tried, so the value must survive the owner's
    // stripping with and without a prefix.
    const QString headings[] = {QString(), QStringLiteral("Text1 (Value source)")};
    // Values holding "|=" or "|:" (quoted, in rich text, in a script) would be cut by ownerStrips
    // unless joinForApply puts a separator in front of them, even when the heading is empty.
    const QString values[] = {
        QStringLiteral("[Amount]"),
        QStringLiteral(""),
        QStringLiteral("="),
        QStringLiteral("\"a|=b\" & [x]"),
        QStringLiteral("\"a|:b\""),
        QStringLiteral("{\\rtf1 x|=y|:z}"),
        QStringLiteral("// Javascript\r\nvar s = 'a|=b';"),
    };
    // Every heading is crossed with every value: 2 × 7 = 14 checks.
    for (const QString& heading : headings)
        for (const QString& value : values)
            EXPECT_EQ(ownerStrips(joinForApply(heading, value)), value) << heading.toStdString() << " / "
                                                                        << value.toStdString();
}

TEST(ExpressionText, AppliedTextKeepsTheFormsCallersSend)
{
    // A bare "=" must reach the owner as "=" (it stands for an empty group expression).
    EXPECT_EQ(joinForApply(QString(), QStringLiteral("=")), QStringLiteral("="));
    EXPECT_EQ(joinForApply(QStringLiteral("T (V)"), QStringLiteral("[a]")), QStringLiteral("T (V)|=[a]"));
    // Headed texts round-trip unchanged.
    for (const char* text : {"T (V)|=[a]", "T (V)|:x|=y", "[a] + 1"}) {
        // Splitting and joining again must give the text back unchanged, so the "|:" form of "T
        // (V)|:x|=y" is kept rather than rewritten to "|=".
        const HeadedText split = splitHeading(QString::fromUtf8(text));
        EXPECT_EQ(joinForApply(split.heading, split.value), QString::fromUtf8(text));
    }
}

// The cases expect rich text to start exactly with lower-case "{\rtf" and more after it, with no
// leading blank, and a script to start with "// Javascript" in either case of the "S".
TEST(ExpressionText, TellsRichTextAndScriptsApart)
{
    const struct {
        const char* text;
        bool rich;
        bool script;
    } cases[] = {
        {"{\\rtf1 }", true, false},
        {"{\\rtf1\\ansi Hello}", true, false},
        {"{\\rtf", false, false},
        {" {\\rtf1 }", false, false},
        {"{\\RTF1 }", false, false},
        {"// Javascript (<< Diesen Kommentar bitte nicht entfernen!)\r\n", false, true},
        {"// JavaScript\nx()", false, true},
        {"[Amount]", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isRichText(QString::fromUtf8(c.text)), c.rich) << c.text;
        EXPECT_EQ(isScript(QString::fromUtf8(c.text)), c.script) << c.text;
    }
}

// The cases expect text without a line break, and text with a lone "\r", to report CrLf; only a
// "\n" without "\r" gives Lf. The editor sees every break as "\n".
TEST(ExpressionText, LineBreaksComeBackAsTheyWere)
{
    const struct {
        const char* text;
        LineBreaks breaks;
        const char* editor;
    } cases[] = {
        {"a\r\nb\r\n", LineBreaks::CrLf, "a\nb\n"},
        {"a\nb", LineBreaks::Lf, "a\nb"},
        {"one line", LineBreaks::CrLf, "one line"},
        {"\nfirst", LineBreaks::Lf, "\nfirst"},
        {"a\rb", LineBreaks::CrLf, "a\nb"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(lineBreaksOf(text), c.breaks) << c.text;
        EXPECT_EQ(toEditorLines(text), QString::fromUtf8(c.editor)) << c.text;
    }
    // fromEditorLines turns each "\n" back into the recorded form, so a CrLf text round-trips
    // through the editor.
    EXPECT_EQ(fromEditorLines(QStringLiteral("a\nb\n"), LineBreaks::CrLf), QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(fromEditorLines(QStringLiteral("a\nb"), LineBreaks::Lf), QStringLiteral("a\nb"));
}

} // namespace
