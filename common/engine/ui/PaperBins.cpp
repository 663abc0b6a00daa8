/*
 * Lists a printer's paper bins from Qt's printer info and loads a report's PaperBins list into a
 * combo box.
 */
#include "common/engine/ui/PaperBins.h"

#include "common/engine/Report.h"

#include <QComboBox>
#include <QObject>
#include <QPrinterInfo>

namespace engine {

QStringList installedPaperBins(const QString& printerName)
{
    // An empty name means the default printer; an unknown name gives a null info and so an empty
    // list.
    const QPrinterInfo info = printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
    if (info.isNull())
        return {};
    return {QObject::tr("Automatic")};
}

void FillPaperBins(const Report& report, QComboBox* combo, const QString& printerName, int selected, bool clear)
{
    if (!combo)
        return;
    if (clear)
        combo->clear();
    combo->addItems(report.PaperBins(printerName));
    // A negative or too large `selected` leaves the current item as adding the items set it.
    if (selected >= 0 && selected < combo->count())
        combo->setCurrentIndex(selected);
}

} // namespace engine
