#include "converter/Start.h"

#include "common/access/AccessErrors.h"
#include "common/access/AccessPicture.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityFiles.h"
#include "common/vb/Ansi.h"
#include "common/vb/ResumeNext.h"
#include "converter/Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Start {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Runs one step; a failure is reported through ShowError under the source
// and the next step follows. Returns whether the step ran to its end.
template <typename Body>
bool reported(const QString& source, Body&& body)
{
    try {
        body();
        return true;
    } catch (...) {
        const vb::Error error = vb::caughtError(std::current_exception());
        UtilityGlobal::ShowError(error.number(), error.description(), source);
        return false;
    }
}

template <typename Body>
bool silently(Body&& body)
{
    try {
        body();
        return true;
    } catch (...) {
        return false;
    }
}

// The bytes of the temporary picture file, which is then deleted; a missing
// file gives no bytes.
QByteArray takeFile(const QString& path)
{
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    file.close();
    QFile::remove(path);
    return bytes;
}

QString freshTempFile()
{
    const QString path = Globals::MakeTempFileName(QStringLiteral("TLWMF"));
    if (UtilityGlobal::FileExists(path))
        QFile::remove(path);
    return path;
}

void appendRecord(QByteArray& sideFile, const QString& name, const QByteArray& data, const QString& source)
{
    if (!AppendSideFileRecord(sideFile, name, data))
        UtilityGlobal::ShowError(5, QStringLiteral("The name '%1' is longer than 255 characters.").arg(name), source);
}

// Creates, selects and restores a temporary form; its name, "" on failure.
QString openTemporaryForm(msaccess::AccessApplication& access, const QString& source)
{
    QString name;
    reported(source, [&] { name = access.CreateForm()->Name(); });
    reported(source, [&] { access.DoCmd().SelectObject(msaccess::acForm, name); });
    reported(source, [&] { access.DoCmd().Restore(); });
    return name;
}

[[noreturn]] void cannotStartServer()
{
    msaccess::raise(msaccess::errCannotRender,
                    QStringLiteral("The OLE server application could not be started."), QStringLiteral("oleObject"));
}

void showServerMessage(const QString& oleClass)
{
    QString text = QStringLiteral("Ein OLE-Objekt des Berichts konnte nicht ")
                 + QStringLiteral("konvertiert werden, da die Serveranwendung nicht gestartet werden konnte.")
                 + kCrLf + kCrLf
                 + QStringLiteral("Möglicherweise ist die Serveranwendung, mit der dieses OLE-Objekt erzeugt wurde, "
                                  "auf Ihrem System ")
                 + QStringLiteral("nicht installiert. ") + kCrLf
                 + QStringLiteral("Bitte installieren Sie diese Anwendung oder starten Sie die Konvertierung auf ")
                 + QStringLiteral("einem anderen System. Der Bericht wird jetzt ohne dieses OLE-Objekt erzeugt.");
    if (!oleClass.isEmpty())
        text += kCrLf + kCrLf + QStringLiteral("Als Serveranwendung wurde ein Programm vom Typ ") + QLatin1Char('"')
              + oleClass + QLatin1Char('"') + QStringLiteral(" verwendet.");
    UtilityGlobal::ShowMessage(QStringLiteral("Ein OLE-Objekt konnte nicht konvertiert werden"), text, 48,
                               QCoreApplication::applicationName(), 1, 11, true);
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
    m_picture = msaccess::renderLinkedFile(path);
    m_running = false;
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
        throw vb::Error(481, QStringLiteral("Invalid picture"), QStringLiteral("SavePicture"));
    if (!picture.save(path, "PNG"))
        throw vb::Error(75, QStringLiteral("Path/File access error: '%1'").arg(path), QStringLiteral("SavePicture"));
}

bool AppendSideFileRecord(QByteArray& sideFile, const QString& name, const QByteArray& data)
{
    const QByteArray bytes = vb::ToAnsi(name);
    if (bytes.size() > 255)
        return false;
    sideFile += char(quint8(bytes.size()));
    sideFile += bytes;
    sideFile += Globals::LongToBytes(qint32(data.size()));
    sideFile += data;
    return true;
}

void ExtractPicture(ReportConversion& state, msaccess::AccessApplication& access, const msaccess::Report& report)
{
    const QString source = QStringLiteral("Start.ExtractPicture");
    QVariant pictureData;
    if (!silently([&] { pictureData = report.PictureData(); }) || !pictureData.isValid() || vb::isNull(pictureData))
        return;
    ScaleForm spare;
    ScaleForm& scale = state.scale ? *state.scale : spare;

    const QString form = openTemporaryForm(access, source);
    std::shared_ptr<msaccess::FormControl> image;
    reported(source, [&] { image = access.CreateControl(form, msaccess::acImage, msaccess::acDetail); });
    reported(source, [&] { image->setPictureData(pictureData); });
    reported(source, [&] { access.DoCmd().RunCommand(msaccess::acCmdSelectAll); });
    const bool copied = reported(source, [&] { access.DoCmd().RunCommand(msaccess::acCmdCopy); });
    reported(source, [&] { access.DoCmd().Close(msaccess::acForm, form, msaccess::acSaveNo); });

    const QString temp = freshTempFile();
    // Only this copy's picture: what an earlier copy left is never taken.
    scale.imgControl.Picture = copied ? access.pictureSlot().picture : QImage();
    reported(source, [&] { SavePicture(scale.imgControl.Picture, temp); });
    appendRecord(state.sideFile, QStringLiteral("#REPORT#"), takeFile(temp), source);
}

void ConvertOleObject(ReportConversion& state, msaccess::AccessApplication& access, const msaccess::Control& control)
{
    const QString source = QStringLiteral("Start.ConvertOleObject");
    ++state.oleObjectCount;
    const qint16 id = state.oleObjectCount;
    if (state.oleObjects.size() <= size_t(id))
        state.oleObjects.resize(size_t(id) + 1);
    state.oleObjects[size_t(id)] = {id, control.Name()};

    ScaleForm spare;
    ScaleForm& scale = state.scale ? *state.scale : spare;
    QString oleClass;
    try {
        const QString form = openTemporaryForm(access, source);
        std::shared_ptr<msaccess::FormControl> frame;
        reported(source, [&] {
            frame = access.CreateControl(form, msaccess::acObjectFrame, msaccess::acDetail, QString(), QString(), -1,
                                         -1, control.Width(), control.Height());
        });
        silently([&] { oleClass = control.OLEClass(); });
        const bool dataCopied = silently([&] { frame->setOleData(control.OleData()); });
        QString linkedFile;
        bool copied = false;
        if (control.OLEType() == 0 && !dataCopied) {
            linkedFile = control.SourceDoc();
            if (!linkedFile.isEmpty() && QFileInfo(linkedFile).isRelative() && !state.databaseFolder.isEmpty())
                linkedFile = QDir(state.databaseFolder).filePath(linkedFile);
        } else {
            silently([&] { access.DoCmd().RunCommand(msaccess::acCmdSelectAll); });
            copied = silently([&] { access.DoCmd().RunCommand(msaccess::acCmdCopy); });
        }
        reported(source, [&] { access.DoCmd().Close(msaccess::acForm, form, msaccess::acSaveNo); });

        const QString temp = freshTempFile();
        // The holder starts empty for every object.
        scale.oleObject.Clear();
        if (!linkedFile.isEmpty() || (control.OLEType() == 0 && !dataCopied)) {
            if (!UtilityGlobal::FileExists(linkedFile))
                return; // nothing to show: no record, the id stays
            scale.oleObject.CreateLink(linkedFile);
        } else if (copied) {
            scale.oleObject.Paste(access.pictureSlot());
        }
        if (!scale.oleObject.AppIsRunning())
            scale.oleObject.SetAppIsRunning(true);
        reported(source, [&] { SavePicture(scale.oleObject.Picture(), temp); });
        appendRecord(state.sideFile, control.Name(), takeFile(temp), source);
    } catch (const vb::Error& error) {
        if (error.number() == msaccess::errCannotRender) {
            showServerMessage(oleClass);
            return;
        }
        UtilityGlobal::ShowError(error.number(), error.description(), source);
    }
}

} // namespace Start
