// Reads arbitrary bytes as a profile (INI) file: every section and key the
// file names is read, then one value is written. A refused write leaves the
// file as it was; a write that succeeds reads back, and every other value
// reads as before.

#include "common/profiles/IniFile.h"
#include "common/testsupport/FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Name = std::pair<QString, QString>; // section, key

// The section and key names the file's lines mention, at most `limit`;
// decoded as UTF-8 and as Latin-1, so both readings of a name are tried.
std::vector<Name> namesIn(const QByteArray& bytes, qsizetype limit)
{
    std::vector<Name> names;
    for (const QString& text : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)}) {
        QString section;
        for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
            const QString t = line.trimmed();
            if (t.startsWith(QLatin1Char('['))) {
                const qsizetype close = t.indexOf(QLatin1Char(']'));
                section = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
            } else if (const qsizetype eq = line.indexOf(QLatin1Char('=')); eq > 0) {
                names.emplace_back(section, line.left(eq));
            }
            if (qsizetype(names.size()) >= limit)
                return names;
        }
    }
    return names;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isWritten(const Name& name)
{
    return name.first.trimmed().compare(QLatin1String("Fuzz"), Qt::CaseInsensitive) == 0
           && name.second.trimmed().compare(QLatin1String("Written"), Qt::CaseInsensitive) == 0;
}

} // namespace

TABULON_FUZZ_INITIALIZE(Core)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString file = QDir(fuzzsupport::workFolder()).filePath(QStringLiteral("fuzz.ini"));
    if (!fuzzsupport::writeFile(file, bytes))
        fuzzsupport::fail(QStringLiteral("cannot write ") + file);

    std::vector<std::pair<Name, std::optional<QString>>> before;
    for (const Name& name : namesIn(bytes, 200))
        before.emplace_back(name, inifile::readIniString(file, name.first, name.second));

    QString error;
    if (!inifile::writeIniString(file, QStringLiteral("Fuzz"), QStringLiteral("Written"), QStringLiteral("12345"),
                                  &error)) {
        if (error.isEmpty())
            fuzzsupport::fail(QStringLiteral("a refused write gives no reason"));
        if (fileBytes(file) != bytes)
            fuzzsupport::fail(QStringLiteral("a refused write changed the file: ") + error);
        return 0;
    }
    if (inifile::readIniString(file, QStringLiteral("Fuzz"), QStringLiteral("Written")) != QStringLiteral("12345"))
        fuzzsupport::fail(QStringLiteral("the written value does not read back"));
    for (const auto& [name, value] : before) {
        if (isWritten(name))
            continue;
        const std::optional<QString> now = inifile::readIniString(file, name.first, name.second);
        if (now != value)
            fuzzsupport::fail(QStringLiteral("writing one value changed [%1] %2: %3 -> %4")
                                  .arg(fuzzsupport::visible(name.first), fuzzsupport::visible(name.second),
                                       fuzzsupport::visible(value.value_or(QStringLiteral("<none>"))),
                                       fuzzsupport::visible(now.value_or(QStringLiteral("<none>")))));
    }
    return 0;
}
