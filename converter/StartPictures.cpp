#include "converter/Start.h"

#include "common/access/AccessErrors.h"
#include "common/access/AccessPicture.h"
#include "common/access/ReportSource.h"
#include "common/engine/ReportPicture.h"
#include "common/engine/ReportSideFile.h"
#include "common/engine/ReportXml.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityFiles.h"
#include "common/vb/RegularFile.h"
#include "common/vb/ResumeNext.h"
#include "converter/ConverterLog.h"
#include "converter/Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace Start {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
// A shared image's ".json" is a few hundred bytes; a larger one is not read.
constexpr qint64 kMaxSharedImageJson = 1 << 20;

// Who is told of a problem: a person watching sees the error report; an
// unattended run gets a log line naming the report and the control, so that
// it never waits for an answer.
QString problemPlace(const ReportConversion& state, const QString& control)
{
    QString place = converter::LoadLangString(4400).arg(state.reportName);
    if (!control.isEmpty())
        place += QStringLiteral(", ") + converter::LoadLangString(4500).arg(control);
    return place;
}

bool attended(const ReportConversion& state)
{
    return !state.owner || state.owner->Attended();
}

void tell(const ReportConversion& state, const vb::Error& error, const QString& source, const QString& control)
{
    if (attended(state)) {
        UtilityGlobal::ShowError(error.number(), error.description(), source);
        return;
    }
    state.owner->AddMsg(problemPlace(state, control) + QStringLiteral(": ")
                        + converter::ErrorText(error.number(), source, error.description()));
}

// Runs one step; a failure is reported under the source and the next step
// follows. Returns whether the step ran to its end.
template <typename Body>
bool reported(const ReportConversion& state, const QString& source, const QString& control, Body&& body)
{
    try {
        body();
        return true;
    } catch (const std::exception&) {
        tell(state, vb::caughtError(std::current_exception()), source, control);
        return false;
    }
}

// A read of a picture that most reports and controls do not have: its
// failure is no news for the log.
template <typename Body>
bool silently(Body&& body)
{
    try {
        body();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The bytes of the temporary picture file, which is then deleted; why it
// gives none, when it is no file or too large, is told.
QByteArray takeFile(const ReportConversion& state, const QString& path, const QString& source, const QString& control)
{
    QString why;
    const QByteArray bytes = TakePictureFile(path, why);
    if (!why.isEmpty())
        tell(state, vb::Error(5, why), source, control);
    return bytes;
}

QString freshTempFile()
{
    const QString path = converter::MakeTempFileName(QStringLiteral("TLWMF"));
    if (UtilityGlobal::FileExists(path))
        QFile::remove(path);
    return path;
}

void appendRecord(ReportConversion& state, const QString& name, const QByteArray& data, const QString& source)
{
    if (!AppendSideFileRecord(state.sideFile, name, data))
        tell(state, vb::Error(5, converter::LoadLangString(9700).arg(name)), source,
             name);
}

// Creates, selects and restores a temporary form; its name, "" on failure.
QString openTemporaryForm(const ReportConversion& state, msaccess::AccessApplication& access, const QString& source,
                          const QString& control)
{
    QString name;
    reported(state, source, control, [&] { name = access.CreateForm()->Name(); });
    reported(state, source, control, [&] { access.DoCmd().SelectObject(msaccess::acForm, name); });
    reported(state, source, control, [&] { access.DoCmd().Restore(); });
    return name;
}

[[noreturn]] void cannotStartServer()
{
    msaccess::raise(msaccess::errCannotRender,
                    QStringLiteral("The OLE server application could not be started."), QStringLiteral("oleObject"));
}

void showServerMessage(const ReportConversion& state, const QString& control, const QString& oleClass)
{
    const QString heading = converter::LoadLangString(4600);
    if (!attended(state)) {
        QString line = problemPlace(state, control) + QStringLiteral(": ") + heading + QStringLiteral(", ")
                     + converter::LoadLangString(4700);
        if (!oleClass.isEmpty())
            line += QStringLiteral(" (") + converter::LoadLangString(4800).arg(oleClass) + QLatin1Char(')');
        state.owner->AddMsg(line + QStringLiteral("; ") + converter::LoadLangString(4900));
        return;
    }
    QString text = converter::LoadLangString(5000) + kCrLf + kCrLf + converter::LoadLangString(5100) + kCrLf
                 + converter::LoadLangString(5200);
    if (!oleClass.isEmpty())
        text += kCrLf + kCrLf + converter::LoadLangString(5300).arg(oleClass);
    UtilityGlobal::ShowMessage(heading, text, 48, QCoreApplication::applicationName(), 1, 11, true);
}

} // namespace

void ScaleForm::OleContainer::Paste(const msaccess::PictureSlot& slot)
{
    m_picture = slot.holdsObject ? msaccess::renderOleObject(slot.object) : slot.picture;
    m_running = false;
    if (m_picture.isNull())
        cannotStartServer();
}

void ScaleForm::OleContainer::CreateLink(const QString& path)
{
    QString problem;
    m_picture = msaccess::renderLinkedFile(path, &problem);
    m_running = false;
    // A linked file that is a pipe, a device or a folder is named as such.
    if (m_picture.isNull() && !problem.isEmpty())
        msaccess::raise(msaccess::errCannotRender, problem, QStringLiteral("oleObject"));
    if (m_picture.isNull())
        cannotStartServer();
}

void ScaleForm::OleContainer::Clear()
{
    m_picture = QImage();
    m_running = false;
}

void SavePicture(const QImage& picture, const QString& path)
{
    if (picture.isNull())
        throw vb::Error(481, converter::LoadLangString(7200), QStringLiteral("SavePicture"));
    if (!picture.save(path, "PNG"))
        throw vb::Error(75, QStringLiteral("Path/File access error: '%1'").arg(path), QStringLiteral("SavePicture"));
}

QByteArray TakePictureFile(const QString& path, QString& why)
{
    QFile file;
    QByteArray bytes;
    const vb::FileOpening opening = vb::OpenRegularFileForReading(path, file, engine::MaxPictureBytes);
    // What the file holds, up to the bound: no room is made for more.
    if (opening.opened())
        bytes = file.read(std::clamp<qint64>(file.size(), 0, engine::MaxPictureBytes));
    else if (opening.result != vb::FileOpening::Result::Missing)
        why = vb::FileOpeningText(path, opening);
    file.close();
    QFile::remove(path);
    return bytes;
}

bool AppendSideFileRecord(QByteArray& sideFile, const QString& name, const QByteArray& data)
{
    const QByteArray bytes = engine::sideFileNameBytes(name);
    if (bytes.size() > 255)
        return false;
    sideFile += char(quint8(bytes.size()));
    sideFile += bytes;
    sideFile += converter::LongToBytes(qint32(data.size()));
    sideFile += data;
    return true;
}

namespace {

// Access renders the picture on a temporary form and copies it; its file
// becomes the record of that name. A picture that cannot be read gives an
// empty record, and the report (and the control) is named.
void extractPictureData(ReportConversion& state, msaccess::AccessApplication& access, const QVariant& pictureData,
                        const QString& recordName, const QString& control)
{
    const QString source = QStringLiteral("Start.ExtractPicture");
    ScaleForm spare;
    ScaleForm& scale = state.scale ? *state.scale : spare;

    const QString form = openTemporaryForm(state, access, source, control);
    const auto step = [&](auto&& body) { return reported(state, source, control, body); };
    std::shared_ptr<msaccess::FormControl> image;
    step([&] { image = access.CreateControl(form, msaccess::acImage, msaccess::acDetail); });
    step([&] { image->setPictureData(pictureData); });
    step([&] { access.DoCmd().RunCommand(msaccess::acCmdSelectAll); });
    const bool copied = step([&] { access.DoCmd().RunCommand(msaccess::acCmdCopy); });
    step([&] { access.DoCmd().Close(msaccess::acForm, form, msaccess::acSaveNo); });

    const QString temp = freshTempFile();
    // Only this copy's picture: what an earlier copy left is never taken.
    scale.imgControl.Picture = copied ? access.pictureSlot().picture : QImage();
    step([&] { SavePicture(scale.imgControl.Picture, temp); });
    appendRecord(state, recordName, takeFile(state, temp, source, control), source);
}

bool namesAPicture(const QString& picture)
{
    return !engine::linkedPictureFile(picture).isEmpty();
}

// A path on a Windows drive or share names a place of another system.
bool isWindowsPlace(const QString& path)
{
    static const QRegularExpression root(QStringLiteral(R"(^(?:[A-Za-z]:/|//))"));
    return root.match(path).hasMatch();
}

// The log's texts of a picture that cannot be shown, for an image control
// or for the report's own picture.
struct PictureTexts {
    int missing;    // 9300: report, file, control
    int noPicture;  // 9400: report, file, control
    int unreadable; // 9900: report, file, control, why
    int notShared;  // 7300: report, control, picture
};
constexpr PictureTexts kControlPictureTexts{9300, 9400, 9900, 7300};
constexpr PictureTexts kReportPictureTexts{10100, 10200, 10300, 10400};

// The text of id for the report's picture (control empty: its texts lack
// the control) or a control's.
QString pictureText(const ReportConversion& state, int id, const QString& control, const QString& file,
                    const QString& why = QString())
{
    // One replacement for all, so that a "%" in a name stays as it is.
    const QString text = converter::LoadLangString(id);
    if (control.isEmpty())
        return why.isEmpty() ? text.arg(state.reportName, file) : text.arg(state.reportName, file, why);
    return why.isEmpty() ? text.arg(state.reportName, file, control) : text.arg(state.reportName, file, control, why);
}

// A linked file that cannot be shown: missing, no file but a pipe, a
// device, a folder or a loop of links (named as what it is), or no picture
// that can be read, is named with the report and the control. Its kind is
// judged on the opened file, so a pipe is never waited for. True when it
// can be shown.
bool checkLinkedPicture(const ReportConversion& state, const PictureTexts& texts, const QString& control,
                        const QString& written, const QString& path)
{
    QFile file;
    const vb::FileOpening opening = vb::OpenRegularFileForReading(path, file);
    QString problem;
    if (opening.result == vb::FileOpening::Result::Missing)
        problem = pictureText(state, texts.missing, control, written);
    else if (!opening.opened())
        problem = pictureText(state, texts.unreadable, control, written, vb::FileOpeningText(path, opening));
    else if (QImageReader reader(&file); !reader.canRead())
        problem = pictureText(state, texts.noPicture, control, written);
    if (!problem.isEmpty() && state.owner)
        state.owner->AddMsg(problem);
    return problem.isEmpty();
}

// The folder "images" of the layout the export lies in: beside the folder
// "reports", or beside the export itself.
QString sharedImagesFolder(const QString& exportPath)
{
    if (exportPath.isEmpty())
        return QString();
    const QDir exports = QFileInfo(exportPath).absoluteDir();
    QStringList candidates{exports.filePath(QStringLiteral("images"))};
    if (exports.dirName().compare(QLatin1String("reports"), Qt::CaseInsensitive) == 0)
        candidates.prepend(QDir::cleanPath(exports.filePath(QStringLiteral("../images"))));
    for (const QString& folder : candidates)
        if (QFileInfo(folder).isDir())
            return folder;
    return QString();
}

// The name a ".json" beside a shared image gives it ("Items"/"Name", or
// "Name"); "" when it gives none.
QString sharedImageName(const QString& path)
{
    QFile file;
    if (!vb::OpenRegularFileForReading(path, file, kMaxSharedImageJson).opened())
        return QString();
    // What the file holds: a read sized by the bound makes a buffer of the bound.
    QByteArray bytes;
    if (!vb::ReadBounded(file, kMaxSharedImageJson, bytes) || bytes.size() > kMaxSharedImageJson)
        return QString();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    const QJsonValue items = root.value(QLatin1String("Items"));
    const QString name = items.toObject().value(QLatin1String("Name")).toString();
    return name.isEmpty() ? root.value(QLatin1String("Name")).toString() : name;
}

// The shared images of a folder by lower-case name: each picture file by the
// name its ".json" gives, else by its own base name ("%" and two hex digits
// decoded, as for reports). Bounded as a source folder is, and it hears the
// run's poll.
QHash<QString, QString> readSharedImages(const QString& folder)
{
    QHash<QString, QString> images;
    if (folder.isEmpty())
        return images;
    QHash<QString, QString> pictures; // lower-case base name -> file
    QStringList descriptions;
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (qsizetype count = 1; entries.hasNext() && count <= msaccess::kMaxFolderEntries; ++count) {
        if (count % msaccess::kFolderEntriesBetweenPolls == 0)
            msaccess::pollFolderReading();
        const QFileInfo entry(entries.next());
        if (entry.suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0)
            descriptions << entry.filePath();
        else if (!pictures.contains(entry.completeBaseName().toLower()))
            pictures.insert(entry.completeBaseName().toLower(), entry.filePath());
    }
    descriptions.sort();
    for (qsizetype i = 0; i < descriptions.size(); ++i) {
        if ((i + 1) % msaccess::kFolderEntriesBetweenPolls == 0)
            msaccess::pollFolderReading();
        const QFileInfo description(descriptions.at(i));
        const QString picture = pictures.value(description.completeBaseName().toLower());
        const QString name = sharedImageName(description.filePath());
        if (!picture.isEmpty() && !name.isEmpty() && !images.contains(name.toLower()))
            images.insert(name.toLower(), picture);
    }
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it) {
        const QString name = msaccess::decodeReportFileName(QFileInfo(it.value()).completeBaseName()).toLower();
        if (!images.contains(name))
            images.insert(name, it.value());
    }
    return images;
}

// A shared image of the layout becomes the record of recordName; its file
// when there is one, "" when the layout has none of that name (or it
// cannot be shown, which is named).
QString takeSharedImage(ReportConversion& state, const PictureTexts& texts, const QString& recordName,
                        const QString& control, const QString& picture)
{
    if (!state.sharedImages)
        state.sharedImages = readSharedImages(sharedImagesFolder(state.exportPath));
    const QString file = state.sharedImages->value(picture.trimmed().toLower());
    if (file.isEmpty()) {
        if (state.owner)
            state.owner->AddMsg(control.isEmpty()
                                    ? converter::LoadLangString(texts.notShared).arg(state.reportName, picture)
                                    : converter::LoadLangString(texts.notShared).arg(state.reportName, control, picture));
        return QString();
    }
    if (!checkLinkedPicture(state, texts, control, file, file))
        return QString();
    // What the file holds, within the bound: a read sized by the bound
    // makes a buffer of 64 MB for any picture.
    QFile opened;
    QByteArray bytes;
    if (!vb::OpenRegularFileForReading(file, opened, engine::MaxPictureBytes).opened()
        || !vb::ReadBounded(opened, engine::MaxPictureBytes, bytes) || bytes.size() > engine::MaxPictureBytes) {
        if (state.owner)
            state.owner->AddMsg(pictureText(state, texts.noPicture, control, file));
        return QString();
    }
    appendRecord(state, recordName, bytes, QStringLiteral("Start.ExtractPicture"));
    return file;
}

} // namespace

namespace {

// The path as the file system spells it, where its letters are spelt there
// in another form than in the export ("Ü" composed or as "U" and a mark,
// as zips made on some systems leave names); unchanged where a part is
// not found. A folder is looked through only so far as a source folder
// can be large.
QString spelledAsOnDisk(const QString& path)
{
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return path;
    const QStringList parts = path.split(QLatin1Char('/'));
    QString found = parts.first();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString next = found + QLatin1Char('/') + parts[i];
        if (parts[i].isEmpty() || QFileInfo::exists(next) || QFileInfo(next).isSymLink()) {
            found = next;
            continue;
        }
        const QString wanted = msaccess::composedName(parts[i]);
        QString match;
        qsizetype looked = 0;
        QDirIterator entries(found.isEmpty() ? QStringLiteral("/") : found,
                             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (match.isEmpty() && entries.hasNext() && ++looked <= msaccess::kMaxFolderEntries) {
            const QString name = entries.nextFileInfo().fileName();
            if (msaccess::composedName(name) == wanted)
                match = name;
        }
        if (match.isEmpty())
            return path;
        found += QLatin1Char('/') + match;
    }
    return found;
}

} // namespace

QString ResolveLinkedFile(const QString& sourceFolder, const QString& path)
{
    QString resolved = path.trimmed();
    resolved.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (resolved.isEmpty() || isWindowsPlace(resolved))
        return resolved;
    if (QFileInfo(resolved).isRelative() && !sourceFolder.isEmpty())
        resolved = QDir(sourceFolder).filePath(resolved);
    return spelledAsOnDisk(QDir::cleanPath(resolved));
}

QString LinkedFileText(const QString& targetFolder, const QString& sourceFolder, const QString& path)
{
    if (!namesAPicture(path))
        return QString();
    const QString resolved = ResolveLinkedFile(sourceFolder, path);
    return isWindowsPlace(resolved) ? path : converter::MakeRelativePath(targetFolder, resolved);
}

namespace {

// An image's picture by Access's "PictureType": 1 a linked file, which the
// report names (one that cannot be shown is named in the log and written as
// none); 2 a shared
// image of the database, which the layout keeps in its folder "images";
// else (and for a shared one the export holds) the picture data of the
// export. A shared picture is written embedded under recordName: its
// "picture" text is kept for the writer.
void extractImagePicture(ReportConversion& state, msaccess::AccessApplication& access, const PictureTexts& texts,
                         const QString& recordName, const QString& control, const QString& picture, int type,
                         const std::function<QVariant()>& pictureData)
{
    const QString key = control.isEmpty() ? recordName : control.trimmed();
    if (type == 1) {
        // One the log names as staying empty is written as none, so that
        // the print does not fail on it again at every page and preview.
        if (namesAPicture(picture)
            && !checkLinkedPicture(state, texts, control, picture, ResolveLinkedFile(state.databaseFolder, picture)))
            state.sharedPictureTexts.insert(key, QString());
        return;
    }
    QVariant data;
    if (silently([&] { data = pictureData(); }) && data.isValid() && !vb::isNull(data)) {
        extractPictureData(state, access, data, recordName, control);
        if (type == 2)
            state.sharedPictureTexts.insert(key, picture.trimmed());
        return;
    }
    if (type != 2)
        return;
    QString written;
    if (namesAPicture(picture) && !takeSharedImage(state, texts, recordName, control, picture).isEmpty())
        written = picture.trimmed();
    state.sharedPictureTexts.insert(key, written);
}

} // namespace

void ExtractPicture(ReportConversion& state, msaccess::AccessApplication& access, const msaccess::Report& report)
{
    QString picture;
    int type = 0;
    silently([&] { picture = vb::DisplayText(report.Properties().Item(QStringLiteral("Picture")).Value); });
    silently([&] { type = vb::CInt(report.Properties().Item(QStringLiteral("PictureType")).Value); });
    extractImagePicture(state, access, kReportPictureTexts, QStringLiteral("#REPORT#"), QString(), picture, type,
                        [&] { return report.PictureData(); });
}

void ExtractControlPicture(ReportConversion& state, msaccess::AccessApplication& access,
                           const msaccess::Control& control)
{
    QString picture;
    int type = 0;
    silently([&] {
        picture = vb::DisplayText(control.Properties().Item(QStringLiteral("Picture")).Value);
        type = vb::CInt(control.Properties().Item(QStringLiteral("PictureType")).Value);
    });
    extractImagePicture(state, access, kControlPictureTexts, control.Name(), control.Name(), picture, type,
                        [&] { return control.PictureData(); });
}

void ConvertOleObject(ReportConversion& state, msaccess::AccessApplication& access, const msaccess::Control& control)
{
    const QString source = QStringLiteral("Start.ConvertOleObject");
    ++state.oleObjectCount;
    const int id = state.oleObjectCount;
    if (state.oleObjects.size() <= size_t(id))
        state.oleObjects.resize(size_t(id) + 1);
    state.oleObjects[size_t(id)] = {id, control.Name()};

    ScaleForm spare;
    ScaleForm& scale = state.scale ? *state.scale : spare;
    QString oleClass;
    const QString name = control.Name();
    const auto step = [&](auto&& body) { return reported(state, source, name, body); };
    try {
        const QString form = openTemporaryForm(state, access, source, name);
        std::shared_ptr<msaccess::FormControl> frame;
        step([&] {
            frame = access.CreateControl(form, msaccess::acObjectFrame, msaccess::acDetail, QString(), QString(), -1,
                                         -1, control.Width(), control.Height());
        });
        silently([&] { oleClass = control.OLEClass(); });
        const bool dataCopied = silently([&] { frame->setOleData(control.OleData()); });
        QString linkedFile;
        bool copied = false;
        QString sourceDoc;
        if (control.OLEType() == 0 && !dataCopied) {
            sourceDoc = control.SourceDoc();
            linkedFile = ResolveLinkedFile(state.databaseFolder, sourceDoc);
        } else {
            silently([&] { access.DoCmd().RunCommand(msaccess::acCmdSelectAll); });
            copied = silently([&] { access.DoCmd().RunCommand(msaccess::acCmdCopy); });
        }
        step([&] { access.DoCmd().Close(msaccess::acForm, form, msaccess::acSaveNo); });

        const QString temp = freshTempFile();
        // The holder starts empty for every object.
        scale.oleObject.Clear();
        if (!linkedFile.isEmpty() || (control.OLEType() == 0 && !dataCopied)) {
            if (!UtilityGlobal::FileExists(linkedFile)) {
                // Nothing to show: no record, the id stays; the file is named.
                if (!sourceDoc.trimmed().isEmpty() && state.owner)
                    state.owner->AddMsg(converter::LoadLangString(9300).arg(state.reportName, sourceDoc, name));
                return;
            }
            scale.oleObject.CreateLink(linkedFile);
        } else if (copied) {
            scale.oleObject.Paste(access.pictureSlot());
        }
        if (!scale.oleObject.AppIsRunning())
            scale.oleObject.SetAppIsRunning(true);
        step([&] { SavePicture(scale.oleObject.Picture(), temp); });
        appendRecord(state, name, takeFile(state, temp, source, name), source);
    } catch (const vb::Error& error) {
        if (error.number() == msaccess::errCannotRender) {
            showServerMessage(state, name, oleClass);
            state.oleObjects[size_t(id)].LeftOut = true;
            return;
        }
        tell(state, error, source, name);
    }
}

} // namespace Start
