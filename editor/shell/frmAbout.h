#pragma once
// The about box: name, description, version line (with the report engine's
// version), rights notice and web address; the licence agreement and the
// system information on buttons. It fades in when shown and out when closed.

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // Starts the system's information program; when none is found, says so.
    void StartSysInfo();

    QLabel* labHyperlink() const { return m_labHyperlink; }
    QTimer* timFade() const { return m_timFade; }

    // Closing fades out first; every way of closing comes through here.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openHyperlink();

    QLabel* m_imgLogo = nullptr;
    QLabel* m_labHyperlink = nullptr;
    QPushButton* m_cmdShowLicense = nullptr;
    QPushButton* m_cmdSysInfo = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QTimer* m_timFade = nullptr;
    bool m_closing = false;
};

namespace shell {
// The system-information program the registry names: the MSINFO "PATH", else
// the shared tools' "MSINFO"; a folder is completed with "/MSINFO32.EXE"
// when that file exists there. "" when nothing usable is found.
QString SysInfoProgramPath();
} // namespace shell
