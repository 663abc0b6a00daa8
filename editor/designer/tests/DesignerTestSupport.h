#pragma once
// A recording main window, dialogs that answer from a script, and the
// English texts and catalogue, for the report window tests.

#include "editor/document/tests/DocumentFixture.h"

#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/vb/Variant.h"
#include "editor/document/ReportDocument.h"
#include "editor/designer/ReportEditorHost.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/interaction/ObjectLibrary.h"
#include "editor/interaction/ToolboxChoice.h"
#include "editor/shell/Application.h"

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The main window and the views beside the window in one recorder.
struct RecordingHost : ReportEditorHost,
                       SelectionModel,
                       interaction::PropertyEditing,
                       interaction::PropertyDialogs,
                       interaction::ExpressionEditing,
                       interaction::DesignerPanel {
    interaction::DesignerViews Views() override { return {*this, *this, *this, *this, *this}; }
    QStringList calls;
    QString saveAnswer; // what the save dialog returns
    int panelPages = 2 | 8;
    QMap<QString, bool> menuChecks; // menu checks by key path

    QWidget* DesignerArea() override { return nullptr; }
    frmReportEditor* ActiveEditor() override { return nullptr; }
    // The window's editor options: these when set, else the program's.
    const EditorOptions* options = nullptr;
    const EditorOptions& Options() override { return options ? *options : TheApplication().Options(); }
    void SetReportTabToolTip(qint32, const QString&) override {}
    void SetBusy(bool) override {}
    void UpdateEditMenu() override {}
    void UpdateFileMenu() override {}
    QString failing; // the main window member that raises an error
    void failIf(const char* member) const
    {
        if (failing == QLatin1String(member))
            throw vb::Error(5, QStringLiteral("%1 failed").arg(failing));
    }
    bool MenuChecked(const QString& path) override { return menuChecks.value(path); }
    void SetMenuChecked(const QString& path, bool checked) override { menuChecks[path] = checked; }
    // The toolbox the window follows: assigning a type chooses it, as a
    // click on its button does; it reads as the type chosen.
    struct RecordedToolbox {
        interaction::ToolboxChoice choice;
        RecordedToolbox& operator=(int index)
        {
            choice.Choose(index);
            return *this;
        }
        operator int() const { return choice.Index(); }
    };
    RecordedToolbox insertControlType;
    QString position, size;    // the last position read-out
    void SetPositionReadout(const QString& p, const QString& s) override
    {
        position = p;
        size = s;
    }
    void PopupEditMenu(QWidget*) override { calls << "PopupEditMenu"; }
    const interaction::ToolboxChoice& Toolbox() override { return insertControlType.choice; }
    void ResetInsertControlType() override
    {
        calls << "ResetInsertControlType";
        insertControlType = 0;
    }
    void DeleteSelection() override { calls << "DeleteSelection"; }
    bool commandHandled = false;
    bool commandRuns = false; // a menu accelerator runs during the pump
    void SetCommandHandled(bool handled) override { commandHandled = handled || commandRuns; }
    bool CommandHandled() override { return commandHandled; }
    QString expressionProperty;
    void SetExpressionProperty(const QString& name) override { expressionProperty = name; }
    void PropertyDialogClick() override { calls << "PropertyDialogClick " + expressionProperty; }
    bool gridTakesKeys = false;
    bool PropertyGridKeyPress(int& keyAscii) override
    {
        if (!gridTakesKeys)
            return false;
        calls << QStringLiteral("GridKeyPress %1").arg(keyAscii);
        return true;
    }
    void InitExprEdit(engine::Report*, const QString& expression, bool force) override
    {
        calls << QStringLiteral("InitExprEdit [%1] %2").arg(expression).arg(force);
    }
    void OpenSubReport(const QString& fileName, engine::Report*) override { calls << "OpenSubReport " + fileName; }
    void CommitPropertyEdit() override {}
    bool FinishPropertyEdit() override
    {
        calls << "FinishPropertyEdit";
        return finishPropertyEdit;
    }
    bool finishPropertyEdit = true; // the grid's answer: false refuses its edit
    void HidePropertyEditors(bool) override {}

    void SetActiveEditor(frmReportEditor*) override
    {
        calls << "SetActiveEditor";
        failIf("SetActiveEditor");
    }
    void ClearActiveEditor(frmReportEditor*) override { calls << "ClearActiveEditor"; }
    void InsertReportTab(engine::Report*) override { calls << "InsertReportTab"; }
    void RemoveReportTab(qint32 id) override { calls << QStringLiteral("RemoveReportTab %1").arg(id); }
    QString AskSaveFileName(frmReportEditor*, QString&, bool&) override
    {
        calls << "AskSaveFileName";
        return saveAnswer;
    }
    int OpenPanelPages() const override { return GetPanelPages(); }
    virtual int GetPanelPages() const { return panelPages; }
    void OpenPanelPages(int bits, bool, bool, bool) override { calls << QStringLiteral("SetPanelPages %1").arg(bits); }
    void SetToolbarButtonEnabled(const QString& key, bool on) override { calls << QStringLiteral("Enable %1 %2").arg(key).arg(on); }
    void SetToolbarButtonValue(const QString& key, int v) override { calls << QStringLiteral("Value %1 %2").arg(key).arg(v); }
    void RefreshProperties(bool, int) override
    {
        calls << "RefreshProperties";
        failIf("RefreshProperties");
    }
    void FillGroupList(int band) override { calls << QStringLiteral("FillGroupList %1").arg(band); }
    void AddRecentFile(const QString& f) override { calls << "AddRecentFile " + f; }
    void InitExprEdit(engine::Report*, const QVariant& v, bool forced) override
    {
        calls << QStringLiteral("InitExprEdit %1 %2").arg(vb::isEmpty(v) ? QStringLiteral("Empty") : vb::CStr(v)).arg(forced);
    }
    void SetExpressionEditorEnabled(bool on) override { calls << QStringLiteral("ExpressionEditorEnabled %1").arg(on); }
    void FocusExpressionEditor() override { calls << "FocusExpressionEditor"; }
    int count(const QString& call) const { return int(calls.count(call)); }
    void ReportSaved(const QString& f) override { calls << "ReportSaved " + f; }
    // Drops on the empty surface are recorded; the side panel's lists and
    // library are the test's.
    void DesignerDragOver(const QMimeData*, int& effect, int, int& state) override
    {
        calls << "DesignerDragOver";
        effect = 0;
        state = 1;
    }
    void DesignerDragDrop(const QMimeData*, int& effect, int) override
    {
        calls << "DesignerDragDrop";
        effect = 0;
    }
    QTreeWidget* fieldList = nullptr;
    QTreeWidget* objectList = nullptr;
    interaction::ObjectLibrary library;
    QTreeWidget* lvwFieldList() const override { return fieldList; }
    QTreeWidget* tvwObjectList() const override { return objectList; }
    const interaction::ObjectLibrary& ObjectLibrary() const override { return library; }
    bool called(const QString& prefix) const
    {
        for (const QString& c : calls)
            if (c.startsWith(prefix))
                return true;
        return false;
    }
    // What the document tells the main window's lists (the report tab, the
    // field list, the groups list) is recorded among the calls.
    void listenTo(ReportDocument& document)
    {
        QObject::connect(&document, &ReportDocument::ReportNameChanged, [this](const QString& name) {
            calls << "ReportNameChanged " + name;
        });
        QObject::connect(&document, &ReportDocument::FieldsChanged, [this] { calls << "FieldsChanged"; });
        QObject::connect(&document, &ReportDocument::GroupLevelChanged,
                         [this](int header, const QString& name, const QVariant& value) {
                             calls << QStringLiteral("GroupLevelChanged %1 %2 %3").arg(header).arg(name, vb::CStr(value));
                         });
        QObject::connect(&document, &ReportDocument::GroupLevelMoved,
                         [this](int to) { calls << QStringLiteral("GroupLevelMoved %1").arg(to); });
    }
};

// A window on a copy of an example report, with recorded dialogs.
struct EditorFixture {
    QTemporaryDir dir;
    RecordingHost host;
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped{&dialogs};
    frmReportEditor* editor = nullptr;

    EditorFixture();
    ~EditorFixture();
    // Copies examples/<name> (and the sample database) into the folder.
    QString copyExample(const QString& name);
    // A new window opening that file; nullptr when the open failed.
    frmReportEditor* open(const QString& path, bool isNew = false);
    frmReportEditor* openSample() { return open(copyExample(QStringLiteral("sample.tlp"))); }
};

// The English texts and catalogue, and the process's Application.
void LoadEnglishDocuments();
