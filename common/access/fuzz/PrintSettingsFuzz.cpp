// Reads arbitrary bytes as the print settings beside an export. The reader
// never throws; what it gives is a PrtMip of 14 numbers and, where it gives
// paper or orientation, a DEVMODE whose orientation is 1 or 2.

#include "common/access/PrintSettings.h"
#include "common/testsupport/FuzzSupport.h"

#include <QtEndian>

#include <cstddef>
#include <cstdint>

TABULON_FUZZ_INITIALIZE(Core)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const msaccess::PrintSettingsReading reading = msaccess::readPrintSettings(bytes);
    if (msaccess::applyPrintLayout(reading.settings, QByteArray()).size() != 56)
        fuzzsupport::fail(QStringLiteral("a PrtMip that is not 14 numbers"));
    const QByteArray devMode = msaccess::applyPrinterSettings(reading.settings, QByteArray());
    if (!devMode.isEmpty()) {
        const qint16 orientation = qFromLittleEndian<qint16>(devMode.constData() + 44);
        if (orientation != 1 && orientation != 2)
            fuzzsupport::fail(QStringLiteral("orientation %1").arg(orientation));
    }
    return 0;
}
