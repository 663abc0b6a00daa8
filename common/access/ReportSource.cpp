#include "common/access/ReportSource.h"

#include "common/access/AccessErrors.h"
#include "common/access/AccessTexts.h"
#include "common/access/ExportReader.h"
#include "common/vb/Ansi.h"
#include "common/vb/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace msaccess {
namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

QString decodeReportFileName(const QString& baseName)
{
    if (!baseName.contains(QLatin1Char('%')))
        return baseName;
    QByteArray bytes;
    const QByteArray utf8 = baseName.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '%' && i + 2 < utf8.size()) {
            const int hi = hexDigit(QChar(utf8[i + 1])), lo = hexDigit(QChar(utf8[i + 2]));
            if (hi >= 0 && lo >= 0) {
                bytes.append(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        bytes.append(utf8[i]);
    }
    return vb::IsUtf8(bytes) ? QString::fromUtf8(bytes) : vb::FromAnsi(bytes);
}

namespace {

bool sameBaseName(const QFileInfo& a, const QFileInfo& b, Qt::CaseSensitivity cs)
{
    return a.completeBaseName().compare(b.completeBaseName(), cs) == 0;
}

// The print settings beside an export: "<base name>.json", spelt exactly
// so, else ignoring case.
QString printSettingsOf(const QFileInfo& report, const QList<QFileInfo>& settings)
{
    for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive})
        for (const QFileInfo& json : settings)
            if (sameBaseName(json, report, cs))
                return json.filePath();
    return QString();
}

void sortByName(QList<ReportEntry>& reports)
{
    std::stable_sort(reports.begin(), reports.end(), [](const ReportEntry& a, const ReportEntry& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
}

// Every entry of a folder: files, folders, pipes, devices and links that
// lead nowhere.
constexpr QDir::Filters kAnyEntry = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

bool isPrintSettingsName(const QFileInfo& f)
{
    return f.suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0;
}

// Whether path is a regular file that begins as a report export; the kind
// is judged on the opened file, so a pipe is never waited for.
bool isExport(const QString& path)
{
    QFile file;
    return vb::OpenRegularFileForReading(path, file).opened() && looksLikeExport(file.read(4096));
}

// The report exports among the regular files of a folder, one per name
// (the first by file name; the others are noted as left out), and the rest.
void readFolder(const QDir& dir, QList<ReportEntry>& reports, QStringList* others)
{
    // Version-control tools keep exports as ".bas", ".report", ".txt" and
    // more: a file is a report export by its first lines, not its name.
    QList<QFileInfo> exports;
    QList<QFileInfo> rest;
    QList<QFileInfo> settings;
    for (const QFileInfo& f : dir.entryInfoList(kAnyEntry, QDir::Name)) {
        if (!f.isFile()) {
            // Print settings that are a folder, a pipe or a loop of links
            // are kept: reading them says what they are.
            if (isPrintSettingsName(f))
                settings << f;
            continue;
        }
        if (isExport(f.filePath()))
            exports << f;
        else
            rest << f;
    }
    for (const QFileInfo& f : std::as_const(rest))
        if (isPrintSettingsName(f))
            settings << f;
    QList<ReportEntry> found;
    QHash<QString, qsizetype> byName;
    for (const QFileInfo& f : std::as_const(exports)) {
        const QString name = decodeReportFileName(f.completeBaseName());
        if (const auto same = byName.constFind(name); same != byName.cend()) {
            found[*same].leftOut << f.filePath();
            continue;
        }
        byName.insert(name, found.size());
        found.append({name, f.filePath(), printSettingsOf(f, settings), {}});
    }
    reports += found;
    if (!others)
        return;
    QSet<QString> taken;
    for (const ReportEntry& r : std::as_const(found))
        taken.insert(r.printSettings);
    for (const QFileInfo& f : std::as_const(rest))
        if (!taken.contains(f.filePath()))
            others->append(f.filePath());
}

} // namespace

std::shared_ptr<ReportSource> ReportSource::open(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        raise(errFileNotFound, accessText("Could not find file '%1'.").arg(path), QStringLiteral("DAO.Workspace"));
    auto source = std::make_shared<ReportSource>();
    source->m_path = path;
    if (info.isDir()) {
        QDir dir(path);
        for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (sub.fileName() == QLatin1String("reports")) {
                dir = QDir(sub.filePath());
                break;
            }
        }
        source->m_folder = dir.path();
        readFolder(dir, source->m_reports, &source->m_otherFiles);
    } else {
        source->m_singleFile = true;
        source->m_folder = info.absolutePath();
        // A pipe or a device is no export and is not waited for.
        if (!isExport(path))
            raise(errUnrecognizedFormat, accessText("Unrecognized database format '%1'.").arg(path),
                  QStringLiteral("DAO.Workspace"));
        // Its print settings lie beside it, as in a folder; whatever their
        // kind, reading them names it.
        QList<QFileInfo> beside;
        for (const QFileInfo& f : info.absoluteDir().entryInfoList({QStringLiteral("*.json")}, kAnyEntry,
                                                                   QDir::Name | QDir::IgnoreCase))
            beside << f;
        source->m_reports.append({decodeReportFileName(info.completeBaseName()), path, printSettingsOf(info, beside), {}});
    }
    sortByName(source->m_reports);
    return source;
}

const ReportEntry* ReportSource::findIn(const QList<ReportEntry>& entries, const QString& name)
{
    // Names that differ only in case are different exports: the exact one first.
    for (const ReportEntry& r : entries)
        if (r.name == name)
            return &r;
    for (const ReportEntry& r : entries)
        if (r.name.compare(name, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

QString ReportSource::whyNotFound(const QString& name) const
{
    if (m_folder.isEmpty())
        return QString();
    for (const QFileInfo& f : QDir(m_folder).entryInfoList(kAnyEntry, QDir::Name)) {
        if (f.isFile() || isPrintSettingsName(f)
            || decodeReportFileName(f.completeBaseName()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (const QString why = vb::NotARegularFileText(f.filePath()); !why.isEmpty())
            return why;
    }
    return QString();
}

const ReportEntry* ReportSource::find(const QString& name) const
{
    if (const ReportEntry* entry = findIn(m_reports, name))
        return entry;
    if (!m_singleFile)
        return nullptr;
    // A single export's subreports lie beside it, as Access exported them.
    if (!m_beside) {
        m_beside.emplace();
        readFolder(QFileInfo(m_path).absoluteDir(), *m_beside, nullptr);
        sortByName(*m_beside);
    }
    return findIn(*m_beside, name);
}

} // namespace msaccess
