#include "common/engine/ReportPaperBins.h"

#include "common/engine/Report.h"

namespace engine {

namespace {

PaperBinProvider& paperBinProvider()
{
    static PaperBinProvider provider;
    return provider;
}

} // namespace

void Report::setPaperBinProvider(PaperBinProvider provider)
{
    paperBinProvider() = std::move(provider);
}

std::optional<QStringList> providedPaperBins(const QString& printerName)
{
    if (!paperBinProvider())
        return std::nullopt;
    return paperBinProvider()(printerName);
}

} // namespace engine
