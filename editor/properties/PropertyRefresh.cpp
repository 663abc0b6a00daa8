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

// The structure tree's key for the selection of the window.
QString structureKey(ReportWindowInterface* editor)
{
    if (!editor)
        return QStringLiteral("REPORT");
    const ReportDocument& document = editor->Document();
    const ReportSelection& selection = document.Selection();
    if (selection.Count() > 0) {
        // The tree shows the control clicked last, else the first selected.
        QString tag = editor->ReferenceControlName();
        if (tag.isEmpty() || !selection.Contains(tag)) {
            const std::vector<engine::ReportControl*> selected = document.SelectedControls();
            tag = selected.empty() ? QString() : selected.front()->name();
        }
        if (selection.Count() > 1 && document.Report()) {
            // Several controls of one group open the tree at the group.
            if (engine::ReportControl* control = document.Report()->Controls()->Item(tag)) {
                const qint32 group = vb::CLng(control->GetProperty(QStringLiteral("Group")));
                if (group > 0)
                    return QStringLiteral("G%1").arg(group);
            }
        }
        return tag;
    }
    const int band = document.SelectedBand();
    return band != -1 ? QStringLiteral("S%1").arg(band) : QStringLiteral("REPORT");
}

// What the structure selector shows for the selection of the window, which
// has count controls selected.
QObject* structureSelection(ReportWindowInterface& editor, qint16 count)
{
    if (count > 0)
        return count == 1 ? editor.FirstSelectedDesignControl() : nullptr;
    const ReportDocument& document = editor.Document();
    const int band = document.SelectedBand();
    if (band >= 0 && document.Report())
        return document.Report()->Sections()->Item(band);
    return editor.WindowObject();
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
            if (bOnlyProps)
                return;
            RefreshFieldListPane();
            if (!activeEditor())
                Q_EMIT m_session->PanelPagesOutdated();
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
        step([&] { Q_EMIT m_session->PropertiesBusy(true); });
        // What the build saw of the selection serves the structure selector.
        SelectionSeen seen;
        step([&] { BuildSet(seen); });
        step([&] { ReadProperties(); });
        step([&] { FillPropertyGrid(); });
        step([&] {
            if (pageOpen(pages, PanelProgramPage))
                Q_EMIT m_session->StructureSelectionShown(nullptr);
            else if (ReportWindowInterface* editor = activeEditor())
                Q_EMIT m_session->StructureSelectionShown(structureSelection(
                    *editor, seen.Document == &editor->Document() && seen.Count ? *seen.Count
                                                                               : qint16(editor->Document().Selection().Count())));
        });
        step([&] {
            if (pageOpen(pages, PanelStructurePage))
                Q_EMIT m_session->StructureTreeShown(structureKey(activeEditor()));
        });

        // The grid is never left busy, whatever failed above.
        Q_EMIT m_session->PropertiesBusy(false);
        if (stop)
            return;
        // A failure in these last steps starts the cycle over too, so the
        // command state and the current row are not left behind.
        step([&] { Q_EMIT m_session->ColorStripShown(); });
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
    Q_EMIT m_session->CurrentPropertyShown(false);
}

void TablProperties::FocusCurrentProp()
{
    Q_EMIT m_session->CurrentPropertyShown(true);
}
