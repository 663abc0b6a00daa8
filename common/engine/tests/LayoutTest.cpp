// Where bands and controls land on pages: groups with footers and sums, page
// headers and footers with page numbers, forced page breaks, groups kept
// with their first record, two columns, no data, growing controls, print
// conditions, broken expressions, controls that refer to each other, and a
// long report laid out quickly.

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportExpressionEvaluator.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportSection.h"
#include "common/testsupport/TestSupport.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <iostream>
#include <map>

using namespace engine;
using namespace enginetest;

namespace {

struct Printed {
    int page;
    QString control;
    QString text;
    QRect rect;
};

std::vector<Printed> printed(ReportRenderer& renderer)
{
    std::vector<Printed> out;
    for (int p = 1; p <= renderer.pageCount(); ++p) {
        for (const DrawItem& item : renderer.page(p).items) {
            if (item.kind == DrawItem::Kind::Text && item.control)
                out.push_back({p, item.control->name(), item.text, item.rect});
        }
    }
    return out;
}

// "Control:text" of the named controls, in printing order.
QStringList sequence(const std::vector<Printed>& items, const QStringList& names)
{
    QStringList out;
    for (const Printed& p : items) {
        if (names.contains(p.control))
            out << p.control + ":" + p.text;
    }
    return out;
}

class Layout : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    Report* sales(int rows)
    {
        report.report = salesReport(makeSalesDatabase(dir.filePath("sales.sqlite"), rows));
        return report.report;
    }
    // The sales report over 12 records, some of them given another region: (n, region).
    Report* salesWithRegions(const std::vector<std::pair<int, QString>>& renamed)
    {
        const QString path = makeSalesDatabase(dir.filePath("regions.sqlite"), 12);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("regions"));
            db.setDatabaseName(path);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            for (const auto& [n, region] : renamed) {
                q.prepare("UPDATE sales SET region = ? WHERE n = ?");
                q.addBindValue(region);
                q.addBindValue(n);
                EXPECT_TRUE(q.exec());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("regions"));
        return salesReport(path);
    }

    QTemporaryDir dir;
    ScopedReport report;
};

} // namespace

TEST_F(Layout, GroupsPrintHeadersAndFootersWithTheirSums)
{
    ReportRenderer& r = sales(12)->renderer(true);
    ASSERT_EQ(r.pageCount(), 1);
    const QStringList expected = {
        "Region:North", "City:North1", "N:0", "N:6", "CitySum:Sum North1: 7.00",
        "City:North2", "N:3", "N:9", "CitySum:Sum North2: 13.00", "RegionSum:4 in North: 20.00",
        "Region:South", "City:South1", "N:1", "N:7", "CitySum:Sum South1: 9.00",
        "City:South2", "N:4", "N:10", "CitySum:Sum South2: 5.00", "RegionSum:4 in South: 14.00",
        "Region:West", "City:West1", "N:2", "N:8", "CitySum:Sum West1: 11.00",
        "City:West2", "N:5", "N:11", "CitySum:Sum West2: 7.00", "RegionSum:4 in West: 18.00",
        "Total:Total: 52.00",
    };
    const std::vector<Printed> items = printed(r);
    EXPECT_EQ(sequence(items, {"Region", "City", "N", "CitySum", "RegionSum", "Total"}), expected);
    EXPECT_EQ(sequence(items, {"Title", "PageNo"}), QStringList({"Title:Sales", "PageNo:Page 1 of 1"}));
    // Bands follow each other without gaps: report header 600, page header 300, region header 400.
    const auto first = [&](const QString& name) {
        return *std::find_if(items.begin(), items.end(), [&](const Printed& p) { return p.control == name; });
    };
    EXPECT_EQ(first("Region").rect.top() - first("Title").rect.top(), 600 + 300);
    EXPECT_EQ(first("City").rect.top() - first("Region").rect.top(), 400);
}

// A level not yet given a field, empty or holding the placeholder of older
// files, keeps each region's records together in one group: no error.
TEST_F(Layout, ALevelWithoutAFieldIsOneGroupAndNoError)
{
    const QString unsetValues[] = {QString(), QStringLiteral("{Expression}"), QStringLiteral("  "), QStringLiteral("=")};
    for (size_t i = 0; i < std::size(unsetValues); ++i) {
        const QString& unset = unsetValues[i];
        SCOPED_TRACE(unset.toStdString());
        ScopedReport scoped(salesReport(makeSalesDatabase(dir.filePath(QStringLiteral("unset%1.sqlite").arg(i)), 12)));
        Report* r = scoped.report;
        for (const int band : {SectionFirstGroupHeader + 1, partnerSection(SectionFirstGroupHeader + 1)})
            r->Sections()->Item(band)->SetProperty("ValueSource", false, unset);
        ErrorRecorder errors;
        errors.watch(r);
        ReportRenderer& renderer = r->renderer(true);
        const std::vector<Printed> items = printed(renderer);
        EXPECT_EQ(renderer.errors(), QStringList());
        EXPECT_TRUE(errors.errors().empty());
        EXPECT_EQ(sequence(items, {"RegionSum"}).size(), 3);
        EXPECT_EQ(sequence(items, {"CitySum"}).size(), 3) << "one group in each region";
        EXPECT_EQ(sequence(items, {"N"}).size(), 12);
    }
}

TEST_F(Layout, SortingDescendingAndDateGroupingOrderTheGroups)
{
    Report* r = sales(12);
    r->Sections()->Item(SectionFirstGroupHeader)->SetProperty("SortingDesc", false, true);
    // Prefix grouping: "North1" and "North2" fall into one group of "N".
    ReportSection* city = r->Sections()->Item(SectionFirstGroupHeader + 1);
    city->SetProperty("GroupBy", false, 1);
    city->SetProperty("GroupInterval", false, 1);
    const QStringList order = sequence(printed(r->renderer(true)), {"Region", "City"});
    EXPECT_EQ(order, QStringList({"Region:West", "City:West1", "Region:South", "City:South1", "Region:North", "City:North1"}));
}

// Group values compare without regard to case, letters beyond ASCII by
// their folded code: "SOUTH" and "South" form one group, as do the two
// spellings of the umlaut word, which follows "West". A header shows its
// group's first record.
TEST_F(Layout, TextGroupsIgnoreCaseAlsoBeyondAscii)
{
    report.report = salesWithRegions({{1, "SOUTH"}, {2, QStringLiteral("\u00D6sterreich")}, {5, QStringLiteral("\u00E4pfel")},
                                      {8, QStringLiteral("\u00C4PFEL")}});
    const QStringList regions = sequence(printed(report.report->renderer(true)), {"Region"});
    EXPECT_EQ(regions, QStringList({"Region:North", "Region:SOUTH", "Region:West", QStringLiteral("Region:\u00C4PFEL"),
                                    QStringLiteral("Region:\u00D6sterreich")}));
}

// Sorted downwards, the spellings of one region still form one group whose
// records keep their order (by city, then as read); its header shows its
// first record.
TEST_F(Layout, TextGroupsSortedDownwardsKeepTheSpellingsOfAValueTogether)
{
    report.report = salesWithRegions({{6, "NORTH"}, {9, "north"}, {7, "south"}});
    report.report->Sections()->Item(SectionFirstGroupHeader)->SetProperty("SortingDesc", false, true);
    EXPECT_EQ(sequence(printed(report.report->renderer(true)), {"Region", "N"}),
              QStringList({"Region:West", "N:2", "N:8", "N:5", "N:11", "Region:South", "N:1", "N:7", "N:4", "N:10",
                           "Region:North", "N:0", "N:6", "N:3", "N:9"}));
}

// The pages drawn after a change of a control or of the report show the
// change; each control keeps its own format, colour and font.
TEST_F(Layout, PagesDrawnAfterAChangeShowIt)
{
    Report* r = sales(300);
    ReportRenderer& renderer = r->renderer(true);
    ASSERT_GE(renderer.pageCount(), 3);
    const auto first = [&](int page, const QString& name) {
        for (const DrawItem& item : renderer.page(page).items)
            if (item.kind == DrawItem::Kind::Text && item.control && item.control->name() == name)
                return item;
        ADD_FAILURE() << "no " << name.toStdString() << " on page " << page;
        return DrawItem();
    };
    const QRegularExpression twoPlaces(QStringLiteral("^\\d+\\.\\d\\d$"));
    const QRegularExpression threePlaces(QStringLiteral("^\\d+\\.\\d\\d\\d$"));
    EXPECT_TRUE(twoPlaces.match(first(1, "Amount").text).hasMatch()) << first(1, "Amount").text.toStdString();
    EXPECT_EQ(first(1, "N").color, QColor(Qt::black));

    r->Controls()->Item("Amount")->SetProperty("Format", "0.000");
    r->Controls()->Item("N")->SetProperty("ForeColor", 255);
    r->Controls()->Item("N")->SetProperty("FontSize", 14);
    r->SetProperty("FontName", "Courier New");
    const DrawItem amount = first(2, "Amount");
    const DrawItem n = first(2, "N");
    EXPECT_TRUE(threePlaces.match(amount.text).hasMatch()) << amount.text.toStdString();
    EXPECT_EQ(n.color, QColor(Qt::red));
    EXPECT_EQ(amount.color, QColor(Qt::black));
    EXPECT_EQ(n.fontSize, 14);
    EXPECT_EQ(amount.fontSize, 10);
    EXPECT_EQ(n.fontName, QStringLiteral("Courier New"));
    EXPECT_EQ(amount.fontName, QStringLiteral("Courier New"));
    EXPECT_EQ(first(2, "PageNo").fontName, QStringLiteral("Courier New")); // itself unchanged

    r->Controls()->Item("Amount")->SetProperty("Format", "0.00");
    EXPECT_TRUE(twoPlaces.match(first(3, "Amount").text).hasMatch()) << first(3, "Amount").text.toStdString();
}

TEST_F(Layout, PagesRepeatHeadersAndFootersAndNumberThemselves)
{
    ReportRenderer& r = sales(300)->renderer(true);
    const int pages = r.pageCount();
    ASSERT_GT(pages, 5);
    const std::vector<Printed> items = printed(r);
    const qint32 footerTop = 16838 - 1134 - 300;
    for (int p = 1; p <= pages; ++p) {
        QStringList onPage;
        for (const Printed& item : items) {
            if (item.page != p)
                continue;
            onPage << item.control;
            if (item.control != "PageNo") {
                EXPECT_LE(item.rect.top(), footerTop) << item.control.toStdString() << " on page " << p;
            }
        }
        EXPECT_EQ(onPage.count("HeadAmount"), 1) << p;
        EXPECT_EQ(sequence(items, {"PageNo"}).at(p - 1), QString("PageNo:Page %1 of %2").arg(p).arg(pages));
    }
    // Every record printed exactly once.
    EXPECT_EQ(sequence(items, {"N"}).size(), 300);
}

TEST_F(Layout, ForceNewPageAndKeepWithFirstDetail)
{
    Report* r = sales(300);
    r->Sections()->Item(SectionFirstGroupHeader)->SetProperty("ForceNewPage", false, 1);
    r->Sections()->Item(SectionFirstGroupHeader + 1)->SetProperty("KeepTogether", false, 2);
    const std::vector<Printed> items = printed(r->renderer(true));
    int lastRegionPage = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].control == "Region") {
            EXPECT_GT(items[i].page, lastRegionPage) << "each region starts a page";
            lastRegionPage = items[i].page;
        }
        if (items[i].control == "City") {
            // The next printed record is on the same page as its group header.
            const auto next = std::find_if(items.begin() + long(i), items.end(), [](const Printed& p) { return p.control == "N"; });
            ASSERT_NE(next, items.end());
            EXPECT_EQ(next->page, items[i].page) << items[i].text.toStdString();
        }
    }
}

TEST_F(Layout, TwoColumnsFillDownThenAcross)
{
    Report* r = ReportEngine::instance()->OpenReport();
    report.report = r;
    r->SetProperty("Connection", makeSalesDatabase(dir.filePath("sales.sqlite"), 120));
    r->SetProperty("RecordSource", "sales");
    r->SetProperty("PageColumns", 2);
    r->SetProperty("ColumnWidth", 4500);
    r->SetProperty("ColumnSpacing", 300);
    setSection(*r, SectionPageHeader, {{"Height", 0}});
    setSection(*r, SectionPageFooter, {{"Height", 0}});
    setSection(*r, SectionDetail, {{"Height", 300}});
    addControl(*r, SectionDetail, ControlTypeTextBox, "N", {0, 0, 1000, 285}, {{"ValueSource", "=[n]"}});
    ReportRenderer& renderer = r->renderer(true);
    ASSERT_EQ(renderer.pageCount(), 2);
    const std::vector<Printed> items = printed(renderer);
    ASSERT_EQ(items.size(), 120u);
    const int perColumn = (16838 - 2 * 1134) / 300; // 48
    EXPECT_EQ(items[0].rect.top(), items[size_t(perColumn)].rect.top());
    EXPECT_EQ(items[size_t(perColumn)].rect.left() - items[0].rect.left(), 4800);
    EXPECT_EQ(items[size_t(perColumn) - 1].page, 1);
    EXPECT_EQ(items[size_t(2 * perColumn)].page, 2);
    EXPECT_EQ(items[size_t(2 * perColumn)].rect.left(), items[0].rect.left());
}

TEST_F(Layout, WithoutRecordsTheDetailPrintsOnce)
{
    sales(0);
    ReportRenderer& r = report->renderer(true);
    ASSERT_EQ(r.pageCount(), 1);
    const std::vector<Printed> items = printed(r);
    EXPECT_EQ(sequence(items, {"N", "Region", "Total"}), QStringList({"N:", "Total:Total: "}));
}

TEST_F(Layout, GrowingControlsPushTheBandsBelowDown)
{
    Report* r = ReportEngine::instance()->OpenReport();
    report.report = r;
    setSection(*r, SectionReportHeader, {{"Height", 400}});
    addControl(*r, SectionReportHeader, ControlTypeLabel, "Long", {0, 0, 1500, 285},
               {{"Caption", QString("many words ").repeated(30)}, {"CanGrow", true}});
    addControl(*r, SectionReportHeader, ControlTypeLabel, "Below", {0, 300, 1500, 100}, {{"Caption", "below"}});
    addControl(*r, SectionDetail, ControlTypeLabel, "Next", {0, 0, 1500, 285}, {{"Caption", "next"}});
    const std::vector<Printed> items = printed(r->renderer(true));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_GT(items[0].rect.height(), 2000) << "the label grew to its text";
    EXPECT_GE(items[1].rect.top(), items[0].rect.bottom()) << "the control below moved down";
    EXPECT_GT(items[2].rect.top(), items[1].rect.bottom()) << "the next band starts below the grown band";
}

TEST_F(Layout, PrintConditionsVisibilityAndBrokenExpressions)
{
    Report* r = sales(12);
    r->Sections()->Item(SectionDetail)->SetProperty("PrintCondition", false, "[n] Mod 2 = 0");
    r->Controls()->Item("Title")->SetProperty("Visible", false);
    addControl(*r, SectionReportFooter, ControlTypeTextBox, "Broken", {0, 0, 2000, 285}, {{"ValueSource", "=[nofield] * 2"}});
    ErrorRecorder errors;
    errors.watch(r);
    ReportRenderer& renderer = r->renderer(true);
    const std::vector<Printed> items = printed(renderer);
    EXPECT_EQ(sequence(items, {"N"}), QStringList({"N:0", "N:6", "N:4", "N:10", "N:2", "N:8"}));
    EXPECT_TRUE(sequence(items, {"Title"}).isEmpty());
    EXPECT_EQ(sequence(items, {"Broken"}), QStringList({"Broken:#Error"}));
    ASSERT_EQ(renderer.errors().size(), 1);
    EXPECT_TRUE(renderer.errors().first().startsWith("Broken: ")) << renderer.errors().first().toStdString();
    ASSERT_FALSE(errors.errors().empty());
    EXPECT_EQ(errors.errors().front().first, errStatus);
}

// A value source may name other text boxes. A control that comes back to
// itself, directly or through others, is a circle: it shows "#Error" in
// red, as does every control whose value needs it, never a partly expanded
// text. Chains without a circle, however long, give their values.
TEST_F(Layout, ControlsThatReferToEachOther)
{
    using Controls = std::vector<std::pair<QString, QString>>; // name, value source; expected text
    Controls longSources;
    for (int i = 0; i < 40; ++i)
        longSources.push_back({QStringLiteral("L%1").arg(i), i < 39 ? QStringLiteral("=[L%1] + 1").arg(i + 1) : QStringLiteral("=1")});
    Controls longExpected;
    for (int i = 0; i < 40; ++i)
        longExpected.push_back({QStringLiteral("L%1").arg(i), QString::number(40 - i)});
    // Each link names the next twice: worked out afresh at each reference,
    // 30 links would take 2^29 evaluations.
    Controls doubleSources;
    for (int i = 0; i < 30; ++i)
        doubleSources.push_back({QStringLiteral("D%1").arg(i), i < 29 ? QStringLiteral("=[D%1] + [D%1]").arg(i + 1) : QStringLiteral("=1")});
    Controls doubleExpected = {{"D0", "536870912"}, {"D1", "268435456"}, {"D28", "2"}, {"D29", "1"}};
    const struct {
        const char* name;
        Controls sources;
        Controls expected;
        bool circle;
    } cases[] = {
        {"itself", {{"Page", R"(="Page " & [Page] & " of " & [Pages])"}}, {{"Page", "#Error"}}, true},
        {"itself inside a test for Null", {{"A", R"(=IIf(IsNull([A]), "none", "some"))"}}, {{"A", "#Error"}}, true},
        {"through another", {{"A", R"(="a" & [B])"}, {"B", R"(="b" & [a])"}}, {{"A", "#Error"}, {"B", "#Error"}}, true},
        {"a circle of three and a control that needs it",
         {{"Outside", R"(=[A] & "!")"}, {"A", "=[B]"}, {"B", "=[C]"}, {"C", "=[A] + 1"}},
         {{"Outside", "#Error"}, {"A", "#Error"}, {"B", "#Error"}, {"C", "#Error"}}, true},
        {"a chain", {{"A", R"(=[B] & "!")"}, {"B", "=[C] * 2"}, {"C", "=20 + [Page]"}}, {{"A", "42!"}, {"B", "42"}, {"C", "21"}}, false},
        {"one control twice", {{"Twice", "=[E] & [E]"}, {"E", R"(="e")"}}, {{"Twice", "ee"}, {"E", "e"}}, false},
        {"a long chain", longSources, longExpected, false},
        {"a chain that names each link twice", doubleSources, doubleExpected, false},
    };
    const testsupport::Deadline deadline(60, "controls that refer to each other");
    for (const auto& c : cases) {
        ScopedReport scoped(ReportEngine::instance()->OpenReport());
        Report* r = scoped.report;
        setSection(*r, SectionReportHeader, {{"Height", int(c.sources.size()) * 300}});
        int top = 0;
        for (const auto& [name, source] : c.sources) {
            addControl(*r, SectionReportHeader, ControlTypeTextBox, name, {0, top, 3000, 285}, {{"ValueSource", source}});
            top += 300;
        }
        ReportRenderer& renderer = r->renderer(true);
        for (const auto& [name, text] : c.expected) {
            const DrawItem* shown = nullptr;
            for (const DrawItem& item : renderer.page(1).items) {
                if (item.kind == DrawItem::Kind::Text && item.control && item.control->name() == name)
                    shown = &item;
            }
            ASSERT_NE(shown, nullptr) << c.name << ": " << name.toStdString();
            EXPECT_EQ(shown->text.toStdString(), text.toStdString()) << c.name << ": " << name.toStdString();
            EXPECT_EQ(shown->color == QColor(Qt::red), text == "#Error") << c.name << ": " << name.toStdString();
        }
        EXPECT_EQ(renderer.errors().join("\n").contains("Circular reference"), c.circle) << c.name;
    }
}

// A chain of text boxes longer than the 256 links a value may follow: each
// box whose chain passes the bound prints the error, every other its value,
// as before; a box that fails does so once, and the next box down the chain
// does not walk the same 256 links again. In the report header once, and in
// the detail band for each record. Counted in expressions evaluated.
TEST_F(Layout, AChainPastTheBoundFailsOnceForEachBox)
{
    const struct {
        int links;
        int section;
        int rows; // records, for the detail band
    } cases[] = {
        {255, SectionReportHeader, 0}, {256, SectionReportHeader, 0}, {257, SectionReportHeader, 0},
        {1200, SectionReportHeader, 0}, {300, SectionDetail, 6},
    };
    const testsupport::Deadline deadline(300, "a chain of text boxes past the bound");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.links) + " links in band " + std::to_string(c.section));
        ScopedReport scoped(ReportEngine::instance()->OpenReport());
        Report* r = scoped.report;
        if (c.rows > 0) {
            r->SetProperty("Connection", makeSalesDatabase(dir.filePath(QStringLiteral("chain%1.sqlite").arg(c.links)), c.rows));
            r->SetProperty("RecordSource", "sales");
        }
        const int perRow = 20;
        const int boxes = c.links + 1;
        setSection(*r, c.section, {{"Height", (boxes + perRow - 1) / perRow * 160}});
        for (int i = 0; i < boxes; ++i)
            addControl(*r, c.section, ControlTypeTextBox, QStringLiteral("T%1").arg(i), {(i % perRow) * 500, (i / perRow) * 160, 480, 150},
                       {{"ValueSource", i < c.links ? QStringLiteral("=[T%1] + 1").arg(i + 1) : QStringLiteral("=1")}});
        const qint64 cpu = testsupport::threadCpuMilliseconds();
        ReportRenderer& renderer = r->renderer(true);
        std::map<QString, QStringList> shown;
        for (int page = 1; page <= renderer.pageCount(); ++page)
            for (const DrawItem& item : renderer.page(page).items)
                if (item.kind == DrawItem::Kind::Text && item.control)
                    shown[item.control->name()] << item.text;
        std::cout << c.links << " links: " << renderer.work().evaluations << " evaluations, "
                  << testsupport::threadCpuMilliseconds() - cpu << " ms thread CPU\n";
        const int printed = std::max(c.rows, 1);
        for (int i = 0; i < boxes; ++i) {
            const QString name = QStringLiteral("T%1").arg(i);
            const QString expected = i + int(ReportRenderer::MaxValueChain) <= c.links ? QStringLiteral("#Error") : QString::number(c.links - i + 1);
            EXPECT_EQ(shown[name], QStringList(qsizetype(printed), expected)) << name.toStdString();
        }
        EXPECT_EQ(renderer.errors().join("\n").contains("more than 256 deep"), c.links >= 256);
        // A few evaluations per box and record, not a walk of the bound each.
        EXPECT_LE(renderer.work().evaluations, quint64(8 * boxes * printed));
    }
}

// A sum of the records in the detail band (a share of the total) is worked
// out once for the records it covers, not once per record: twice the
// records are about twice the work, over a field and over a text box. What
// prints stays: the sums in the detail, the group and report footers, and
// running sums. Counted in expressions evaluated and records summed.
TEST_F(Layout, ASumInTheDetailBandIsWorkedOutOncePerScope)
{
    const testsupport::Deadline deadline(300, "sums in the detail band");
    const auto run = [&](int rows, std::map<QString, QStringList>& shown) {
        ScopedReport scoped(salesReport(makeSalesDatabase(dir.filePath(QStringLiteral("share%1.sqlite").arg(rows)), rows)));
        Report* r = scoped.report;
        const int cityFooter = partnerSection(SectionFirstGroupHeader + 1);
        addControl(*r, SectionDetail, ControlTypeTextBox, "OfField", {2000, 0, 1300, 285}, {{"ValueSource", "=Sum([amount])"}});
        addControl(*r, SectionDetail, ControlTypeTextBox, "OfBox", {3300, 0, 1300, 285}, {{"ValueSource", "=Sum([Amount])"}});
        addControl(*r, SectionDetail, ControlTypeTextBox, "Share", {4600, 0, 1300, 285},
                   {{"ValueSource", "=Format([Amount] / Sum([Amount]), \"0.0000\")"}});
        addControl(*r, SectionDetail, ControlTypeTextBox, "RunCity", {8000, 0, 1300, 285}, {{"ValueSource", "=[amount]"}, {"RunningSum", 1}});
        addControl(*r, SectionDetail, ControlTypeTextBox, "RunAll", {9300, 0, 1300, 285}, {{"ValueSource", "=[amount]"}, {"RunningSum", 2}});
        addControl(*r, cityFooter, ControlTypeTextBox, "CityOfBox", {0, 0, 3000, 285},
                   {{"ValueSource", "=\"Sum \" & [city] & \": \" & Format(Sum([Amount]), \"0.00\")"}});
        addControl(*r, SectionReportFooter, ControlTypeTextBox, "AllOfBox", {0, 0, 3000, 285},
                   {{"ValueSource", "=\"Total: \" & Format(Sum([Amount]), \"0.00\") & \"/\" & Count([Share])"}});
        const qint64 cpu = testsupport::threadCpuMilliseconds();
        ReportRenderer& renderer = r->renderer(true);
        for (int page = 1; page <= renderer.pageCount(); ++page)
            for (const DrawItem& item : renderer.page(page).items)
                if (item.kind == DrawItem::Kind::Text && item.control)
                    shown[item.control->name()] << item.text;
        const ReportRenderer::Work work = renderer.work();
        std::cout << rows << " rows: " << work.evaluations << " evaluations, " << work.aggregateRecords << " records summed, "
                  << testsupport::threadCpuMilliseconds() - cpu << " ms thread CPU\n";
        return work.evaluations + work.aggregateRecords;
    };
    std::map<QString, QStringList> small, large;
    const quint64 once = run(1000, small);
    const quint64 twice = run(2000, large);
    EXPECT_LE(double(twice), 2.2 * double(once));
    // What prints: the sums of boxes as of fields, in the detail band and
    // the footers, and the totals.
    for (const auto* shown : {&small, &large}) {
        const int rows = shown == &small ? 1000 : 2000;
        double total = 0;
        for (int i = 0; i < rows; ++i)
            total += i % 10 + 0.5;
        const QString totalText = QStringLiteral("Total: %1").arg(total, 0, 'f', 2);
        ASSERT_EQ(shown->at("OfField").size(), rows);
        EXPECT_EQ(shown->at("OfBox"), shown->at("OfField"));
        EXPECT_EQ(shown->at("Share").size(), rows);
        EXPECT_EQ(shown->at("CityOfBox"), shown->at("CitySum"));
        EXPECT_EQ(shown->at("Total"), QStringList{totalText});
        EXPECT_EQ(shown->at("AllOfBox"), QStringList{totalText + QStringLiteral("/%1").arg(rows)});
        EXPECT_DOUBLE_EQ(shown->at("RunAll").back().toDouble(), total);
        EXPECT_EQ(shown->at("RunCity").size(), rows);
    }
}

// Runs `call` on a thread with the stack a program gets by default (8 MB),
// not the larger one the editor sets for itself.
void onDefaultStack(const std::function<void()>& call)
{
    std::unique_ptr<QThread> thread(QThread::create(call));
    thread->setStackSize(8 * 1024 * 1024);
    thread->start();
    thread->wait();
}

// The nesting within each expression and the references between controls
// share one depth: 60 controls, each nesting a function 199 deep around the
// next control, end with one error naming the depth on a default stack,
// whichever function nests; a few such controls still give their value.
TEST_F(Layout, NestingAcrossControlsEndsWithAnErrorNamingTheDepth)
{
    const QString deep = QStringLiteral("more than %1 levels deep").arg(expr::MaxEvaluationDepth);
    const struct {
        const char* open;
        const char* close;
        int controls;
        const char* expected; // the value, or "" for the error
    } cases[] = {
        {"Trim(", ")", 60, ""},
        {"-", "", 60, ""},
        {"Nz(", ")", 60, ""},
        {"Format(", ")", 60, ""},
        {"Replace(", ", \"a\", \"b\")", 60, ""},
        {"IIf(True, ", ", 0)", 60, ""},
        {"Trim(", ")", 8, "1"},
        {"(", ")", 60, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.open) + " x 199, " + std::to_string(c.controls) + " controls");
        ScopedReport scoped(ReportEngine::instance()->OpenReport());
        Report* r = scoped.report;
        setSection(*r, SectionReportHeader, {{"Height", (c.controls + 1) * 300}});
        for (int i = 0; i <= c.controls; ++i) {
            const QString source = i == c.controls ? QStringLiteral("=1")
                                                   : QStringLiteral("=") + QString::fromUtf8(c.open).repeated(199) + QStringLiteral("[C%1]").arg(i + 1)
                                                         + QString::fromUtf8(c.close).repeated(199);
            addControl(*r, SectionReportHeader, ControlTypeTextBox, QStringLiteral("C%1").arg(i), {0, i * 300, 3000, 285}, {{"ValueSource", source}});
        }
        QString error;
        QVariant value;
        ReportRenderer& renderer = r->renderer(true);
        onDefaultStack([&] { value = renderer.evaluate(QStringLiteral("=[C0]"), error); });
        if (*c.expected) {
            EXPECT_EQ(error.toStdString(), "");
            EXPECT_EQ(value.toString().toStdString(), c.expected);
        } else {
            EXPECT_TRUE(error.contains(deep)) << error.toStdString();
        }
        // The whole report laid out and drawn, likewise.
        onDefaultStack([&] { renderer.page(1); });
        EXPECT_EQ(renderer.errors().join("\n").contains(deep), !*c.expected) << renderer.errors().join("\n").left(400).toStdString();
    }
}

// Page header and footer that leave no room (or less than a line of text)
// for the bands between them are an error, never an endless run of pages; a repeated group header that
// would fill the page is left out there. A layout that needs more than a
// thousand pages here has gone wrong, and is stopped.
TEST_F(Layout, PageBandsThatLeaveNoRoomAreAnErrorNotEndlessPages)
{
    const struct {
        const char* name;
        int pageHeader, pageFooter, regionHeader;
        bool repeat;
        bool fails;
    } cases[] = {
        {"a page footer taller than the page", 300, 31680, 400, false, true},
        {"a page header taller than the page", 31680, 300, 400, false, true},
        {"header and footer fill the page together", 8000, 8000, 400, false, true},
        {"header and footer leave a little room", 7000, 7000, 400, false, false},
        // A4 with 2 cm margins: 14,570 twips of printable height.
        {"header and footer leave a sliver of room", 7000, 7569, 400, false, true},
        {"header and footer leave less than a line", 7000, 7371, 400, false, true},
        {"a repeated group header taller than the page", 300, 300, 31680, true, false},
        {"a repeated group header that fills the room left", 6500, 6500, 2000, true, false},
    };
    const QString database = makeSalesDatabase(dir.filePath(QStringLiteral("rooms.sqlite")), 60);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedReport scoped(salesReport(database));
        Report* r = scoped.report;
        setSection(*r, SectionPageHeader, {{"Height", c.pageHeader}});
        setSection(*r, SectionPageFooter, {{"Height", c.pageFooter}});
        setSection(*r, SectionFirstGroupHeader, {{"Height", c.regionHeader}, {"RepeatSection", c.repeat}});
        ReportRenderer renderer(*r);
        bool stopped = false;
        renderer.setProgressHandler([&](RenderProgress& progress) {
            progress.cancel = progress.pages > 1000;
            stopped = stopped || progress.cancel;
        });
        QString error;
        const bool laidOut = renderer.layout(error);
        EXPECT_FALSE(stopped) << "the pages never end";
        EXPECT_EQ(laidOut, !c.fails) << error.toStdString();
        if (c.fails) {
            EXPECT_EQ(renderer.failureNumber(), errNoRoomOnPage);
            EXPECT_TRUE(error.contains("no room")) << error.toStdString();
            EXPECT_EQ(renderer.pageCount(), 0);
        } else {
            EXPECT_GT(renderer.pageCount(), 0);
            EXPECT_LT(renderer.pageCount(), 200);
            // Every detail is printed.
            EXPECT_EQ(sequence(printed(renderer), {"N"}).size(), 60);
        }
    }
}

TEST_F(Layout, ALongReportIsLaidOutQuicklyAndDrawnPageByPage)
{
    Report* r = sales(10000);
    // The thread's own time: a busy machine does not make it longer.
    qint64 start = testsupport::threadCpuMilliseconds();
    ReportRenderer& renderer = r->renderer(true);
    const qint64 layoutMs = testsupport::threadCpuMilliseconds() - start;
    const int pages = renderer.pageCount();
    ASSERT_GT(pages, 200);
    start = testsupport::threadCpuMilliseconds();
    const ReportPage& last = renderer.page(pages);
    const qint64 pageMs = testsupport::threadCpuMilliseconds() - start;
    EXPECT_FALSE(last.items.empty());
    EXPECT_LT(layoutMs, 5000);
    EXPECT_LT(pageMs, 500) << "one page is made without making the others";
    std::cout << "[ info ] 10000 records: " << pages << " pages laid out in " << layoutMs << " ms, last page drawn in "
              << pageMs << " ms of the thread's time\n";
}

TEST_F(Layout, FilterRunningSumsAndHiddenDuplicates)
{
    Report* r = sales(12);
    // Only the North region; the filter is our expression, never SQL.
    r->SetProperty("Filter", "[region] = \"North\"");
    addControl(*r, SectionDetail, ControlTypeTextBox, "GroupRun", {2000, 0, 1000, 285}, {{"ValueSource", "=[amount]"}, {"RunningSum", 1}});
    addControl(*r, SectionDetail, ControlTypeTextBox, "AllRun", {3000, 0, 1000, 285}, {{"ValueSource", "=[amount]"}, {"RunningSum", 2}});
    addControl(*r, SectionDetail, ControlTypeTextBox, "CityOnce", {4000, 0, 1000, 285}, {{"ValueSource", "=[city]"}, {"HideDuplicates", true}});
    const std::vector<Printed> items = printed(r->renderer(true));
    EXPECT_EQ(sequence(items, {"N"}), QStringList({"N:0", "N:6", "N:3", "N:9"}));
    EXPECT_EQ(sequence(items, {"GroupRun"}), QStringList({"GroupRun:0.5", "GroupRun:7", "GroupRun:3.5", "GroupRun:13"}));
    EXPECT_EQ(sequence(items, {"AllRun"}), QStringList({"AllRun:0.5", "AllRun:7", "AllRun:10.5", "AllRun:20"}));
    EXPECT_EQ(sequence(items, {"CityOnce"}), QStringList({"CityOnce:North1", "CityOnce:North2"}));
}

TEST_F(Layout, RepeatedGroupHeadersOpenEachPageOfTheirGroup)
{
    Report* r = sales(600);
    r->Sections()->Item(SectionFirstGroupHeader)->SetProperty("RepeatSection", false, true);
    ReportRenderer& renderer = r->renderer(true);
    const std::vector<Printed> items = printed(renderer);
    for (int p = 2; p <= renderer.pageCount(); ++p) {
        const auto first = std::find_if(items.begin(), items.end(), [&](const Printed& i) { return i.page == p && i.control != "HeadAmount"; });
        ASSERT_NE(first, items.end());
        // Each page starts with the region it continues (or a new one).
        if (first->control != "Region")
            ADD_FAILURE() << "page " << p << " starts with " << first->control.toStdString();
    }
}

TEST_F(Layout, AGroupKeptTogetherStaysOnOnePage)
{
    // Groups of 10 records: small enough for a page, and some would straddle one.
    Report* r = sales(60);
    r->Sections()->Item(SectionFirstGroupHeader + 1)->SetProperty("KeepTogether", false, 1);
    ASSERT_GT(r->renderer(true).pageCount(), 1);
    const std::vector<Printed> items = printed(r->renderer());
    int cityPage = 0;
    QString city;
    for (const Printed& item : items) {
        if (item.control == "City") {
            cityPage = item.page;
            city = item.text;
        } else if (item.control == "N" || item.control == "CitySum") {
            EXPECT_EQ(item.page, cityPage) << city.toStdString() << " " << item.text.toStdString();
        }
    }
}

TEST_F(Layout, ExpressionsNameOtherControlsAndThePagePictureLiesBehind)
{
    Report* r = sales(12);
    addControl(*r, SectionDetail, ControlTypeTextBox, "Net", {1500, 0, 500, 285}, {{"ValueSource", "=[amount] * 10"}});
    addControl(*r, SectionDetail, ControlTypeTextBox, "Double", {2000, 0, 1000, 285}, {{"ValueSource", "=[Net] * 2"}});
    addControl(*r, SectionDetail, ControlTypeTextBox, "Loop", {3000, 0, 1000, 285}, {{"ValueSource", "=[Loop] + 1"}});
    r->SetImage(samplePicture(1));
    r->SetProperty("PicturePages", 1);
    ReportRenderer& renderer = r->renderer(true);
    const std::vector<Printed> items = printed(renderer);
    // [Net] is no field: the value of the control of that name.
    EXPECT_EQ(sequence(items, {"Double"}).first(), "Double:10");
    EXPECT_EQ(sequence(items, {"Loop"}).first(), "Loop:#Error") << "a control naming itself is a circular reference";
    ASSERT_FALSE(renderer.page(1).items.empty());
    const DrawItem& background = renderer.page(1).items.front();
    EXPECT_EQ(background.kind, DrawItem::Kind::Picture);
    EXPECT_EQ(background.rect, QRect(0, 0, 11906, 16838));
}
