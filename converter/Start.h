#pragma once
// The conversion core (module Start): one Access report, open in design
// view, becomes its report definition (".tlp"), its picture side file
// (".tlx") and, through the report engine, its report file (".tlz").
//
//  - ExtractReportDefinition copies the report's chosen properties into the
//    work table tblSysReportDef and converts each subreport on the way;
//  - ExtractPicture and ConvertOleObject add the pictures to the side file;
//  - the section and control writers build the document's elements from the
//    crosstabs of the work table;
//  - ConvertReport drives one conversion.
//
// Failing steps go to the owner's AddMsg and the conversion goes on.

#include "common/access/AccessApplication.h"
#include "common/access/Dao.h"
#include "converter/ConversionOwner.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace Start {

// ---- texts of the extraction ----

inline const QString kNullText = QStringLiteral("#NULL#");
inline const QString kBinaryText = QStringLiteral("#BINARY DATA#");
inline const QString kDuplexPageBreak = QStringLiteral("SeiteFuerDuplex");
// What a run stopped by the user says, in the user's language.
QString UserAbortText();

// The 26 items of a DEVMODE (ANSI form) joined by ";". The printer name is
// left empty when byte 12 of devNames is not 0; a Null devNames counts as
// unreadable, which keeps the name. Fields beyond the given bytes are 0 or
// empty.
QString PrtDevModeText(const QByteArray& devMode, const QVariant& devNames);
// The 14 signed numbers of a PrtMip joined by ";".
QString PrtMipText(const QByteArray& mip);
// A property value as the work table stores it: Null "#NULL#", Booleans
// "True"/"False", numbers in decimal with a full stop whatever the locale,
// texts unchanged.
QString EncodeValue(const QVariant& value);

// ---- typed attribute values of the document ----

// An attribute keeps the place where it was first set; a second set
// replaces its value there.
void SetAttribute(pugi::xml_node element, const char* name, const QString& text);
void SetBoolean(pugi::xml_node element, const char* name, bool value);
void SetInteger(pugi::xml_node element, const char* name, qint32 value);
// The fewest digits that read back to the same float or double.
void SetSingle(pugi::xml_node element, const char* name, float value);
void SetDouble(pugi::xml_node element, const char* name, double value);
QString SingleText(float value);
QString DoubleText(double value);

// ---- the hidden picture window frmScale ----

// Holds the picture of a copy (imgControl) or of a pasted or linked OLE
// object (oleObject) and saves it as a PNG file. Nothing is shown.
class ScaleForm {
public:
    struct ImageControl {
        QImage Picture;
    } imgControl;

    class OleContainer {
    public:
        // Takes the slot's object (or picture); error 31028 when the object
        // cannot be rendered (its server application cannot be started).
        void Paste(const msaccess::PictureSlot& slot);
        // Links to a file read as an image; error 31028 when it is none.
        void CreateLink(const QString& path);
        void Clear();
        bool AppIsRunning() const { return m_running; }
        void SetAppIsRunning(bool on) { m_running = on; }
        const QImage& Picture() const { return m_picture; }

    private:
        QImage m_picture;
        bool m_running = false;
    } oleObject;
};

// Saves a picture as a PNG file; error 481 (the picture cannot be read) for none, 75
// when the file cannot be written.
void SavePicture(const QImage& picture, const QString& path);
// The bytes of a temporary picture file SavePicture wrote, which is then
// deleted. A missing file gives no bytes; one that is no regular file or
// is larger than a report's picture can be (engine::MaxPictureBytes) is
// not read: no bytes, and why names the file and what it is.
QByteArray TakePictureFile(const QString& path, QString& why);

// ---- state of one conversion ----

struct OleObjectEntry {
    int OleId = 0;
    QString ControlName;
    // The object could not be shown (its server cannot run): the log says
    // the report is made without it, so its control is not written either.
    bool LeftOut = false;
};

class ConversionRun;

// What belongs to one report's conversion; a subreport's has its own.
struct ReportConversion {
    ConversionRun* run = nullptr;
    QByteArray sideFile;                    // the records of the PictureSideFile
    std::vector<OleObjectEntry> oleObjects; // the OleObjectList, index 0 unused
    int oleObjectCount = 0;
    bool duplexPageBreakFound = false;
    ScaleForm* scale = nullptr;             // frmScale while loaded
    QString databaseFolder;                 // resolves relative linked files
    converter::ConversionOwner* owner = nullptr; // told of problems when nobody watches
    QString reportName;
    // What the report prints without: its subreports that are not in the
    // target ("der Unterbericht 'X' fehlt").
    QStringList missingParts;
    // The export the report is read from: shared images lie in the folder
    // "images" of its layout.
    QString exportPath;
    // Shared images (Access's "PictureType" 2) by lower-case name -> their
    // picture file, read at the first one asked for.
    std::optional<QHash<QString, QString>> sharedImages;
    // The "picture" written for the report ("#REPORT#") and each control
    // (trimmed name) whose picture is shared: embedded in the side file
    // ("picturetype" 0) under its name, or "" when it is not found, since
    // the engine's "picturetype" 2 is an expression; and "" for a linked
    // file that cannot be shown.
    QHash<QString, QString> sharedPictureTexts;
};

// What one conversion run keeps across its reports: the reports being
// converted (outermost first), the base names written so far and what the
// run tells its caller it did not (fully) convert.
class ConversionRun {
public:
    QStringList inProgress;
    QHash<QString, QString> writtenBaseNames; // base name -> report name

    // The report's file was not written: its entry says why, replacing what
    // an earlier conversion of it in this run said, unless its file was
    // written earlier in this run (a subreport converted again on its own).
    void NoteNotConverted(const QString& reportName, const QString& reason);
    // The report's file is written; the parts it lacks (its subreports
    // that are not in the target) are its entry now, none removes it.
    void NoteWritten(const QString& reportName, const QStringList& missingParts);
    bool Written(const QString& reportName) const { return m_written.contains(reportName); }
    // A file of the source the run leaves out, once.
    void NoteLeftOut(const QString& file, const QString& reason);
    bool LeftOut(const QString& file) const;
    // One entry "'name': reason" per report (subreports included) whose
    // report file was not written or lacks a part, then one per file left
    // out, so that the run can tell its caller; each name once.
    QStringList Failures() const;

    // Files written for a report whose report file the engine refused; the
    // run removes them once it is done with the report.
    QStringList strayFiles;

private:
    QList<std::pair<QString, QString>> m_reports; // report -> reasons
    QList<std::pair<QString, QString>> m_files;   // file left out -> reason
    QSet<QString> m_written;
};

// ---- the operations ----

void ExtractReportDefinition(converter::ConversionOwner& owner, ReportConversion& state,
                             msaccess::AccessApplication& access, dao::Database& workDb,
                             const msaccess::Report& report, const QString& database, const QString& systemDb,
                             const QString& user, const QString& password, const QString& targetDir);

// The report's picture, by the rules of an image control's: the
// "#REPORT#" record of an embedded or shared one, a linked file that
// cannot be shown is named.
void ExtractPicture(ReportConversion& state, msaccess::AccessApplication& access, const msaccess::Report& report);
// The record of an image control's embedded picture, named by the control,
// or of its shared image from the layout's "images" folder; a linked file
// that cannot be shown and a shared image that is not there are logged.
void ExtractControlPicture(ReportConversion& state, msaccess::AccessApplication& access,
                           const msaccess::Control& control);
// The list entry and the record of one unbound object frame.
void ConvertOleObject(ReportConversion& state, msaccess::AccessApplication& access,
                      const msaccess::Control& control);
// One side-file record: name length, name (as engine::sideFileNameBytes
// writes it), data length (most significant byte first), data. False (nothing appended) for a name
// longer than 255 bytes.
bool AppendSideFileRecord(QByteArray& sideFile, const QString& name, const QByteArray& data);

// A linked file's path as the export names it, resolved as Access resolves
// it: a relative path against the folder of the source database ("\\" read
// as "/"), spelt as the file system spells it where its letters differ
// only in their composed or decomposed form; a path on a Windows drive or
// share stays as written.
QString ResolveLinkedFile(const QString& sourceFolder, const QString& path);
// The text a report file keeps for a linked picture or document: the
// resolved path relative to the target folder, so that the engine finds the
// file the export named; a Windows path stays as written. A value that
// names no picture (empty, or Access's "(none)") is written empty.
QString LinkedFileText(const QString& targetFolder, const QString& sourceFolder, const QString& path);

// Access section number -> section type; other numbers 0.
qint16 MapSectionNumber(qint16 accessSection);

// One `section` element from the current group-level row and the section
// rows.
void WriteSectionElement(converter::ConversionOwner& owner, dao::Recordset* groupLevels, dao::Recordset& sections,
                         pugi::xml_node report, qint16 sectionType, qint16 accessSection, bool groupSection,
                         bool header, bool duplexPageBreakFound);
// The section sequence: report header, page header, group headers, detail,
// group footers, page footer, report footer.
void WriteSections(converter::ConversionOwner& owner, dao::Recordset* groupLevels, dao::Recordset& sections,
                   pugi::xml_node report, bool duplexPageBreakFound);

// Linked pictures and documents are resolved against sourceFolder, the
// folder of the source database (ResolveLinkedFile).
void WriteControlElements(converter::ConversionOwner& owner, dao::Recordset& controls, pugi::xml_node report,
                          const std::vector<OleObjectEntry>& oleObjects, int oleObjectCount,
                          const QString& targetFolder, const QString& sourceFolder,
                          const QHash<QString, QString>& sharedPictureTexts);
// The longest control source that is rewritten for the engine: real ones
// are a few hundred characters; a longer one is kept as written.
constexpr qsizetype kMaxControlSourceLength = qsizetype(1) << 20;
// An expression ("=...") with its texts in single quotes written in the
// engine's double quotes ('it''s "x"' -> "it's ""x"""); texts in double
// quotes and names in brackets stay; a field name is returned as it is.
QString EngineQuotes(const QString& text);
// "=[A] Is Null" -> "=IsNull([A])"; see the control writer.
QString RewriteNullTests(const QString& text);

// paperwidth, paperheight and pagesize from the items of a PrtDevModeText:
// paper sizes 1 to 41 and those above the engine knows by number, 256
// (user-defined) with its width and length as twips, a printer's own paper
// as 256 of the size the items give it, else its number without a size (the
// engine prints that on A4 and names it); without a paper size item only
// the two sizes 0, then error 9. Code 0 is the paper of the size the items
// give, or without one the default paper (A4).
void SetPaperAttributes(pugi::xml_node report, const QStringList& devModeItems);
// The record source trimmed, without one final ";".
QString RecordSourceText(const QString& recordSource);
// The target folder: targetDir (the system's temporary folder when empty;
// a relative one in the working folder) ending in exactly one "/".
QString TargetFolder(const QString& targetDir);

void ConvertReport(converter::ConversionOwner& owner, ConversionRun& run, msaccess::AccessApplication& access,
                   const msaccess::Report& report, dao::Database& workDb, const QString& database,
                   const QString& systemDb, const QString& user, const QString& password, const QString& targetDir);

} // namespace Start
