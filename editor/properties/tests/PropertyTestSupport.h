#pragma once
// Fakes of the report window and the main window, and loaders for small
// catalogues and value lists, shared by the property model's tests.

#include "editor/properties/MainWindowInterface.h"
#include "editor/session/ReportWindowInterface.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <vector>

namespace proptest {

// One design control with its engine control's properties.
struct FakeControl {
    bool selected = false;
    int type = 109;
    QString tag;
    QMap<QString, QVariant> props; // upper-case names
};

// A report window that keeps its properties in maps and records every write
// in undo groups, as the real window's doors do.
class FakeReportWindow : public ReportWindowInterface {
public:
    FakeReportWindow();

    qint16 SelCount() override;
    qint16 SelectedSection() override { return selectedSection; }
    QList<DesignControlState> TablCtl() const override;
    QVariant ControlProps(const QString& name, bool onlyFirst, const QString& controlName) override;
    void SetControlProps(const QString& name, bool onlyFirst, const QString& controlName, const QVariant& value) override;
    QVariant Properties(const QString& name) override;
    void SetProperties(const QString& name, const QVariant& value) override;
    QVariant SectionProps(int index, const QString& name) override;
    void SetSectionProps(int index, const QString& name, const QVariant& value) override;
    void InitNewUndoGroup() override;
    void SetGroupByListName(TablProperty& property) override;
    engine::Report* EngineReport() const override { return engineReport; }
    void FillFieldListControl(QObject*) override {}
    qint32 SelectedControlType() const override { return selectedControlType; }
    QObject* WindowObject() override { return nullptr; }
    QObject* FirstSelectedDesignControl() override { return nullptr; }

    // Adds a design control (index = position, element 0 is the template).
    FakeControl& AddControl(int type, const QString& tag, bool selected);

    std::vector<FakeControl> controls;
    QMap<QString, QVariant> report;              // upper-case names
    std::map<int, QMap<QString, QVariant>> bands; // upper-case names
    qint16 selectedSection = -1;
    QString groupByKind; // "date", "text" or "" for SetGroupByListName
    // Each undo group holds "name=value" lines in write order.
    std::vector<QStringList> undoGroups;
    int selCountCalls = 0;
    mutable int tablCtlCalls = 0; // passes over the design controls
    int namedControlReads = 0;    // ControlProps of one control by its name
    engine::Report* engineReport = nullptr; // not owned
    qint32 selectedControlType = 0;

private:
    void Record(const QString& name, const QVariant& value);
};

// What the main window's expression editor shows, as the fake keeps it.
struct ExpressionEditorState {
    bool shown = false;
    QString text;
    bool enabled = false;
};

// A main window without side-panel controls, grid or colour strip: what
// the model would show there goes nowhere; the expression editor is the
// state given, or none.
class FakeMainWindow : public MainWindowInterface {
public:
    int GetPanelPages(int) override { return pages; }
    void ApplyPanelPages() override {}
    ReportWindowInterface* ActiveFormReportWindow() override { return nullptr; }
    void EnablePropertyGrid() override { propertyGridEnabled = true; }
    void SetPropertyGridBusy(bool) override {}
    void ShowProperties(const TablProperties&) override {}
    void ShowCurrentProperty(TablProperties&) override {}
    void FocusPropertyGrid() override {}
    void ShowColorStrip() override {}
    void ShowGroupLevels(const QList<GroupLevel>&) override {}
    void ShowGroupSelection(const std::optional<QString>&, bool) override {}
    void UpdateGroupMoveButtons() override { ++groupMoveButtonUpdates; }
    void ShowFieldList(ReportWindowInterface*) override {}
    bool ExpressionEditorShown() override { return exprEdit && exprEdit->shown; }
    void ShowExpression(const QString& text, bool enabled) override
    {
        if (!exprEdit)
            return;
        exprEdit->text = text;
        exprEdit->enabled = enabled;
    }
    void SetStructureSelection(QObject*) override {}
    void ShowStructureTree(const QString&) override {}
    void ShowSelectionStatus() override {}
    void UpdateCommandState() override { ++commandStateUpdates; }

    int pages = PanelPropertiesPage;
    bool propertyGridEnabled = false;
    int groupMoveButtonUpdates = 0;
    int commandStateUpdates = 0;
    ExpressionEditorState* exprEdit = nullptr; // not owned
};

// Installs the fakes as the active report window and the main window for
// the life of the object.
class ScopedWindows {
public:
    ScopedWindows(ReportWindowInterface* editor, MainWindowInterface* main);
    ~ScopedWindows();

private:
    ReportWindowInterface* m_editor;
    MainWindowInterface* m_main;
};

// Loads a catalogue made of the items given (each an <item .../> text) into
// the process's catalogue; fails the test on bad XML.
void LoadCatalog(const QString& items);
// Loads value lists made of the items given into the process's value lists.
void LoadValueLists(const QString& items);

// Reads a file of the source tree's language resources ("1/1.xml").
QString ReadLanguageFile(const QString& relativePath);

} // namespace proptest
