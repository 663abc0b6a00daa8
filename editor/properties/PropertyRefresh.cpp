// The refresh cycle: whatever shows the current selection is brought in
// line with it, in a fixed order, and the grid's current row goes back to
// the property the expression editor shows.

#include "editor/properties/TablProperties.h"
#include "editor/session/EditorSession.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/properties/MainWindowInterface.h"
#include "editor/session/ReportWindowInterface.h"
#include "editor/document/ReportDocument.h"
#include "editor/shell/Application.h"
#include "editor/foundation/EditorLog.h"
#include "editor/shell/RuntimeErrorBox.h"

namespace {

const QString ProcName = QStringLiteral("TablProperties.RefreshProperties");

bool pageOpen(int pages, int bit)
{
    return (pages & bit) != 0;
}

} // namespace

void TablProperties::RefreshProperties(bool bOnlyProps, int SectionIndex)
{
    if (m_session->BatchOpening())
        return;
    MainWindowInterface* main = mainWindow();
    bool failedOnce = false;
    bool restart = false;
    bool stop = false;
    // A failing step is logged and the cycle goes on with the next step, or
    // starts over once when it had no report window to work for. The user
    // sees one error box per refresh at the most, not one per step.
    const vb::ResumeNext goOn(ProcName, [&](const vb::Error& error, const QString& source) {
        foundation::LogProcError(source, error.number(), error.description());
        if (!failedOnce)
            shell::ShowRuntimeError(error.number(), error.description(), source);
        if (!TheApplicationIfAny())
            stop = true;
        else if (!activeEditor() && !failedOnce)
            restart = true;
        failedOnce = true;
    });
    const auto step = [&](const auto& work) {
        if (!stop && !restart)
            goOn(work);
    };

    do {
        restart = false;
        step([&] {
            if (!activeEditor() && main)
                if (ReportWindowInterface* shown = main->ActiveFormReportWindow())
                    m_session->SetActiveWindow(shown);
        });
        step([&] {
            if (!bOnlyProps)
                Q_EMIT m_session->SelectionChanging(activeEditor());
        });
        step([&] {
            ReportDocument* document = activeDocument();
            if (!document)
                CurrentSection = -1;
            else if (SectionIndex != -1)
                CurrentSection = qint16(SectionIndex);
            else
                CurrentSection = qint16(document->SelectedBand());
        });
        const int pages = m_session->PanelPages();
        step([&] {
            if (pageOpen(pages, PanelGroupsPage) && !bOnlyProps)
                FillGroupList(CurrentSection);
        });
        step([&] { Q_EMIT m_session->PropertiesChanging(true); });
        // What the build saw of the selection serves the structure selector.
        SelectionSeen seen;
        step([&] { BuildSet(seen); });
        step([&] { ReadProperties(); });
        step([&] { FillPropertyGrid(); });
        step([&] {
            SelectionShown shown;
            shown.Window = activeEditor();
            if (shown.Window)
                shown.Count = seen.Document == &shown.Window->Document() && seen.Count
                                  ? *seen.Count
                                  : qint16(shown.Window->Document().Selection().Count());
            Q_EMIT m_session->SelectionChanged(shown);
        });

        // The grid is never left busy, whatever failed above.
        Q_EMIT m_session->PropertiesChanging(false);
        if (stop)
            return;
        // A failure in these last steps starts the cycle over too, so the
        // command state and the current row are not left behind.
        step([&] { Q_EMIT m_session->PropertiesSettled(); });
        step([&] {
            if (main)
                main->ShowSelectionStatus();
        });
        step([&] {
            if (main)
                main->UpdateCommandState();
        });
        step([&] { SelectCurrentProp(); });
    } while (restart);
}

void TablProperties::SelectCurrentProp()
{
    Q_EMIT m_session->CurrentPropertyChanged(false);
}

void TablProperties::FocusCurrentProp()
{
    Q_EMIT m_session->CurrentPropertyChanged(true);
}
