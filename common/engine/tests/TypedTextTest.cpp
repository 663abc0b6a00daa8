// A value source without "=" that names no field is text: it prints as it
// was typed, every line of it, whatever words it starts with. Only what the
// report marks as script (its "// Javascript" line) is shown as script.

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportRenderer.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace engine;
using namespace enginetest;

namespace {

// The non-blank lines of a text, each without its outer blanks.
QStringList shownLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n|\f"))))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

// How many blanks a line of pdftotext's layout has before its first letter.
int indentOf(const QString& line)
{
    int n = 0;
    while (n < line.size() && line.at(n) == QLatin1Char(' '))
        ++n;
    return n;
}

} // namespace

TEST(TypedText, PrintsAsTypedEveryLineOfIt)
{
    const struct {
        const char* typed;
        const char* printed; // what the page shows; the typed text when null
    } cases[] = {
        {"Call us now", nullptr},
        {"Set 2 of 3", nullptr},
        {"Dim the lights", nullptr},
        {"Sub total", nullptr},
        {"Function keys", nullptr},
        {"Execute the order", nullptr},
        {"CreateObject later", nullptr},
        {"Shell station", nullptr},
        {"call me", nullptr},
        {"two lines\nof text", nullptr},
        {"Call us\r\nSet 2 of 3\r\nthird line", nullptr},
        {"      leading blanks", nullptr},
        {"Dim\n    indented second line", nullptr},
        {"[body] in brackets", nullptr},
        // What the report marks as script is never run.
        {"// Javascript\nvar total = 1;", "[Script] // Javascript"},
        {"// JAVASCRIPT (keep this line)\r\nshell();", "[Script] // JAVASCRIPT (keep this line)"},
        // A field name still prints the field.
        {"body", "the field"},
        {"  body  ", "the field"},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        const QString printed = c.printed ? QString::fromUtf8(c.printed) : typed;
        SCOPED_TRACE(c.typed);
        QTemporaryDir dir;
        ScopedReport report(ReportEngine::instance()->OpenReport());
        Report& r = *report.report;
        r.SetProperty("Connection", oneBodyDatabase(dir.filePath("docs.sqlite"), "the field"));
        r.SetProperty("RecordSource", "docs");
        setSection(r, SectionDetail, {{"Height", 2000}});
        // A label at the same left edge: the column the text's blanks are counted from.
        addControl(r, SectionDetail, ControlTypeLabel, "Edge", {0, 0, 3000, 285}, {{"Caption", "edge"}});
        addControl(r, SectionDetail, ControlTypeTextBox, "Typed", {0, 400, 6000, 1200}, {{"ValueSource", typed}, {"CanGrow", true}});

        // The page model holds the text as typed.
        ReportRenderer& renderer = r.renderer(true);
        ASSERT_EQ(renderer.pageCount(), 1);
        QString shown;
        for (const DrawItem& item : renderer.page(1).items) {
            if (item.control && item.control->name() == QLatin1String("Typed") && item.kind == DrawItem::Kind::Text)
                shown += item.text;
        }
        EXPECT_EQ(shown.toStdString(), printed.toStdString());

        // The PDF shows every line of it, in order, and its leading blanks.
        const QString pdf = dir.filePath("typed.pdf");
        ASSERT_TRUE(r.Export("PDF", pdf, "", false, 1, false));
        const QString text = pdfText(pdf);
        if (text.isEmpty())
            continue; // no pdftotext here
        QStringList lines = shownLines(text);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.takeFirst().toStdString(), "edge");
        EXPECT_EQ(lines.join(QLatin1Char('|')).toStdString(), shownLines(printed).join(QLatin1Char('|')).toStdString());
        // A line typed with blanks before it starts further right than one typed without.
        const QStringList layout = text.split(QLatin1Char('\n'));
        const QStringList typedLines = printed.split(QRegularExpression(QStringLiteral("\r\n|\n")));
        for (const QString& typedLine : typedLines) {
            const QString word = typedLine.trimmed();
            if (word.isEmpty())
                continue;
            for (const QString& line : layout) {
                if (line.trimmed() != word)
                    continue;
                if (indentOf(typedLine) > 2) {
                    EXPECT_GT(indentOf(line), 0) << "the blanks before \"" << qPrintable(word) << "\" are lost";
                } else {
                    EXPECT_EQ(indentOf(line), 0) << qPrintable(word);
                }
            }
        }
    }
}
