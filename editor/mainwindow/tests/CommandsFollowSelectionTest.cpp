// The toolbar and the structure views in the running main window, driven
// by real clicks: the commands follow the selection whichever page the
// property grid shows, and the structure tree speaks the language chosen
// from the moment it is chosen.

#include "DesignWindowFixture.h"

#include "common/controls/ColorCombo.h"
#include "common/controls/ColorInput.h"
#include "common/controls/TreeView.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcToolbar.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "editor/propertygrid/PropertyGridView.h"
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
#include <QComboBox>
#include <QToolButton>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include <functional>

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
// offered and named on the toolbar, and the selector names it, with the
// program options in the grid as with the properties, and after the other
// page is clicked. The grid keeps the page the user chose.
TEST_F(CommandsFollowSelectionTest, TheToolbarFollowsTheSelectionWhicheverPageTheGridShows)
{
    const struct {
        const char* tab;
        const char* kind;
        const char* other;
    } pages[] = {{"T2", "", "T1"}, {"T1", "Program", "T2"}};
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
        const QString selector = name;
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

        clickPropertiesTab(page.other);
        ASSERT_EQ(m_editor->SelCount(), 1);
        EXPECT_EQ(m_main->ctlStruct()->txtInput()->text(), selector) << "after the other page was clicked";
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

// The sample's title label chosen on the surface, then the page of the
// grid: the format buttons and a colour from the text colour list write to
// the label whichever page the grid shows, each one step that one Undo
// takes back, and the buttons then show what the label has.
TEST_F(CommandsFollowSelectionTest, TheFormatCommandsWriteToTheSelectionWhicheverPageTheGridShows)
{
    const int label = indexOf(*m_editor, QStringLiteral("Titel"));
    ASSERT_GT(label, 0);
    engine::ReportControl* control = m_editor->Document().Report()->Controls()->Item(QStringLiteral("Titel"));
    ASSERT_TRUE(control);
    const auto value = [control](const char* name) { return control->GetProperty(QLatin1String(name)).toString(); };
    const auto undo = [this] {
        clickButton(m_main->tlbMain(0), QStringLiteral("UNDO"));
        settle();
    };
    const struct {
        const char* key;
        const char* property;
        // Pressed when the property reads this.
        const char* pressedAt;
    } commands[] = {{"FONTBOLD", "FontBold", "true"},
                    {"FONTITALIC", "FontItalic", "true"},
                    {"FONTUNDERLINE", "FontUnderline", "true"},
                    {"TEXTALIGNRIGHT", "Alignment", "3"},
                    {"TEXTALIGNCENTER", "Alignment", "2"}};
    int written = 0;
    for (const char* tab : {"T2", "T1"}) {
        SCOPED_TRACE(tab);
        clickControl(label);
        clickPropertiesTab(tab);
        ASSERT_EQ(m_editor->SelCount(), 1);
        ASSERT_EQ(m_main->PropertyModel().CurrentType() == QLatin1String("Program"), QLatin1String(tab) == "T1");
        for (const auto& command : commands) {
            SCOPED_TRACE(command.key);
            const QString before = value(command.property);
            clickButton(m_main->tlbMain(1), QLatin1String(command.key));
            settle();
            EXPECT_NE(value(command.property), before);
            const bool pressed = m_main->tlbMain(1)->Buttons().Item(QLatin1String(command.key)).Value() == 1;
            EXPECT_EQ(pressed, value(command.property).compare(QLatin1String(command.pressedAt), Qt::CaseInsensitive) == 0);
            undo();
            EXPECT_EQ(value(command.property), before) << "one step";
            ++written;
        }
        // A colour from the text colour list, chosen with the mouse.
        const QString before = value("ForeColor");
        clickButton(m_main->tlbMain(1), QStringLiteral("FORECOLOR"));
        ColorCombo* list = m_main->ccbColProp();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->IsDroppedDown(); }, testsupport::PatienceMs));
        const QList<qint32>& colors = ColorCombo::PaletteColors();
        int choice = 0;
        while (choice < colors.size() && QString::number(colors.at(choice)) == before)
            ++choice;
        ASSERT_LT(choice, colors.size());
        auto* swatch = list->findChild<QToolButton*>(QStringLiteral("color%1").arg(choice));
        ASSERT_TRUE(swatch);
        QTest::mouseClick(swatch, Qt::LeftButton);
        settle();
        EXPECT_EQ(value("ForeColor"), QString::number(colors.at(choice)));
        undo();
        EXPECT_EQ(value("ForeColor"), before) << "one step";
        ++written;
    }
    EXPECT_EQ(written, 2 * (int(std::size(commands)) + 1));
    EXPECT_EQ(m_logged, QStringList());
}

// A grid row's editor of each kind closed with its key (Enter writes, Esc
// drops the colour) gives the toolbar back as the report is: the label can
// be cut and its font is named and offered in the boxes.
TEST_F(CommandsFollowSelectionTest, AGridEditorOfAnyKindClosedGivesTheToolbarBack)
{
    const int label = indexOf(*m_editor, QStringLiteral("Titel"));
    ASSERT_GT(label, 0);
    engine::ReportControl* control = m_editor->Document().Report()->Controls()->Item(QStringLiteral("Titel"));
    ASSERT_TRUE(control);
    PropertyGridView* grid = m_main->PropertyGrid();
    const struct {
        const char* row;
        std::function<QWidget*()> editor;
        const char* typed;
        Qt::Key key;
        const char* property;
        // The value afterwards, twips or points; -1: as before.
        double stored;
    } rows[] = {
        {"FONTSIZE", [grid] { return grid->cboProperty()->lineEdit(); }, "18", Qt::Key_Return, "FontSize", 18},
        {"LEFT", [grid] { return grid->txtProperty(); }, "1", Qt::Key_Return, "Left", 567},
        {"FORECOLOR", [grid] { return grid->cliProperty()->Edit(); }, "", Qt::Key_Escape, "ForeColor", -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        clickControl(label);
        const double before = control->GetProperty(QLatin1String(row.property)).toDouble();
        ASSERT_TRUE(clickGridValue(QLatin1String(row.row)));
        QWidget* editor = row.editor();
        ASSERT_TRUE(editor->isVisible());
        if (*row.typed) {
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, QLatin1String(row.typed));
        }
        QTest::keyClick(editor, row.key);
        settle();
        EXPECT_EQ(control->GetProperty(QLatin1String(row.property)).toDouble(), row.stored < 0 ? before : row.stored);
        EXPECT_FALSE(editor->isVisible());
        EXPECT_TRUE(enabled(0, "CUT"));
        EXPECT_TRUE(enabled(0, "COPY"));
        EXPECT_TRUE(m_main->cboFontName()->isEnabled());
        EXPECT_TRUE(m_main->cboFontSize()->isEnabled());
        EXPECT_EQ(m_main->cboFontSize()->currentText().toDouble(), control->GetProperty(QStringLiteral("FontSize")).toDouble());
    }
}

// A band chosen after the label: the font boxes show no font and take
// none, as the font buttons; the label chosen again names its font in them.
TEST_F(CommandsFollowSelectionTest, TheFontBoxesShowNoFontForASelectionWithoutOne)
{
    const int label = indexOf(*m_editor, QStringLiteral("Titel"));
    ASSERT_GT(label, 0);
    engine::ReportControl* control = m_editor->Document().Report()->Controls()->Item(QStringLiteral("Titel"));
    ASSERT_TRUE(control);
    // The font it prints with (the report's when it names none).
    const QString font = m_editor->Document().ShownControlValue(*control, QStringLiteral("FontName")).toString();
    ASSERT_FALSE(font.isEmpty());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        clickControl(label);
        EXPECT_EQ(m_main->cboFontName()->currentText(), font);
        EXPECT_TRUE(m_main->cboFontName()->isEnabled());
        // An empty spot of the first band, right of the title.
        clickInWindow(inBand(*m_editor, 0, {m_editor->TablCtl(label)->width() + 40, 6}));
        settle();
        ASSERT_EQ(m_editor->SelCount(), 0);
        ASSERT_EQ(m_editor->Document().SelectedBand(), 0);
        for (QComboBox* box : {static_cast<QComboBox*>(m_main->cboFontName()), m_main->cboFontSize()}) {
            EXPECT_EQ(box->currentText(), QString());
            EXPECT_FALSE(box->isEnabled());
        }
        EXPECT_FALSE(enabled(1, "FONTBOLD"));
    }
    EXPECT_FALSE(m_editor->Document().Changed());
}

} // namespace
