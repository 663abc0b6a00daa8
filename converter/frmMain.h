#pragma once
// The converter window: source database, workgroup file, login, target
// folder and Access version, the reports of the source to check, the Start
// and Quit buttons, the progress text and the status line that names the
// first missing input. It is also the owner of a window run's conversions.
//
// Places and sizes are the designed twips; the frames, check boxes and
// "..." buttons are zcXPButton controls in styles 4, 3 and 10.

#include "converter/ConversionOwner.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTextEdit;
class QShortcut;
class QStatusBar;
class zcXPButton;

namespace converter {

class frmMain : public QWidget, public ConversionOwner {
    Q_OBJECT
public:
    // Builds the window and runs its load steps.
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Appends CR LF + message at the end of the progress text.
    void AddMsg(const QString& message) override;
    bool Attended() const override { return true; }

    // The controls, for the program's wiring checks and tests.
    QLabel* labField(int index) const { return m_labField.at(index); }
    QLineEdit* txtField(int index) const { return m_txtField.at(index); }
    zcXPButton* cmdBrowse(int index) const { return m_cmdBrowse.at(index); }
    zcXPButton* chkPARTNER() const { return m_chkPARTNER; }
    zcXPButton* chkConvAll() const { return m_chkConvAll; }
    zcXPButton* fraSettings() const { return m_fraSettings; }
    zcXPButton* fraResult() const { return m_fraResult; }
    zcXPButton* fraReports() const { return m_fraReports; }
    QComboBox* cboAccVer() const { return m_cboAccVer; }
    QTextEdit* txtMessage() const { return m_txtMessage; }
    QListWidget* lboReports() const { return m_lboReports; }
    zcXPButton* cmdOK() const { return m_cmdOK; }
    zcXPButton* cmdQuit() const { return m_cmdQuit; }
    QStatusBar* stbMain() const { return m_stbMain; }
    // Panel 1 of the status bar.
    QString StatusText() const;
    // Whether Esc presses the Quit button.
    bool QuitIsCancelButton() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void Load();
    void closePartnerRow();
    void layoutControls();

    void RefreshReportList();
    void UpdateStartState();
    void RunConversion();
    void browseClicked(int index);
    void fieldChanged(int index);
    // Reads the list again when the source differs from the one listed.
    void sourceEdited();
    void reportChecked(QListWidgetItem* item);
    void selectAllClicked();
    void partnerClicked();
    void setCancelButton(bool on);
    void setAllChecks(bool checked);
    QString accessVersion() const;

    std::array<QLabel*, 6> m_labField{};
    std::array<QLineEdit*, 5> m_txtField{};
    std::array<zcXPButton*, 6> m_cmdBrowse{}; // 0, 1, 4 and 5 exist
    zcXPButton* m_fraSettings = nullptr;
    zcXPButton* m_fraResult = nullptr;
    zcXPButton* m_fraReports = nullptr;
    zcXPButton* m_chkPARTNER = nullptr;
    zcXPButton* m_chkConvAll = nullptr;
    QComboBox* m_cboAccVer = nullptr;
    QTextEdit* m_txtMessage = nullptr;
    QListWidget* m_lboReports = nullptr;
    zcXPButton* m_cmdOK = nullptr;
    zcXPButton* m_cmdQuit = nullptr;
    QStatusBar* m_stbMain = nullptr;
    QLabel* m_statusPanel = nullptr;
    QShortcut* m_cancel = nullptr;

    QString m_listedSource; // the source the list was last read for
    bool m_selectAllInProgress = false;
    bool m_listCheckInProgress = false;
    bool m_running = false;
    bool m_closeAfterRun = false;
};

// The PARTNER login's report filter: names matching "qry*" or "???WAS*",
// case-sensitively, are left out.
bool PartnerHidesReport(const QString& name);

// The PARTNER login, from the machine settings under the converter's key.
QString PartnerUser();
QString PartnerPassword();

} // namespace converter
