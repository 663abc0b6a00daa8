// The menu bar: its build from the menu definition of the current
// language, the language switch that rebuilds it, and the states of the
// View menu. A failing step (a missing item, a window that went away) is
// skipped.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcToolbar.h"
#include "common/utility/UtilityResources.h"
#include "common/expredit/ExpressionEditor.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/mainwindow/UpdateCheck.h"
#include "common/engine/Report.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/properties/TablProperties.h"
#include "editor/shell/Application.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/sidepanel/SidePanel.h"

#include <QDockWidget>
#include <QTabBar>


void frmMainFrame::loadMenuDefinition()
{
    m_mnuMain->SetImageStrip([this](int index) { return mainImage(index); });
    m_mnuMain->LoadFromXml(UtilityGlobal::LoadResourceText(5, QStringLiteral("XML"), QString()), false);
}

void frmMainFrame::showLanguageItems(const StepRunner& runStep)
{
    const QStringList languages = UtilityGlobal::GetLanguageList(foundation::ProductRegistryKey(false));
    const int current = Application::Language();
    for (const QString& entry : languages) {
        runStep([&] {
            const int id = vb::CInt(entry.section(QLatin1Char(';'), 0, 0));
            MenuItem& item = m_mnuMain->Item(QStringLiteral("VIEW|LANG|LANG_%1").arg(id));
            item.SetVisible(true);
            item.SetChecked(id == current);
        });
    }
}

void frmMainFrame::BuildMenu()
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.BuildMenu"));
    goOn([&] { loadMenuDefinition(); });
    showLanguageItems([&](const std::function<void()>& step) { goOn(step); });
    // Switches the menu items hold come back on the new items.
    goOn([&] { m_mnuMain->Item(QStringLiteral("EDIT|EDITPREVIEW")).SetChecked(m_editInPreviewChecked); });
    goOn([&] { m_mnuMain->Item(QStringLiteral("EDIT|SHOWGRID")).SetChecked(m_showGridChecked); });
    for (int i = 0; i < 3; ++i)
        goOn([&] { m_mnuMain->Item(QStringLiteral("VIEW|TOOLBARS|TBAR_%1").arg(i)).SetChecked(m_toolbarWish[size_t(i)]); });
}

void frmMainFrame::SetLanguage(int LanguageId)
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.SetLanguage"));
    // Bands that bear the old language's default names take the new one's.
    QStringList formerBandNames;
    goOn([&] { formerBandNames = ReportDocument::DefaultBandNames(); });
    goOn([&] { ApplicationOf(m_session).SetLanguage(qint16(LanguageId)); });
    goOn([&] {
        // The switch runs from a menu item's own click: keep the switches
        // the old items hold before they go.
        if (MenuItem* item = m_mnuMain->Find(QStringLiteral("EDIT|EDITPREVIEW")))
            m_editInPreviewChecked = item->Checked();
        if (MenuItem* item = m_mnuMain->Find(QStringLiteral("EDIT|SHOWGRID")))
            m_showGridChecked = item->Checked();
        m_mnuMain->Clear();
    });
    BuildMenu();
    goOn([&] { showCaption(); });
    goOn([&] { UpdateRecentFilesMenu(); });
    goOn([&] { m_sidePanel->LoadPanelTabs(); });
    goOn([&] { captionLockPanels(); });
    // A report without a name is called a new report in the new language.
    goOn([&] { captionReportTabs(); });
    for (frmReportEditor* editor : reportWindows())
        goOn([&] {
            if (editor->Document().Report())
                editor->Document().Report()->SetProperty(QStringLiteral("Language"), LanguageId);
        });
    // The band captions come from the texts of the language.
    for (frmReportEditor* editor : reportWindows())
        goOn([&] {
            if (!editor->Document().Report())
                return;
            for (int band = 0; band < engine::SectionCount; ++band)
                editor->Document().NameBandInLanguage(band, formerBandNames);
            editor->ReorgSections(-1);
        });
    goOn([&] {
        if (m_oExpEdt)
            m_oExpEdt->SetProperty(QStringLiteral("Language"), LanguageId);
    });
    goOn([&] {
        if (m_oUpd)
            m_oUpd->setLanguage(qint16(LanguageId));
    });
    goOn([&] { m_properties.RefreshProperties(false, -1); });
}

void frmMainFrame::UpdateViewMenu()
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.UpdateViewMenu"));
    frmReportEditor* editor = activeEditor();
    goOn([&] {
        MenuItem& layout = m_mnuMain->Item(QStringLiteral("VIEW|LAYOUT"));
        layout.SetEnabled(editor != nullptr);
        layout.SetChecked(editor ? editor->IsLayoutView() : false);
    });
    goOn([&] { m_mnuMain->Item(QStringLiteral("VIEW|PROPWINDOW|TBALIGNLEFT")).SetChecked(m_panelAlign == 3); });
    goOn([&] { m_mnuMain->Item(QStringLiteral("VIEW|PROPWINDOW|TBALIGNRIGHT")).SetChecked(m_panelAlign == 4); });
    const char* const panes[] = {"TBNONE", "TBTOP", "TBBOTTOM", "TBBOTH"};
    for (int mode = 0; mode < 4; ++mode)
        goOn([&] {
            m_mnuMain->Item(QStringLiteral("VIEW|PROPWINDOW|") + QLatin1String(panes[mode])).SetChecked(m_panelLayout == mode);
        });
    for (int i = 0; i < 3; ++i)
        goOn([&] {
            MenuItem& item = m_mnuMain->Item(QStringLiteral("VIEW|TOOLBARS|TBAR_%1").arg(i));
            item.SetChecked(m_toolbarWish[size_t(i)]);
            item.SetEnabled(m_tlbMain[size_t(i)]->isVisibleTo(this) == m_toolbarWish[size_t(i)]);
        });
    goOn([&] {
        MenuItem& item = m_mnuMain->Item(QStringLiteral("VIEW|TOOLBARS|TBAR_3"));
        item.SetChecked(m_tabStripWish);
        item.SetEnabled(m_picTabStrip->isVisibleTo(this) == m_tabStripWish);
    });
    const int language = Application::Language();
    for (int id = 0; id <= 5; ++id) {
        // Only the languages the menu offers have an item.
        if (MenuItem* item = m_mnuMain->Find(QStringLiteral("VIEW|LANG|LANG_%1").arg(id)))
            goOn([&] { item->SetChecked(id == language); });
    }
}
