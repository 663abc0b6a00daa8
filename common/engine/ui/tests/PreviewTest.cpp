// The preview inside a host widget: pages on demand, navigation, the zoom and the
// page properties, rebuild and repaint, picks in the editable preview
// (controls, bands, controls of a sub-report) and closing from inside.

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ui/ReportPreviewWidget.h"
#include "common/engine/ui/UiLanguage.h"
#include "common/engine/ReportPicture.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportSection.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace engine;
using namespace enginetest;

namespace {

class Preview : public ::testing::Test {
protected:
    void SetUp() override
    {
        report.report = openSampleCopy(dir.path());
        ASSERT_TRUE(report);
        host.resize(900, 1200);
        report->ShowPreview(&host, true);
        preview = host.findChild<ReportPreviewWidget*>("EnginePreview");
        ASSERT_NE(preview, nullptr);
    }

    QWidget* pageView() const { return preview->findChild<QScrollArea*>()->widget(); }
    // Pixel of the page view at a point of the page in twips.
    QPoint pixelOf(QPoint twips) const
    {
        const double s = preview->scale();
        return QPoint(12 + int(twips.x() * s) + 1, 12 + int(twips.y() * s) + 1);
    }
    const DrawItem& itemOf(const QString& control) const
    {
        for (const DrawItem& item : report->renderer().page(preview->currentPage()).items) {
            if (item.control && item.control->name() == control)
                return item;
        }
        static DrawItem none;
        ADD_FAILURE() << "no item of " << control.toStdString();
        return none;
    }

    // Lays the report out again, cancelled as the Cancel button of the
    // progress window does: at the first report of progress where due holds.
    void cancelWhen(const std::function<bool(const RenderProgress&)>& due)
    {
        Report::setRenderProgressHandler([due](Report&, RenderProgress& progress) { progress.cancel = due(progress); });
        report->RebuildPreview();
        Report::setRenderProgressHandler(nullptr);
    }

    QTemporaryDir dir;
    QWidget host;
    ScopedReport report;
    ReportPreviewWidget* preview = nullptr;
};

} // namespace

TEST_F(Preview, ShowsInsideItsHostAndNavigates)
{
    EXPECT_TRUE(report->PreviewVisible());
    EXPECT_EQ(preview->parentWidget(), &host);
    EXPECT_EQ(preview->geometry(), host.rect());
    EXPECT_EQ(preview->pageCount(), 2);
    EXPECT_TRUE(preview->findChild<QLabel*>()->text().contains("1") );
    preview->showPage(2);
    EXPECT_EQ(report->GetProperty("PreviewPage").toInt(), 2);
    preview->showPage(99);
    EXPECT_EQ(preview->currentPage(), 2) << "clamped to the last page";
    QTest::keyClick(preview, Qt::Key_Home);
    EXPECT_EQ(preview->currentPage(), 1);
    QTest::keyClick(preview, Qt::Key_PageDown);
    EXPECT_EQ(preview->currentPage(), 2);
    host.resize(700, 800);
    report->ResizePreview();
    EXPECT_EQ(preview->geometry(), host.rect());
    // The view draws without trouble at every zoom.
    for (int zoom : {0, -1, 50, 200}) {
        preview->setZoom(zoom);
        EXPECT_FALSE(preview->grab().isNull());
    }
}

// A layout cancelled or failed leaves no pages: the preview offers no page
// to go to and draws no blank paper, and says why in the user's language -
// a cancel as the user's own doing, never as a report without pages - until
// the next layout brings the pages back.
TEST_F(Preview, ALayoutWithoutPagesSaysWhyAndShowsNoPaper)
{
    QLabel* label = preview->findChild<QLabel*>();
    const QString source = report->GetProperty("RecordSource").toString();
    const auto whitePixels = [this] {
        const QImage image = pageView()->grab().toImage();
        int white = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                white += image.pixel(x, y) == qRgb(255, 255, 255);
        return white;
    };
    ASSERT_GT(whitePixels(), 0) << "a page shows as white paper";
    const struct {
        const char* what;
        std::function<void()> layout;
        const char* english;
        const char* german;
    } cases[] = {
        {"cancelled while reading the records", [&] { cancelWhen([](const RenderProgress&) { return true; }); },
         "The layout of the report was cancelled.", "Der Umbruch des Berichts wurde abgebrochen."},
        {"cancelled while laying out", [&] { cancelWhen([](const RenderProgress& p) { return p.records < 0; }); },
         "The layout of the report was cancelled.", "Der Umbruch des Berichts wurde abgebrochen."},
        {"failed", [this] {
             report->SetProperty("RecordSource", "no_such_table");
             report->RebuildPreview();
         }, "No pages", "Keine Seiten"},
    };
    for (const char* language : {"en", "de"}) {
        const bool german = QLatin1String(language) == QLatin1String("de");
        ASSERT_TRUE(SetUiLanguage(QLatin1String(language)) || UiLanguage() == QLatin1String(language));
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << language);
            c.layout();
            EXPECT_EQ(preview->pageCount(), 0);
            EXPECT_EQ(label->text(), QString::fromUtf8(german ? c.german : c.english));
            for (QToolButton* button : preview->findChildren<QToolButton*>())
                EXPECT_TRUE(!button->isEnabled() || button->objectName() == "PreviewClose") << button->toolTip().toStdString();
            EXPECT_EQ(whitePixels(), 0);

            report->SetProperty("RecordSource", source);
            report->RebuildPreview();
            EXPECT_EQ(label->text(), QString::fromUtf8(german ? "Seite 1 von 2" : "Page 1 of 2"));
            EXPECT_GT(whitePixels(), 0);
        }
    }
    SetUiLanguage(QStringLiteral("en"));
}

// Pages are kept for the next preview only where there are pages: a preview
// closed after a layout that was cancelled or failed and shown again lays the
// report out again, instead of telling the old cancel or showing no pages
// until something in the report changes.
TEST_F(Preview, ShownAgainAfterALayoutWithoutPagesLaysOutAgain)
{
    const QString source = report->GetProperty("RecordSource").toString();
    const struct {
        const char* what;
        std::function<void()> layout;
    } cases[] = {
        {"cancelled while reading the records", [&] { cancelWhen([](const RenderProgress&) { return true; }); }},
        {"cancelled while laying out", [&] { cancelWhen([](const RenderProgress& p) { return p.records < 0; }); }},
        {"failed", [&] {
             report->SetProperty("RecordSource", "no_such_table");
             report->RebuildPreview();
             report->SetProperty("RecordSource", source);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.layout();
        ASSERT_EQ(preview->pageCount(), 0);
        report->ClosePreview(false);
        ASSERT_FALSE(report->PreviewVisible());
        report->ShowPreview(&host, true);
        preview = host.findChild<ReportPreviewWidget*>("EnginePreview");
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->pageCount(), 2);
        EXPECT_EQ(preview->findChild<QLabel*>()->text(), QStringLiteral("Page 1 of 2"));
    }
}

// The first preview of a report lays it out once: a cancel of that layout
// is told, not followed by a second layout the user did not ask for.
TEST(PreviewCancel, TheFirstLayoutCancelledIsNotRunAgain)
{
    QTemporaryDir dir;
    ScopedReport report(openSampleCopy(dir.path()));
    ASSERT_TRUE(report);
    int progressReports = 0;
    Report::setRenderProgressHandler([&progressReports](Report&, RenderProgress& progress) {
        ++progressReports;
        progress.cancel = true;
    });
    QWidget host;
    host.resize(900, 1200);
    report->ShowPreview(&host, true);
    Report::setRenderProgressHandler(nullptr);
    EXPECT_EQ(progressReports, 1) << "one layout, cancelled at its first report";
    auto* preview = host.findChild<ReportPreviewWidget*>("EnginePreview");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->pageCount(), 0);
    EXPECT_EQ(preview->findChild<QLabel*>()->text(), QStringLiteral("The layout of the report was cancelled."));
}

TEST_F(Preview, RebuildGoesToPageAfterRefreshAndRepaintShowsEdits)
{
    preview->showPage(2);
    report->SetProperty("PageAfterRefresh", 1);
    report->RebuildPreview();
    EXPECT_EQ(preview->currentPage(), 1);
    report->Controls()->Item("Titel")->SetProperty("Caption", "Neuer Titel");
    report->SetProperty("PageAfterRefresh", 1);
    report->RepaintPreview();
    EXPECT_EQ(itemOf("Titel").text, "Neuer Titel");
}

TEST_F(Preview, PicksRaiseEventsOnlyInTheEditablePreview)
{
    std::vector<QObject*> picked;
    std::vector<QObject*> shown;
    QObject::connect(report.report, &Report::MouseOverPreviewControl, [&](QObject* o, QVariant&) { picked.push_back(o); });
    QObject::connect(report.report, &Report::ShowDesignControl, [&](QObject* o) { shown.push_back(o); });
    const QPoint kunde = itemOf("Kunde").rect.center();
    QTest::mouseClick(pageView(), Qt::LeftButton, {}, pixelOf(kunde));
    EXPECT_TRUE(picked.empty()) << "without EditInPreview a click picks nothing";

    report->SetProperty("EditInPreview", true);
    QTest::mouseClick(pageView(), Qt::LeftButton, {}, pixelOf(kunde));
    ASSERT_EQ(picked.size(), 1u);
    auto* control = qobject_cast<ReportControl*>(picked[0]);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->name(), "Kunde");
    EXPECT_EQ(control->Parent(), report.report);

    // An empty spot of a band picks the band.
    const DrawItem& artikel = itemOf("Artikel");
    QTest::mouseClick(pageView(), Qt::LeftButton, {}, pixelOf(QPoint(10500, artikel.rect.center().y())));
    ASSERT_EQ(picked.size(), 2u);
    auto* section = qobject_cast<ReportSection*>(picked[1]);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->index(), SectionDetail);

    // A control of the sub-report belongs to the sub-report, which says so.
    const DrawItem* inner = nullptr;
    for (const DrawItem& item : report->renderer().page(1).items) {
        if (item.control && item.report != report.report && item.kind == DrawItem::Kind::Text)
            inner = &item;
    }
    ASSERT_NE(inner, nullptr);
    QTest::mouseClick(pageView(), Qt::LeftButton, {}, pixelOf(inner->rect.center()));
    ASSERT_EQ(picked.size(), 3u);
    auto* subControl = qobject_cast<ReportControl*>(picked[2]);
    ASSERT_NE(subControl, nullptr);
    EXPECT_TRUE(subControl->Parent()->GetProperty("IsSubReport").toBool());
    EXPECT_TRUE(subControl->Parent()->FileName().endsWith("sample_customers.tlp"));
    EXPECT_EQ(report->Controls()->Item("Kunden")->GetProperty("SourceObject").toString(), "sample_customers.tlp");

    QTest::mouseDClick(pageView(), Qt::LeftButton, {}, pixelOf(kunde));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), report->Controls()->Item("Kunde"));
}

TEST_F(Preview, TheCloseButtonRaisesPreviewClosed)
{
    int closedEvents = 0;
    auto connection = QObject::connect(report.report, &Report::PreviewClosed, [&](bool& cancel) {
        ++closedEvents;
        // The designer's handler closes the preview itself and answers True.
        report->ClosePreview(false);
        cancel = true;
    });
    preview->findChild<QToolButton*>("PreviewClose")->click();
    EXPECT_EQ(closedEvents, 1);
    EXPECT_FALSE(report->PreviewVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host.findChild<ReportPreviewWidget*>(), nullptr);

    // Without a handler that takes over, the preview closes itself.
    QObject::disconnect(connection);
    report->ShowPreview(&host, true);
    host.findChild<ReportPreviewWidget*>("EnginePreview")->findChild<QToolButton*>("PreviewClose")->click();
    EXPECT_FALSE(report->PreviewVisible());
}

TEST_F(Preview, ADragPicksTheControlsItTouches)
{
    report->SetProperty("EditInPreview", true);
    std::vector<QObject*> picked;
    QObject::connect(report.report, &Report::MouseOverPreviewControl, [&](QObject* o, QVariant&) { picked.push_back(o); });
    const QRect menge = itemOf("Menge").rect;
    const QRect betrag = itemOf("Betrag").rect;
    QTest::mousePress(pageView(), Qt::LeftButton, {}, pixelOf(menge.topLeft() + QPoint(40, 40)));
    QMouseEvent move(QEvent::MouseMove, QPointF(pixelOf(betrag.center())), QPointF(pageView()->mapToGlobal(pixelOf(betrag.center()))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pageView(), &move);
    QTest::mouseRelease(pageView(), Qt::LeftButton, {}, pixelOf(betrag.center()));
    ASSERT_EQ(picked.size(), 1u);
    auto* controls = qobject_cast<ReportControls*>(picked[0]);
    ASSERT_NE(controls, nullptr);
    QStringList names;
    for (ReportControl* c : *controls)
        names << c->name();
    EXPECT_EQ(names, QStringList({"Menge", "Betrag"}));
}

// The preview of the sample, as a picture to look at (beside the exported
// pages of RenderTest).
using SamplePreview = SampleReportTest;

TEST_F(SamplePreview, PictureToLookAt)
{
    const QString out = qEnvironmentVariable("TABULON_RENDER_OUT", dir.path());
    QWidget host;
    host.resize(800, 700);
    report->ShowPreview(&host, true);
    EXPECT_TRUE(host.grab().save(out + "/preview.png"));
}

// A preview made while its window has no size yet (a report opened with its
// preview before the window is shown) fits the page to the size the widget
// gets, and again after each resize; a percentage zoom keeps its size.
TEST(PreviewZoom, FollowsTheSizeTheWidgetGets)
{
    QTemporaryDir dir;
    ScopedReport report(openSampleCopy(dir.path()));
    ASSERT_TRUE(report);
    const QSize page = report->renderer().pageSize();
    for (const int zoom : {0, -1, 100}) {
        QWidget host;
        report->ShowPreview(&host, true);
        auto* preview = host.findChild<ReportPreviewWidget*>("EnginePreview");
        ASSERT_NE(preview, nullptr);
        preview->setZoom(zoom);
        auto* scroll = preview->findChild<QScrollArea*>();
        const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
        int fixedWidth = 0;
        for (const QSize size : {QSize(900, 700), QSize(600, 1000)}) {
            host.resize(size);
            report->ResizePreview();
            host.show();
            QApplication::processEvents();
            const QSize view = scroll->widget()->size();
            const QSize room = scroll->viewport()->size();
            const std::string at = std::to_string(zoom) + " at " + std::to_string(size.width()) + "x" + std::to_string(size.height());
            if (zoom == 0) {
                EXPECT_LE(view.width(), room.width()) << at;
                EXPECT_GE(view.width(), room.width() - bar - 2) << at;
            } else if (zoom < 0) {
                EXPECT_LE(view.width(), room.width()) << at;
                EXPECT_LE(view.height(), room.height()) << at;
                EXPECT_TRUE(view.width() >= room.width() - bar - 2 || view.height() >= room.height() - 2) << at;
                EXPECT_NEAR(double(view.width() - 24) / (view.height() - 24), double(page.width()) / page.height(), 0.02) << at;
            } else {
                if (fixedWidth == 0)
                    fixedWidth = view.width();
                EXPECT_EQ(view.width(), fixedWidth) << at;
                EXPECT_NEAR(view.width() - 24, page.width() * preview->logicalDpiX() / 1440.0, 1) << at;
            }
        }
        report->ClosePreview(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

namespace {

void writePicture(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(path, "PNG"));
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

struct PictureBudget {
    explicit PictureBudget(qint64 pixels) { PictureDecoder::setPixelBudget(pixels); }
    ~PictureBudget() { PictureDecoder::setPixelBudget(0); }
};

} // namespace

// A linked picture file that is gone, or no longer a picture that can be
// shown, when kept pages are drawn again (a second preview of an unchanged
// report, an export while the preview shows it) is told: once for that
// drawing, not once per page that shows it, and as a new layout tells it.
TEST_F(Preview, PictureErrorsMetWhileKeptPagesAreDrawnAreToldOncePerDrawing)
{
    const PictureBudget budget(4'000'000);
    const QString path = dir.filePath("linked.png");
    writePicture(path, 40, 30);
    // In the page header: on every page.
    ReportControl* linked = report->AddControl(1, ControlTypeImage, "Linked");
    linked->SetProperty("Width", 600);
    linked->SetProperty("Height", 450);
    linked->SetProperty("SizeMode", 1);
    linked->SetProperty("PictureType", 1);
    linked->SetProperty("Picture", path);
    report->RebuildPreview();
    ASSERT_EQ(preview->pageCount(), 2);

    std::vector<std::pair<qint32, QString>> told;
    QObject::connect(report.report, &Report::Error,
                     [&told](qint32 number, const QString& description) { told.emplace_back(number, description); });
    // Every page as the preview paints it, then back to the event loop.
    const auto drawAllPages = [&] {
        for (int page = 1; page <= preview->pageCount(); ++page) {
            preview->showPage(page);
            EXPECT_FALSE(pageView()->grab().isNull());
        }
        QCoreApplication::processEvents();
    };
    const auto picturesTold = [&told] {
        return std::count_if(told.begin(), told.end(), [](const auto& t) { return t.first == errPicturesNotShown; });
    };
    drawAllPages();
    ASSERT_EQ(picturesTold(), 0);
    const ReportRenderer* laidOut = &report->renderer();

    const struct {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"removed", [&] { ASSERT_TRUE(QFile::remove(path)); }},
        {"no picture", [&] { writeBytes(path, "no picture at all"); }},
        {"beyond the memory for pictures", [&] { writePicture(path, 3000, 2000); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writePicture(path, 40, 30);
        report->ClosePreview(false);
        c.spoil();
        told.clear();
        report->ShowPreview(&host, true);
        preview = host.findChild<ReportPreviewWidget*>("EnginePreview");
        ASSERT_NE(preview, nullptr);
        drawAllPages();
        EXPECT_EQ(&report->renderer(), laidOut) << "the kept layout is drawn again";
        ASSERT_EQ(picturesTold(), 1) << "once, though both pages show it";
        EXPECT_TRUE(told.front().second.contains("Linked")) << told.front().second.toStdString();
        EXPECT_TRUE(told.front().second.contains(path) || !QFile::exists(path)) << told.front().second.toStdString();

        // Painted again while the preview stays: told already.
        told.clear();
        drawAllPages();
        EXPECT_EQ(picturesTold(), 0);

        // An export of the pages the preview shows tells it for itself.
        told.clear();
        EXPECT_TRUE(report->Export("PDF", dir.filePath("out.pdf"), QString(), false, 1, false, 0, true, true));
        QCoreApplication::processEvents();
        EXPECT_EQ(picturesTold(), 1);
        EXPECT_EQ(&report->renderer(), laidOut);
    }
}

// An export of a report whose preview shows it as it is writes the pages
// shown, without a second layout; a change since, a page setup that asks for
// new pages, or no preview lays the report out for the export.
TEST_F(Preview, AnExportOfThePagesShownLaysOutNoMore)
{
    const struct {
        const char* what;
        std::function<void()> before;
        bool layout;
    } cases[] = {
        {"unchanged", [] {}, false},
        {"unchanged, shown on another page", [&] { preview->showPage(2); }, false},
        {"a control changed", [&] { report->Controls()->Item("Titel")->SetProperty("Caption", "Neu"); }, true},
        {"a report property changed", [&] { report->SetProperty("Description", "Neu"); }, true},
        {"new pages asked for", [&] { report->SetProperty("NeedRefresh", true); }, true},
        {"no preview", [&] { report->ClosePreview(false); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!report->PreviewVisible()) {
            report->ShowPreview(&host, true);
            preview = host.findChild<ReportPreviewWidget*>("EnginePreview");
            ASSERT_NE(preview, nullptr);
        }
        report->RebuildPreview();
        const ReportRenderer* shown = &report->renderer();
        c.before();
        EXPECT_TRUE(report->Export("PDF", dir.filePath("out.pdf"), QString(), false, 1, false, 0, true, true));
        EXPECT_EQ(&report->renderer() != shown, c.layout);
        EXPECT_TRUE(QFile::exists(dir.filePath("out.pdf")));
    }
}

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace

// A shown preview paints the pages an export drew anew: a picture file gone
// since the preview was drawn is gone from the preview too, as from the
// file written, without turning the page.
TEST_F(Preview, AnExportThatReadThePicturesAgainRepaintsThePreview)
{
    const QString path = dir.filePath("linked.png");
    writePicture(path, 40, 30);
    ReportControl* linked = report->AddControl(1, ControlTypeImage, "Linked");
    linked->SetProperty("Width", 600);
    linked->SetProperty("Height", 450);
    linked->SetProperty("SizeMode", 1);
    linked->SetProperty("PictureType", 1);
    linked->SetProperty("Picture", path);
    report->RebuildPreview();
    host.show();
    QCoreApplication::processEvents();
    PaintCounter counter;
    pageView()->installEventFilter(&counter);
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(report->Export("PDF", dir.filePath("out.pdf"), QString(), false, 1, false, 0, true, true));
    QElapsedTimer watchdog;
    watchdog.start();
    while (counter.paints == 0 && watchdog.elapsed() < 10000)
        QTest::qWait(10);
    EXPECT_GT(counter.paints, 0);
    host.hide();
}
