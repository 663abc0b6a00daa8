// Parses, checks and evaluates arbitrary text as a report expression against
// the sample report and its records, and reads it as a date written as text:
// any text gives a value or an error text.

#include "common/engine/Report.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportExpressionEvaluator.h"
#include "common/engine/ReportExpressionFunctions.h"
#include "common/engine/ReportRenderer.h"
#include "common/testsupport/FuzzSupport.h"
#include "common/vb/Variant.h"

#include <QFile>
#include <QLocale>

#include <cstddef>
#include <cstdint>

using namespace engine;

namespace {

Report* g_report = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize(fuzzsupport::Application::Widgets);
    const QString folder = fuzzsupport::workFolder();
    const QString examples = QStringLiteral(TABULON_EXAMPLES_DIR);
    for (const char* name : {"sample.tlp", "sample.sqlite", "sample_customers.tlp"})
        QFile::copy(examples + QLatin1Char('/') + QLatin1String(name), folder + QLatin1Char('/') + QLatin1String(name));

    ReportEngine* engine = ReportEngine::instance();
    engine->SetSetting(QStringLiteral("ShowErrorMessages"), false);
    ReportEngine::setMessageHook([](qint32, const QString&) {});
    g_report = engine->OpenReport(folder + QStringLiteral("/sample.tlp"));
    if (!g_report)
        fuzzsupport::fail(QStringLiteral("the sample report does not open"));
    QObject::connect(g_report, &Report::Error, [](qint32, const QString&) {});
    // Laid out once: every evaluation reads the records of this layout.
    if (g_report->renderer().records().rows.empty())
        fuzzsupport::fail(QStringLiteral("the sample report has no records"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    // Without data: literals, functions and operators only.
    QString error;
    if (const auto expression = expr::Expression::parse(text, error)) {
        (void)expr::callProblems(*expression);
        expr::NoDataContext none;
        (void)expr::evaluate(*expression, none, error);
    } else if (error.isEmpty()) {
        fuzzsupport::fail(QStringLiteral("an expression that does not parse gives no error text"));
    }

    // The same text as a date written as text, in both orders of day and month.
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)})
        (void)vb::ReadDateText(text, locale);

    // Over the sample's records: fields, sums and page numbers.
    error.clear();
    (void)g_report->Evaluate(text, error);
    return 0;
}
