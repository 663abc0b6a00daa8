#include "editor/mainwindow/PreviewModeUi.h"

#include "common/engine/Report.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/ResumeNext.h"
#include "editor/document/DesignSurface.h"
#include "editor/document/ReportEditorHost.h"
#include "editor/document/frmReportEditor.h"
#include "editor/properties/ReportWindowInterface.h"
#include "editor/shell/Application.h"
#include "editor/shell/Start.h"

namespace Globals {

namespace {

struct ViewState {
    bool preview = false;
    bool layout = false;
};

void syncActiveWindow(ReportEditorHost& host, ViewState& state)
{
    frmReportEditor* editor = host.ActiveEditor();
    if (!editor || editor->IsUnloaded())
        return; // no designer window: nothing to focus or mirror
    UtilityGlobal::SetFocusTo(editor->picReport());
    editor->update();
    state.preview = editor->PreviewVisible();
    state.layout = editor->IsLayoutView();
    if (engine::Report* report = editor->oReport())
        report->SetProperty(QStringLiteral("EditInPreview"), host.MenuChecked(QStringLiteral("EDIT|EDITPREVIEW")));
    if (const auto& fill = TheApplication().GetHooks().fillFontNames)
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

void UpdatePreviewModeUi(ReportEditorHost& host)
{
    if (BatchOpening)
        return;
    ViewState state;
    try {
        host.UpdateCommandState();
        syncActiveWindow(host, state);
        host.RefreshProperties(false, -1);
        syncButtonsAndMenus(host, state);
    } catch (...) {
        // The first error goes on from the active window's part with the
        // state as it stands; a second one ends the pass.
        const vb::ResumeNext goOn(QStringLiteral("Globals.UpdatePreviewModeUi"));
        goOn.handleCaught();
        goOn([&] {
            syncActiveWindow(host, state);
            host.RefreshProperties(false, -1);
            syncButtonsAndMenus(host, state);
        });
    }
}

} // namespace Globals
