// The toolbar and the structure views in the running main window, driven
// by real clicks: the commands follow the selection whichever page the
// property grid shows, and the structure tree speaks the language chosen
// from the moment it is chosen.

#include "DesignWindowFixture.h"

#include "common/controls/TreeView.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcToolbar.h"
#include "common/engine/Report.h"
#include "editor/catalog/PropertyCatalog.h"
#include "common/controls/cZCMenuBar.h"
#include "common/utility/UtilityRegistry.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/foundation/UiTexts.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/InPlaceEditor.h"
#include "editor/sidepanel/SidePanel.h"
#include "editor/sidepanel/StructureControl.h"
#include "editor/sidepanel/StructureSelection.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

namespace {

constexpr int LabelTool = 1;

class CommandsFollowSelectionTest : public DesignWindowFixture {
protected:
    void TearDown() override
    {
        if (m_main)
            m_main->SetLanguage(German);
        MainWindowFixture::TearDown();
        UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, foundation::ProductRegistryKey(false),
                                          QStringLiteral("Language"), qint16(German));
    }

    // A click on the tab of the properties pane ("T1" the program's page,
    // "T2" the properties page).
    void clickPropertiesTab(const char* key)
    {
        QTabBar* strip = m_main->sidePanel()->tbsProps();
        int index = -1;
        for (int i = 0; i < strip->count(); ++i)
            if (strip->tabData(i).toString() == QLatin1String(key))
                index = i;
        ASSERT_GE(index, 0) << key;
        clickInWindow(strip->mapTo(m_main.get(), strip->tabRect(index).center()));
        settle();
    }
    // A new label drawn with the label tool and captioned by typing; the
    // typing ends with Escape, the label stays selected. Its name, "" when
    // none.
    QString drawLabel(frmReportEditor& editor, const QString& caption)
    {
        const int before = editor.TablCtlUBound();
        chooseTool(LabelTool);
        // The first band the window shows, near its left edge.
        int band = 0;
        while (band < 25 && !(editor.TablSectionCtrl(band) && editor.TablSectionCtrl(band)->isVisibleTo(&editor)))
            ++band;
        drawInWindow(inBand(editor, band, {20, 4}), inBand(editor, band, {100, 20}));
        if (editor.TablCtlUBound() != before + 1)
            return QString();
        QWidget* box = editor.Tools().InPlace().txtInput();
        if (!box->isVisible())
            return QString();
        QTest::keyClicks(box, caption);
        QTest::keyClick(box, Qt::Key_Escape);
        settle();
        return editor.TablCtl(before + 1)->Tag();
    }
    bool enabled(int bar, const char* key) const
    {
        return m_main->tlbMain(bar)->Buttons().Item(QLatin1String(key)).Enabled();
    }
};

// A new label selected after typing its caption: its font and styles are
// offered and named on the toolbar, with the program options in the grid as
// with the properties; the selector names it beside the properties and shows
// nothing beside the program options. The grid keeps the page the user chose.
TEST_F(CommandsFollowSelectionTest, TheToolbarFollowsTheSelectionWhicheverPageTheGridShows)
{
    const struct {
        const char* tab;
        const char* kind;
    } pages[] = {{"T2", ""}, {"T1", "Program"}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.tab);
        clickPropertiesTab(page.tab);
        const QString name = drawLabel(*m_editor, QStringLiteral("Xyz"));
        ASSERT_FALSE(name.isEmpty());
        ASSERT_EQ(m_editor->SelCount(), 1);
        if (*page.kind)
            EXPECT_EQ(m_main->PropertyModel().CurrentType(), QLatin1String(page.kind)) << "the grid keeps its page";
        EXPECT_TRUE(enabled(0, "CUT"));
        for (const char* key : {"FONTBOLD", "FONTITALIC", "FONTUNDERLINE", "TEXTALIGNLEFT", "TEXTALIGNCENTER", "FORECOLOR"})
            EXPECT_TRUE(enabled(1, key)) << key;
        const QString selector = *page.kind ? QString() : name;
        EXPECT_EQ(m_main->ctlStruct()->txtInput()->text(), selector);
        EXPECT_FALSE(m_main->cboFontName()->currentText().isEmpty());
        EXPECT_FALSE(m_main->cboFontSize()->currentText().isEmpty());

        // The preview opened and closed again leaves the label selected.
        clickButton(m_main->tlbMain(0), QStringLiteral("PREVIEW"));
        settle();
        clickButton(m_main->tlbMain(0), QStringLiteral("PREVIEW"));
        settle();
        ASSERT_EQ(m_editor->SelCount(), 1);
        EXPECT_TRUE(enabled(1, "FONTBOLD")) << "after the preview";
        EXPECT_EQ(m_main->ctlStruct()->txtInput()->text(), selector) << "after the preview";
    }
}

// A second report closed without saving ("No"): back in the first, whose
// label is selected, the toolbar names the label's font, whichever page the
// grid shows.
TEST_F(CommandsFollowSelectionTest, TheFontBoxesNameTheSelectionAfterASecondReportIsClosed)
{
    const int label = firstControlOfType(*m_editor, 100);
    ASSERT_GT(label, 0);
    for (const char* tab : {"T2", "T1"}) {
        SCOPED_TRACE(tab);
        clickPropertiesTab(tab);
        clickControl(label);
        ASSERT_EQ(m_editor->SelCount(), 1);
        const QString font = m_editor->Document().ControlProps(QStringLiteral("FontName"), false, QString()).toString();
        ASSERT_FALSE(font.isEmpty());
        clickButton(m_main->tlbMain(0), QStringLiteral("NEW"));
        settle();
        frmReportEditor* second = m_main->ActiveReportEditor();
        ASSERT_TRUE(second && second != m_editor);
        // Changed, so closing asks whether to save it.
        second->Document().Report()->SetChanged(true);
        m_dialogs.answer(7);
        clickButton(m_main->tlbMain(0), QStringLiteral("CLOSE"));
        settle();
        ASSERT_EQ(m_main->ActiveReportEditor(), m_editor);
        ASSERT_EQ(m_editor->SelCount(), 1);
        EXPECT_EQ(m_main->cboFontName()->currentText(), font);
        EXPECT_FALSE(m_main->cboFontSize()->currentText().isEmpty());
        if (QLatin1String(tab) != QLatin1String("T1"))
            EXPECT_EQ(m_main->ctlStruct()->txtInput()->text(), m_editor->TablCtl(label)->Tag());
    }
}

// The docked structure tree names the report, its categories and its bands
// in the language chosen as soon as it is chosen, with nothing else done.
TEST_F(CommandsFollowSelectionTest, TheStructureTreeSpeaksTheLanguageChosenAtOnce)
{
    showStructureAndProperties();
    const auto texts = [this] {
        QStringList shown;
        for (const char* key : {"REPORT", "LAYOUT", "ENTWURF", "S0"})
            if (Node* node = tree()->Nodes().Find(QLatin1String(key)))
                shown << node->Text();
        return shown;
    };
    const auto expected = [] {
        return QStringList{
            catalog::GetCatalogAttribute(QStringLiteral("proplist"), QStringLiteral("report"), QStringLiteral("desc")),
            foundation::ResText(QStringLiteral("idStrLayoutSections")),
            foundation::ResText(QStringLiteral("idStrReportSections")),
            catalog::GetCatalogAttribute(QStringLiteral("proplist"), QStringLiteral("section_0"), QStringLiteral("desc"))};
    };
    const QStringList german = texts();
    ASSERT_EQ(german, expected());
    for (const int language : {English, German}) {
        SCOPED_TRACE(language);
        m_main->mnuMain()->Item(QStringLiteral("VIEW|LANG|LANG_%1").arg(language)).Action()->trigger();
        settle();
        EXPECT_EQ(texts(), expected());
    }
    EXPECT_EQ(texts(), german);
    m_main->mnuMain()->Item(QStringLiteral("VIEW|LANG|LANG_%1").arg(English)).Action()->trigger();
    settle();
    EXPECT_NE(texts(), german) << "English is not German";
}

} // namespace
