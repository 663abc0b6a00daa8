#include "converter/StartSteps.h"

#include "common/access/PrintSettings.h"
#include "common/access/ReportSource.h"
#include "common/engine/EngineTypes.h"
#include "common/engine/PaperSizes.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportExpressionEvaluator.h"
#include "common/engine/ReportExpressionFunctions.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportSection.h"
#include "common/engine/ReportFile.h"
#include "common/utility/UtilityFiles.h"
#include "common/utility/UtilityText.h"
#include "common/vb/RegularFile.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "converter/Globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

namespace Start {
namespace {

// Item n of a split text; error 9 when the text has fewer.
QString item(const QStringList& items, int n)
{
    if (n < 0 || n >= items.size())
        throw vb::Error(9, QStringLiteral("Subscript out of range"));
    return items.at(n);
}

// Removes the report from the run's list of reports in progress when its
// conversion ends, however it ends.
class InProgress {
public:
    InProgress(ConversionRun& run, const QString& name) : m_run(run), m_name(name) { m_run.inProgress << m_name; }
    ~InProgress() { m_run.inProgress.removeLast(); }
    InProgress(const InProgress&) = delete;
    InProgress& operator=(const InProgress&) = delete;

private:
    ConversionRun& m_run;
    QString m_name;
};

QByteArray documentBytes(const pugi::xml_document& doc)
{
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

// The order of the control rows: by the text of "Section", then by "ZORDER"
// as a number. The order numbers count the report's controls, which may
// be more than a 16-bit integer holds: they are sorted as 32-bit numbers.
// A key whose column the result lacks is left out: no row has that cell
// (a result without rows has neither).
QString controlOrder(dao::Recordset& controls)
{
    bool section = false;
    bool order = false;
    for (int c = 0; c < controls.FieldCount(); ++c) {
        const QString name = controls.Fields(c).Name();
        section = section || name.compare(QLatin1String("Section"), Qt::CaseInsensitive) == 0;
        order = order || name.compare(QLatin1String("ZORDER"), Qt::CaseInsensitive) == 0;
    }
    QStringList keys;
    if (section)
        keys << QStringLiteral("Section");
    if (order)
        keys << QStringLiteral("CLng(ZORDER)");
    return keys.join(QStringLiteral(", "));
}

// A report without printer settings of its own (ownPrinter false) prints
// on the default printer: the attributes taken from the printer settings
// are left out, so that the engine's defaults apply.
void writeReportAttributes(WriterSteps& step, pugi::xml_node root, dao::Recordset& cells, bool ownPrinter,
                           const QStringList& dev, const QStringList& mip, const QString& targetFolder,
                           const QString& database, const QString& systemDb, const QString& user,
                           const QString& password, const QString& recordSource,
                           const QHash<QString, QString>& sharedPictureTexts)
{
    const auto cell = [&](const char* column) { return CellText(cells, QString::fromLatin1(column)); };
    const auto printerStep = [&](auto&& body) {
        if (ownPrinter)
            step(body);
    };
    step([&] { SetAttribute(root, "name", cell("ObjectName")); });
    step([&] { SetAttribute(root, "description", cell("ObjectName")); });
    step([&] { SetAttribute(root, "leftmargin", item(mip, 0)); });
    step([&] { SetAttribute(root, "rightmargin", item(mip, 2)); });
    step([&] { SetAttribute(root, "topmargin", item(mip, 1)); });
    step([&] { SetAttribute(root, "bottommargin", item(mip, 3)); });
    printerStep([&] { SetAttribute(root, "pageorientation", item(dev, 6)); });
    step([&] {
        if (ownPrinter) {
            SetPaperAttributes(root, dev);
        } else {
            SetInteger(root, "paperwidth", 0);
            SetInteger(root, "paperheight", 0);
        }
    });
    step([&] { SetAttribute(root, "pageheader", cell("PageHeader")); });
    step([&] { SetAttribute(root, "pagefooter", cell("PageFooter")); });
    printerStep([&] { SetAttribute(root, "printername", item(dev, 0)); });
    printerStep([&] { SetAttribute(root, "duplex", item(dev, 15)); });
    // A relative source (the window takes one) lies in the working folder,
    // as the target does: the report finds it from the target's folder.
    const auto fromWorkingFolder = [](const QString& path) {
        return path.isEmpty() || QDir::isAbsolutePath(path) ? path : QDir::cleanPath(QDir::current().absoluteFilePath(path));
    };
    step([&] { SetAttribute(root, "connect", converter::MakeRelativePath(targetFolder, fromWorkingFolder(database))); });
    step([&] { SetAttribute(root, "systemdb", converter::MakeRelativePath(targetFolder, fromWorkingFolder(systemDb))); });
    step([&] { SetAttribute(root, "user", UtilityGlobal::EncodeText(user)); });
    step([&] { SetAttribute(root, "password", UtilityGlobal::EncodeText(password)); });
    step([&] { SetAttribute(root, "recordsource", recordSource); });
    step([&] { SetBoolean(root, "pagedataonly", item(mip, 4) == QLatin1String("1")); });
    step([&] { SetInteger(root, "firstpagepapertray", 0); });
    printerStep([&] { SetAttribute(root, "papersource", item(dev, 12)); });
    step([&] { SetBoolean(root, "aligntogrid", true); });
    step([&] { SetBoolean(root, "showgrid", true); });
    step([&] { SetInteger(root, "alignment", 0); });
    step([&] { SetAttribute(root, "fontname", QStringLiteral("Tahoma")); });
    step([&] { SetInteger(root, "fontsize", 10); });
    step([&] { SetBoolean(root, "fontbold", false); });
    step([&] { SetBoolean(root, "fontitalic", false); });
    step([&] { SetBoolean(root, "fontunderline", false); });
    step([&] { SetAttribute(root, "pagecolumns", item(mip, 8)); });
    step([&] { SetAttribute(root, "columnspacing", item(mip, 9)); });
    step([&] { SetAttribute(root, "columnheight", item(mip, 6)); });
    step([&] { SetAttribute(root, "columnwidth", item(mip, 5)); });
    step([&] { SetAttribute(root, "columnlayout", item(mip, 11)); });
    step([&] { SetAttribute(root, "rowspacing", item(mip, 10)); });
    // A shared picture is embedded, or none: the engine's "picturetype" 2
    // is an expression.
    const auto shared = sharedPictureTexts.constFind(QStringLiteral("#REPORT#"));
    step([&] {
        SetAttribute(root, "picture",
                     shared != sharedPictureTexts.cend()
                         ? *shared
                         : LinkedFileText(targetFolder, QFileInfo(database).absolutePath(), cell("Picture")));
    });
    step([&] {
        if (shared != sharedPictureTexts.cend())
            SetInteger(root, "picturetype", 0);
        else
            SetAttribute(root, "picturetype", cell("PictureType"));
    });
    step([&] { SetAttribute(root, "picturetiling", cell("PictureTiling")); });
    step([&] {
        const QString mode = cell("PictureSizeMode");
        if (vb::IsNumeric(mode) && vb::CDbl(mode) == 3)
            SetInteger(root, "picturesizemode", 2);
        else
            SetAttribute(root, "picturesizemode", mode);
    });
    step([&] { SetAttribute(root, "picturealignment", cell("PictureAlignment")); });
    step([&] { SetAttribute(root, "picturepages", cell("PicturePages")); });
    step([&] { SetBoolean(root, "ignoreerrors", true); });
    step([&] { SetBoolean(root, "ignoreemptypages", false); });
}

// A write that fails says so where it happens, with the system's reason
// (a full disk, a quota) in the user's language.
[[noreturn]] void throwWriteFailure(const QSaveFile& file, const QString& reason)
{
    throw vb::Error(75, converter::LoadLangString(1600).arg(file.fileName(), reason));
}

void writeFile(QSaveFile& file, const QByteArray& bytes)
{
    QString reason;
    if (!engine::writeNewFile(file, bytes, reason))
        throwWriteFailure(file, reason);
}

void commit(QSaveFile& file)
{
    QString reason;
    if (!engine::commitNewFile(file, reason))
        throwWriteFailure(file, reason);
}

// What the engine will make of an expression of the report (that of the
// text box `self`, or of no control): a field name, and an expression it
// evaluates, are fine; a parse error fails on every record; the text boxes
// it names are followed to their values as a print follows them.
engine::expr::DataFreeVerdict expressionVerdict(const QVariant& valueSource, const engine::expr::ReferencedControl& self,
                                                const engine::expr::ControlLookup& controls)
{
    const QString source = valueSource.toString().trimmed();
    if (!source.startsWith(QLatin1Char('=')))
        return {};
    QString error;
    const std::shared_ptr<const engine::expr::Expression> parsed = engine::expr::Expression::parse(source, error);
    if (!parsed)
        return {engine::expr::DataFreeVerdict::Outcome::Fails, {error}};
    return engine::expr::judgeWithoutData(*parsed, self, controls);
}

// A text box of the report as the prediction follows a reference to it.
engine::expr::ReferencedControl referenced(const engine::ReportControl* control)
{
    if (!control || control->controlType() != engine::ControlTypeTextBox)
        return {};
    return {control, control->name(), control->GetProperty(QStringLiteral("ValueSource")).toString()};
}

// The text of id for an expression that will fail, or of mayId for one
// that may fail with the data; "" for one that will not.
QString verdictLine(const engine::expr::DataFreeVerdict& verdict, int id, int mayId, const QString& what,
                    const QString& reportName)
{
    using Outcome = engine::expr::DataFreeVerdict::Outcome;
    if (verdict.outcome == Outcome::Fine)
        return QString();
    return converter::LoadLangString(verdict.outcome == Outcome::Fails ? id : mayId)
        .arg(what, reportName, verdict.problems.join(QStringLiteral("; ")));
}

// Logs each control and group level of the converted report whose
// expression the engine cannot evaluate (a function it does not have, IIf
// with two arguments, a text added to a number), so that the user learns
// it before printing: "will" where it fails whatever the data, "may" where
// it fails only with some.
void noteExpressionsThatFail(converter::ConversionOwner& owner, const engine::Report& report, const QString& reportName)
{
    const QString valueSource = QStringLiteral("ValueSource");
    const engine::expr::ControlLookup controls = [&report](const QString& name) {
        return referenced(report.Controls()->Item(name));
    };
    for (const engine::ReportSection* section : *report.Sections()) {
        if (section->index() < engine::SectionFirstGroupHeader
            || section->index() >= engine::SectionFirstGroupHeader + engine::MaxGroupLevels)
            continue;
        const QVariant source = section->GetProperty(valueSource);
        if (const QString line = verdictLine(expressionVerdict(source, {}, controls), 1900, 7100, source.toString(), reportName);
            !line.isEmpty())
            owner.AddMsg(line);
    }
    const QString visible = QStringLiteral("Visible");
    for (const engine::ReportControl* control : *report.Controls()) {
        // A control that is not printed (hidden itself or in a hidden band)
        // shows nothing; its expression is still named, as one that cannot
        // be evaluated.
        const engine::ReportSection* section = report.Sections()->Item(control->sectionType());
        const bool shown = control->GetProperty(visible).toBool() && (!section || section->GetProperty(visible).toBool());
        if (const QString line = verdictLine(expressionVerdict(control->GetProperty(valueSource),
                                                               {control, control->name(), QString()}, controls),
                                             shown ? 1800 : 9100,
                                             shown ? 7000 : 9200, control->name(), reportName);
            !line.isEmpty())
            owner.AddMsg(line);
    }
}

// The further exports of the report's name in the source are left out:
// the log and the run's answer name each once.
void noteOtherExports(converter::ConversionOwner& owner, ConversionRun& run, msaccess::AccessApplication& access,
                      const QString& reportName)
{
    std::shared_ptr<msaccess::ReportSource> source;
    try {
        source = access.CurrentDb().Source();
    } catch (const std::exception&) {
        return; // without a source there is no other export to name
    }
    const msaccess::ReportEntry* entry = source ? source->find(reportName) : nullptr;
    if (!entry)
        return;
    for (const QString& other : entry->leftOut) {
        if (run.LeftOut(other))
            continue;
        owner.AddMsg(converter::LoadLangString(6600).arg(other, reportName, entry->path));
        run.NoteLeftOut(other, converter::LoadLangString(6700).arg(reportName, entry->path));
    }
}

QString entryPrefix(const QString& reportName)
{
    return QStringLiteral("'%1': ").arg(reportName);
}

} // namespace

namespace {

void setEntry(QList<std::pair<QString, QString>>& entries, const QString& name, const QString& reason)
{
    for (auto& entry : entries) {
        if (entry.first == name) {
            entry.second = reason;
            return;
        }
    }
    entries.append({name, reason});
}

} // namespace

void ConversionRun::NoteNotConverted(const QString& reportName, const QString& reason)
{
    if (!m_written.contains(reportName))
        setEntry(m_reports, reportName, reason);
}

void ConversionRun::NoteWritten(const QString& reportName, const QStringList& missingParts)
{
    m_written.insert(reportName);
    if (missingParts.isEmpty())
        m_reports.removeIf([&](const auto& entry) { return entry.first == reportName; });
    else
        setEntry(m_reports, reportName, missingParts.join(QStringLiteral(", ")));
}

void ConversionRun::NoteLeftOut(const QString& file, const QString& reason)
{
    if (!LeftOut(file))
        m_files.append({file, reason});
}

bool ConversionRun::LeftOut(const QString& file) const
{
    return std::any_of(m_files.begin(), m_files.end(), [&](const auto& entry) { return entry.first == file; });
}

QStringList ConversionRun::Failures() const
{
    QStringList entries;
    for (const auto& list : {&m_reports, &m_files})
        for (const auto& [name, reason] : *list)
            entries << entryPrefix(name) + reason;
    return entries;
}

void SetPaperAttributes(pugi::xml_node root, const QStringList& dev)
{
    if (dev.size() <= 7) {
        SetInteger(root, "paperwidth", 0);
        SetInteger(root, "paperheight", 0);
        item(dev, 7);
    }
    const double paper = vb::Val(dev.at(7));
    // Tenths of a millimetre as twips.
    const auto twips = [](const QString& tenths) { return float(vb::Val(tenths) * 1440.0 / 254.0); };
    const auto ownSize = [&](qint16 code) {
        SetInteger(root, "pagesize", code);
        SetSingle(root, "paperwidth", twips(item(dev, 9)));
        SetSingle(root, "paperheight", twips(item(dev, 8)));
    };
    const auto sized = [&] { return dev.size() > 9 && vb::Val(dev.at(8)) > 0 && vb::Val(dev.at(9)) > 0; };
    if (paper == 0 && sized()) {
        // Code 0 with a length and width is a paper of that size.
        ownSize(256);
    } else if (paper == 0) {
        // No paper chosen: the default paper, A4.
        SetInteger(root, "paperwidth", 0);
        SetInteger(root, "paperheight", 0);
        SetInteger(root, "pagesize", engine::DefaultPaperCode);
    } else if (paper <= 41) {
        SetInteger(root, "paperwidth", 0);
        SetInteger(root, "paperheight", 0);
        SetDouble(root, "pagesize", paper);
    } else if (paper == 256) {
        ownSize(256);
    } else if (paper == std::floor(paper) && paper <= 32767 && engine::paperSizeOfCode(int(paper))) {
        // A paper above 41 the engine knows prints on its own size.
        SetInteger(root, "paperwidth", 0);
        SetInteger(root, "paperheight", 0);
        SetInteger(root, "pagesize", qint32(paper));
    } else if (vb::Val(item(dev, 8)) > 0 && vb::Val(item(dev, 9)) > 0) {
        // A printer's own paper is the size the printer settings give it.
        ownSize(256);
    } else {
        // No size to print on: the engine prints on A4 and names the code.
        SetInteger(root, "paperwidth", 0);
        SetInteger(root, "paperheight", 0);
        SetInteger(root, "pagesize", qint32(std::clamp(paper, -2147483648.0, 2147483647.0)));
    }
}

QString RecordSourceText(const QString& recordSource)
{
    QString text = recordSource.trimmed();
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return text;
}

QString TargetFolder(const QString& targetDir)
{
    // A relative target is the working folder's (the window takes one).
    QString folder = targetDir.isEmpty()             ? UtilityGlobal::GetTempFolder()
                   : QDir::isRelativePath(targetDir) ? QDir::cleanPath(QDir::current().absoluteFilePath(targetDir))
                                                     : targetDir;
    folder += QLatin1Char('/');
    while (folder.contains(QLatin1String("//")))
        folder.replace(QLatin1String("//"), QLatin1String("/"));
    return folder;
}

namespace {

// The files a report is written to: its document (.tlp), the pictures beside
// it (.tlx) and the report file the engine makes of the two (.tlz).
struct ReportFiles {
    QString baseName;
    QString tlp;
    QString tlx;
    QString tlz;
};

ReportFiles reportFiles(const QString& folder, const QString& reportName)
{
    ReportFiles files;
    files.baseName = converter::MakeValidFileName(reportName);
    const QString base = folder + files.baseName;
    files.tlp = base + QStringLiteral(".tlp");
    files.tlx = base + QStringLiteral(".tlx");
    files.tlz = base + QStringLiteral(".tlz");
    return files;
}

// False when a file of this name was written for another report in this
// run: it stays, and the report is not converted. Names that differ only in
// case are two reports with two files.
bool baseNameFree(converter::ConversionOwner& owner, ConversionRun& run, const QString& reportName, const ReportFiles& files)
{
    if (const auto other = run.writtenBaseNames.constFind(files.baseName);
        other != run.writtenBaseNames.cend() && *other != reportName) {
        const QString reason = converter::LoadLangString(3400)
                                   .arg(files.baseName, *other);
        owner.AddMsg(converter::LoadLangString(2800).arg(reportName, reason));
        run.NoteNotConverted(reportName, reason);
        return false;
    }
    // Whoever looks for the report's file by its name is told where it went.
    if (files.baseName != reportName)
        owner.AddMsg(converter::LoadLangString(3500)
                         .arg(reportName, files.baseName + QStringLiteral(".tlz")));
    return true;
}

// The report's own attributes from its row of the work database, whose
// recordset is handed back open.
std::unique_ptr<dao::Recordset> writeReportElement(WriterSteps& step, pugi::xml_node root, dao::Database& workDb,
                                                   const msaccess::Report& report, const QString& reportName,
                                                   const QString& folder, const QString& database, const QString& systemDb,
                                                   const QString& user, const QString& password,
                                                   const QHash<QString, QString>& sharedPictureTexts)
{
    QString recordSource;
    step([&] { recordSource = RecordSourceText(report.RecordSource()); });

    std::unique_ptr<dao::Recordset> reportRows;
    QStringList dev;
    QStringList mip;
    bool ownPrinter = true;
    step([&] {
        reportRows = workDb.OpenCrosstab(1, reportName);
        reportRows->MoveFirst();
    });
    if (reportRows) {
        step([&] {
            const QString devMode = CellText(*reportRows, QStringLiteral("PrtDevMode"));
            ownPrinter = devMode != kNullText;
            if (ownPrinter)
                dev = devMode.split(QLatin1Char(';'));
        });
        step([&] { mip = CellText(*reportRows, QStringLiteral("PrtMip")).split(QLatin1Char(';')); });
        writeReportAttributes(step, root, *reportRows, ownPrinter, dev, mip, folder, database, systemDb, user,
                              password, recordSource, sharedPictureTexts);
    }
    return reportRows;
}

// The sections, group levels and controls from the work database. The
// controls that cannot be read or put in order leave the report without
// any: `failure` then says why, and the report is not written.
void writeBandsAndControls(converter::ConversionOwner& owner, WriterSteps& step, pugi::xml_node root,
                           dao::Database& workDb, const QString& reportName, ReportConversion& state, const QString& folder,
                           const QString& database, QString& failure)
{
    std::unique_ptr<dao::Recordset> sections;
    std::unique_ptr<dao::Recordset> groupLevels;
    std::unique_ptr<dao::Recordset> controls;
    step([&] { sections = workDb.OpenCrosstab(2, reportName); });
    step([&] { groupLevels = workDb.OpenCrosstab(3, reportName); });
    try {
        std::unique_ptr<dao::Recordset> unsorted = workDb.OpenCrosstab(4, reportName);
        unsorted->Sort = controlOrder(*unsorted);
        controls = unsorted->Sort.isEmpty() ? std::move(unsorted) : unsorted->OpenRecordset();
    } catch (const std::exception&) {
        failure = converter::LoadLangString(10500).arg(vb::caughtError(std::current_exception()).description());
        return;
    }
    if (sections)
        WriteSections(owner, groupLevels.get(), *sections, root, state.duplexPageBreakFound);
    if (controls)
        WriteControlElements(owner, *controls, root, state.oleObjects, state.oleObjectCount, folder,
                             QFileInfo(database).absolutePath(), state.sharedPictureTexts);
    for (auto* rows : {&controls, &groupLevels, &sections})
        if (*rows)
            step([&] { (*rows)->Close(); });
}

// Writes the document and its pictures; the new files replace the old ones
// only once the document is whole. True when the document is written; else
// `failure` says why.
bool saveDocument(converter::ConversionOwner& owner, WriterSteps& step, const pugi::xml_document& doc,
                  const ReportConversion& state, const ReportFiles& files, QString& failure)
{
    const bool hasPictures = !state.sideFile.isEmpty();
    // The new files are written beside their names and take them over; a
    // name held by a pipe or a device is left to it and named (a folder
    // refuses the new file with the system's reason).
    for (const QString& name : {files.tlp, files.tlx}) {
        if (const QString kind = vb::NotARegularFileText(name); !kind.isEmpty() && !QFileInfo(name).isDir()) {
            failure = kind;
            return false;
        }
    }
    bool saved = false;
    try {
        QSaveFile document(files.tlp);
        QSaveFile pictures(files.tlx);
        writeFile(document, documentBytes(doc));
        if (hasPictures)
            writeFile(pictures, state.sideFile);
        commit(document);
        saved = true;
        if (hasPictures)
            commit(pictures);
    } catch (const std::exception&) {
        const vb::Error error = vb::caughtError(std::current_exception());
        if (saved)
            owner.AddMsg(error.description()); // the pictures only: the report is still written
        else
            failure = error.description();
    }
    if (saved && !hasPictures && QFileInfo::exists(files.tlx))
        step([&] {
            if (!QFile::remove(files.tlx))
                throw vb::Error(75, QStringLiteral("Path/File access error: '%1'").arg(files.tlx));
        });
    return saved;
}

// Margins a settings file gave that leave no room on the page would keep
// the report from printing at all: the export's own (or Access's) stand in
// their place, and the log says so.
void fitMarginsFromSettings(converter::ConversionOwner& owner, engine::Report& converted, const msaccess::Report& source,
                            const QString& reportName)
{
    const QString settingsPath = source.MarginsSettingsPath();
    if (settingsPath.isEmpty())
        return;
    const engine::ReportRenderer::PageSetup setup = engine::ReportRenderer::pageSetupOf(converted);
    const QString error =
        engine::ReportRenderer::pageSetupError(setup.page, setup.left, setup.top, setup.right, setup.bottom);
    if (error.isEmpty())
        return;
    static const char* const kMargins[] = {"LeftMargin", "TopMargin", "RightMargin", "BottomMargin"};
    const std::array<qint32, 4> margins = source.ExportMargins();
    for (size_t i = 0; i < margins.size(); ++i)
        converted.SetProperty(QLatin1String(kMargins[i]), QVariant::fromValue<qint32>(margins[i]));
    owner.AddMsg(converter::LoadLangString(7700).arg(reportName, settingsPath, error));
}

// A converted report has no scale of its own: one the printer settings ask
// for (a ".pv" or the export's DEVMODE) is not kept, and the log says so.
void noteScale(converter::ConversionOwner& owner, const msaccess::Report& source, const QString& reportName)
{
    const QVariant devMode = source.PrtDevMode();
    if (vb::isNull(devMode))
        return;
    const std::optional<qint16> scale = msaccess::printScale(devMode.toByteArray());
    // A scale of 0 or below is none a printer applies (some drivers leave 0).
    if (!scale || *scale == 100 || *scale <= 0)
        return;
    const QString from = source.ScaleSettingsPath().isEmpty() ? source.Path() : source.ScaleSettingsPath();
    owner.AddMsg(converter::LoadLangString(9500).arg(reportName, from, QString::number(*scale)));
}

// What the engine will leave out when it prints the report is known now:
// the log and the run's answer name it (a report that prints no page, or
// the controls that start beyond its paper).
void notePrintFit(converter::ConversionOwner& owner, ReportConversion& state, const engine::Report& converted)
{
    // A paper of no known size prints on A4, as the engine says when it prints.
    if (const std::optional<int> paper = converted.unknownPaperCode())
        owner.AddMsg(converter::LoadLangString(9600).arg(state.reportName, QString::number(*paper)));
    const engine::ReportRenderer::PrintFit fit = engine::ReportRenderer::printFit(converted);
    if (!fit.pageError.isEmpty()) {
        owner.AddMsg(converter::LoadLangString(7800).arg(state.reportName, fit.pageError));
        state.missingParts << fit.pageError;
    } else if (!fit.controlsLeftOut.isEmpty()) {
        const QString count = QString::number(fit.controlsLeftOut.size());
        owner.AddMsg(converter::LoadLangString(7900).arg(state.reportName, count,
                                                       fit.controlsLeftOut.join(QStringLiteral(", "))));
        state.missingParts << converter::LoadLangString(8000).arg(count);
    }
}

// The engine reads the document and saves it as the report file; else
// `failure` says why, and what was written for the report goes when the run
// is done with it (its document can still be read till then).
void makeReportFile(converter::ConversionOwner& owner, ConversionRun& run, ReportConversion& state,
                    const msaccess::Report& source, const ReportFiles& files, engine::ReportEngine* reportEngine,
                    QString& failure)
{
    // The engine's reason reaches the log, never a message window.
    QString engineError;
    const auto takeError = [&](qint32, const QString& description) { engineError = description; };
    const QMetaObject::Connection opening =
        QObject::connect(reportEngine, &engine::ReportEngine::Error, reportEngine, takeError);
    engine::Report* converted = reportEngine->OpenReport(files.tlp);
    QObject::disconnect(opening);
    bool written = false;
    if (converted) {
        fitMarginsFromSettings(owner, *converted, source, state.reportName);
        notePrintFit(owner, state, *converted);
        const QMetaObject::Connection saving =
            QObject::connect(converted, &engine::Report::Error, reportEngine, takeError);
        // A folder, a pipe or a device in the report file's way is named,
        // and left as it is.
        if (const QString kind = vb::NotARegularFileText(files.tlz); !kind.isEmpty() && !QFileInfo(files.tlz).isDir())
            engineError = kind;
        else
            written = converted->Save(files.tlz);
        QObject::disconnect(saving);
        if (written) {
            QFile::remove(files.tlp);
            run.NoteWritten(state.reportName, state.missingParts);
            noteExpressionsThatFail(owner, *converted, state.reportName);
        }
        reportEngine->CloseReport(converted);
    }
    if (!written)
        failure = engineError.isEmpty() ? converter::LoadLangString(3600).arg(files.tlz) : engineError;
    if (!failure.isEmpty()) {
        run.strayFiles << files.tlp;
        if (!state.sideFile.isEmpty())
            run.strayFiles << files.tlx;
    }
}

} // namespace

void ConvertReport(converter::ConversionOwner& owner, ConversionRun& run, msaccess::AccessApplication& access,
                   const msaccess::Report& report, dao::Database& workDb, const QString& database,
                   const QString& systemDb, const QString& user, const QString& password, const QString& targetDir)
{
    WriterSteps step(owner, false);
    ScaleForm scale;
    ReportConversion state;
    state.run = &run;
    state.scale = &scale;
    state.owner = &owner;
    step([&] { state.databaseFolder = QFileInfo(access.CurrentDb().Name()).absolutePath(); });

    const QString reportName = report.Name().trimmed();
    state.reportName = reportName;
    state.exportPath = report.Path();
    const QString folder = TargetFolder(targetDir);
    const ReportFiles files = reportFiles(folder, reportName);
    if (!baseNameFree(owner, run, reportName, files))
        return;
    const InProgress inProgress(run, reportName.toUpper());
    noteOtherExports(owner, run, access, reportName);
    // Print settings beside the export that cannot be read leave Access's
    // defaults in their place.
    for (const msaccess::Report::PrintSettingsFile& settings : report.PrintSettingsFiles()) {
        if (settings.problem.isEmpty())
            continue;
        // The reason stands inside a sentence: without its own full stop.
        QString problem = settings.problem;
        if (problem.endsWith(QLatin1Char('.')))
            problem.chop(1);
        owner.AddMsg(converter::LoadLangString(6500).arg(reportName, settings.path, problem));
    }
    noteScale(owner, report, reportName);

    step([&] { state.oleObjects.assign(report.Controls().size() + 1, OleObjectEntry()); });
    state.oleObjectCount = 0;

    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("report");

    ExtractReportDefinition(owner, state, access, workDb, report, database, systemDb, user, password, targetDir);
    std::unique_ptr<dao::Recordset> reportRows =
        writeReportElement(step, root, workDb, report, reportName, folder, database, systemDb, user, password,
                           state.sharedPictureTexts);
    QString failure; // why the report file was not written
    writeBandsAndControls(owner, step, root, workDb, reportName, state, folder, database, failure);

    const bool saved = failure.isEmpty() && saveDocument(owner, step, doc, state, files, failure);
    if (saved)
        run.writtenBaseNames.insert(files.baseName, reportName);

    // From here on failures pass without a message.
    try {
        if (reportRows)
            reportRows->Close();
    } catch (const std::exception&) {
        vb::ResumeNext(QStringLiteral("Start.ConvertReport")).handleCaught();
    }
    engine::ReportEngine* reportEngine = engine::ReportEngine::instance();
    if (saved)
        makeReportFile(owner, run, state, report, files, reportEngine, failure);
    if (!failure.isEmpty()) {
        owner.AddMsg(converter::LoadLangString(3700).arg(reportName, failure));
        run.NoteNotConverted(reportName, failure);
    }
    reportEngine->Shutdown();
}

} // namespace Start
