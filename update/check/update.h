#pragma once
// update: asks the update server whether a newer version of the calling
// program exists (check), offers it and starts the installer (run), or
// fetches one file (loadFile) for the installer.
//
// Events come as signals, in this order per transfer: StartDownload,
// Progress per chunk, then UpdateFound or NoUpdateFound after check, Finish
// after loadFile; Error may come instead at any point, and nothing follows
// it; abort ends a transfer silently.
//
// The query goes to the server of the setting "Server" under HKLM
// UpdateSettingsKey (a server without scheme is reached over https), with
// the settings "User" and "Password"; the query URL carries the password
// and is never logged or shown. An answer longer than the answer parser
// reads is an error; a download (and a zip's unpacked files) may hold up to
// the setting "MaxDownloadMB" megabytes, 512 when unset. Downloads go to a private folder of the
// object (owner-only); it goes with the object unless a file was handed
// out by Finish.

#include "update/check/UpdateServices.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class ApplicationInfo;
class QTemporaryDir;
class frmTCP;

inline constexpr char UpdateSettingsKey[] = "SOFTWARE\\VORLENK\\Tabulon\\Update";

struct updateFormCaptions {
    QString yesbutton;
    QString nobutton;
    QString updcheckbox;
    QString additionalinfo;
    QString formcaption;
    QString installedver;
    QString availablever;
    bool autoUpdate = true;
};

struct updateInfo {
    QString uiExeName;
    QString uiName;
    QString uiDesc;
    double uiVersion = 0;
    QString uiDownload;
    QString uiSha256; // the setup's SHA-256 when the answer names it
};

// The installer's arguments for an update: /app, /desc, /url, /exe, /lang,
// /version and, when known, /sha256, each one argument in the form
// /name="value". No value holds a double quote: in /url it is
// percent-encoded, elsewhere it becomes a single quote.
QStringList InstallerArguments(const updateInfo& info, qint16 language);

class update : public QObject {
    Q_OBJECT

public:
    explicit update(QObject* parent = nullptr);
    ~update() override;

    void abort();
    // Write only: 1 German, any other value English.
    void setLanguage(qint16 language);
    bool autoUpdate() const { return m_captions.autoUpdate; }
    void setAutoUpdate(bool value) { m_captions.autoUpdate = value; }
    QVariant Properties(const QString& propname) const;
    void setProperties(const QString& propname, const QVariant& value);
    QString localVersion() const;
    QString remoteVersion() const;
    void loadFile(const QString& url);
    // The update server set in the settings, "" when none is: check then
    // raises an error and asks nothing.
    static QString server();
    // Where the server is set, as the user finds it: the key and the value.
    static QString serverSettingName();
    void check(ApplicationInfo* myApp);
    bool run(bool loaddirect = false);
    // Write only: the SHA-256 (64 hexadecimal digits) the file of the next
    // loadFile must have; "" for none.
    void setExpectedSha256(const QString& hex) { m_expectedSha256 = hex; }

    // The desktop services run uses (not owned; nullptr: the system's).
    void setServices(UpdateServices* services);
    // The update on offer, as the last answer gave it.
    const updateInfo& info() const { return m_info; }
    const updateFormCaptions& captions() const { return m_captions; }

signals:
    void StartDownload();
    void Progress(qint32 complete, qint32 current);
    void Finish(const QString& tempfile);
    void Error(const QString& errormsg);
    void UpdateFound(const QString& newversion);
    void NoUpdateFound();

private:
    QString version(double number, double compareWith = 0) const;
    // The transfer object, made when there is none; nullptr with Error
    // raised when the private folder cannot be made.
    frmTCP* transfer(const QString& source);
    void dropTransfer();
    void onTransferFinish(const QString& path);
    void onTransferError(const QString& text);
    void evaluateAnswer(const QString& path);
    bool offerInstaller();
    void raiseError(const QString& source, qint64 number, const QString& description);

    bool m_checkMode = false;
    qint16 m_language = 1;
    double m_localVersion = 0;
    double m_remoteVersion = 0;
    QString m_programFolder;
    QString m_expectedSha256;
    updateFormCaptions m_captions;
    updateInfo m_info;
    frmTCP* m_tcp = nullptr;
    std::unique_ptr<QTemporaryDir> m_folder;
    SystemUpdateServices m_systemServices;
    UpdateServices* m_services = &m_systemServices;
};
