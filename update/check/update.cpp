/*
 * Checks an update server for a newer release of the calling application and, when asked,
 * downloads a file or starts an installer. check() reads the server and credentials from
 * machine-wide settings and fetches an answer through a frmTCP transfer that is made on first use.
 * onTransferFinish sends the result either to evaluateAnswer, which compares versions and emits
 * UpdateFound or NoUpdateFound, or to Finish in download mode. m_checkMode, set before each
 * request, decides which path a finished transfer takes. run() shows the frmUpd dialog unless told
 * to skip it, then offerInstaller() starts the installer or helps a non-admin user.
 */
#include "update/check/update.h"

#include "common/profiles/Profiles.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityFiles.h"
#include "common/utility/UtilityRegistry.h"
#include "update/check/ApplicationInfo.h"
#include "update/check/UpdateAnswer.h"
#include "update/check/UpdateTexts.h"
#include "update/check/UpdateVersion.h"
#include "update/check/frmTCP.h"
#include "update/check/frmUpd.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

namespace {

constexpr qint64 InvalidArgument = 5;
constexpr qint64 ObjectNotSet = 91;

// Each inner double quote becomes a single quote, so the value cannot close the quoted argument
// early; for example "/app" with A"B gives /app="A'B".
QString quotedSwitch(const QString& name, QString value)
{
    return name + QStringLiteral("=\"") + value.replace(QLatin1Char('"'), QLatin1Char('\'')) + QLatin1Char('"');
}

QString percentEncoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString nonAdminText(const QString& exeName)
{
    return QStringLiteral("Sie führen die Anwendung derzeit nicht mit Adminrechten aus.\r\n"
                          "Somit können Sie auch kein Update installieren.\r\n"
                          "Bitte starten Sie die Anwendung mit Administratorrechten (Rechtsklick\r\n"
                          "auf die Datei '")
           + exeName
           + QStringLiteral("', dann 'Als Administrator\r\n"
                            "ausführen' auswählen) und führen Sie dann das Update durch.\r\n"
                            "\r\n"
                            "This application runs not in admin mode at now. So it's not possible\r\n"
                            "to install the new update.\r\n"
                            "Please restart your application with administrator rights (right click\r\n"
                            "on file '")
           + exeName
           + QStringLiteral("', then choose 'Run As Administrator')\r\n"
                            "and after the restart install the new update.");
}

// The setting "MaxDownloadMB" bounds a download and its unpacked files; no
// or no positive value gives the transfer's default.
qint64 downloadBound()
{
    const qint32 megabytes = UtilityGlobal::ReadRegistryLong(UtilityGlobal::HKEY_LOCAL_MACHINE, UpdateSettingsKey,
                                                             QStringLiteral("MaxDownloadMB"), 0);
    // The product is taken in qint64 so large settings do not overflow: 2048 MB gives 2147483648
    // bytes, which is above qint32's maximum.
    return megabytes > 0 ? qint64(megabytes) * 1024 * 1024 : frmTCP::DefaultMaxBytes;
}

} // namespace

// Unlike the other switches, the URL's double quotes become %22 instead of single quotes, which
// keeps the address usable. The /sha256 switch is added only when the server's answer held a
// digest.
QStringList InstallerArguments(const updateInfo& info, qint16 language)
{
    QString url = info.uiDownload;
    url.replace(QLatin1Char('"'), QStringLiteral("%22"));
    QStringList arguments{
        quotedSwitch(QStringLiteral("/app"), info.uiName),
        quotedSwitch(QStringLiteral("/desc"), info.uiDesc),
        QStringLiteral("/url=\"") + url + QLatin1Char('"'),
        quotedSwitch(QStringLiteral("/exe"), info.uiExeName + QStringLiteral(".exe")),
        QStringLiteral("/lang=") + QString::number(language),
        quotedSwitch(QStringLiteral("/version"), UpdateVersionText(info.uiVersion)),
    };
    if (!info.uiSha256.isEmpty())
        arguments.append(quotedSwitch(QStringLiteral("/sha256"), info.uiSha256));
    return arguments;
}

update::update(QObject* parent) : QObject(parent)
{
    // setLanguage treats language 1 as German and any other value as English.
    setLanguage(1);
}

update::~update()
{
    // Destruction aborts a running transfer and detaches its signals, so a late Finish or Error
    // cannot reach this object.
    dropTransfer();
}

void update::setServices(UpdateServices* services)
{
    // Passing null falls back to the built-in m_systemServices.
    m_services = services ? services : &m_systemServices;
}

void update::setLanguage(qint16 language)
{
    m_language = language;
    const bool german = language == 1;
    m_captions.formcaption = german ? QStringLiteral("Programmupdate verfügbar") : QStringLiteral("Search for Updates ...");
    m_captions.yesbutton = german ? QStringLiteral("Jetzt installieren") : QStringLiteral("Install now");
    m_captions.nobutton = german ? QStringLiteral("Später") : QStringLiteral("Later");
    m_captions.updcheckbox = german ? QStringLiteral("Automatische Suche nach Updates beim Programmstart")
                                    : QStringLiteral("Check for updates on each application start");
    m_captions.installedver = german ? QStringLiteral("Installiert:") : QStringLiteral("Installed:");
    m_captions.availablever = german ? QStringLiteral("Verfügbar:") : QStringLiteral("Available:");
}

QVariant update::Properties(const QString&) const
{
    // Every name gives an invalid QVariant.
    return QVariant();
}

void update::setProperties(const QString&, const QVariant&)
{
    // The class keeps no named properties.
}

QString update::localVersion() const
{
    return version(m_localVersion);
}

QString update::remoteVersion() const
{
    return version(m_remoteVersion);
}

QString update::version(double number, double compareWith) const
{
    return UpdateVersionChange(number, compareWith);
}

void update::raiseError(const QString& source, qint64 number, const QString& description)
{
    emit Error(UpdateErrorText(source, number, description));
}

// Returns the shared transfer. On first use it makes a temporary folder named ZUpdate-XXXXXX under
// the temp path and a frmTCP with its four signals wired. When the folder cannot be made, it
// raises an error and returns null, so every caller must check the result. The folder and language
// are set again on each call, so a setLanguage between requests reaches the next transfer.
frmTCP* update::transfer(const QString& source)
{
    if (!m_folder) {
        auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ZUpdate-XXXXXX"));
        if (!folder->isValid()) {
            raiseError(source, 75, UpdateText("The download folder could not be made: ", m_language) + folder->errorString());
            return nullptr;
        }
        // m_folder is only set once the folder is valid, so a failed attempt is tried again on the
        // next call.
        m_folder = std::move(folder);
    }
    if (!m_tcp) {
        m_tcp = new frmTCP(this);
        connect(m_tcp, &frmTCP::StartDownload, this, &update::StartDownload);
        connect(m_tcp, &frmTCP::Progress, this, &update::Progress);
        connect(m_tcp, &frmTCP::Finish, this, &update::onTransferFinish);
        connect(m_tcp, &frmTCP::Error, this, &update::onTransferError);
    }
    m_tcp->setDownloadFolder(m_folder->path());
    m_tcp->setLanguage(m_language);
    return m_tcp;
}

void update::dropTransfer()
{
    if (!m_tcp)
        return;
    m_tcp->abort();
    // Disconnecting before deleteLater keeps signals queued during abort from reaching this
    // object. Clearing m_tcp makes the next transfer() build a fresh one.
    m_tcp->disconnect(this);
    m_tcp->deleteLater();
    m_tcp = nullptr;
}

QString update::server()
{
    return UtilityGlobal::ReadRegistryString(UtilityGlobal::HKEY_LOCAL_MACHINE, UpdateSettingsKey,
                                             QStringLiteral("Server"), QString())
        .trimmed();
}

QString update::serverSettingName()
{
    // Only builds the display path of the Server setting; it reads nothing.
    return QStringLiteral("HKEY_LOCAL_MACHINE\\%1\\Server").arg(QLatin1String(UpdateSettingsKey));
}

void update::check(ApplicationInfo* myApp)
{
    const QString source = QStringLiteral("update.check");
    if (!myApp) {
        raiseError(source, ObjectNotSet, UpdateText("No application object was given.", m_language));
        return;
    }
    QString server = update::server();
    if (server.isEmpty()) {
        raiseError(source, InvalidArgument, UpdateText("No update server is set.", m_language));
        return;
    }
    if (!server.contains(QLatin1String("://")))
        server.prepend(QStringLiteral("https://"));
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    // User and password come from the same settings key, with built-in defaults when unset. Each
    // is percent-encoded into the query below.
    const QString user = UtilityGlobal::ReadRegistryString(UtilityGlobal::HKEY_LOCAL_MACHINE, UpdateSettingsKey,
                                                           QStringLiteral("User"), QStringLiteral("zovit"));
    const QString password = UtilityGlobal::ReadRegistryString(
        UtilityGlobal::HKEY_LOCAL_MACHINE, UpdateSettingsKey, QStringLiteral("Password"), QStringLiteral("plumfishgrv"));

    frmTCP* tcp = transfer(source);
    if (!tcp)
        return;
    // This must be set before GetPage, because onTransferFinish reads it to hand the file to
    // evaluateAnswer.
    m_checkMode = true;
    m_info.uiExeName = myApp->EXEName();
    m_info.uiDesc = myApp->FileDescription();
    m_programFolder = myApp->Path();
    m_localVersion = UpdateVersionNumber(myApp->Major(), myApp->Minor(), myApp->Revision());
    // An empty digest turns off hash checking for the answer, and the size cap is
    // MaxUpdateAnswerBytes rather than the download bound.
    tcp->setExpectedSha256(QByteArray());
    tcp->setMaxBytes(MaxUpdateAnswerBytes);
    tcp->GetPage(server + QStringLiteral("/index.php?user=") + percentEncoded(user) + QStringLiteral("&pwd=")
                 + percentEncoded(password) + QStringLiteral("&app=") + percentEncoded(m_info.uiExeName));
}

void update::loadFile(const QString& url)
{
    const QString source = QStringLiteral("update.loadfile");
    static const QRegularExpression sha256(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    // An empty digest skips the check. Otherwise it must be exactly 64 hex digits in either case
    // before any transfer starts, and it is lowercased before being handed over.
    if (!m_expectedSha256.isEmpty() && !sha256.match(m_expectedSha256).hasMatch()) {
        raiseError(source, InvalidArgument, UpdateText("The expected SHA-256 digest is not 64 hexadecimal digits.", m_language));
        return;
    }
    frmTCP* tcp = transfer(source);
    if (!tcp)
        return;
    m_checkMode = false;
    tcp->setExpectedSha256(m_expectedSha256.toLatin1().toLower());
    // The bound is read again for each download, so a changed setting applies to the next one.
    tcp->setMaxBytes(downloadBound());
    tcp->GetPage(url);
}

void update::abort()
{
    dropTransfer();
}

void update::onTransferFinish(const QString& path)
{
    // The transfer is dropped first, so a handler of the signals below can start a new request
    // with a fresh frmTCP.
    dropTransfer();
    if (m_checkMode) {
        evaluateAnswer(path);
        return;
    }
    // The caller now owns the fetched file: its folder stays.
    if (m_folder)
        m_folder->setAutoRemove(false);
    emit Finish(path);
}

void update::onTransferError(const QString& text)
{
    dropTransfer();
    emit Error(text);
}

void update::evaluateAnswer(const QString& path)
{
    UpdateAnswer answer;
    // An answer that cannot be read is reported as NoUpdateFound, not as Error.
    if (!ReadUpdateAnswer(path, answer)) {
        emit NoUpdateFound();
        return;
    }
    // Fields missing from the answer keep their earlier values in m_info. sha256 is always
    // overwritten, and cleared when absent, so an earlier digest never carries over.
    if (answer.name)
        m_info.uiName = *answer.name;
    if (answer.version)
        m_info.uiVersion = ReadUpdateVersion(*answer.version);
    if (answer.download)
        m_info.uiDownload = *answer.download;
    m_info.uiSha256 = answer.sha256.value_or(QString());
    m_remoteVersion = m_info.uiVersion;
    // The answer file is removed only after it was read successfully.
    QFile::remove(path);
    // The test is strictly greater, so an equal version gives NoUpdateFound.
    if (m_remoteVersion > m_localVersion)
        emit UpdateFound(version(m_remoteVersion));
    else
        emit NoUpdateFound();
}

bool update::run(bool loaddirect)
{
    // With loaddirect set, the dialog is skipped and the installer is offered at once. Otherwise
    // the checkbox state is stored back however the dialog closed, and any Result other than 6
    // returns false without installing.
    if (!loaddirect) {
        frmUpd dialog;
        dialog.setWindowTitle(m_captions.formcaption);
        dialog.labName->setText(m_info.uiName);
        dialog.labDescription->setText(m_info.uiDesc);
        dialog.cmdNo->setText(m_captions.nobutton);
        dialog.cmdYes->setText(m_captions.yesbutton);
        dialog.labLocalVersion->setText(m_captions.installedver);
        dialog.labRemoteVersion->setText(m_captions.availablever);
        dialog.labLocal->setText(version(m_localVersion));
        dialog.labRemote->setText(version(m_remoteVersion));
        // This label shows the remote version formatted by UpdateVersionChange against the local
        // one.
        dialog.labRemoteNew->setText(version(m_remoteVersion, m_localVersion));
        dialog.labAuto->setText(m_captions.updcheckbox);
        dialog.chkAuto->setChecked(m_captions.autoUpdate);
        m_services->showDialog(dialog);
        // Read while the dialog still exists, however it was closed.
        m_captions.autoUpdate = dialog.chkAuto->isChecked();
        if (dialog.Result != 6)
            return false;
    }
    return offerInstaller();
}

bool update::offerInstaller()
{
    const QString source = QStringLiteral("update.run");
    // Admins get ZUpdate from the 32-bit system folder, started with InstallerArguments, and true
    // is returned once it starts. Non-admins see the bilingual message: OK opens the program
    // folder, while Cancel returns false without raising an error.
    if (m_services->isUserAdmin()) {
        const QString installer =
            UtilityGlobal::CombinePath(Profiles::GetSpecialFolderPath(Profiles::CSIDL_SYSTEMX86), QStringLiteral("ZUpdate"));
        if (!m_services->startProgram(installer, InstallerArguments(m_info, m_language))) {
            raiseError(source, 53, UpdateText("The update installer could not be started.", m_language));
            return false;
        }
        return true;
    }
    const int answer = UtilityGlobal::ShowMessageBox(nonAdminText(m_info.uiExeName),
                                                     UtilityGlobal::mbOKCancel + UtilityGlobal::mbInformation,
                                                     QStringLiteral("Update Installation"));
    if (answer != UtilityGlobal::idOK)
        return false;
    if (!m_services->openFolder(m_programFolder)) {
        raiseError(source, 53, UpdateText("The program folder could not be shown.", m_language));
        return false;
    }
    return true;
}
