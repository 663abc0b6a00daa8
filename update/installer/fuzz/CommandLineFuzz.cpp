// The installer's command line from arbitrary text, two ways.
//
// As a command line: the switch list alternates names (each starting with
// "/") and values, HasSwitch and GetSwitchValue agree with it, and the
// language read from it is a 16-bit number.
//
// As the fields of an update offer (split at byte 0x01: name, description,
// download, program, version, digest): the arguments the update check
// starts the installer with, joined as the installer joins them, parse back
// into the same values, whatever blanks, quotes, "/", "=" or "|" they hold.

#include "common/profiles/Profiles.h"
#include "common/testsupport/FuzzSupport.h"
#include "update/check/UpdateVersion.h"
#include "update/check/update.h"
#include "update/installer/frmMain.h"

#include <cstddef>
#include <cstdint>

namespace {

void checkSwitchList(const QString& text)
{
    QStringList list;
    const bool parsed = Profiles::ParseCommandLine(text, &list);
    if (parsed == text.isEmpty())
        fuzzsupport::fail(QStringLiteral("ParseCommandLine's result does not follow the text's emptiness"));
    if (!parsed)
        return;
    for (qsizetype i = 0; i < list.size(); i += 2) {
        const QString& name = list.at(i);
        if (!name.startsWith(QLatin1Char('/')))
            fuzzsupport::fail(QStringLiteral("the item %1 in a name's place is no switch name").arg(fuzzsupport::visible(name)));
        if (!Profiles::HasSwitch(name))
            fuzzsupport::fail(QStringLiteral("the listed switch %1 is not found").arg(fuzzsupport::visible(name)));
        qsizetype first = 0;
        while (list.at(first).compare(name, Qt::CaseInsensitive) != 0)
            first += 2;
        const QString value = first + 1 < list.size() ? list.at(first + 1) : QString();
        if (Profiles::GetSwitchValue(name) != value)
            fuzzsupport::fail(QStringLiteral("GetSwitchValue of %1 is not the value after its first match")
                                  .arg(fuzzsupport::visible(name)));
    }
    (void)InstallerLanguage();
}

QString withoutDoubleQuotes(QString value)
{
    return value.replace(QLatin1Char('"'), QLatin1Char('\''));
}

void expectSwitch(const char* name, const QString& expected)
{
    const QString value = Profiles::GetSwitchValue(QLatin1String(name));
    if (value != expected)
        fuzzsupport::fail(QStringLiteral("%1 parses back as \"%2\", not \"%3\"")
                              .arg(QLatin1String(name), fuzzsupport::visible(value), fuzzsupport::visible(expected)));
}

void checkRoundTrip(const QString& text, qint16 language)
{
    const QStringList fields = text.split(QChar(1));
    const auto field = [&](qsizetype i) { return i < fields.size() ? fields.at(i) : QString(); };
    updateInfo info;
    info.uiName = field(0);
    info.uiDesc = field(1);
    info.uiDownload = field(2);
    info.uiExeName = field(3);
    info.uiVersion = ReadUpdateVersion(field(4));
    info.uiSha256 = field(5);

    // The process receives each argument as one string; the installer joins
    // them with single blanks.
    const QStringList arguments = InstallerArguments(info, language);
    if (!Profiles::ParseCommandLine(arguments.join(QLatin1Char(' '))))
        fuzzsupport::fail(QStringLiteral("the installer's arguments read as an empty command line"));
    expectSwitch("/app", withoutDoubleQuotes(info.uiName));
    expectSwitch("/desc", withoutDoubleQuotes(info.uiDesc));
    expectSwitch("/url", QString(info.uiDownload).replace(QLatin1Char('"'), QStringLiteral("%22")));
    expectSwitch("/exe", withoutDoubleQuotes(info.uiExeName + QStringLiteral(".exe")));
    expectSwitch("/version", UpdateVersionText(info.uiVersion));
    expectSwitch("/lang", QString::number(language));
    expectSwitch("/sha256", withoutDoubleQuotes(info.uiSha256));
    if (Profiles::HasSwitch(QStringLiteral("/sha256")) == info.uiSha256.isEmpty())
        fuzzsupport::fail(QStringLiteral("/sha256 is passed exactly when there is a digest"));
    if (InstallerLanguage() != language)
        fuzzsupport::fail(QStringLiteral("the language %1 does not read back").arg(language));
}

} // namespace

TABULON_FUZZ_INITIALIZE(Core)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    checkSwitchList(text);
    // Real process arguments hold no NUL character.
    if (!text.contains(QChar(0)))
        checkRoundTrip(text, qint16(qint8(data[0])));
    return 0;
}
