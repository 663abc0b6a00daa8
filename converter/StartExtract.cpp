/*
 * Writes a report's definition into a work table, one row per property: type 1 for the report, 2
 * for a section, 3 for a group level and 4 for a control, each row keyed by the report's trimmed
 * name. ExtractReportDefinition runs its steps in a fixed order: delete the report's older rows,
 * open the table, write the report rows, extract the report picture, then write the section rows
 * and the group-level rows. If one of those steps fails with a listed error number, a message is
 * added and no control rows are written. Control rows come last, and any failure among them is
 * skipped; along the way they extract pictures and OLE objects and hand subreports to
 * ConvertReport. Every row is written through the single recordset that Extraction holds.
 */
#include "converter/Start.h"

#include "common/access/AccessErrors.h"
#include "common/vb/ResumeNext.h"
#include "converter/Globals.h"

#include <QSet>

#include <array>

namespace Start {

QString UserAbortText()
{
    return converter::LoadLangString(10000);
}

namespace {

// Errors that end the extraction of a report at once.
constexpr std::array<int, 8> kFatalErrors{91, 429, 432, 2451, 2486, 3265, 3420, 7952};

// A linear search over the eight numbers; any other number, 0 included, returns false, so step
// skips that failure.
bool isFatal(int number)
{
    return std::find(kFatalErrors.begin(), kFatalErrors.end(), number) != kFatalErrors.end();
}

// Only report properties whose trimmed, upper-cased name is in this set get a row; "TAG" also
// appears among the section names.
const QSet<QString>& reportNames()
{
    static const QSet<QString> names{"PAGEFOOTER",    "PAGEHEADER",      "PRTDEVMODE",       "PRTMIP",
                                     "TAG",           "WIDTH",           "PICTURE",          "PICTURETYPE",
                                     "PICTURETILING", "PICTURESIZEMODE", "PICTUREALIGNMENT", "PICTUREPAGES"};
    return names;
}

// Filters the properties of sections, and also of group levels, which additionally admit
// CONTROLSOURCE.
const QSet<QString>& sectionNames()
{
    static const QSet<QString> names{"BACKCOLOR",     "CANGROW",       "CANSHRINK", "FORCENEWPAGE",
                                     "GROUPON",       "GROUPFOOTER",   "GROUPHEADER", "GROUPINTERVAL",
                                     "HEIGHT",        "KEEPTOGETHER",  "NEWROWORCOL", "REPEATSECTION",
                                     "SORTORDER",     "SPECIALEFFECT", "VISIBLE",   "TAG"};
    return names;
}

// The names an Access kind outside the converter's own list gets rows for.
const QSet<QString>& otherControlNames()
{
    static const QSet<QString> names{
        "AUTORESIZE", "BACKCOLOR",      "BACKSTYLE",     "BORDERCOLOR", "BORDERSTYLE",   "BORDERWIDTH",
        "CANGROW",    "CANSHRINK",      "CAPTION",       "CONTROLSOURCE", "CONTROLTYPE", "DECIMALPLACES",
        "FONTBOLD",   "FONTITALIC",     "FONTNAME",      "FONTSIZE",    "FONTUNDERLINE", "FONTWEIGHT",
        "FORECOLOR",  "FORMAT",         "HEIGHT",        "HIDEDUPLICATES", "LEFT",       "LINESLANT",
        "NAME",       "PICTURE",        "PICTUREALIGNMENT", "PICTURETILING", "PICTURETYPE", "RUNNINGSUM",
        "SIZEMODE",   "SOURCEDOC",      "SPECIALEFFECT", "TAG",         "TEXTALIGN",     "TEXTCOLOR",
        "TOP",        "VISIBLE",        "WIDTH"};
    return names;
}

// These kinds get a row for every property; kind 114 is handled before this test, and any other
// kind gets only the names in otherControlNames plus a message.
bool isListedKind(int type)
{
    switch (type) {
    case 100: case 101: case 102: case 103: case 105: case 106: case 107: case 109: case 112: case 118:
        return true;
    default:
        return false;
    }
}

// For example, " Width " becomes "WIDTH", so the name sets match regardless of case and
// surrounding spaces.
QString key(const QString& name)
{
    return name.trimmed().toUpper();
}

// Thrown to end the extraction after one of the fatal errors.
struct FatalStop {
    vb::Error error;
};

// Holds references to the owner, the conversion state, Access, the work database and the report,
// and owns none of them; the only thing it owns is the recordset in m_rows.
class Extraction {
public:
    Extraction(converter::ConversionOwner& owner, ReportConversion& state, msaccess::AccessApplication& access,
               dao::Database& workDb, const msaccess::Report& report)
        : m_owner(owner), m_state(state), m_access(access), m_workDb(workDb), m_report(report),
          m_reportName(report.Name().trimmed())
    {
    }

    // A step of the report, section and group-level rows: a failure is
    // skipped unless its number is one that ends the extraction.
    template <typename Step>
    void step(Step&& body)
    {
        try {
            body();
        } catch (const std::exception&) {
            // The caught exception is turned into an error number; a fatal number leaves the whole
            // sequence through FatalStop, and any other number lets the loop continue with its
            // next property.
            const vb::Error error = vb::caughtError(std::current_exception());
            if (isFatal(error.number()))
                throw FatalStop{error};
        }
    }

    // A step of the control rows: every failure is skipped, and logged.
    template <typename Step>
    static void controlStep(Step&& body)
    {
        vb::ResumeNext(QStringLiteral("Start.ExtractControls"))(std::forward<Step>(body));
    }

    // If this step fails without a fatal number, m_rows stays empty and every later addRow raises
    // errObjectNotSet, which each step then judges by its number.
    void openTable() { m_rows = m_workDb.OpenRecordset(dao::kWorkTable, dao::dbOpenDynaset); }

    void addRow(const QString& object, int type, const QString& name, const QVariant& value,
                const QVariant& binary = QVariant())
    {
        if (!m_rows)
            msaccess::raise(msaccess::errObjectNotSet,
                            QStringLiteral("Object variable or With block variable not set"));
        // Each row is its own AddNew/Update pair, so a failure in one row leaves the rows before
        // it stored.
        m_rows->AddNew();
        m_rows->Fields(QStringLiteral("ReportName")).setValue(m_reportName);
        m_rows->Fields(QStringLiteral("ObjectName")).setValue(object);
        // Stored as a 16-bit integer: 1 report, 2 section, 3 group level, 4 control.
        m_rows->Fields(QStringLiteral("PropertyType")).setValue(QVariant::fromValue(qint16(type)));
        m_rows->Fields(QStringLiteral("PropertyName")).setValue(name);
        m_rows->Fields(QStringLiteral("PropertyValue")).setValue(value);
        // Only the OLEData row passes binary data; every other row leaves PropertyBinary
        // untouched.
        if (binary.isValid())
            m_rows->Fields(QStringLiteral("PropertyBinary")).setValue(binary);
        m_rows->Update();
    }

    void closeTable()
    {
        if (m_rows)
            m_rows->Close();
        // Reached only when Close succeeds; if Close throws, the recordset is freed when the
        // Extraction object is destroyed.
        m_rows.reset();
    }
    // Drops the recordset without calling Close; used after a fatal stop.
    void releaseTable() { m_rows.reset(); }

    void reportRows()
    {
        for (const msaccess::Property& p : m_report.Properties()) {
            const QString upper = key(p.Name);
            if (!reportNames().contains(upper))
                continue;
            // PrtDevMode and PrtMip are read inside the step for every listed property, so a
            // failure reading either one is judged by isFatal even for a row that does not use it.
            step([&] {
                QString value;
                const QVariant devMode = m_report.PrtDevMode();
                const QVariant mip = m_report.PrtMip();
                // A null value is written as kNullText; a non-null one is converted to text by
                // PrtDevModeText or PrtMipText.
                if (upper == QLatin1String("PRTDEVMODE"))
                    value = vb::isNull(devMode) ? kNullText
                                                : PrtDevModeText(devMode.toByteArray(), m_report.PrtDevNames());
                else if (upper == QLatin1String("PRTMIP"))
                    value = vb::isNull(mip) ? kNullText : PrtMipText(mip.toByteArray());
                else
                    value = EncodeValue(p.Value);
                addRow(m_reportName, 1, p.Name.trimmed(), value);
            });
        }
    }

    void sectionRows()
    {
        // Section indexes 0 to 24 are probed and absent ones are skipped; each present section
        // gets an "Index" row first, then its listed properties.
        for (int index = 0; index <= 24; ++index) {
            if (!m_report.HasSection(index))
                continue;
            const msaccess::Section& section = m_report.Section(index);
            const QString name = section.Name().trimmed();
            step([&] { addRow(name, 2, QStringLiteral("Index"), QString::number(index)); });
            for (const msaccess::Property& p : section.Properties()) {
                const QString upper = key(p.Name);
                if (!sectionNames().contains(upper))
                    continue;
                step([&] {
                    // KEEPTOGETHER is written as "KeepSectionTogether"; every other name keeps its
                    // trimmed original spelling.
                    addRow(name, 2,
                           upper == QLatin1String("KEEPTOGETHER") ? QStringLiteral("KeepSectionTogether")
                                                                    : p.Name.trimmed(),
                           EncodeValue(p.Value));
                });
            }
        }
    }

    void groupLevelRows()
    {
        // At most ten levels, named GroupLevel0 to GroupLevel9; a report with three levels stops
        // at GroupLevel2.
        for (int index = 0; index <= 9 && index < m_report.GroupLevelCount(); ++index) {
            const msaccess::GroupLevel& level = m_report.GroupLevel(index);
            const QString name = QStringLiteral("GroupLevel%1").arg(index);
            step([&] { addRow(name, 3, QStringLiteral("Index"), QString::number(index)); });
            for (const msaccess::Property& p : level.Properties()) {
                const QString upper = key(p.Name);
                if (!sectionNames().contains(upper) && upper != QLatin1String("CONTROLSOURCE"))
                    continue;
                step([&] { addRow(name, 3, p.Name.trimmed(), EncodeValue(p.Value)); });
            }
        }
    }

    // A property row of a control: SizeMode 3 is stored as 2, a
    // subreport's SourceObject as its file name and ".TLP".
    void controlRow(const msaccess::Control& control, const QString& object, const msaccess::Property& p,
                    const QString& subreportFile)
    {
        controlStep([&] {
            const QString name = p.Name.trimmed();
            QVariant value;
            try {
                // A SizeMode of 3 becomes "2", while 1 stays "1"; if vb::CInt fails, the catch
                // below applies.
                if (key(name) == QLatin1String("SIZEMODE")) {
                    const qint16 mode = vb::CInt(p.Value);
                    value = QString::number(mode == 3 ? 2 : mode);
                } else if (control.ControlType() == 112 && name == QLatin1String("SourceObject")) {
                    value = subreportFile + QStringLiteral(".TLP");
                } else {
                    value = EncodeValue(p.Value);
                }
            } catch (const vb::Error&) {
                value = vb::Null(); // the row is still saved, without a value
            }
            // Reached after a failed conversion as well, with a null value.
            addRow(object, 4, name, value);
        });
    }

    void controlRows(const QString& database, const QString& systemDb, const QString& user,
                     const QString& password, const QString& targetDir)
    {
        // Counts only the controls that pass the test below, and is incremented before the ZORDER
        // row, so the first kept control gets "1"; a duplex page break still uses up a number
        // before it is skipped.
        int order = 0;
        for (const msaccess::Control& control : m_report.Controls()) {
            const int type = control.ControlType();
            if (type == 114 && control.OLEType() == 3)
                continue; // an object frame without an object
            const QString object = control.Name().trimmed();
            ++order;
            controlStep([&] { addRow(object, 4, QStringLiteral("ZORDER"), QString::number(order)); });
            // An object frame gets all its property rows, an OLEData row carrying the binary data,
            // and then its picture through ConvertOleObject.
            if (type == 114) {
                for (const msaccess::Property& p : control.Properties())
                    controlRow(control, object, p, QString());
                controlStep([&] { addRow(object, 4, QStringLiteral("OLEData"), kBinaryText, control.OleData()); });
                ConvertOleObject(m_state, m_access, control);
            } else if (isListedKind(type)) {
                // For the duplex page break, only the flag and the ZORDER row already written
                // remain; it gets no property rows.
                if (type == 118 && control.Name() == kDuplexPageBreak) {
                    m_state.duplexPageBreakFound = true;
                    continue;
                }
                QString subreportName;
                QString subreportFile;
                if (type == 112) {
                    subreportName = control.SourceObject();
                    // Everything up to and including the first dot is dropped, so "Report.Sales"
                    // gives "Sales"; a name without a dot is kept whole.
                    const qsizetype dot = subreportName.indexOf(QLatin1Char('.'));
                    if (dot >= 0)
                        subreportName = subreportName.mid(dot + 1);
                    subreportFile = converter::MakeValidFileName(subreportName);
                }
                for (const msaccess::Property& p : control.Properties())
                    controlRow(control, object, p, subreportFile);
                if (type == 103)
                    ExtractControlPicture(m_state, m_access, control);
                // Called outside controlStep, so an error that convertSubreport rethrows leaves
                // controlRows.
                if (type == 112)
                    convertSubreport(subreportName, subreportFile, database, systemDb, user, password, targetDir);
            } else {
                for (const msaccess::Property& p : control.Properties()) {
                    if (otherControlNames().contains(key(p.Name)))
                        controlRow(control, object, p, QString());
                }
                // Its rows carry no section, so the report will not show it.
                m_owner.AddMsg(converter::LoadLangString(3800)
                                   .arg(m_reportName, object, control.Kind()));
            }
        }
    }

    void convertSubreport(const QString& name, const QString& file, const QString& database,
                          const QString& systemDb, const QString& user, const QString& password,
                          const QString& targetDir)
    {
        std::shared_ptr<msaccess::Report> subreport;
        QString missing;
        // OpenReport in design view must succeed before Reports(name) can return the subreport.
        try {
            m_access.DoCmd().OpenReport(name, msaccess::acViewDesign);
            subreport = m_access.Reports(name);
        } catch (const std::exception&) {
            const vb::Error error = vb::caughtError(std::current_exception());
            // Esc heard while its export is read ends the run, as it does in
            // the reading of the report itself: the subreport is not missing.
            if (error.number() == 18)
                throw;
            missing = error.description();
        }
        // If Reports returned nothing without throwing, missing is empty and the message carries
        // no reason.
        if (!subreport) {
            // The report still prints, but without this part: say so.
            m_owner.AddMsg(converter::LoadLangString(3900)
                               .arg(m_reportName, name, missing));
            m_state.missingParts << converter::LoadLangString(4000).arg(name);
            return;
        }
        ConversionRun& run = *m_state.run;
        const QString upper = subreport->Name().trimmed().toUpper();
        // inProgress holds upper-case names; with ["A","B","C"] and subreport "B", path becomes B
        // -> C -> B, which is reported, and the subreport is not converted again.
        const qsizetype at = run.inProgress.indexOf(upper);
        if (at >= 0) {
            QStringList path = run.inProgress.mid(at);
            path << upper;
            m_owner.AddMsg(QStringLiteral(" -> ") + converter::LoadLangString(4100)
                               .arg(file, path.join(QStringLiteral(" -> "))));
            return;
        }
        m_owner.AddMsg(QStringLiteral(" -> ") + converter::LoadLangString(4200).arg(file));
        // The subreport is converted with the same run, Access and work database as its parent.
        ConvertReport(m_owner, run, m_access, *subreport, m_workDb, database, systemDb, user, password, targetDir);
        converter::NoteSubReport(m_owner, file);
        // Its file is not in the target: the report prints without it.
        if (!run.Written(subreport->Name().trimmed())) {
            m_owner.AddMsg(converter::LoadLangString(6900).arg(m_reportName, name));
            m_state.missingParts << converter::LoadLangString(4000).arg(name);
        }
    }

    const QString& reportName() const { return m_reportName; }

private:
    converter::ConversionOwner& m_owner;
    ReportConversion& m_state;
    msaccess::AccessApplication& m_access;
    dao::Database& m_workDb;
    const msaccess::Report& m_report;
    QString m_reportName;
    // Empty until openTable succeeds, and empty again after closeTable or releaseTable.
    std::unique_ptr<dao::Recordset> m_rows;
};

} // namespace

void ExtractReportDefinition(converter::ConversionOwner& owner, ReportConversion& state,
                             msaccess::AccessApplication& access, dao::Database& workDb,
                             const msaccess::Report& report, const QString& database, const QString& systemDb,
                             const QString& user, const QString& password, const QString& targetDir)
{
    // Reset for each report; only controlRows sets it.
    state.duplexPageBreakFound = false;
    Extraction extraction(owner, state, access, workDb, report);
    try {
        // Older rows of the same report; the name is bound, never spliced in.
        extraction.step([&] { workDb.DeleteReportRows(report.Name()); });
        extraction.step([&] { extraction.openTable(); });
        extraction.reportRows();
        // Called directly rather than inside a step, so isFatal never judges its failures.
        ExtractPicture(state, access, report);
        extraction.sectionRows();
        extraction.groupLevelRows();
    } catch (const FatalStop& stop) {
        extraction.releaseTable();
        // Message 4300 takes the error number, then the report name and the description; the
        // return skips all control rows.
        owner.AddMsg(converter::LoadLangString(4300)
                         .arg(stop.error.number())
                         .arg(extraction.reportName(), stop.error.description()));
        return;
    }
    extraction.controlRows(database, systemDb, user, password, targetDir);
    // A failure to close the table is skipped like any control step.
    Extraction::controlStep([&] { extraction.closeTable(); });
}

} // namespace Start
