// The main window's command state: the rules (CommandState.cpp) read the
// active report window, the property model's selection, the property
// grid's in-place editors and the clipboard, and set this window's
// toolbars, font combos, structure selector and Edit menu.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/controls/zcCombo.h"

#include "common/vb/ResumeNext.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/document/ReportDocument.h"
#include "editor/properties/TablProperties.h"
#include "editor/session/EditorSession.h"
#include "editor/session/ReportWindowInterface.h"

#include <QApplication>
#include <QDockWidget>

#include <optional>
#include <utility>

namespace {

// The property model's selection as the command state asks for it. While
// the set holds the program options the selection is read from the active
// document as the properties page would show it: the commands follow the
// selection whichever page the grid shows.
class ModelSelection : public SelectionProperties {
public:
    explicit ModelSelection(const TablProperties& model)
        : m_model(model), m_program(model.CurrentType() == QLatin1String("Program"))
    {
        if (m_program) {
            if (ReportWindowInterface* window = model.Session().ActiveWindow())
                m_count = int(window->Document().Selection().Count());
        }
    }
    bool IsProperty(const QString& name) const override
    {
        // Several controls of which some carry no font share no font: the
        // toolbar's font boxes read blank then, not the last font shown.
        const bool fontBox = name.compare(QLatin1String("FontName"), Qt::CaseInsensitive) == 0
                             || name.compare(QLatin1String("FontSize"), Qt::CaseInsensitive) == 0;
        if (m_program)
            return names().contains(name.toUpper()) || (fontBox && m_count > 1);
        return m_model.IsProperty(name) || (fontBox && m_model.SelectionCount > 1);
    }
    QVariant Value(const QString& name) const override
    {
        if (!m_program)
            return m_model.Properties(name);
        return names().contains(name.toUpper()) ? m_model.SelectionValue(name) : QVariant();
    }

private:
    // Read at the first question: the Edit menu asks none.
    const QStringList& names() const
    {
        if (!m_names)
            m_names = m_model.SelectionPropertyNames();
        return *m_names;
    }

    const TablProperties& m_model;
    bool m_program;
    mutable std::optional<QStringList> m_names;
    int m_count = 0;
};

bool shownChild(const QWidget* root, const char* name)
{
    const QWidget* child = root ? root->findChild<QWidget*>(QLatin1String(name)) : nullptr;
    return child && child->isVisible();
}

} // namespace

CommandStateSources frmMainFrame::CommandSources() const
{
    CommandStateSources sources;
    sources.window = activeEditor();
    // Read anew for each computation: the selection may change while the
    // set still holds the program options.
    m_selectionProperties = std::make_unique<ModelSelection>(m_properties);
    sources.properties = m_selectionProperties.get();
    // The grid's in-place editors live in the side panel.
    sources.gridEditorShown = shownChild(m_picInfo, "txtProperty") || shownChild(m_picInfo, "cboProperty")
                              || shownChild(m_picInfo, "cmdDialog");
    sources.colorInputShown = shownChild(m_picInfo, "cliProperty");
    return sources;
}

CommandStateTargets frmMainFrame::CommandTargets()
{
    CommandStateTargets targets;
    targets.toolbars = m_tlbMain;
    targets.menu = m_mnuMain;
    targets.fontName = m_cboFontName;
    targets.fontSize = m_cboFontSize;
    targets.structure = m_ctlStruct;
    targets.reapplyToolbox = [this] { SetInsertControlType(InsertControlType()); };
    return targets;
}

void frmMainFrame::followEditorsAndPreview()
{
    // The grid's editors (in the side panel) and the text box typed into
    // over a design control: the edit commands answer for them while one
    // is shown, and one is shown while it holds the keyboard.
    const auto inPlaceEditor = [](const QWidget* widget) {
        for (; widget; widget = widget->parentWidget()) {
            const QString name = widget->objectName();
            if (name == QLatin1String("txtProperty") || name == QLatin1String("cboProperty")
                || name == QLatin1String("cliProperty") || name == QLatin1String("txtInput"))
                return true;
            if (widget->isWindow())
                return false;
        }
        return false;
    };
    connect(qApp, &QApplication::focusChanged, this, [this, inPlaceEditor](QWidget* old, QWidget* now) {
        if (inPlaceEditor(old) || inPlaceEditor(now))
            oweCommandState();
    });
}

void frmMainFrame::oweCommandState()
{
    if (std::exchange(m_commandStateOwed, true))
        return;
    // After the handlers the focus change set off: an editor that lost the
    // keyboard hides in its own handler, queued before this.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!std::exchange(m_commandStateOwed, false) || m_unloaded)
                return;
            // The refresh an edit owes brings the commands in line once.
            if (m_properties.RefreshOwed())
                return;
            vb::ResumeNext(QStringLiteral("frmMainFrame.EditorsChanged"))([this] { UpdateCommandState(); });
        },
        Qt::QueuedConnection);
}

void frmMainFrame::UpdateCommandState()
{
    m_commandStateOwed = false;
    const QString name = m_cboFontName ? m_cboFontName->currentText() : QString();
    const QString size = m_cboFontSize ? m_cboFontSize->currentText() : QString();
    CommandState::UpdateCommandState(CommandSources(), CommandTargets());
    keepShownFonts(name, size);
    Q_EMIT CommandStateUpdated();
}

void frmMainFrame::UpdateEditMenu()
{
    CommandState::UpdateEditMenu(CommandSources(), CommandTargets());
}

void frmMainFrame::UpdateMenus()
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.UpdateMenus"));
    goOn([&] { UpdateFileMenu(); });
    goOn([&] { UpdateEditMenu(); });
    goOn([&] { UpdateViewMenu(); });
}
