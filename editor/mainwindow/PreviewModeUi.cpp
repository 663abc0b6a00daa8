#include "editor/mainwindow/PreviewModeUi.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/ResumeNext.h"
#include "editor/designer/DesignSurface.h"
#include "editor/designer/ReportEditorHost.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/session/ReportWindowInterface.h"
#include "editor/shell/Application.h"
#include "editor/session/EditorSession.h"

namespace mainwindow {

namespace {

struct ViewState {
    bool preview = false;
    bool layout = false;
};

// The "ValueSource" of the window's selection: the selected controls' common
// value, else the selected group band's; Empty when neither is selected.
QVariant selectionValueSource(frmReportEditor& editor)
{
    const QString name = QStringLiteral("ValueSource");
    if (editor.SelCount() > 0)
        return editor.Document().ControlProps(name, false, QString());
    const int band = editor.SelectedSection();
    if (engine::isGroupSection(band))
        return editor.Document().SectionProps(band, name);
    return {};
}

void syncActiveWindow(ReportEditorHost& host, const EditorSession& session, ViewState& state)
{
    frmReportEditor* editor = host.ActiveEditor();
    if (!editor || editor->IsUnloaded()) {
        host.Views().Expression.SetExpressionEditorEnabled(false); // nothing to edit an expression of
        return;
    }
    editor->TakeKeyboard();
    editor->update();
    state.preview = editor->PreviewVisible();
    state.layout = editor->IsLayoutView();
    engine::Report* report = editor->Document().Report();
    if (report)
        report->SetProperty(QStringLiteral("EditInPreview"), host.MenuChecked(QStringLiteral("EDIT|EDITPREVIEW")));
    // The window just became active, so the selection is read from it; the
    // property model still shows the window before and is refreshed later.
    host.Views().Expression.InitExprEdit(report, selectionValueSource(*editor), false);
    if (const auto& fill = ApplicationOf(session).GetHooks().fillFontNames)
        fill(editor->ReportPrinterName());
}

// Button value 1 is down, 2 up.
void syncButtonsAndMenus(ReportEditorHost& host, const ViewState& state)
{
    host.SetToolbarButtonValue(QStringLiteral("PREVIEW"), state.preview ? 1 : 2);
    host.SetToolbarButtonValue(QStringLiteral("LAYOUT"), state.layout ? 1 : 2);
    if (host.MenuChecked(QStringLiteral("FILE|PREVIEW")) != state.preview)
        host.SetMenuChecked(QStringLiteral("FILE|PREVIEW"), state.preview);
    if (host.MenuChecked(QStringLiteral("VIEW|LAYOUT")) != state.layout)
        host.SetMenuChecked(QStringLiteral("VIEW|LAYOUT"), state.layout);
}

} // namespace

void UpdatePreviewModeUi(ReportEditorHost& host, const EditorSession& session)
{
    if (session.BatchOpening())
        return;
    ViewState state;
    // The grid and the commands follow the active window through the
    // property model.
    try {
        syncActiveWindow(host, session, state);
        syncButtonsAndMenus(host, state);
    } catch (const std::exception&) {
        // The first error goes on from the active window's part with the
        // state as it stands; a second one ends the pass.
        const vb::ResumeNext goOn(QStringLiteral("Globals.UpdatePreviewModeUi"));
        goOn.handleCaught();
        goOn([&] {
            syncActiveWindow(host, session, state);
            syncButtonsAndMenus(host, state);
        });
    }
}

} // namespace mainwindow
