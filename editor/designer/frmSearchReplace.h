#pragma once
// The search-and-replace dialog: searches the text properties of the
// active designer window's controls (or of its selected ones), shows each
// find with the control marked on the design surface, and replaces find by
// find or all at once. Every replacement goes through the window's control
// door into the one undo group the dialog opens when it loads.

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <vector>

class frmReportEditor;
class TablControl;
class QEventLoop;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class zcCombo;
class zcXPButton;

namespace engine {
class ReportControl;
}

class frmSearchReplace : public QDialog {
    Q_OBJECT
public:
    // The state word: what the running search reads after a find.
    enum State : int {
        Running = 0,
        Continue = 1,
        Replace = 2,
        ReplaceAll = 3,
        Stop = 4,
        NewSearch = 5,
        Waiting = 6,
    };

    // Loads the dialog for editor; without an editor or without controls it
    // is not loaded (Loaded false) and shows nothing.
    explicit frmSearchReplace(frmReportEditor* editor, QWidget* owner = nullptr);
    ~frmSearchReplace() override;
    // The command "SEARCH": the dialog modally over owner.
    static void ShowModal(frmReportEditor* editor, QWidget* owner);

    bool Loaded() const { return m_loaded; }
    int StateWord() const { return m_state; }
    // The search, started by cmdSearch.
    void RunSearch();

    QLineEdit* txtSearch() const { return m_txtSearch; }
    QLineEdit* txtReplace() const { return m_txtReplace; }
    zcCombo* cboDirection() const { return m_cboDirection; }
    zcXPButton* chkCaseSensitiv() const { return m_chkCaseSensitiv; }
    zcXPButton* chkCompareWhole() const { return m_chkCompareWhole; }
    zcXPButton* chkOnlyMarkedControl() const { return m_chkOnlyMarkedControl; }
    zcXPButton* cmdSearch() const { return m_cmdSearch; }
    zcXPButton* cmdContinueSearch() const { return m_cmdContinueSearch; }
    zcXPButton* cmdCancel() const { return m_cmdCancel; }
    zcXPButton* cmdReplace() const { return m_cmdReplace; }
    zcXPButton* cmdReplaceAll() const { return m_cmdReplaceAll; }
    zcXPButton* cmdNewSearch() const { return m_cmdNewSearch; }
    zcXPButton* fraProgress() const { return m_fraProgress; }
    QLineEdit* txtControlName() const { return m_txtControlName; }
    QLineEdit* txtPropName() const { return m_txtPropName; }
    QPlainTextEdit* txtOldValue() const { return m_txtOldValue; }
    QPlainTextEdit* txtNewValue() const { return m_txtNewValue; }
    QProgressBar* pgbSearch() const { return m_pgbSearch; }

Q_SIGNALS:
    // A find is shown and the search waits for a button.
    void FindShown();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    // Every way out (Esc, "Schließen", the close box, the end of a stopped
    // search) ends here: the placement is kept for the next opening.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the replacements of one search came to: how many the report
    // took, whether "Replace all" wrote them, and the refusals it gathered.
    struct Replacements {
        int replaced = 0;
        bool all = false;
        QStringList refused;
        int refusedCount = 0;
    };

    void buildDialog();
    void buildSearchLines();
    void buildSettingsFrame();
    void buildProgressFrame();
    void load();
    void answer(int state);
    void cmdCancel_Click();
    // The steps of RunSearch: the dialog made ready, the report's controls
    // in the order asked for, one find shown until a button answers, one
    // find replaced, and what "Replace all" did told.
    void startSearch();
    std::vector<engine::ReportControl*> controlsInSearchOrder() const;
    void showFind(TablControl& design, engine::ReportControl& control, const QString& name, const QString& value,
                  const QString& newValue);
    void replaceFind(engine::ReportControl& control, const QString& name, const QString& newValue, Replacements& done);
    void tellReplacements(const Replacements& done);
    void tidyUp();
    // The refusals of one "Replace all": counted, and the first ones named
    // (control, property, the value refused).
    static constexpr int MaxRefusalsNamed = 20;
    static void noteRefusal(QStringList& lines, int& count, const QString& control, const QString& property,
                            const QString& value);
    static QString refusalText(const QStringList& lines, int count);
    // A single replacement the report refused, told at once.
    void tellRefused(const QString& control, const QString& property, const QString& value);

    QPointer<frmReportEditor> m_editor;
    bool m_loaded = false;
    int m_state = Running;
    bool m_searching = false;
    QEventLoop* m_wait = nullptr;

    QLineEdit* m_txtSearch = nullptr;
    QLineEdit* m_txtReplace = nullptr;
    zcCombo* m_cboDirection = nullptr;
    zcXPButton* m_chkCaseSensitiv = nullptr;
    zcXPButton* m_chkCompareWhole = nullptr;
    zcXPButton* m_chkOnlyMarkedControl = nullptr;
    zcXPButton* m_cmdSearch = nullptr;
    zcXPButton* m_cmdContinueSearch = nullptr;
    zcXPButton* m_cmdCancel = nullptr;
    zcXPButton* m_cmdReplace = nullptr;
    zcXPButton* m_cmdReplaceAll = nullptr;
    zcXPButton* m_cmdNewSearch = nullptr;
    zcXPButton* m_fraSearch = nullptr;
    zcXPButton* m_fraProgress = nullptr;
    QLineEdit* m_txtControlName = nullptr;
    QLineEdit* m_txtPropName = nullptr;
    QPlainTextEdit* m_txtOldValue = nullptr;
    QPlainTextEdit* m_txtNewValue = nullptr;
    QProgressBar* m_pgbSearch = nullptr;
};
