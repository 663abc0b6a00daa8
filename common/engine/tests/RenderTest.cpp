// Rendering reports into pages: the sample report with its data (groups,
// sums, page numbers, every control kind), layouts of small fixture reports,
// and exporting to PDF and PNG.

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportSection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace engine;
using namespace enginetest;

namespace {

QStringList textsOf(const ReportPage& page, const QString& controlName)
{
    QStringList texts;
    for (const DrawItem& item : page.items) {
        if (item.control && item.control->name() == controlName && (item.kind == DrawItem::Kind::Text || item.kind == DrawItem::Kind::RichText))
            texts << item.text;
    }
    return texts;
}

} // namespace

using SampleRender = SampleReportTest;

TEST_F(SampleRender, PagesHoldGroupsDetailsSumsAndPageNumbers)
{
    ReportRenderer& renderer = report->renderer(true);
    ASSERT_EQ(renderer.pageCount(), 2) << "the page break at the end of the report footer starts page 2";
    EXPECT_EQ(renderer.pageSize(), QSize(11906, 16838));
    const ReportPage& page = renderer.page(1);
    // One group header per customer, in sorted order.
    EXPECT_EQ(textsOf(page, "Kunde"), QStringList({"Bäckerei Lindner", "Hofladen Sommer", "Kaffeerösterei Braun", "Weinhandel Aust"}));
    EXPECT_EQ(textsOf(page, "Ort"), QStringList({"Bremen", "Celle", "Lüneburg", "Verden"}));
    // One detail row per record, formatted by the control's mask.
    EXPECT_EQ(textsOf(page, "Artikel").size(), 7);
    EXPECT_EQ(textsOf(page, "Datum").first(), "08.01.2024");
    EXPECT_EQ(textsOf(page, "Betrag"), QStringList({"214,80", "96,00", "180,00", "1.140,00", "88,40", "690,00", "137,50"}));
    // The group footer sums its own group.
    EXPECT_EQ(textsOf(page, "Summe"), QStringList({"310,80", "180,00", "1.918,40", "137,50"}));
    EXPECT_EQ(textsOf(page, "Seite"), QStringList({"Seite 1"}));
    EXPECT_EQ(textsOf(renderer.page(2), "Seite"), QStringList({"Seite 2"}));
    EXPECT_EQ(textsOf(page, "Hinweis"), QStringList({"Danke für Ihre Bestellungen."}));
    EXPECT_TRUE(renderer.errors().isEmpty()) << renderer.errors().join("\n").toStdString();
}

TEST_F(SampleRender, ExportsPngPagesToLookAt)
{
    const QString out = qEnvironmentVariable("TABULON_RENDER_OUT", dir.path());
    ASSERT_TRUE(report->Export("PNG", out + "/sample.png", "", false, 1, false));
    EXPECT_TRUE(QFile::exists(out + "/sample-1.png"));
    EXPECT_TRUE(QFile::exists(out + "/sample-2.png"));
    ASSERT_TRUE(report->Export("PDF", out + "/sample.pdf", "", false, 1, false));
}
