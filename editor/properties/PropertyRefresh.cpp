// The refresh cycle: the model reads the active window's selection and
// tells, in a fixed order, what changed: the report's fields, its groups
// (only when they did), the property set, and last the selection it was
// read for. Whoever shows one of them listens and decides what to show.

#include "editor/properties/TablProperties.h"
#include "editor/session/EditorSession.h"
#include "editor/session/GroupLevel.h"
#include "editor/properties/SelectionReadings.h"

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

#include <optional>
#include <utility>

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
    // Whatever the facts owed so far, this reads it.
    m_refreshOwed = false;
    m_owedByOwnWrites = true;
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
                announceFields();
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
        step([&] {
            if (!pageOpen(m_session->PanelPages(), PanelGroupsPage))
                m_groupsTold.reset();
            else if (!bOnlyProps)
                announceGroups(CurrentSection);
        });
        // What the build saw of the selection serves the structure selector.
        SelectionSeen seen;
        step([&] { BuildSet(seen); });
        step([&] { ReadProperties(); });
        step([&] { FillPropertyGrid(); });
        if (stop)
            return;
        // Last: the structure views, the status text and the commands read
        // the set that stands now.
        step([&] {
            SelectionShown shown;
            shown.Window = activeEditor();
            if (shown.Window)
                shown.Count = seen.Document == &shown.Window->Document() && seen.Count
                                  ? *seen.Count
                                  : qint16(shown.Window->Document().Selection().Count());
            Q_EMIT SelectionChanged(shown);
        });
    } while (restart);
}

void TablProperties::announceFields()
{
    if (!std::exchange(m_fieldsOwed, false))
        return;
    Q_EMIT FieldsChanged(activeEditor());
}

void TablProperties::announceGroups(int band)
{
    ReportWindowInterface* window = activeEditor();
    // Levels that cannot be read are told anyway: the groups page reads
    // them itself and tells the user why it cannot.
    std::optional<QList<GroupLevel>> levels;
    try {
        levels = GroupLevelsOf(window);
    } catch (const vb::Error&) {
    }
    if (levels && m_groupsTold && m_groupsTold->Window == window && m_groupsTold->Band == band
        && m_groupsTold->Levels == *levels)
        return;
    FillGroupList(band);
}

void TablProperties::SelectCurrentProp()
{
    Q_EMIT CurrentPropertyChanged(false);
}

void TablProperties::FocusCurrentProp()
{
    Q_EMIT CurrentPropertyChanged(true);
}
