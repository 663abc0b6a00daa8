// Opens arbitrary bytes as a report file (".tlz" when they start as a zip
// archive, else ".tlp" with an optional ".tlx" picture side file after a
// marker), lays it out over the sample database, paints its first pages and
// saves it both ways. A report the engine saved opens again, and saving it
// once more writes the same document.

#include "common/engine/fuzz/ReportFuzzing.h"
#include "common/testsupport/FuzzSupport.h"

#include <QFile>

#include <cstddef>
#include <cstdint>

namespace {

// Separates the report document from the bytes of its side file.
const QByteArray SideFileMarker = QByteArrayLiteral("\xffTLX\xff");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool archive = bytes.startsWith("PK");
    const QString input = reportfuzz::inFolder(archive ? "input.tlz" : "input.tlp");
    const QString side = reportfuzz::inFolder("input.tlx");
    QFile::remove(side);
    const qsizetype marker = archive ? -1 : bytes.indexOf(SideFileMarker);
    if (marker >= 0) {
        fuzzsupport::writeFile(input, bytes.left(marker));
        fuzzsupport::writeFile(side, bytes.mid(marker + SideFileMarker.size()));
    } else {
        fuzzsupport::writeFile(input, bytes);
    }
    reportfuzz::openAndRoundTrip(input);
    return 0;
}
