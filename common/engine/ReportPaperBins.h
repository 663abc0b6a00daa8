#pragma once
// The paper bins of a printer as the report sees them. Qt lists no bins on
// this platform, so a list can be put in their place (tests, or a printer
// layer that knows the bins).

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace engine {

using PaperBinProvider = std::function<QStringList(const QString& printerName)>;

// The bins the installed provider lists for the printer ("" the default
// printer); nullopt when no provider is installed.
std::optional<QStringList> providedPaperBins(const QString& printerName);

} // namespace engine
