#pragma once
// The sub-report links dialog ("Berichte verknüpfen"): the fields of the
// main report and of the sub-report side by side, and the links between
// them, one row each. A link joins fields of equal "Type" texts, and a
// field takes part in one link at most. OK gives LinkResult 1; Abbrechen
// and the close box 2. Its place is kept as "LinkReportsDialog".

#include "editor/properties/SelectionModel.h"

#include <QDialog>

#include <array>

class ListItem;
class ListView;
class ReportWindowInterface;
class zcXPButton;

namespace engine {
class Report;
}

class frmLinkReports : public QDialog {
    Q_OBJECT
public:
    explicit frmLinkReports(QWidget* owner);
    ~frmLinkReports() override;

    int LinkResult() const { return m_linkResult; }
    QString LinkMasterFields() const;
    QString LinkChildFields() const;

    // The link rows from the two lists: the n-th master field with the n-th
    // child field. Entries lose their blanks; a side that runs short stays
    // empty in its row.
    void SetLinks(const QString& masterFields, const QString& childFields);
    // The link list's columns: the first and third share the list's width
    // beside the middle column, which fits "<->".
    void SizeLinkColumns();
    // Enables the buttons by the rule; with selectPartners the fields of the
    // selected link are selected in the field lists first.
    void UpdateLinkButtons(bool selectPartners);

    void AddClick();
    void RemoveClick();

    ListView* lvwFieldList(int index) const { return m_lists.at(size_t(index)); }
    zcXPButton* cmdAdd() const { return m_cmdAdd; }
    zcXPButton* cmdRemove() const { return m_cmdRemove; }
    zcXPButton* cmdOK() const { return m_cmdOK; }
    zcXPButton* cmdCancel() const { return m_cmdCancel; }

    static constexpr const char* PlacementName = "LinkReportsDialog";

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void done(int result) override;

private:
    void listKeyDown(int index, int& keyCode, int shift);
    bool addAllowed() const;

    std::array<ListView*, 3> m_lists{};
    zcXPButton* m_cmdAdd = nullptr;
    zcXPButton* m_cmdRemove = nullptr;
    zcXPButton* m_cmdOK = nullptr;
    zcXPButton* m_cmdCancel = nullptr;
    int m_linkResult = 2;
};

// What the links operation asks of the main window.
class SubreportLinksHost {
public:
    virtual ~SubreportLinksHost() = default;
    // The active report window; nullptr without one.
    virtual ReportWindowInterface* ActiveReportWindow() = 0;
    // Fills a field list with the fields of report.
    virtual void FillFieldList(QObject* list, engine::Report* report) = 0;
    virtual QWidget* OwnerWindow() = 0;
};

// Opens the sub-report of the selected controls, lets the user link its
// fields with the main report's, writes both lists to every selected
// control on OK (one undo group), and closes the sub-report in every case;
// the property model reads the selection anew after.
void EditSubreportLinks(SubreportLinksHost& host);
