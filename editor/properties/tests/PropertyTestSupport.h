#pragma once
// A report window over a real document, a small main window, and loaders for
// small catalogues and value lists, shared by the property model's tests.

#include "editor/properties/MainWindowInterface.h"
#include "editor/session/EditorSession.h"
#include "editor/session/ReportWindowInterface.h"
#include "editor/document/tests/DocumentFixture.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TablProperties;

namespace proptest {

class FakeReportWindow;

// One control of the fake window's report, found by its name: what the
// report held before a test's action is written straight into its engine
// control, and what the action left is read back from there.
class FakeControl {
public:
    FakeControl(FakeReportWindow& window, QString tag) : m_window(&window), m_tag(std::move(tag)) {}

    const QString& Tag() const { return m_tag; }
    // Writes into the engine control outside the undo history.
    FakeControl& Set(const QString& name, const QVariant& value);
    // The engine control's property; Empty when the report lacks the control.
    QVariant Get(const QString& name) const;
    // The control joins or leaves the document's selection.
    void Select(bool selected);
    bool Selected() const;
    engine::ReportControl* Engine() const;

private:
    friend class FakeReportWindow;
    FakeReportWindow* m_window;
    QString m_tag;
};

// A report window over a real document with a new report (a view that
// records in place of the window's widgets): the tests make controls in it,
// select them and read the document's values and undo history afterwards.
class FakeReportWindow : public ReportWindowInterface {
public:
    FakeReportWindow();
    ~FakeReportWindow() override;
    FakeReportWindow(const FakeReportWindow&) = delete;
    FakeReportWindow& operator=(const FakeReportWindow&) = delete;

    ReportDocument& Document() override
    {
        ++documentAsked;
        return doc;
    }
    void FillFieldListControl(QObject*) override {}
    TablControl* FirstSelectedDesignControl() override { return nullptr; }
    QString ReferenceControlName() const override { return referenceControl; }

    // Makes a control in band (the detail band unless told), shown by the
    // next design control (index = position, element 0 is the template);
    // without a tag the report names it.
    FakeControl& AddControl(int type, const QString& tag, bool selected, int band = 12);
    // A control like the one at position index, with all its properties,
    // under another name.
    FakeControl& AddCopy(size_t index, const QString& tag, bool selected);
    // Removes the control at position index, or all from position first
    // on, from the report and the selection (outside the undo history).
    void RemoveControl(size_t index);
    void RemoveControlsFrom(size_t first);
    engine::Report& Report() const;
    // The report's and a band's properties, written straight into the
    // engine outside the undo history.
    void SetReportProperty(const QString& name, const QVariant& value);
    QVariant ReportProperty(const QString& name) const;
    void SetBandProperty(int band, const QString& name, const QVariant& value);
    QVariant BandProperty(int band, const QString& name) const;
    // Selects the band (-1: none) in the document.
    void SelectBand(int band);
    // Connects the report to the sample database's "customer_orders"
    // ("customer" a text, "ordered" a date); false when it has no fields.
    bool ConnectSampleData();

    // The document's undo groups since the last ForgetUndoGroups, each
    // record as "name=value": "Text1.WIDTH=1701" for a control,
    // "S12.CAPTION=Body" for a band, "NAME=Total" for the report.
    std::vector<QStringList> UndoGroups() const;
    // All undo records since the last ForgetUndoGroups, in order.
    QStringList Writes() const;
    void ForgetUndoGroups();
    // Whether a new undo group was asked for since the last record: a
    // probe record then opens a group of its own. Ask once, last.
    bool NewGroupAskedFor();

    RecordingDocumentView view;
    ReportDocument doc{view};
    std::deque<FakeControl> controls;
    QString referenceControl;
    int documentAsked = 0; // calls of Document()

private:
    int m_baseGroup = -1;
    int m_baseRecords = 0;
};

// A main window with only what the property model asks of it: no report
// window of its own on the screen, and an expression editor shown or not.
// The views beside the program's main window hear the model's facts
// themselves; their tests use the real views.
class FakeMainWindow : public MainWindowInterface {
public:
    ReportWindowInterface* ActiveFormReportWindow() override { return nullptr; }
    bool ExpressionEditorShown() override { return expressionEditorShown; }

    bool expressionEditorShown = false;
};

// Installs the fakes as the active report window and the main window of
// the program's session for the life of the object; with a main window the
// side panel shows the properties page (the session's PanelPages).
class ScopedWindows {
public:
    ScopedWindows(ReportWindowInterface* editor, MainWindowInterface* main);
    ~ScopedWindows();

private:
    ReportWindowInterface* m_editor;
    MainWindowInterface* m_main;
    int m_pages;
};

// Loads a catalogue made of the items given (each an <item .../> text) into
// the process's catalogue; fails the test on bad XML.
void LoadCatalog(const QString& items);
// Loads value lists made of the items given into the process's value lists.
void LoadValueLists(const QString& items);

// Reads a file of the source tree's language resources ("1/1.xml").
QString ReadLanguageFile(const QString& relativePath);

} // namespace proptest
