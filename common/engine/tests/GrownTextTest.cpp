// A can-grow text taller than the room left on its page goes on where its
// band goes on: every line of it is printed once, in order, on the pages the
// band spans, none cut in half at a page end, and the band's other controls
// print as they would without it.

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/tests/RenderFixtures.h"
#include "common/testsupport/TestSupport.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/LongText.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportSection.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>

using namespace engine;
using namespace enginetest;

namespace {

constexpr int Lines = 200;

// Numbered lines; every seventh runs on long enough to wrap in its box, and
// ends with a marker of its own so that its wrapped part is found too.
QStringList numberedLines()
{
    QStringList lines;
    for (int i = 0; i < Lines; ++i) {
        QString line = QStringLiteral("Line %1").arg(i);
        if (i % 7 == 0)
            line += QStringLiteral(" goes on with many more words than its box holds in one line, up to end%1").arg(i);
        lines << line;
    }
    return lines;
}

// The markers of a text in the order they appear: "L12" for "Line 12", "E14" for "end14".
QStringList markers(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("\\b(Line[ \u00a0]|end)(\\d+)\\b"));
    QStringList out;
    for (auto it = marker.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out << (m.captured(1) == QLatin1String("end") ? QStringLiteral("E") : QStringLiteral("L")) + m.captured(2);
    }
    return out;
}

// The lines of a second grown text beside the first, in a font whose lines
// are of another height, and their markers: "S42" for "Side 42".
constexpr int SideLines = 120;

QString sideText()
{
    QStringList lines;
    for (int i = 0; i < SideLines; ++i)
        lines << QStringLiteral("Side %1").arg(i, 3, 10, QLatin1Char('0'));
    return lines.join(QLatin1Char('\n'));
}

QStringList sideMarkers(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("\\bSide (\\d+)\\b"));
    QStringList out;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        out << QStringLiteral("S") + it.next().captured(1);
    return out;
}

struct Case {
    const char* name;
    int type;
    bool rich;   // the field holds rich text
    Props props; // of the grown control
    bool beside; // a fixed control beside it, and one below it
    bool side = false; // a second grown text beside it, right-aligned, framed and filled in a large font
    int richHalfPoints = 20; // the rich text's font size
    bool oneParagraph = false; // the rich text's lines run on in one paragraph, wrapped by the layout
};

} // namespace

TEST(GrownText, GoesOnOverThePagesItsBandSpans)
{
    const QStringList lines = numberedLines();
    const QString plain = lines.join(QLatin1Char('\n'));
    const auto rtfOf = [&lines](int halfPoints, bool oneParagraph) {
        QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs%1 ").arg(halfPoints);
        for (QString line : lines) {
            // Run on, a marker's number keeps to its word wherever the layout wraps.
            if (oneParagraph)
                rtf += line.replace(QStringLiteral("Line "), QStringLiteral("Line\\~")) + QStringLiteral(". ");
            else
                rtf += line + QStringLiteral("\\par ");
        }
        return rtf + (oneParagraph ? QStringLiteral("\\par}") : QStringLiteral("}"));
    };
    const QStringList expected = markers(plain);
    const QString side = sideText();
    const QStringList expectedSide = sideMarkers(side);
    ASSERT_EQ(expectedSide.size(), SideLines);
    ASSERT_EQ(expected.size(), Lines + (Lines + 6) / 7);

    const Case cases[] = {
        {"text box", ControlTypeTextBox, false, {{"ValueSource", "body"}}, false},
        {"label", ControlTypeLabel, false, {{"Caption", plain}}, false},
        {"rich text", ControlTypeRichText, true, {{"ValueSource", "body"}}, false},
        {"right-aligned underlined text box", ControlTypeTextBox, false,
         {{"ValueSource", "body"}, {"Alignment", 3}, {"FontUnderline", true}}, false},
        {"text box beside fixed controls", ControlTypeTextBox, false, {{"ValueSource", "body"}}, true},
        {"framed and filled text box in a large font", ControlTypeTextBox, false,
         {{"ValueSource", "body"}, {"BorderStyle", 1}, {"BackStyle", 1}, {"BackColor", 0xCCFFFF}, {"FontSize", 13}}, false},
        {"two labels side by side whose lines do not line up", ControlTypeLabel, false, {{"Caption", plain}, {"FontSize", 10}}, false, true},
        {"rich text in a large font", ControlTypeRichText, true, {{"ValueSource", "body"}}, false, false, 48},
        {"rich text beside a label", ControlTypeRichText, true, {{"ValueSource", "body"}}, false, true, 20},
        {"rich text of one paragraph wrapped over the pages", ControlTypeRichText, true, {{"ValueSource", "body"}}, false, false, 36, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ScopedReport report(ReportEngine::instance()->OpenReport());
        Report& r = *report.report;
        r.SetProperty("Connection", enginetest::oneBodyDatabase(dir.filePath("docs.sqlite"), c.rich ? rtfOf(c.richHalfPoints, c.oneParagraph) : plain));
        r.SetProperty("RecordSource", "docs");
        setSection(r, SectionReportHeader, {{"Height", 700}});
        setSection(r, SectionPageHeader, {{"Height", 300}});
        setSection(r, SectionDetail, {{"Height", 900}});
        setSection(r, SectionPageFooter, {{"Height", 300}});
        addControl(r, SectionReportHeader, ControlTypeLabel, "Title", {0, 0, 4000, 500}, {{"Caption", "Grown"}});
        addControl(r, SectionPageHeader, ControlTypeLabel, "Head", {0, 0, 4000, 285}, {{"Caption", "Head"}});
        addControl(r, SectionPageFooter, ControlTypeLabel, "Foot", {0, 0, 4000, 285}, {{"Caption", "Foot"}});
        Props props = c.props;
        props.push_back({"CanGrow", true});
        addControl(r, SectionDetail, c.type, "Body", {0, 0, 4000, 400}, props);
        if (c.beside) {
            addControl(r, SectionDetail, ControlTypeLabel, "Beside", {4500, 0, 2000, 285}, {{"Caption", "beside"}});
            addControl(r, SectionDetail, ControlTypeLabel, "Below", {0, 500, 2000, 285}, {{"Caption", "below"}});
        }
        if (c.side) {
            addControl(r, SectionDetail, ControlTypeLabel, "Side", {4500, 0, 5000, 400},
                       {{"Caption", side}, {"CanGrow", true}, {"FontSize", 24}, {"Alignment", 3}, {"BorderStyle", 1}, {"BackStyle", 1},
                        {"BackColor", 0xCCFFFF}});
        }

        ReportRenderer& renderer = r.renderer(true);
        const int pages = renderer.pageCount();
        const bool framed = std::any_of(c.props.begin(), c.props.end(), [](const auto& p) { return QLatin1String(p.first) == "BorderStyle"; });
        int firstTextPage = 0;
        QStringList shown; // of the page model, for plain texts
        QStringList shownSide;
        int besides = 0;
        int belowPage = 0;
        for (int p = 1; p <= pages; ++p) {
            SCOPED_TRACE(p);
            const ReportPage& page = renderer.page(p);
            int footTop = -1;
            int headBottom = -1;
            for (const DrawItem& item : page.items) {
                if (item.control && item.control->name() == QLatin1String("Foot"))
                    footTop = item.rect.top();
                if (item.control && item.control->name() == QLatin1String("Head"))
                    headBottom = item.rect.bottom();
            }
            ASSERT_GT(footTop, 0);
            bool hasText = false;
            bool hasFrame = false;
            for (const DrawItem& item : page.items) {
                if (!item.control)
                    continue;
                const QString name = item.control->name();
                besides += name == QLatin1String("Beside") ? 1 : 0;
                if (name == QLatin1String("Below"))
                    belowPage = p;
                const bool isSide = name == QLatin1String("Side");
                if (name != QLatin1String("Body") && !isSide)
                    continue;
                const QRect painted = item.shownRect();
                EXPECT_LT(painted.bottom(), footTop) << "part of the text is painted over the page footer or past the page";
                if (p > 1) {
                    EXPECT_GT(painted.top(), headBottom) << "part of the text is painted over the page header";
                }
                hasFrame = hasFrame || (!isSide && item.kind == DrawItem::Kind::Frame);
                if (item.kind == DrawItem::Kind::Text) {
                    hasText = true;
                    (isSide ? shownSide : shown) << item.text;
                    // Every line of the item fits its box: the painter cuts none.
                    const QFont font = reportFont(item.fontName, item.fontSize, item.bold, item.italic, item.underline);
                    const qreal needed =
                        QFontMetricsF(font).boundingRect(QRectF(0, 0, item.rect.width(), 1e7), Qt::TextWordWrap, item.text).height();
                    EXPECT_LE(needed, item.rect.height()) << "a line is cut at the end of its box";
                }
                hasText = hasText || item.kind == DrawItem::Kind::RichText;
            }
            // The report header takes the first page: the band starts on the next.
            if (firstTextPage == 0 && hasText)
                firstTextPage = p;
            if (firstTextPage == 0)
                continue;
            EXPECT_TRUE(hasText) << "the page shows nothing of the text";
            if (framed) {
                EXPECT_TRUE(hasFrame) << "the border is missing on a page the box spans";
            }
        }
        ASSERT_GT(firstTextPage, 0);
        EXPECT_GE(pages - firstTextPage + 1, 3) << "the text no longer spans pages";
        if (c.beside) {
            EXPECT_EQ(besides, 1) << "the fixed control beside the text prints once";
            EXPECT_EQ(belowPage, pages) << "the control below the text follows it";
        }
        if (!c.rich) {
            EXPECT_EQ(markers(shown.join(QLatin1Char('\n'))), expected);
        }
        if (c.side) {
            EXPECT_EQ(sideMarkers(shownSide.join(QLatin1Char('\n'))), expectedSide);
        }

        // What the pages show as printed.
        const QString pdf = dir.filePath("grown.pdf");
        ASSERT_TRUE(r.Export("PDF", pdf, "", false, 1, false));
        const QString text = pdfText(pdf);
        if (text.isEmpty())
            continue; // no pdftotext here
        const QStringList printedPages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        ASSERT_EQ(printedPages.size(), pages);
        QStringList printed;
        QStringList printedSide;
        QHash<QString, int> printedOn; // the page a marker was first printed on
        for (int p = firstTextPage; p <= pages; ++p) {
            const QStringList onPage = markers(printedPages[p - 1]);
            const QStringList sideOnPage = sideMarkers(printedPages[p - 1]);
            EXPECT_FALSE(onPage.isEmpty() && sideOnPage.isEmpty()) << "page " << p << " shows nothing of the text";
            printed << onPage;
            printedSide << sideOnPage;
            for (const QString& m : onPage + sideOnPage) {
                const int first = printedOn.value(m, p);
                EXPECT_EQ(first, p) << qPrintable(m) << " is printed on page " << first << " and again on page " << p;
                printedOn.insert(m, first);
            }
        }
        EXPECT_EQ(printed, expected) << "lines lost, doubled or out of order";
        if (c.side) {
            EXPECT_EQ(printedSide, expectedSide) << "lines of the second text lost, doubled or out of order";
        }
    }
}

// The space a band keeps below a grown text is no page of its own: where
// the text ends just above the page footer, the band's empty rest is left at
// the page end, while a control in that rest still goes on to the next page.
TEST(GrownText, TheEmptyRestOfItsBandTakesNoPageOfItsOwn)
{
    const QStringList lines = numberedLines();
    const QString plain = lines.join(QLatin1Char('\n'));
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs30 ");
    for (const QString& line : lines)
        rtf += line + QStringLiteral("\\par ");
    rtf += QLatin1Char('}');
    const struct {
        const char* name;
        int type;
        bool rich;
        Props props;
    } cases[] = {
        {"text box", ControlTypeTextBox, false, {{"ValueSource", "body"}}},
        {"label", ControlTypeLabel, false, {{"Caption", plain}, {"FontSize", 12}}},
        {"framed text box", ControlTypeTextBox, false, {{"ValueSource", "body"}, {"BorderStyle", 1}}},
        {"rich text", ControlTypeRichText, true, {{"ValueSource", "body"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString database = enginetest::oneBodyDatabase(dir.filePath("docs.sqlite"), c.rich ? rtf : plain);
        // `rest` twips of band below the text; `below`, a label that far below the text.
        struct Printed {
            int pages = 0;
            qint32 room = 0; // between the text's end and the page footer on the last page
            bool textOnLastPage = false;
            int belowPage = 0;
        };
        const auto print = [&](qint32 rest, qint32 below) {
            ScopedReport report(ReportEngine::instance()->OpenReport());
            Report& r = *report.report;
            r.SetProperty("Connection", database);
            r.SetProperty("RecordSource", "docs");
            setSection(r, SectionPageHeader, {{"Height", 300}});
            setSection(r, SectionDetail, {{"Height", 400 + rest}});
            setSection(r, SectionPageFooter, {{"Height", 300}});
            addControl(r, SectionPageHeader, ControlTypeLabel, "Head", {0, 0, 4000, 285}, {{"Caption", "Head"}});
            addControl(r, SectionPageFooter, ControlTypeLabel, "Foot", {0, 0, 4000, 285}, {{"Caption", "Foot"}});
            Props props = c.props;
            props.push_back({"CanGrow", true});
            addControl(r, SectionDetail, c.type, "Body", {0, 0, 4000, 400}, props);
            if (below > 0)
                addControl(r, SectionDetail, ControlTypeLabel, "Below", {0, 400 + below, 2000, 285}, {{"Caption", "below"}});
            ReportRenderer& renderer = r.renderer(true);
            Printed printed;
            printed.pages = renderer.pageCount();
            for (int p = 1; p <= printed.pages; ++p) {
                int footTop = 0;
                int textEnd = 0;
                bool text = false;
                for (const DrawItem& item : renderer.page(p).items) {
                    if (!item.control)
                        continue;
                    if (item.control->name() == QLatin1String("Foot"))
                        footTop = item.rect.top();
                    if (item.control->name() == QLatin1String("Below"))
                        printed.belowPage = p;
                    if (item.control->name() != QLatin1String("Body"))
                        continue;
                    textEnd = std::max(textEnd, item.rect.top() + item.rect.height());
                    text = text || item.kind == DrawItem::Kind::Text || item.kind == DrawItem::Kind::RichText;
                }
                if (p == printed.pages) {
                    printed.room = footTop - textEnd;
                    printed.textOnLastPage = text;
                }
            }
            return printed;
        };
        const Printed tight = print(0, 0);
        ASSERT_GE(tight.pages, 3) << "the text spans pages";
        ASSERT_TRUE(tight.textOnLastPage);
        ASSERT_GE(tight.room, 0);
        // The band's rest runs 200 twips past the page's end.
        const Printed rest = print(tight.room + 200, 0);
        EXPECT_EQ(rest.pages, tight.pages) << "the band's empty rest took a page of its own";
        EXPECT_TRUE(rest.textOnLastPage);
        // A label in that rest goes on to the next page, below the page header.
        const Printed label = print(tight.room + 200, tight.room + 100);
        EXPECT_EQ(label.pages, tight.pages + 1);
        EXPECT_EQ(label.belowPage, label.pages);
    }
}

// The lines of a wrapped text are where drawText puts them: together as tall
// as the whole text, and any run of them drawn from its first line's top
// wraps and looks as the whole text drawn with a clip round those lines.
TEST(GrownText, ItsLinesAreWhereDrawTextPutsThem)
{
    const QString numbered = numberedLines().join(QLatin1Char('\n'));
    QString varied;
    for (int i = 0; i < 300; ++i) {
        varied += QStringLiteral("Row %1").arg(i);
        for (int w = 0; w < i % 9; ++w)
            varied += QStringLiteral(" word%1\tand more").arg(w);
        varied += i % 13 == 0 ? QStringLiteral("\n\n") : i % 17 == 0 ? QStringLiteral("\r\n") : QStringLiteral("\n");
    }
    const QString paragraph = QStringLiteral("one long paragraph with no line break ").repeated(300);
    // The last: a line without breaks longer than a piece of a long text.
    const QString texts[] = {numbered, varied, paragraph + QLatin1Char('\n') + numbered, QStringLiteral("\n\n") + varied + paragraph,
                             varied + paragraph.repeated(2) + QLatin1Char('\n') + numbered};
    const struct {
        const char* name;
        double size;
        bool bold, italic, underline;
        int alignment;
    } styles[] = {{"Tahoma", 10, false, false, false, Qt::AlignLeft}, {"Arial", 8, true, false, true, Qt::AlignRight},
                  {"Times New Roman", 14, false, true, false, Qt::AlignHCenter}};
    for (const auto& style : styles) {
        const QFont font = reportFont(QString::fromLatin1(style.name), style.size, style.bold, style.italic, style.underline);
        const QFontMetricsF metrics(font);
        for (const int width : {1500, 4011}) {
            for (const QString& text : texts) {
                SCOPED_TRACE(testing::Message() << style.name << " " << width << " " << text.size());
                std::vector<WrappedLine> lines;
                ASSERT_TRUE(wrapLines(font, width, text, lines));
                ASSERT_GT(lines.size(), 100u);
                const qreal whole = metrics.boundingRect(QRectF(0, 0, width, 1e7), Qt::TextWordWrap, text).height();
                EXPECT_DOUBLE_EQ(lines.back().top + lines.back().height, whole);
                EXPECT_EQ(wrappedHeight(lines), qint32(std::ceil(whole)));
                const size_t n = lines.size();
                const std::pair<size_t, size_t> runs[] = {{0, n / 3}, {n / 3, n / 2}, {n / 2, n}, {7, 8}, {n - 1, n}, {n / 5, n / 5 + 23}};
                for (const auto& [first, last] : runs) {
                    const QString part = linesText(text, lines, first, last);
                    const qreal tall = lines[last - 1].top + lines[last - 1].height - lines[first].top;
                    EXPECT_DOUBLE_EQ(metrics.boundingRect(QRectF(0, 0, width, 1e7), Qt::TextWordWrap, part).height(), tall)
                        << "lines " << first << " to " << last << " wrap otherwise on their own";
                }
            }
            // Drawn, on a scale where twips fall inside device pixels.
            const std::vector<WrappedLine> lines = [&] {
                std::vector<WrappedLine> all;
                wrapLines(font, width, varied, all);
                return all;
            }();
            const size_t first = lines.size() / 3;
            const size_t last = first + 20;
            const QRectF band(0, lines[first].top, width, lines[last].top - lines[first].top);
            const double scale = 0.25;
            const auto draw = [&](const QString& text, qreal top) {
                QImage image(int(width * scale) + 2, int(band.height() * scale) + 2, QImage::Format_RGB32);
                image.fill(Qt::white);
                QPainter p(&image);
                p.scale(scale, scale);
                p.translate(0, -band.top());
                p.setFont(reportFont(QString::fromLatin1(style.name), style.size, style.bold, style.italic, style.underline));
                p.setClipRect(band);
                p.drawText(QRectF(0, top, width, 1e7), style.alignment | Qt::AlignTop | Qt::TextWordWrap, text);
                return image;
            };
            EXPECT_EQ(draw(linesText(varied, lines, first, last), lines[first].top), draw(varied, 0))
                << style.name << " " << width;
        }
    }
}

namespace {

// Two grown texts side by side whose lines do not line up (so each goes on
// from its own cut), with `count` small labels below, beside or above them.
struct ManyControls {
    const char* name;
    int count;
    QRect (*place)(int i); // twips
};

// Each label's name and the pages it is printed on; and the texts' markers.
struct ManyControlsPages {
    int pages = 0;
    QHash<QString, QList<int>> printedOn;
    QStringList shown;
    QStringList shownSide;
    qint64 layoutCpu = 0; // ms of thread CPU for the layout and the pages' items
    QString fingerprint;  // every item of every page
};

ManyControlsPages layOutManyControls(const ManyControls& c, const QString& folder)
{
    ManyControlsPages out;
    ScopedReport report(ReportEngine::instance()->OpenReport());
    Report& r = *report.report;
    r.SetProperty("Connection", oneBodyDatabase(folder + "/docs.sqlite", QStringLiteral("x")));
    r.SetProperty("RecordSource", "docs");
    setSection(r, SectionPageHeader, {{"Height", 300}});
    setSection(r, SectionPageFooter, {{"Height", 300}});
    setSection(r, SectionDetail, {{"Height", 600}, {"CanGrow", true}});
    addControl(r, SectionDetail, ControlTypeLabel, "Body", {0, 0, 4000, 400},
               {{"Caption", numberedLines().join(QLatin1Char('\n'))}, {"FontSize", 10}, {"CanGrow", true}});
    addControl(r, SectionDetail, ControlTypeLabel, "Side", {4500, 0, 5000, 400},
               {{"Caption", sideText()}, {"CanGrow", true}, {"FontSize", 24}});
    for (int i = 0; i < c.count; ++i)
        addControl(r, SectionDetail, ControlTypeLabel, QStringLiteral("C%1").arg(i), c.place(i),
                   {{"Caption", QStringLiteral("c%1").arg(i)}});
    const qint64 before = testsupport::threadCpuMilliseconds();
    ReportRenderer& renderer = r.renderer(true);
    out.pages = renderer.pageCount();
    std::vector<const ReportPage*> pages;
    for (int p = 1; p <= out.pages; ++p)
        pages.push_back(&renderer.page(p));
    out.layoutCpu = testsupport::threadCpuMilliseconds() - before;
    for (int p = 1; p <= out.pages; ++p) {
        for (const DrawItem& item : pages[size_t(p - 1)]->items) {
            if (!item.control)
                continue;
            const QString name = item.control->name();
            out.fingerprint += QStringLiteral("%1 %2 %3 %4 %5 %6 %7|%8\n")
                                   .arg(p)
                                   .arg(name)
                                   .arg(int(item.kind))
                                   .arg(item.rect.left())
                                   .arg(item.rect.top())
                                   .arg(item.rect.width())
                                   .arg(item.rect.height())
                                   .arg(item.text);
            if (item.kind != DrawItem::Kind::Text)
                continue;
            if (name == QLatin1String("Body"))
                out.shown << item.text;
            else if (name == QLatin1String("Side"))
                out.shownSide << item.text;
            else
                out.printedOn[name] << p;
        }
    }
    return out;
}

} // namespace

// A band of many controls beside texts that go on from their own cuts: on
// every slice each control is moved by the growth of the controls above it
// and by what the texts above it carried, both looked up once for the
// band's controls, not once per control per control. Every label is printed
// once, every line of the texts once and in order. The layout and the items
// of the pages of 3,000 labels below the texts take about 0.3 s of thread
// CPU (they cost the square of the controls before: 14.6 s); the bound is
// far above that.
TEST(GrownText, ManyControlsBesideTextsThatGoOnCostTheirNumber)
{
    const QStringList expected = markers(numberedLines().join(QLatin1Char('\n')));
    const QStringList expectedSide = sideMarkers(sideText());
    const ManyControls layouts[] = {
        {"below the texts, 300", 300, [](int i) { return QRect((i % 20) * 500, 600 + (i / 20) * 300, 450, 285); }},
        {"beside and below, 300", 300,
         [](int i) { return QRect(9600, i * 300, 300, 285); }},
        {"all on one spot below, 300", 300, [](int) { return QRect(0, 700, 450, 285); }},
        {"below the texts, 3000", 3000, [](int i) { return QRect((i % 20) * 500, 600 + (i / 20) * 300, 450, 285); }},
    };
    for (const ManyControls& c : layouts) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const ManyControlsPages laid = layOutManyControls(c, dir.path());
        std::cout << "[ info ] " << c.name << ": " << laid.pages << " pages, " << laid.layoutCpu << " ms CPU, fingerprint "
                  << qHash(laid.fingerprint) << "\n";
        EXPECT_GE(laid.pages, 3);
        EXPECT_EQ(markers(laid.shown.join(QLatin1Char('\n'))), expected);
        EXPECT_EQ(sideMarkers(laid.shownSide.join(QLatin1Char('\n'))), expectedSide);
        ASSERT_EQ(laid.printedOn.size(), c.count);
        for (auto it = laid.printedOn.begin(); it != laid.printedOn.end(); ++it)
            EXPECT_EQ(it.value().size(), 1) << qPrintable(it.key()) << " is printed on " << it.value().size() << " pages";
        EXPECT_LT(laid.layoutCpu, 4000);
    }
}

// A group header and a detail whose grown text is taller than a page: the
// detail starts below the header on the header's page and goes on over the
// next, whether its text is plain or rich; the header's page is not left
// with the header alone.
TEST(GrownText, ADetailTallerThanAPageStartsBelowItsGroupHeader)
{
    const QStringList lines = numberedLines();
    const QString plain = lines.join(QLatin1Char('\n'));
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
    for (const QString& line : lines)
        rtf += line + QStringLiteral("\\par ");
    rtf += QLatin1Char('}');
    const struct {
        const char* name;
        int type;
        bool rich;
        int keepTogether; // of the group
    } cases[] = {
        {"text box", ControlTypeTextBox, false, 0},
        {"rich text", ControlTypeRichText, true, 0},
        {"text box, header kept with the first detail", ControlTypeTextBox, false, 2},
        {"rich text, header kept with the first detail", ControlTypeRichText, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ScopedReport report(ReportEngine::instance()->OpenReport());
        Report& r = *report.report;
        r.SetProperty("Connection", enginetest::oneBodyDatabase(dir.filePath("docs.sqlite"), c.rich ? rtf : plain));
        r.SetProperty("RecordSource", "docs");
        ReportSection* header = r.AddGroup(SectionFirstGroupHeader, "body");
        ASSERT_NE(header, nullptr);
        setSection(r, SectionFirstGroupHeader, {{"Height", 500}, {"KeepTogether", c.keepTogether}});
        setSection(r, SectionDetail, {{"Height", 900}});
        addControl(r, SectionFirstGroupHeader, ControlTypeLabel, "GroupHead", {0, 0, 4000, 400}, {{"Caption", "Group"}});
        addControl(r, SectionDetail, c.type, "Body", {0, 0, 4000, 400}, {{"ValueSource", "body"}, {"CanGrow", true}});

        ReportRenderer& renderer = r.renderer(true);
        ASSERT_GE(renderer.pageCount(), 2);
        int headBottom = -1;
        int bodyTop = -1;
        for (const DrawItem& item : renderer.page(1).items) {
            if (!item.control)
                continue;
            if (item.control->name() == QLatin1String("GroupHead"))
                headBottom = item.rect.bottom();
            if (item.control->name() == QLatin1String("Body") && bodyTop < 0)
                bodyTop = item.rect.top();
        }
        ASSERT_GE(headBottom, 0) << "the group header is on the first page";
        EXPECT_GT(bodyTop, headBottom) << "the detail starts below its header on the first page";
        bool bodyOnSecond = false;
        for (const DrawItem& item : renderer.page(2).items)
            bodyOnSecond = bodyOnSecond || (item.control && item.control->name() == QLatin1String("Body"));
        EXPECT_TRUE(bodyOnSecond) << "and goes on on the next";
    }
}
