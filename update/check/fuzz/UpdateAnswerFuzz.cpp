// Reads arbitrary bytes as the update server's answer and evaluates it as
// the update check does: the offered version read and compared with an
// installed one, and its display forms made. Reading twice gives the same
// fields; a version number reads back from its display form.

#include "common/testsupport/FuzzSupport.h"
#include "update/check/UpdateAnswer.h"
#include "update/check/UpdateVersion.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

bool same(const UpdateAnswer& a, const UpdateAnswer& b)
{
    return a.name == b.name && a.version == b.version && a.download == b.download && a.sha256 == b.sha256;
}

} // namespace

TABULON_FUZZ_INITIALIZE(Core)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    UpdateAnswer answer;
    const bool read = ParseUpdateAnswer(bytes, answer);
    UpdateAnswer again;
    if (ParseUpdateAnswer(bytes, again) != read || !same(answer, again))
        fuzzsupport::fail(QStringLiteral("the same answer reads differently"));
    if (!read || !answer.version)
        return 0;

    const double installed = UpdateVersionNumber(5, 6, 120);
    const double offered = ReadUpdateVersion(*answer.version);
    const QString text = UpdateVersionText(offered);
    const QString change = UpdateVersionChange(offered, installed);
    if (change.size() != text.size())
        fuzzsupport::fail(QStringLiteral("the changed digits of %1 do not line up with it").arg(text));
    (void)UpdateVersionChange(installed, offered);
    if (offered >= 0 && offered < 1e15 && offered == std::floor(offered) && ReadUpdateVersion(text) != offered)
        fuzzsupport::fail(QStringLiteral("the version %1 does not read back from %2").arg(offered, 0, 'f', 0).arg(text));
    return 0;
}
