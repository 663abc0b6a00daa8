// Report members of the paper bins: the bins of a printer as the front end
// lists them, or as a provider lists them in their place (tests, or a
// printer layer that knows the bins).

#include "common/engine/EngineTypes.h"
#include "common/engine/PropertyBag.h"
#include "common/engine/Report.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportFrontEnd.h"

namespace engine {

namespace {

using PaperBinProvider = std::function<QStringList(const QString& printerName)>;

PaperBinProvider& paperBinProvider()
{
    static PaperBinProvider provider;
    return provider;
}

// "" the default printer.
QStringList binsOf(const QString& printerName)
{
    if (paperBinProvider())
        return paperBinProvider()(printerName);
    if (ReportFrontEnd* frontEnd = ReportEngine::frontEnd())
        return frontEnd->paperBins(printerName);
    return {};
}

} // namespace

void Report::setPaperBinProvider(PaperBinProvider provider)
{
    paperBinProvider() = std::move(provider);
}

QStringList Report::PaperBins(const QString& printerName) const
{
    return binsOf(printerName.isEmpty() ? m_props->read(ObjectKind::Report, QStringLiteral("PrinterName")).toString() : printerName);
}

QString Report::PaperBinName(int index) const
{
    const QStringList bins = PaperBins();
    return index >= 0 && index < bins.size() ? bins.at(index) : QString();
}

} // namespace engine
