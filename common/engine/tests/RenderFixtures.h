#pragma once
// Small reports built in code for the rendering tests: a sales table in a
// fresh SQLite file and a report over it with two group levels.

#include "common/engine/Report.h"
#include "common/engine/tests/EngineTestSupport.h"

#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace enginetest {

// Copies the sample report, its database and its sub-report into `folder`
// and opens the copy (tests never touch the shipped files).
engine::Report* openSampleCopy(const QString& folder);

// A copy of the sample report, opened, with German number formats (the
// sample is a German report) and its Error events recorded.
class SampleReportTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QTemporaryDir dir;
    ScopedReport report;
    ErrorRecorder errors;
};

// A report of many tall records (the sales report over 2000 records, each
// detail 22 inches high): thousands of pages, so its layouts and outputs run
// long enough to show progress. Its Error events are recorded.
class LongReportTest : public ::testing::Test {
protected:
    void SetUp() override;
    // The recorded errors other than status texts.
    std::vector<std::pair<qint32, QString>> failures() const;
    // The same report over `records` records, its errors recorded too: an
    // output cancelled part way lasts past the progress delay on any machine.
    engine::Report* longerReport(int records);

    QTemporaryDir dir;
    ScopedReport report;
    ErrorRecorder errors;
};

// The recorded errors other than status texts.
std::vector<std::pair<qint32, QString>> failuresOf(const ErrorRecorder& errors);

// Counts numbers that never end: the statement never finishes.
inline constexpr const char* EndlessStatement =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) AS total, max(i) AS highest FROM n";

// A report in a folder with a copy of the sample database, whose record
// source is a statement and whose detail band shows its two columns.
class StatementReport : public ::testing::Test {
protected:
    void TearDown() override;
    // Writes the report for the statement; its file name.
    QString write(const QString& statement);
    // Opens the report written for the statement, its errors recorded.
    void open(const QString& statement);
    // The recorded errors other than status texts.
    std::vector<std::pair<qint32, QString>> failures() const;

    QTemporaryDir dir;
    ScopedReport report;
    ErrorRecorder errors;
};

// The text of a PDF file through pdftotext; "" when it is not installed.
QString pdfText(const QString& path);
// The pages of a PDF file as its page objects count them.
int pdfPages(const QString& path);

// A table "sales" (region, city, amount, n) with `rows` records: regions
// "North"/"South"/"West" in turn, two cities each, amount = n % 10 + 0.5.
QString makeSalesDatabase(const QString& path, int rows);
// A database at path of one record whose field "body" of table "docs"
// holds body; answers path.
QString oneBodyDatabase(const QString& path, const QString& body);

// Exports all pages of the report (laid out anew) as `format` with
// `options`, with a handler that counts the calls of the output and
// cancels at its call `cancelAt` (0: never): the calls heard, and whether
// the export succeeded.
int exportCountingCalls(engine::Report& report, const char* format, const QString& target, const QString& options, int cancelAt,
                        bool& exported);

using Props = std::vector<std::pair<const char*, QVariant>>;
engine::ReportControl* addControl(engine::Report& report, int section, int type, const QString& name, QRect twips,
                                  const Props& props = {});
void setSection(engine::Report& report, int section, const Props& props);

// Sales report: groups by region then city (headers and footers with the
// group's name and Sum([amount])), a detail row per record, page header and
// footer ("Page x of y"), report footer with the grand total.
engine::Report* salesReport(const QString& database);

} // namespace enginetest
