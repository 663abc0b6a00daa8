/*
 * Chooses and opens the F1 help page. It combines the report window's selection, obtained from an
 * installable callback, with the focused widget and its focus-proxy parents. Both the selection
 * source and the help-file setting live in function-local statics shared for the whole process.
 * ShowContextHelp asks for the selection, computes the id with ContextHelpIdFor, and then opens
 * the contents or a context page through HelpViewer.
 */
#include "editor/shell/ContextHelp.h"

#include "common/engine/EngineTypes.h"
#include "editor/foundation/EditorLog.h"
#include "editor/shell/HelpViewer.h"
#include "editor/foundation/SharedRoutines.h"

#include <QApplication>
#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

#include <exception>

namespace shell {

namespace {

// Starts empty; an empty source means no report window is active.
HelpSelectionSource& selectionSource()
{
    static HelpSelectionSource source;
    return source;
}

QString& helpFileSetting()
{
    static QString setting = QStringLiteral("TABULON.HLP");
    return setting;
}

} // namespace

HelpSelectionSource SetHelpSelectionSource(HelpSelectionSource source)
{
    // Moves the old source out before installing the new one, so the caller gets it back to
    // restore later.
    HelpSelectionSource previous = std::move(selectionSource());
    selectionSource() = std::move(source);
    return previous;
}

qint32 WidgetHelpContextId(const QWidget* widget)
{
    if (!widget)
        return 0;
    bool ok = false;
    // A widget without the property, or with one that does not convert to an int, gives 0.
    const qint32 id = widget->property(HelpContextIdProperty).toInt(&ok);
    return ok ? id : 0;
}

qint32 SectionHelpContextId(int sectionIndex)
{
    // The single bands before the ranges of the group bands.
    switch (sectionIndex) {
    case engine::SectionReportHeader: return 711;
    case engine::SectionPageHeader: return 712;
    case engine::SectionDetail: return 713;
    case engine::SectionPageFooter: return 714;
    case engine::SectionReportFooter: return 715;
    default: break;
    }
    // Group bands are tested only after the fixed bands, so each fixed band keeps its own page.
    if (engine::isGroupHeader(sectionIndex))
        return 7046;
    if (engine::isGroupFooter(sectionIndex))
        return 7047;
    // Any other section index gets the general band page.
    return 716;
}

qint32 ControlHelpContextId(int controlType)
{
    switch (controlType) {
    case 100: return 823; // label
    case 101: return 826; // rectangle
    case 102: return 825; // line
    case 103: return 828; // image
    case 105: return 832; // option button
    case 106: return 831; // check box
    case 107: return 832; // kept from converted reports
    case 109: return 824; // text box
    case 112: return 830; // sub-report
    case 114: return 829; // object frame
    case 118: return 827; // page break
    case 161: return 833; // rich-text field
    default: return 0;
    }
}

qint32 SelectionHelpContextId(const HelpSelection& selection)
{
    // A selected control decides the page, even when a band is also selected.
    if (selection.SelCount > 0)
        return ControlHelpContextId(selection.FirstControlType);
    if (selection.SelectedSection == -1)
        return 681;
    return SectionHelpContextId(selection.SelectedSection);
}

bool IsPropertyEditorName(const QString& lowerCaseName)
{
    static const QString suffix = QStringLiteral("property");
    // The name must be exactly 11 characters and end in "property", so "clrproperty" matches and
    // "property" alone does not.
    return lowerCaseName.size() == 3 + suffix.size() && lowerCaseName.endsWith(suffix);
}

qint32 ContextHelpIdFor(const std::optional<HelpSelection>& selection, const QWidget* focusWidget)
{
    if (!selection)
        return HelpContentsId;
    // The active control: one that hands its focus to an inner box (the
    // colour input to its text) is the control the user works in.
    const QWidget* active = focusWidget;
    // Climbs while the parent names this widget as its focus proxy, so the outermost composite
    // control is the one that is checked.
    while (active && active->parentWidget() && active->parentWidget()->focusProxy() == active)
        active = active->parentWidget();
    const QString name = active ? active->objectName().toLower() : QString();
    if (IsPropertyEditorName(name))
        return WidgetHelpContextId(active);
    return SelectionHelpContextId(*selection);
}

QString HelpFileSetting()
{
    return helpFileSetting();
}

void SetHelpFileSetting(const QString& setting)
{
    helpFileSetting() = setting;
}

QString HelpFilePath()
{
    static QString path;
    static bool computed = false;
    if (!computed) {
        // Joined against the program's folder only on the first call; later changes to the setting
        // do not change the path returned.
        path = foundation::JoinPath(QCoreApplication::applicationDirPath(), helpFileSetting());
        // From here on, HelpFileSetting returns the full path instead of the bare name.
        helpFileSetting() = path;
        computed = true;
    }
    return path;
}

void ShowContextHelp()
{
    // F1 must never end in an error: a failing selection source counts as
    // no report window, a failing viewer is logged.
    std::optional<HelpSelection> selection;
    try {
        if (selectionSource())
            selection = selectionSource()();
    } catch (const std::exception& e) {
        foundation::LogProcError(QStringLiteral("Globals.ShowContextHelp"), 0, QString::fromUtf8(e.what()));
        selection.reset();
    }
    const qint32 id = ContextHelpIdFor(selection, QApplication::focusWidget());
    try {
        // The contents id is negative, so it is tested before the check for a positive context id.
        if (id == HelpContentsId)
            HelpViewer::Instance().ShowContents();
        else if (id > 0)
            HelpViewer::Instance().ShowContext(id);
    } catch (const std::exception& e) {
        foundation::LogProcError(QStringLiteral("Globals.ShowContextHelp"), 0, QString::fromUtf8(e.what()));
    }
}

} // namespace shell
