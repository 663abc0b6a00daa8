#pragma once
// The references dialog ("Verweise"): the registered classes as a tree of
// libraries and classes with check boxes, the view of the checked ones
// only, a search over the tree, a panel with the selected class's library,
// server and ProgID, and a new scan of the registry on request. Loaded for
// one use: the constructor reads the cache (or scans), the caller sets
// References, runs it modally and reads References after OK; the
// destructor writes the cache when a scan ran.

#include <QDialog>
#include <memory>
#include <QStringList>

#include <array>

class Node;
class QGroupBox;
class QLabel;
class QTimer;
class TreeView;
class zcXPButton;

namespace references {
class ScanProgress;
}

class frmSelRef : public QDialog {
    Q_OBJECT
public:
    // Scans through the progress given (the program's window progress when
    // none).
    explicit frmSelRef(QWidget* owner, references::ScanProgress* progress = nullptr);
    ~frmSelRef() override;

    QString References() const;
    void SetReferences(const QString& list);
    QString SavedInfo() const { return m_savedInfo; }
    // Fills the tree from a valid cache, else from a new scan; then checks
    // the references when given.
    void Init(const QString& sSavedInfo, const QString& sReferences);

    // The search term and the fresh-scan mark last from one use to the next.
    static QString SearchTerm();
    static bool FreshScan();
    static void ResetSession();

    TreeView* tvwRefs() const { return m_tvwRefs; }
    zcXPButton* cmdOK() const { return m_cmdOK; }
    zcXPButton* cmdCancel() const { return m_cmdCancel; }
    zcXPButton* cmdSearch() const { return m_cmdSearch; }
    zcXPButton* cmdContinue() const { return m_cmdContinue; }
    zcXPButton* chkOnlySelected() const { return m_chkOnlySelected; }
    zcXPButton* cmdRefresh() const { return m_cmdRefresh; }
    zcXPButton* cmdMoveUp() const { return m_cmdMoveUp; }
    zcXPButton* cmdMoveDown() const { return m_cmdMoveDown; }
    QGroupBox* fraReference() const { return m_fraReference; }
    QLabel* labPath(int index) const { return m_labPath.at(size_t(index)); }
    QLabel* labObject(int index) const { return m_labObject.at(size_t(index)); }

    // The handlers.
    void FillReferenceTree(bool onlyChecked);
    void FindReferenceNode(bool continueSearch);
    void RefreshClick();
    void NodeClick(Node* node);
    void NodeCheck(Node* node);

    // The marker a reference gets whose class is not registered here.
    static QString MissingMark();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void scan();
    void deselectTick();
    void showInformation(Node* node);
    Node* addMissing(const QString& progId);
    QStringList checkedKeys() const;

    references::ScanProgress* m_progress;
    std::unique_ptr<references::ScanProgress> m_ownProgress;
    QString m_savedInfo;
    // References given that have no registered class, until unchecked.
    QStringList m_missing;
    QString m_deselectKey;
    QTimer* m_timDeselect = nullptr;

    QLabel* m_labReferences = nullptr;
    TreeView* m_tvwRefs = nullptr;
    zcXPButton* m_cmdOK = nullptr;
    zcXPButton* m_cmdCancel = nullptr;
    zcXPButton* m_cmdSearch = nullptr;
    zcXPButton* m_cmdContinue = nullptr;
    zcXPButton* m_chkOnlySelected = nullptr;
    zcXPButton* m_cmdRefresh = nullptr;
    zcXPButton* m_cmdMoveUp = nullptr;
    zcXPButton* m_cmdMoveDown = nullptr;
    QGroupBox* m_fraReference = nullptr;
    std::array<QLabel*, 2> m_labPath{};
    std::array<QLabel*, 2> m_labObject{};
};
