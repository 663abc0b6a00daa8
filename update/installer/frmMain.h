#pragma once
// frmMain: the update installer's window. It shows the update's name,
// description and version, waits (with a blinking notice and Retry) while
// the program to update still runs, fetches the setup through its own
// `update` object with a progress bar, and then hands a verified setup to
// the desktop to open; a setup that could not be verified is shown in its
// folder instead, with a message. An error is shown and ends the program.

#include <QTimer>
#include <QWidget>

#include <memory>

class InstallerServices;
class ProcessInfo;
class ProcessSource;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class update;

// The language the parsed command line names: the value of "/lang" to the
// nearest 16-bit integer (1 German, other values English), 1 without it; a
// value that is no number or out of range gives 0.
qint16 InstallerLanguage();

class frmMain : public QWidget {
    Q_OBJECT

public:
    frmMain(ProcessSource& processes, InstallerServices& services, QWidget* parent = nullptr);
    ~frmMain() override;

    // The window's start with the command line (the arguments joined with
    // single blanks); false when it is empty: the window then unloads.
    bool Start(const QString& commandLine);
    // Whether the window has unloaded (the program ends).
    bool unloaded() const { return m_unloaded; }
    ::update* updateObject() const { return m_upd.get(); }

    QLabel* picIconBack;
    QLineEdit* txtBorder;
    QLabel* labName;
    QLabel* labDescription;
    QLabel* labRemotelVersion;
    QLabel* labRemote;
    QLabel* labProgress;
    QProgressBar* progbar;
    QWidget* picRunning;
    QLabel* labRunning;
    QPushButton* cmdCancel;
    QPushButton* cmdRetry;
    QTimer timBlink;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void startDownload();
    void onBlink();
    void onRetry();
    void onCancel();
    void onStartDownload();
    void onProgress(qint32 complete, qint32 current);
    void onError(const QString& errormsg);
    void onFinish(const QString& tempfile);
    bool programRuns();
    void unload();

    std::unique_ptr<ProcessInfo> m_processInfo;
    InstallerServices& m_services;
    std::unique_ptr<::update> m_upd;
    QString m_waitPattern;
    QString m_app;
    QString m_url;
    QString m_sha256;
    qint16 m_language = 1;
    bool m_unloaded = false;
};
