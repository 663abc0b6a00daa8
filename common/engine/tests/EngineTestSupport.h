#pragma once
// Fixtures the engine tests share: a report with every control type, every
// band, ten group levels and pictures; a deep comparison of two reports; and
// a recorder of Error events.

#include "common/engine/Report.h"
#include "common/engine/ReportEngine.h"

#include <QImage>
#include <QString>

#include <utility>
#include <vector>

namespace enginetest {

QString examplesDir();

// Every kind a designer offers plus one converted kind (104, a button).
std::vector<int> allControlTypes();

// A small picture with distinct pixels.
QImage samplePicture(int seed);

// One record of the converter's picture side file.
QByteArray sideFileRecord(const QByteArray& name, const QByteArray& data);

// Fills a new report: all 26 bands (ten group levels), one control of each
// kind in each band with kind-specific settings, pictures on image controls,
// unknown attributes on report, sections and controls.
void fillFullReport(engine::Report& report);

// A definition shaped as the Access converter writes it: typed values in the
// XML library's spelling, cell values as Access gave them, absent sections
// with fixed values, a page break marker without type and band, converted
// control kinds, and controls that reach below their bands.
QByteArray convertedInvoiceReport();
// The text of a report of image controls, each with a picture of its own
// (distinct, so none is shared) of side x side pixels. A noise square of
// noiseSide pixels at the top left keeps the picture's file from packing
// small: about noiseSide x noiseSide x 3 bytes.
QByteArray pictureReportXml(int pictures, int side, int noiseSide = 0);

// Sets a characteristic value on every table property of a control.
void setDistinctProperties(engine::ReportControl& control, int seed);

// Every stored property, section, control and picture must match; reports
// the first difference as a gtest failure.
void expectSameReport(const engine::Report& expected, const engine::Report& actual);
void expectSameControl(const engine::ReportControl& expected, const engine::ReportControl& actual, bool compareIdentity = true);

// Records the Error events of the engine and of a report.
class ErrorRecorder {
public:
    ErrorRecorder();
    ~ErrorRecorder();
    void watch(engine::Report* report);
    const std::vector<std::pair<qint32, QString>>& errors() const { return m_errors; }
    void clear() { m_errors.clear(); }

private:
    std::vector<std::pair<qint32, QString>> m_errors;
    std::vector<QMetaObject::Connection> m_connections;
};

// Opens a report and closes it at the end of the scope.
struct ScopedReport {
    explicit ScopedReport(engine::Report* r = nullptr) : report(r) {}
    ~ScopedReport();
    ScopedReport(const ScopedReport&) = delete;
    ScopedReport& operator=(const ScopedReport&) = delete;
    engine::Report* operator->() const { return report; }
    explicit operator bool() const { return report != nullptr; }
    engine::Report* report;
};

} // namespace enginetest
