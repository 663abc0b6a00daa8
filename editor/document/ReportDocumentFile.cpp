// Opening, creating and saving the report of a document. The window
// around it asks for file names and shows the outcome.

#include "editor/document/ReportDocument.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportPicture.h"
#include "common/engine/ReportSection.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/document/SubReportProps.h"
#include "editor/foundation/EditorLog.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/foundation/UiTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <utility>

#include <sys/stat.h>

namespace {

const QString SaveProcName = QStringLiteral("ReportEditor.SaveReport");

qint32 VersionStamp()
{
    return foundation::ProgramMajorVersion() * 100000 + foundation::ProgramMinorVersion() * 1000 + foundation::ProgramRevision();
}

// Engine errors while a file loads are not shown: the open reports failure
// by its result.
class QuietEngineErrors {
public:
    QuietEngineErrors()
        : m_connection(QObject::connect(engine::ReportEngine::instance(), &engine::ReportEngine::Error,
                                        [](qint32, const QString&) {}))
    {
    }
    ~QuietEngineErrors() { QObject::disconnect(m_connection); }
    QuietEngineErrors(const QuietEngineErrors&) = delete;
    QuietEngineErrors& operator=(const QuietEngineErrors&) = delete;

private:
    QMetaObject::Connection m_connection;
};

} // namespace

bool ReportDocument::OpenFile(const QString& FileName)
{
    QuietEngineErrors quiet;
    m_designLinks.clear();
    m_report = engine::ReportEngine::instance()->OpenReport(FileName);
    if (m_report) {
        m_fileStamp = stampOf(m_report->FileName());
        listenToHandOn();
    }
    return m_report != nullptr;
}

void ReportDocument::listenToHandOn()
{
    // Direct: the engine reads the answer back before it goes on.
    connect(m_report, &engine::Report::HandingOn, this, [this](bool& cancel) {
        if (!FinishOpenEdits())
            cancel = true;
    }, Qt::DirectConnection);
}

bool ReportDocument::FinishOpenEdits()
{
    m_handOnRefused = !m_view.FinishOpenEdits();
    return !m_handOnRefused;
}

ReportDocument::FileStamp ReportDocument::stampOf(const QString& path)
{
    FileStamp stamp;
    stamp.path = path;
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    stamp.seconds = qint64(info.st_mtim.tv_sec);
    stamp.nanoseconds = qint64(info.st_mtim.tv_nsec);
    return stamp;
}

bool ReportDocument::FileChangedOnDisk() const
{
    if (!m_report || m_report->FileName().isEmpty())
        return false;
    const FileStamp now = stampOf(m_report->FileName());
    if (now.size < 0)
        return false;
    return now != m_fileStamp;
}

void ReportDocument::PrepareOpenedReport(bool IsNew, engine::Report* ParentReport)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.OpenReportFile"));
    goOn([&] { passToSubProps(ParentReport); });
    m_report->SetDesignMode(true);
    m_isNewReport = IsNew;
    if (IsNew)
        m_report->SetProperty(QStringLiteral("Description"), foundation::ResText(QStringLiteral("idNewReport")));
}

void ReportDocument::passToSubProps(engine::Report* parent)
{
    if (!parent) {
        m_parentReportID = 0;
        return;
    }
    m_parentReportID = vb::CInt(parent->GetProperty(QStringLiteral("ReportID")));
    const QString list = vb::CStr(parent->GetProperty(QStringLiteral("PassToSubProps")));
    for (const QString& name : document::SubReportPropertyNames(list)) {
        if (name.isEmpty())
            continue;
        m_report->SetProperty(name, parent->GetProperty(name));
        if (document::CredentialPropertyNames().contains(name))
            AddMemoryOnlyProp(name);
    }
}

bool ReportDocument::CreateReport()
{
    m_designLinks.clear();
    m_report = engine::ReportEngine::instance()->OpenReport();
    if (m_report)
        listenToHandOn();
    return m_report != nullptr;
}

void ReportDocument::PrepareNewReport()
{
    m_report->SetDesignMode(true);
    m_report->SetProperty(QStringLiteral("Version"), VersionStamp());
    // The bands a new report is filled in give room at once: about a
    // centimetre each for the page header, the detail and the page footer.
    constexpr qint32 roomyBand = 567;
    for (const int band : {engine::SectionPageHeader, engine::SectionDetail, engine::SectionPageFooter})
        fitOutNewBand(band, roomyBand);
    // Every other band it has is named too: the structure views list bands
    // by name.
    for (const engine::ReportSection* section : m_report->Sections()->items())
        fitOutNewBand(section->index(), 0);
}

void ReportDocument::fitOutNewBand(int band, qint32 height)
{
    engine::ReportSection* section = m_report ? m_report->Sections()->Item(band) : nullptr;
    if (!section)
        return;
    if (height > 0 && vb::CLng(section->GetProperty(QStringLiteral("Height"))) == 0)
        section->SetProperty(QStringLiteral("Height"), false, height);
    if (!vb::CStr(section->GetProperty(QStringLiteral("Name"), false)).isEmpty())
        return;
    QString kind;
    std::vector<ValueListItem> kinds;
    if (foundation::GetXmlList(QStringLiteral("sectiontype"), kinds))
        for (const ValueListItem& item : kinds)
            if (item.value == QString::number(band))
                kind = item.text.section(QLatin1Char(';'), 0, 0);
    if (kind.isEmpty())
        return;
    const auto taken = [this, section](const QString& name) {
        for (const engine::ReportSection* other : m_report->Sections()->items())
            if (other != section && vb::CStr(other->GetProperty(QStringLiteral("Name"), false)).compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QString name = kind;
    for (int n = 2; taken(name); ++n)
        name = kind + QLatin1Char(' ') + QString::number(n);
    section->SetProperty(QStringLiteral("Name"), false, name);
}

namespace {

// A path of another system may use backslashes and a drive.
QString slashedPath(const QString& path)
{
    return QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

bool isRelativeFilePath(const QString& path)
{
    const QString slashed = slashedPath(path);
    const bool drive = slashed.size() > 1 && slashed.at(1) == QLatin1Char(':');
    return !path.trimmed().isEmpty() && !drive && !QDir::isAbsolutePath(slashed);
}

// The properties that name a file the report links to.
bool namesLinkedFile(const QString& property)
{
    static const QStringList names = {QStringLiteral("PICTURE"), QStringLiteral("SOURCEDOCUMENT"),
                                      QStringLiteral("SOURCEOBJECT"), QStringLiteral("CONNECTION")};
    return names.contains(property.toUpper());
}

} // namespace

std::vector<ReportDocument::RebasedPath> ReportDocument::rebasePaths(const QString& fileName)
{
    std::vector<RebasedPath> rebased;
    const QString current = m_report->FileName();
    const QString toFolder = QFileInfo(fileName).absolutePath();
    const QDir to(toFolder);
    // A relative path is turned only when the report moves to another
    // folder; a report without a file has no folder it was relative to.
    const std::optional<QDir> from = current.isEmpty() ? std::nullopt : std::optional<QDir>(QFileInfo(current).absoluteDir());
    const bool moves = from && *from != to;
    const auto rebase = [&](const QString& control, const char* property, const QVariant& value,
                            const std::function<void(const QString&)>& write) {
        const QString path = value.toString();
        // A connection text with settings ("a=b;...") is no path.
        if (path.trimmed().isEmpty() || path.contains(QLatin1Char('=')))
            return;
        QString kept = path;
        if (isRelativeFilePath(path)) {
            // Kept relative, pointing at the same file from the new folder.
            if (moves)
                kept = QDir::cleanPath(to.relativeFilePath(from->absoluteFilePath(slashedPath(path))));
        } else {
            // A file in the report's folder or below it is kept relative.
            kept = engine::Report::StoredPathIn(toFolder, path);
        }
        if (kept == path)
            return;
        write(kept);
        rebased.push_back({[write, path] { write(path); }, control, QString::fromLatin1(property)});
    };
    engine::Report* report = m_report;
    rebase(QString(), "Connection", report->GetProperty(QStringLiteral("Connection")),
           [report](const QString& path) { report->SetProperty(QStringLiteral("Connection"), path); });
    // A picture of "PictureType" 2 names a field, no file; "(none)" is no
    // picture at all.
    const auto pictureFile = [](const auto& owner) {
        return vb::CLng(owner.GetProperty(QStringLiteral("PictureType"))) == 2
            ? QVariant()
            : QVariant(engine::linkedPictureFile(owner.GetProperty(QStringLiteral("Picture")).toString()));
    };
    rebase(QString(), "Picture", pictureFile(*report),
           [report](const QString& path) { report->SetProperty(QStringLiteral("Picture"), path); });
    for (engine::ReportControl* control : *report->Controls()) {
        const QString name = control->name();
        const qint32 type = vb::CLng(control->GetProperty(QStringLiteral("ControlType")));
        if (type == engine::ControlTypeSubReport)
            rebase(name, "SourceObject", control->GetProperty(QStringLiteral("SourceObject")),
                   [control](const QString& path) { control->SetProperty(QStringLiteral("SourceObject"), path); });
        // The frame keeps the picture it built from its document.
        if (type == engine::ControlTypeObjectFrame)
            rebase(name, "SourceDocument", control->GetProperty(QStringLiteral("SourceDocument")), [control](const QString& path) {
                const engine::ReportPicture held = control->picture();
                control->SetProperty(QStringLiteral("SourceDocument"), path);
                control->setPicture(held);
            });
        // A new "Picture" makes the control embed that file anew, looked up
        // from the folder the report is still in: the embedded picture is
        // kept as it was.
        rebase(name, "Picture", pictureFile(*control), [control](const QString& path) {
            const engine::ReportPicture embedded = control->picture();
            control->SetProperty(QStringLiteral("Picture"), path);
            control->setPicture(embedded);
        });
    }
    return rebased;
}

void ReportDocument::pathsRebased(const std::vector<RebasedPath>& rebased, const QString& oldFileName, const QString& newFileName)
{
    // The history's relative paths name the same files from the new folder:
    // what an undo puts back is found where it was. A text that names no
    // file there (a field of a picture of "PictureType" 2) is left alone.
    const QDir from = QFileInfo(oldFileName).absoluteDir();
    const QDir to = QFileInfo(newFileName).absoluteDir();
    if (!oldFileName.isEmpty() && from != to)
        m_undo.RewritePropertyValues([&](const UndoRecord& record, const QVariant& value) -> std::optional<QVariant> {
            if (!namesLinkedFile(record.PropertyName) || value.typeId() != QMetaType::QString)
                return std::nullopt;
            const QString path = value.toString();
            if (!isRelativeFilePath(path) || path.contains(QLatin1Char('=')))
                return std::nullopt;
            const QString file = from.absoluteFilePath(slashedPath(path));
            if (!QFileInfo(file).isFile())
                return std::nullopt;
            return QVariant(QDir::cleanPath(to.relativeFilePath(file)));
        });
    // The views show the paths the report keeps now.
    for (const RebasedPath& path : rebased) {
        if (path.control.isEmpty())
            noteReport(path.property);
        else
            noteControl(path.control, path.property);
    }
}

bool ReportDocument::SaveTo(const QString& fileName, bool saveAs)
{
    if (!m_report || fileName.isEmpty())
        return false;
    const bool wasChanged = m_report->Changed();
    bool result = false;
    try {
        if (saveAs)
            m_report->SetProperty(QStringLiteral("Version"), VersionStamp());
        // The login taken over from the parent stays out of the file.
        QList<std::pair<QString, QVariant>> held;
        for (const QString& name : std::as_const(m_memoryOnlyProps)) {
            held.append({name, m_report->GetProperty(name)});
            m_report->SetProperty(name, QVariant());
        }
        // Relative paths keep pointing at the same files from the new folder,
        // and files in the report's folder are named relative to it; a failed
        // save puts them back.
        const QString oldFileName = m_report->FileName();
        const std::vector<RebasedPath> rebased = rebasePaths(fileName);
        result = m_report->Save(fileName);
        for (const auto& [name, value] : std::as_const(held))
            m_report->SetProperty(name, value);
        if (!result)
            for (const RebasedPath& path : rebased)
                path.restore();
        else
            pathsRebased(rebased, oldFileName, fileName);
        // A refused edit has told its reason; the file was not touched.
        if (!result && !m_handOnRefused)
            foundation::LogProcError(SaveProcName, 75, QStringLiteral("The report could not be saved to \"%1\".").arg(fileName));
    } catch (const vb::Error& error) {
        foundation::LogProcError(SaveProcName, error);
        result = false;
    }
    if (result) {
        // Only a save that succeeded clears the changes and tells the parent.
        m_fileStamp = stampOf(m_report->FileName());
        m_report->SetChanged(false);
        Q_EMIT CaptionChanged();
        m_isNewReport = false;
        Q_EMIT ReportSaved(fileName);
        if (HasParentReport()) {
            if (engine::Report* parent = engine::ReportEngine::instance()->Reports().Item(m_parentReportID))
                parent->SetProperty(QStringLiteral("RaiseEvent"), QStringLiteral("SAVED"));
        }
    } else {
        m_report->SetChanged(wasChanged);
    }
    return result;
}
