/*
 * Shared harness for the targets that open report files. initialize sets up the application and a
 * work folder holding the sample database and sub-report. It also makes the engine show no
 * messages, keep its latest error text in g_lastError and offer no paper bins. openAndRoundTrip
 * opens a file and deletes it, lays out and paints up to three pages, then saves the report as
 * .tlz and as .tlp. It reopens each saved file and requires that a reopened .tlp saves again byte
 * for byte.
 */
#include "common/engine/fuzz/ReportFuzzing.h"

#include "common/engine/Report.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportPages.h"
#include "common/engine/ReportRenderer.h"
#include "common/testsupport/FuzzSupport.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <algorithm>

using namespace engine;

namespace reportfuzz {

namespace {

QString g_folder;
// Latest Error text from the engine or an open report; failure messages quote it.
QString g_lastError;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as an empty array, which still goes into the byte
    // comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void layOutAndPaint(Report& report)
{
    ReportRenderer renderer(report);
    QString error;
    if (!renderer.layout(error))
        return;
    // Twips to pixels at 24 dots per inch: small pictures, every item drawn.
    const double scale = 24.0 / 1440.0;
    const QSize size = renderer.pageSize();
    // Each side is clamped to 1..2000 pixels, so zero, negative or huge page sizes from fuzzed
    // input still give a usable image of bounded size.
    QImage image(std::clamp(int(size.width() * scale), 1, 2000), std::clamp(int(size.height() * scale), 1, 2000),
                 QImage::Format_ARGB32_Premultiplied);
    // Only the first three pages are painted; a report with fewer pages paints all of them.
    for (int number = 1; number <= std::min(renderer.pageCount(), 3); ++number) {
        image.fill(Qt::white);
        QPainter painter(&image);
        paintPage(painter, renderer.page(number), scale);
    }
    (void)renderer.errors();
}

Report* reopen(const QString& path)
{
    // Cleared first, so a failure names the error of this open and not one left from before.
    g_lastError.clear();
    Report* report = ReportEngine::instance()->OpenReport(path);
    if (!report)
        fuzzsupport::fail(QStringLiteral("the report the engine saved as %1 does not open again: %2").arg(path, g_lastError));
    return report;
}

} // namespace

} // namespace reportfuzz

// The setup of every target that links this file.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    reportfuzz::initialize();
    return 0;
}

namespace reportfuzz {

void initialize()
{
    fuzzsupport::initialize(fuzzsupport::Application::Widgets);
    g_folder = fuzzsupport::workFolder();
    // The sample report's data and sub-report, so that seeds lay out with records.
    const QString examples = QStringLiteral(TABULON_EXAMPLES_DIR);
    for (const char* name : {"sample.sqlite", "sample_customers.tlp"})
        QFile::copy(examples + QLatin1Char('/') + QLatin1String(name), inFolder(name));

    ReportEngine* engine = ReportEngine::instance();
    engine->SetSetting(QStringLiteral("ShowErrorMessages"), false);
    ReportEngine::setMessageHook([](qint32, const QString&) {});
    // The engine's errors land in g_lastError; open reports are connected the same way in
    // openAndRoundTrip.
    QObject::connect(engine, &ReportEngine::Error, [](qint32, const QString& text) { g_lastError = text; });
    Report::setPaperBinProvider([](const QString&) { return QStringList(); });
    // No front end is installed: every dialog counts as cancelled, nothing waits on a user.
}

QString inFolder(const char* name)
{
    return g_folder + QLatin1Char('/') + QLatin1String(name);
}

void openAndRoundTrip(const QString& path)
{
    ReportEngine* engine = ReportEngine::instance();
    Report* report = engine->OpenReport(path);
    // The input is deleted as soon as it is opened, whether the open succeeded or not, so the next
    // input starts from an empty name.
    QFile::remove(path);
    if (!report)
        return;
    QObject::connect(report, &Report::Error, [](qint32, const QString& text) { g_lastError = text; });
    layOutAndPaint(*report);

    const QString savedZip = inFolder("saved.tlz");
    // The archive copy is only checked for reopening; its bytes are not compared.
    if (report->Save(savedZip))
        engine->CloseReport(reopen(savedZip));

    const QString saved = inFolder("saved.tlp");
    if (report->Save(saved)) {
        Report* again = reopen(saved);
        const QString savedAgain = inFolder("saved-again.tlp");
        // The reopened report must save a second time before its bytes can be compared with the
        // first save.
        if (!again->Save(savedAgain))
            fuzzsupport::fail(QStringLiteral("a report the engine saved and opened again cannot be saved: ") + g_lastError);
        const QByteArray first = readAll(saved);
        const QByteArray second = readAll(savedAgain);
        // Byte equality of the two .tlp saves shows that an open followed by a save changes
        // nothing the engine wrote.
        if (first != second)
            fuzzsupport::fail(QStringLiteral("saving a report, opening and saving it again changed it:\n%1\n%2")
                                  .arg(QString::fromUtf8(first), QString::fromUtf8(second)));
        engine->CloseReport(again);
    }
    engine->CloseReport(report);
}

} // namespace reportfuzz
