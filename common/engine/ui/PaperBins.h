#pragma once
// The paper bins of the installed printers, and a list control filled with
// the bins of a report's printer.

#include <QString>
#include <QStringList>

class QComboBox;

namespace engine {

class Report;

// Qt offers no paper-bin list on this platform: an installed printer ("" the
// default printer) has its automatic feed, a missing printer no bin at all.
QStringList installedPaperBins(const QString& printerName);

// Puts the bins of the printer ("" the report's "PrinterName") into the
// combo (after clearing it when `clear`) and selects `selected` when the
// combo has that item.
void FillPaperBins(const Report& report, QComboBox* combo, const QString& printerName = QString(), int selected = 0, bool clear = true);

} // namespace engine
