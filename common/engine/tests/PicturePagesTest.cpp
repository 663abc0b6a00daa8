// A picture file that the report or its controls link to is read and decoded
// once per report, for the way it is shown: every page that shows it shares
// the one image, so the pages kept for the preview hold it once however many
// there are. A picture file beyond the memory set aside for pictures shows
// the placeholder and is named, in the user's language, as the print goes.

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/EngineTexts.h"
#include "common/engine/EngineTypes.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportPages.h"
#include "common/engine/ReportPicture.h"
#include "common/engine/ReportRenderer.h"
#include "common/testsupport/TestSupport.h"
#include "common/vb/GermanTexts.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QImageWriter>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <string_view>
#include <gtest/gtest.h>

using namespace engine;
using namespace enginetest;

namespace {

constexpr QRgb Red = qRgb(220, 20, 20);
constexpr QRgb Blue = qRgb(20, 20, 220);

// A true-colour PNG of `side` pixels square: red with blue lines across, as
// a scanned letterhead compresses well and decodes large.
QByteArray letterhead(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Red);
    QPainter painter(&image);
    for (int y = 0; y < side; y += 40)
        painter.fillRect(0, y, side, 2, Blue);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, "PNG").write(image));
    return bytes;
}

// Bytes the process has read through read() and its kin since it started;
// -1 where the system does not tell.
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// A report of one page per record over `records` records: the detail band
// shows the record's number and starts a new page before each record.
Report* pagePerRecord(const QString& folder, int records)
{
    Report* report = ReportEngine::instance()->OpenReport();
    report->SetProperty("Connection", makeSalesDatabase(folder + QStringLiteral("/sales.sqlite"), records));
    report->SetProperty("RecordSource", "sales");
    setSection(*report, SectionDetail, {{"Height", 300}, {"ForceNewPage", 1}});
    addControl(*report, SectionDetail, ControlTypeTextBox, "N", {600, 0, 1000, 285}, {{"ValueSource", "=[n]"}});
    return report;
}

// The picture items of a page.
std::vector<const DrawItem*> picturesOn(const ReportPage& page)
{
    std::vector<const DrawItem*> out;
    for (const DrawItem& item : page.items) {
        if (item.kind == DrawItem::Kind::Picture)
            out.push_back(&item);
    }
    return out;
}

} // namespace

// A report of 40 one-record pages shows a 1000 x 1000 picture file behind
// each page, or in an image control on each: the file is read once and its
// picture decoded once for all pages, and the 24 pages the renderer keeps
// hold that one image, not one each. The pages show the picture.
TEST(PicturePages, APictureFileIsDecodedOncePerReportAndSharedByThePages)
{
    constexpr int Records = 40;
    const QByteArray picture = letterhead(1000);
    const struct {
        const char* label;
        Props report;       // set on the report besides its "Picture"
        int section;        // of an image control showing the file; -1 the report's picture
        Props control;
        bool firstPageOnly;
    } cases[] = {
        {"report's picture, clipped", {{"PictureSizeMode", 0}}, -1, {}, false},
        {"report's picture, zoomed", {{"PictureSizeMode", 2}}, -1, {}, false},
        {"report's picture, stretched", {{"PictureSizeMode", 1}}, -1, {}, false},
        {"report's picture on the first page", {{"PictureSizeMode", 2}, {"PicturePages", 1}}, -1, {}, true},
        {"image control in the page header", {}, SectionPageHeader, {{"SizeMode", 2}}, false},
        {"image control in the detail band", {}, SectionDetail, {{"SizeMode", 0}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("briefkopf.png"));
        ASSERT_TRUE(testsupport::writeFile(file, picture));
        ScopedReport report(pagePerRecord(dir.path(), Records));
        for (const auto& [name, value] : c.report)
            ASSERT_TRUE(report->SetProperty(QString::fromLatin1(name), value));
        if (c.section < 0) {
            ASSERT_TRUE(report->SetProperty("Picture", file));
        } else {
            Props props = c.control;
            props.emplace_back("PictureType", 1);
            props.emplace_back("Picture", file);
            addControl(*report.report, c.section, ControlTypeImage, "Logo", {2000, 0, 3000, 280}, props);
        }
        ReportRenderer renderer(*report.report);
        QString error;
        ASSERT_TRUE(renderer.layout(error)) << error.toStdString();
        ASSERT_EQ(renderer.pageCount(), Records);

        // Page 1 is drawn first, with whatever the first text brings along.
        const std::vector<const DrawItem*> first = picturesOn(renderer.page(1));
        ASSERT_EQ(first.size(), 1u);
        const DrawItem shown = *first.front(); // the page goes once later pages are drawn
        const qint64 readBefore = bytesRead();
        QHash<qint64, qint64> images; // by the image's identity: its bytes
        images.insert(shown.image.cacheKey(), shown.image.sizeInBytes());
        int drawn = 1;
        for (int page = 2; page <= renderer.pageCount(); ++page) {
            for (const DrawItem* item : picturesOn(renderer.page(page))) {
                images.insert(item->image.cacheKey(), item->image.sizeInBytes());
                ++drawn;
            }
        }
        const qint64 readAfter = bytesRead();
        EXPECT_EQ(drawn, c.firstPageOnly ? 1 : Records);
        EXPECT_EQ(images.size(), 1) << "decoded once, not once per page";
        if (readBefore >= 0 && readAfter >= 0) {
            EXPECT_LT(readAfter - readBefore, picture.size()) << "the file is read again for later pages";
        }

        // The pages kept (the last ones drawn, found without drawing them again).
        QHash<qint64, qint64> kept;
        for (int page = renderer.pageCount() - 23; page <= renderer.pageCount(); ++page) {
            for (const DrawItem* item : picturesOn(renderer.page(page)))
                kept.insert(item->image.cacheKey(), item->image.sizeInBytes());
        }
        qint64 keptBytes = 0;
        for (const qint64 bytes : std::as_const(kept))
            keptBytes += bytes;
        EXPECT_LE(keptBytes, qint64(1000) * 1000 * 4) << "the kept pages hold the picture more than once";

        // The page shows the picture where it should (its middle, in every case).
        QImage page(shown.rect.size() / 15, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            painter.scale(1 / 15.0, 1 / 15.0);
            painter.translate(-shown.rect.topLeft());
            ReportPage alone;
            alone.items.push_back(shown);
            paintPage(painter, alone, 1);
        }
        // Red or blue, or a blend of the two: not the white paper.
        const QRgb middle = page.pixel(page.width() / 2, page.height() / 2);
        EXPECT_LT(qGreen(middle), 100) << std::hex << middle;
    }
}

// A picture file beyond the memory set aside for pictures, as the report's
// picture or an image control's, shows the placeholder and is named once
// for the whole print, whichever pages show it, in the user's language, as
// a picture file that is not read is named; within the bound it shows and
// nothing is said.
TEST(PicturePages, APictureFileBeyondTheBoundIsNamed)
{
    struct BudgetReset {
        ~BudgetReset() { PictureDecoder::setPixelBudget(0); }
    } reset;
    vb::addGermanTexts(engine::germanTexts());
    const struct {
        const char* label;
        int side;            // pixels of the picture
        int section;         // of the image control; -1 the report's picture
        bool named;
        const char* kind = "png"; // "svg": a drawing of too many elements; "text": no picture
        int placeholders = 1;     // where it is named
    } cases[] = {
        {"report's picture beyond the bound", 200, -1, true},
        {"image control's picture beyond the bound", 200, SectionDetail, true},
        {"report's picture within the bound", 100, -1, false},
        {"image control's picture within the bound", 100, SectionDetail, false},
        {"report's picture a drawing of too many elements", 100, -1, true, "svg"},
        {"image control's picture a drawing of too many elements", 100, SectionDetail, true, "svg"},
        {"report's picture no picture at all", 100, -1, true, "text", 0},
        {"image control's picture no picture at all", 100, SectionPageHeader, true, "text", 0},
    };
    for (const int language : {1, 2})
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SCOPED_TRACE(language == 1 ? "German" : "English");
        const auto german = vb::makeGermanTranslator();
        if (language == 1)
            QCoreApplication::installTranslator(german.get());
        // 150 x 150 pixels: a picture of 200 x 200 is beyond it.
        PictureDecoder::setPixelBudget(22500);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("gross.png"));
        const QByteArray bytes = std::string_view(c.kind) == "svg" ? testsupport::svgOfRectangles(c.side, 20000)
                                 : std::string_view(c.kind) == "text" ? QByteArray("Briefbogen, bitte einscannen")
                                                                      : letterhead(c.side);
        ASSERT_TRUE(testsupport::writeFile(file, bytes));
        ScopedReport report(pagePerRecord(dir.path(), 5));
        ASSERT_TRUE(report->SetProperty("Name", "Briefbogen"));
        if (c.section < 0)
            ASSERT_TRUE(report->SetProperty("Picture", file));
        else
            addControl(*report.report, c.section, ControlTypeImage, "Logo", {2000, 0, 3000, 280},
                       {{"PictureType", 1}, {"Picture", file}});
        ErrorRecorder errors;
        errors.watch(report.report);
        EXPECT_TRUE(report->Export("PDF", dir.filePath("out.pdf"), "", false));
        QCoreApplication::removeTranslator(german.get());

        std::vector<QString> named;
        for (const auto& [number, text] : errors.errors()) {
            EXPECT_EQ(number, errPicturesNotShown) << text.toStdString();
            named.push_back(text);
        }
        if (!c.named) {
            EXPECT_TRUE(named.empty()) << named.front().toStdString();
            continue;
        }
        ASSERT_EQ(named.size(), 1u) << "named once for the whole print";
        const QString owner = c.section < 0 ? QStringLiteral("Briefbogen") : QStringLiteral("Logo");
        EXPECT_TRUE(named.front().startsWith(owner + QStringLiteral(": "))) << named.front().toStdString();
        EXPECT_TRUE(named.front().contains(file)) << named.front().toStdString();
        EXPECT_TRUE(named.front().contains(language == 1 ? QStringLiteral("wird nicht angezeigt") : QStringLiteral("is not shown")))
            << named.front().toStdString();
        // The placeholder shows where the picture would be.
        int placeholders = 0;
        for (const DrawItem* item : picturesOn(report->renderer().page(1)))
            placeholders += item->image == ReportPicture::placeholder() ? 1 : 0;
        EXPECT_EQ(placeholders, c.placeholders);
    }
}

// A barcode is made once for each value it shows: one in the page header
// whose value is the same on every page is made once for all of them, one
// in the detail band once per record's value.
TEST(PicturePages, ABarcodeIsMadeOnceForEachValue)
{
    constexpr int Records = 30;
    const struct {
        const char* label;
        int section;
        const char* value;
        int made;
    } cases[] = {
        {"page header, the same on every page", SectionPageHeader, "=\"https://example.org/briefbogen\"", 1},
        {"detail band, the record's number", SectionDetail, "=\"Nr. \" & [n]", Records},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        ScopedReport report(pagePerRecord(dir.path(), Records));
        addControl(*report.report, c.section, ControlTypeBarcode, "Code", {3000, 0, 900, 900}, {{"BarcodeType", 58}, {"ValueSource", c.value}});
        ReportRenderer renderer(*report.report);
        QString error;
        ASSERT_TRUE(renderer.layout(error)) << error.toStdString();
        ASSERT_EQ(renderer.pageCount(), Records);
        QSet<qint64> images;
        int drawn = 0;
        for (int page = 1; page <= renderer.pageCount(); ++page) {
            for (const DrawItem* item : picturesOn(renderer.page(page))) {
                EXPECT_EQ(item->control, report->Controls()->Item("Code"));
                images.insert(item->image.cacheKey());
                ++drawn;
            }
        }
        EXPECT_EQ(drawn, Records);
        EXPECT_EQ(images.size(), c.made);
        EXPECT_TRUE(renderer.errors().isEmpty()) << renderer.errors().join('\n').toStdString();
    }
}

// A picture file decoded while the report is laid out hears the layout's
// cancel between the pieces of its decode, not only once it is drawn.
TEST(PicturePages, APictureFileHearsCancelWhileItIsDecoded)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("zeichnung.svg"));
    ASSERT_TRUE(testsupport::writeFile(file, testsupport::svgOfRectangles(2000, 2000, true)));
    struct HandlerReset {
        ~HandlerReset() { Report::setRenderProgressHandler({}); }
    } reset;

    // How often the layout asks without the picture, then with it.
    const auto calls = [&](bool withPicture, int cancelAt, bool& exported) {
        QTemporaryDir data;
        ScopedReport report(pagePerRecord(data.path(), 1));
        if (withPicture) {
            EXPECT_TRUE(report->SetProperty("Picture", file));
        }
        int heard = 0;
        Report::setRenderProgressHandler([&](Report&, RenderProgress& p) {
            ++heard;
            p.cancel = cancelAt > 0 && heard >= cancelAt;
        });
        exported = report->Export("PDF", data.filePath("out.pdf"), "", false);
        Report::setRenderProgressHandler({});
        return heard;
    };
    bool exported = false;
    const int without = calls(false, 0, exported);
    ASSERT_TRUE(exported);
    const int with = calls(true, 0, exported);
    ASSERT_TRUE(exported);
    EXPECT_GE(with - without, 8) << "the picture was not decoded in pieces that hear cancel";

    // Cancelled a few pieces into the decode: the export ends there.
    const int cancelAt = without / 2 + 3;
    const int heard = calls(true, cancelAt, exported);
    EXPECT_FALSE(exported);
    EXPECT_LE(heard, cancelAt + 2);
}
