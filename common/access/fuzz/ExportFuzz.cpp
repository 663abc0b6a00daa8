// Reads arbitrary bytes as a report export and as an OLE object. A broken
// export raises errBrokenExport with a line and nothing else; one that
// parses builds its object model, whose controls all stand in a section,
// and the embedded objects of its frames are rendered as the converter does.

#include "common/access/AccessErrors.h"
#include "common/access/AccessPicture.h"
#include "common/access/AccessReport.h"
#include "common/testsupport/FuzzSupport.h"

#include <cstddef>
#include <cstdint>

TABULON_FUZZ_INITIALIZE(Core)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const auto report = msaccess::Report::fromExport(msaccess::parseExport(bytes, "fuzz.bas"), "Fuzz");
        for (const msaccess::Control& c : report->Controls()) {
            if (!report->HasSection(c.Section()))
                fuzzsupport::fail(QStringLiteral("control %1 stands in no section").arg(c.Name()));
            if (const QVariant ole = c.OleData(); !vb::isNull(ole))
                (void)msaccess::renderOleObject(ole.toByteArray());
        }
    } catch (const vb::Error& e) {
        if (e.number() != msaccess::errBrokenExport || !e.description().contains(QLatin1String(", line ")))
            fuzzsupport::fail(QStringLiteral("unexpected error %1: %2").arg(e.number()).arg(e.description()));
    }
    (void)msaccess::renderOleObject(bytes);
    return 0;
}
