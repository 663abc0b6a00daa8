// The command state over a fake report window and a fake property model,
// set on the running main window's toolbars, combos and Edit menu: which
// buttons and items are enabled, pressed, checked and shown for each kind
// of selection, and what stays as it was.

#include "MainWindowFixture.h"
#include "editor/session/EditorSession.h"

#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcToolbar.h"
#include "common/engine/Report.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/mainwindow/CommandState.h"
#include "editor/properties/TablProperties.h"
#include "editor/shell/Start.h"
#include "editor/properties/ReportWindowState.h"
#include "editor/sidepanel/StructureSelection.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include <map>
#include <set>

namespace {

// Stands in for a report window's state: each override returns its field, so a row sets fields
// directly. The defaults give a window with nothing selected, no band (-1), the grid shown,
// align-to-grid on, group 0 and the selection visible in the editor. Rows copy a window and change
// some of its fields.
struct FakeWindow : ReportWindowState {
    qint16 nSel = 0;
    qint16 nText = 0;
    bool more = false;
    qint16 section = -1;
    qint32 type = 0;
    bool preview = false;
    bool undo = false;
    bool redo = false;
    bool grid = true;
    bool inputBox = false;
    // Group 0 is the ungrouped case, so by default GROUPADD is the one shown, as the group test
    // expects.
    QVariant group = 0;
    QVariant alignToGrid = true;
    bool visibleInEditor = true;

    qint16 SelCount() override { return nSel; }
    qint16 SelCountText() const override { return nText; }
    bool SelMoreSections() const override { return more; }
    qint16 SelectedSection() override { return section; }
    qint32 SelectedControlType() const override { return type; }
    bool PreviewVisible() const override { return preview; }
    bool CanUndo() override { return undo; }
    bool CanRedo() override { return redo; }
    bool IsGridShown() const override { return grid; }
    bool InputBoxShown() const override { return inputBox; }
    QVariant FirstSelectedGroup() override { return group; }
    bool SelectionVisibleInEditor() const override { return visibleInEditor; }
    QVariant ReportAlignToGrid() override { return alignToGrid; }
};

// Stands in for the property model of the selection. Every test keeps its instances alive in the
// enclosing scope, because the command sources hold them by pointer.
struct FakeProperties : SelectionProperties {
    std::map<QString, QVariant> values; // lower-case names
    // The asked name is lowered before the lookup, so "FontName" finds "fontname". A key stored
    // with any capital letter can never be found.
    bool IsProperty(const QString& name) const override { return values.count(name.toLower()) > 0; }
    QVariant Value(const QString& name) const override
    {
        const auto found = values.find(name.toLower());
        // An absent property comes back as an invalid QVariant, not as zero or false.
        return found == values.end() ? QVariant() : found->second;
    }
};

// What a row puts on the clipboard before the update. Text and Controls are both plain text, and
// only the second carries the XML form that copied controls take.
enum class Clip { Empty, Text, Image, Controls };

// The Controls case holds one control with section type 12, the band the "a band alone" row
// selects. With it, "two text boxes and copied controls" gets PASTE, while plain text on the same
// selection does not.
void putOnClipboard(Clip clip)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clip == Clip::Text)
        clipboard->setText(QStringLiteral("Umsatz"));
    else if (clip == Clip::Controls)
        clipboard->setText(QStringLiteral("<tabulonclipboard><control controltype=\"100\" sectiontype=\"12\" "
                                          "name=\"Umsatz\"/></tabulonclipboard>"));
    else if (clip == Clip::Image)
        clipboard->setImage(QImage(4, 4, QImage::Format_RGB32));
    else
        clipboard->clear();
}

// Splits a row's key list on spaces, and SkipEmptyParts drops the gaps that KEEP's leading space
// leaves. The set makes the membership checks order-free and collapses repeats.
std::set<QString> words(const char* text)
{
    std::set<QString> result;
    for (const QString& word : QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        result.insert(word);
    return result;
}

// The toolbar buttons a row looks at, by the name the rows use.
const std::map<QString, QStringList> buttonGroups = {
    {"ALWAYS", {"CLOSE", "SAVE", "PREVIEW", "EDITPREVIEW", "PRINT", "EXPORT", "SETUP", "LAYOUT"}},
    {"CONTROLTYPE", {"CONTROLTYPE_1", "CONTROLTYPE_6", "CONTROLTYPE_12"}},
    {"TEXTALIGN", {"TEXTALIGNLEFT", "TEXTALIGNCENTER", "TEXTALIGNRIGHT", "TEXTALIGNJUSTIFY"}},
    {"SIZE", {"SIZEWIDTH", "SIZEHEIGHT", "SIZEBOTH"}},
};
// Each key here is enabled or not by its own name in a row's list, unlike the buttonGroups, which
// go on or off together under one name.
const char* const singleButtons[] = {"COPY", "CUT", "PASTE", "FONTBOLD", "FONTITALIC", "FONTUNDERLINE", "BACKCOLOR",
                                     "FORECOLOR", "BORDERCOLOR", "ALIGNGRID", "ALIGNLEFT", "ALIGNRIGHT", "ALIGNTOP",
                                     "ALIGNBOTTOM", "NEW", "OPEN", "QUIT", "UNDO", "REDO"};
// These buttons carry a value: 1 means pressed and 2 not pressed, as the checks in the first test
// read them.
const char* const pressable[] = {"FONTBOLD", "FONTITALIC", "FONTUNDERLINE", "TEXTALIGNLEFT", "TEXTALIGNCENTER",
                                 "TEXTALIGNRIGHT", "TEXTALIGNJUSTIFY"};

// The Edit items a row looks at, by the name the rows use.
const std::map<QString, QStringList> itemGroups = {
    {"SPACING", {"EDIT|HORZ1", "EDIT|HORZ4", "EDIT|VERT1", "EDIT|VERT4"}},
};
// Checked as "EDIT|" plus the key. The SPACING items are checked apart, through itemGroups.
const char* const singleItems[] = {"COPY", "DELETE", "CUT", "PASTE", "SIZE", "ZORDER", "UNDO", "REDO", "SELECTALL",
                                   "EDITPREVIEW", "SHOWGRID", "ALIGNTOGRID", "ALIGN", "ALIGNLEFT", "ALIGNRIGHT",
                                   "ALIGNTOP", "ALIGNBOTTOM", "HORZ", "VERT", "GROUPADD", "SEARCH", "CHANGETO"};

// Keys every row with a report window finds as they were.
#define KEEP " NEW OPEN QUIT UNDO REDO"

// Runs each test on the fixture's live main window. Both helpers find controls by the keys the
// rows use.
class CommandStateTest : public MainWindowFixture {
protected:
    // Searches toolbars 0 to 2 in that order and returns the first match. A key on no toolbar
    // records a non-fatal failure and gives nullptr.
    ToolbarButton* button(const QString& key) const
    {
        for (int i = 0; i < 3; ++i)
            if (ToolbarButton* found = m_main->tlbMain(i)->Buttons().Find(key))
                return found;
        ADD_FAILURE() << "no button " << key.toStdString();
        return nullptr;
    }
    // Paths are menu keys joined by "|", such as "EDIT|ALIGN|ALIGNLEFT".
    MenuItem& item(const QString& path) const { return m_main->mnuMain()->Item(path); }

    // Every button and item enabled and every style button pressed, so
    // that a state nobody sets shows as it was.
    void everythingOn()
    {
        for (int i = 0; i < 3; ++i)
            for (const auto& b : m_main->tlbMain(i)->Buttons())
                b->SetEnabled(true);
        // Pressed is 1, so a row that expects a style button at 2 proves the update released it,
        // and one left at 1 shows it was not touched.
        for (const char* key : pressable)
            button(QLatin1String(key))->SetValue(1);
        for (const char* key : singleItems)
            item(QStringLiteral("EDIT|") + QLatin1String(key)).SetEnabled(true);
        // The spacing items are outside singleItems, so they are switched on here separately.
        for (const QString& path : itemGroups.at(QStringLiteral("SPACING")))
            item(path).SetEnabled(true);
    }

    // Bundles a row's inputs for both update calls. A null window is the no-report case, and
    // properties is stored as a pointer to the caller's object.
    CommandStateSources sources(FakeWindow* window, const FakeProperties& properties, bool gridEditor, bool colorInput)
    {
        CommandStateSources result;
        result.window = window;
        result.properties = &properties;
        result.gridEditorShown = gridEditor;
        result.colorInputShown = colorInput;
        return result;
    }
};

TEST_F(CommandStateTest, ButtonsAndEditItemsFollowTheSelection)
{
    FakeWindow twoTextBoxes;
    twoTextBoxes.nSel = 2;
    twoTextBoxes.nText = 2;
    twoTextBoxes.type = 109;
    twoTextBoxes.undo = true;
    FakeProperties textProperties;
    // From this model the rows expect FONTBOLD (weight 700), FONTUNDERLINE and TEXTALIGNRIGHT
    // (alignment 3) pressed, and FONTITALIC released because it is false.
    textProperties.values = {{"fontweight", 700},      {"fontitalic", false},   {"fontunderline", true},
                             {"alignment", 3},         {"fontname", "Arial"},   {"fontsize", 10},
                             {"backcolor", 0xffffff},  {"forecolor", 0},        {"bordercolor", 0}};
    FakeWindow band;
    band.section = 12;
    FakeWindow twoBands;
    twoBands.nSel = 2;
    twoBands.nText = 2;
    twoBands.more = true;
    twoBands.type = 100;
    // Keeps the two selected text boxes but with type -1 and nothing to undo. Its row expects
    // CHANGETO, UNDO and the font combos off.
    FakeWindow labelAndTextBox = twoTextBoxes;
    labelAndTextBox.type = -1;
    labelAndTextBox.undo = false;
    FakeProperties mixedProperties;
    // Only weight and alignment are given. Weight 400 releases FONTBOLD and alignment 0 releases
    // all four text alignments, while FONTITALIC and FONTUNDERLINE, having no property, stay
    // pressed from everythingOn.
    mixedProperties.values = {{"fontweight", 400}, {"alignment", 0}};
    FakeWindow preview;
    preview.preview = true;
    FakeWindow groupBand;
    groupBand.section = 3;
    FakeWindow typing;
    typing.nSel = 1;
    typing.nText = 1;
    typing.type = 100;
    typing.inputBox = true;
    FakeProperties bold;
    bold.values = {{"fontweight", 700}};
    FakeProperties bandProperties;
    bandProperties.values = {{"backcolor", 0xffffff}};
    const FakeProperties none;

    // The properties field is a reference, which holds because every model it names lives until
    // the loop ends. buttonsOn mixes buttonGroups names with single keys, and itemsOn uses SPACING
    // for its group.
    const struct {
        const char* what;
        FakeWindow* window;
        const FakeProperties& properties;
        bool gridEditor;
        bool colorInput;
        Clip clip;
        const char* buttonsOn;
        const char* pressed;
        bool combosOn;
        const char* itemsOn;
    } rows[] = {
        {"a band alone", &band, bandProperties, false, false, Clip::Text,
         "ALWAYS CONTROLTYPE PASTE BACKCOLOR" KEEP, "", false,
         "PASTE SELECTALL EDITPREVIEW SHOWGRID ALIGNTOGRID SEARCH"},
        // No band is selected: the button and the item agree that a text
        // has nowhere to go, and that copied controls go back to theirs.
        {"two text boxes", &twoTextBoxes, textProperties, false, false, Clip::Text,
         "ALWAYS CONTROLTYPE COPY CUT FONTBOLD FONTITALIC FONTUNDERLINE BACKCOLOR FORECOLOR BORDERCOLOR "
         "TEXTALIGN ALIGNGRID ALIGNLEFT ALIGNRIGHT SIZE ALIGNTOP ALIGNBOTTOM" KEEP,
         "FONTBOLD FONTUNDERLINE TEXTALIGNRIGHT", true,
         "COPY DELETE CUT SIZE ZORDER UNDO SELECTALL EDITPREVIEW SHOWGRID ALIGNTOGRID ALIGN ALIGNLEFT ALIGNRIGHT "
         "ALIGNTOP ALIGNBOTTOM HORZ VERT SPACING GROUPADD SEARCH CHANGETO"},
        {"two text boxes and copied controls", &twoTextBoxes, textProperties, false, false, Clip::Controls,
         "ALWAYS CONTROLTYPE COPY CUT PASTE FONTBOLD FONTITALIC FONTUNDERLINE BACKCOLOR FORECOLOR BORDERCOLOR "
         "TEXTALIGN ALIGNGRID ALIGNLEFT ALIGNRIGHT SIZE ALIGNTOP ALIGNBOTTOM" KEEP,
         "FONTBOLD FONTUNDERLINE TEXTALIGNRIGHT", true,
         "COPY DELETE CUT PASTE SIZE ZORDER UNDO SELECTALL EDITPREVIEW SHOWGRID ALIGNTOGRID ALIGN ALIGNLEFT ALIGNRIGHT "
         "ALIGNTOP ALIGNBOTTOM HORZ VERT SPACING GROUPADD SEARCH CHANGETO"},
        {"two controls in two bands", &twoBands, none, false, false, Clip::Empty,
         "ALWAYS CONTROLTYPE COPY CUT ALIGNGRID ALIGNLEFT ALIGNRIGHT SIZE" KEEP, "", false,
         "COPY DELETE CUT SIZE ZORDER SELECTALL EDITPREVIEW SHOWGRID ALIGNTOGRID ALIGN ALIGNLEFT ALIGNRIGHT HORZ VERT "
         "SEARCH CHANGETO"},
        {"a label with a text box", &labelAndTextBox, mixedProperties, false, false, Clip::Empty,
         "ALWAYS CONTROLTYPE COPY CUT FONTBOLD TEXTALIGN ALIGNGRID ALIGNLEFT ALIGNRIGHT SIZE ALIGNTOP ALIGNBOTTOM" KEEP,
         "FONTITALIC FONTUNDERLINE", false,
         "COPY DELETE CUT SIZE ZORDER SELECTALL EDITPREVIEW SHOWGRID ALIGNTOGRID ALIGN ALIGNLEFT ALIGNRIGHT ALIGNTOP "
         "ALIGNBOTTOM HORZ VERT SPACING GROUPADD SEARCH"},
        {"the grid's editor open", &twoTextBoxes, textProperties, true, false, Clip::Text,
         "ALWAYS CONTROLTYPE FONTBOLD FONTITALIC FONTUNDERLINE BACKCOLOR FORECOLOR BORDERCOLOR TEXTALIGN ALIGNGRID "
         "ALIGNLEFT ALIGNRIGHT SIZE ALIGNTOP ALIGNBOTTOM" KEEP,
         "FONTBOLD FONTUNDERLINE TEXTALIGNRIGHT", false,
         "SIZE UNDO EDITPREVIEW SHOWGRID ALIGNTOGRID ALIGNLEFT ALIGNRIGHT ALIGNTOP ALIGNBOTTOM HORZ VERT SPACING "
         "GROUPADD SEARCH"},
        {"only the colour input open", &twoTextBoxes, textProperties, false, true, Clip::Text,
         "ALWAYS CONTROLTYPE FONTBOLD FONTITALIC FONTUNDERLINE BACKCOLOR FORECOLOR BORDERCOLOR TEXTALIGN ALIGNGRID "
         "ALIGNLEFT ALIGNRIGHT SIZE ALIGNTOP ALIGNBOTTOM" KEEP,
         "FONTBOLD FONTUNDERLINE TEXTALIGNRIGHT", false,
         "COPY DELETE CUT SIZE ZORDER UNDO SELECTALL EDITPREVIEW SHOWGRID ALIGNTOGRID ALIGN ALIGNLEFT ALIGNRIGHT "
         "ALIGNTOP ALIGNBOTTOM HORZ VERT SPACING GROUPADD SEARCH CHANGETO"},
        {"the preview shown", &preview, none, false, false, Clip::Empty, "ALWAYS" KEEP, "", false,
         "SELECTALL EDITPREVIEW SHOWGRID ALIGNTOGRID"},
        {"a picture on the clipboard and a band", &groupBand, none, false, false, Clip::Image,
         "ALWAYS CONTROLTYPE PASTE" KEEP, "", false, "PASTE SELECTALL EDITPREVIEW SHOWGRID ALIGNTOGRID SEARCH"},
        {"an empty clipboard and a band", &groupBand, none, false, false, Clip::Empty, "ALWAYS CONTROLTYPE" KEEP, "",
         false, "SELECTALL EDITPREVIEW SHOWGRID ALIGNTOGRID SEARCH"},
        {"typing into a control", &typing, bold, false, false, Clip::Text, "ALWAYS CONTROLTYPE FONTBOLD ALIGNGRID" KEEP,
         "FONTBOLD FONTITALIC FONTUNDERLINE", false, "EDITPREVIEW SHOWGRID ALIGNTOGRID SEARCH"},
        {"the last report closed", nullptr, none, false, false, Clip::Text, "NEW OPEN QUIT",
         "FONTBOLD FONTITALIC FONTUNDERLINE TEXTALIGNLEFT TEXTALIGNCENTER TEXTALIGNRIGHT TEXTALIGNJUSTIFY", false, ""},
    };
    // SCOPED_TRACE tags every failure in the row with its description.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The clipboard first: a change of it brings the buttons in line
        // by itself.
        putOnClipboard(row.clip);
        // Everything is switched on after the clipboard is set, so the clipboard's own refresh
        // cannot decide what the checks see.
        everythingOn();
        // The combo starts opposite to what the row expects, so a passing check proves the update
        // set it.
        m_main->cboFontName()->SetEnabled(!row.combosOn);
        // Tahoma is a marker: only the no-window row should still show it afterwards.
        m_main->cboFontName()->SetText(QStringLiteral("Tahoma"));
        // The structure control also starts opposite to the expected state, which is on whenever a
        // window is given.
        m_main->ctlStruct()->SetEnabled(row.window == nullptr);
        const CommandStateSources in = sources(row.window, row.properties, row.gridEditor, row.colorInput);
        CommandState::UpdateCommandState(in, m_main->CommandTargets());

        const std::set<QString> on = words(row.buttonsOn);
        // A group name in buttonsOn enables all of its keys. Every key of a group not named must
        // be off.
        for (const auto& [name, keys] : buttonGroups)
            for (const QString& key : keys)
                EXPECT_EQ(button(key)->Enabled(), on.count(name) > 0) << key.toStdString();
        for (const char* key : singleButtons)
            EXPECT_EQ(button(QLatin1String(key))->Enabled(), on.count(QLatin1String(key)) > 0) << key;
        const std::set<QString> down = words(row.pressed);
        for (const char* key : pressable)
            EXPECT_EQ(button(QLatin1String(key))->Value(), down.count(QLatin1String(key)) ? 1 : 2) << key;
        EXPECT_EQ(m_main->cboFontName()->Enabled(), row.combosOn);
        // The size combo is not preset, so this checks only the state the update leaves it in.
        EXPECT_EQ(m_main->cboFontSize()->isEnabled(), row.combosOn);
        EXPECT_EQ(m_main->ctlStruct()->Enabled(), row.window != nullptr);
        // A selection without a font shows none; without a window the box
        // keeps what it showed.
        const QString shownFont = !row.window ? QStringLiteral("Tahoma")
                                  : row.properties.IsProperty(QStringLiteral("FontName")) ? QStringLiteral("Arial")
                                                                                          : QString();
        // With a window, the box shows the model's font, and the only model that has one gives
        // Arial. "a band alone" has a model without a font, so it expects an empty box rather than
        // the earlier Tahoma.
        EXPECT_EQ(m_main->cboFontName()->Text(), shownFont);

        // Runs after the toolbar update on the same sources, so it can overwrite what that update
        // gave the shared COPY command.
        CommandState::UpdateEditMenu(in, m_main->CommandTargets());
        const std::set<QString> itemsOn = words(row.itemsOn);
        for (const char* key : singleItems)
            EXPECT_EQ(item(QStringLiteral("EDIT|") + QLatin1String(key)).Enabled(), itemsOn.count(QLatin1String(key)) > 0)
                << key;
        for (const QString& path : itemGroups.at(QStringLiteral("SPACING")))
            EXPECT_EQ(item(path).Enabled(), itemsOn.count(QStringLiteral("SPACING")) > 0) << path.toStdString();
        // In "only the colour input open", COPY is missing from buttonsOn but present in itemsOn,
        // so the button ends enabled once the menu has been updated.
        EXPECT_EQ(button(QStringLiteral("COPY"))->Enabled(), itemsOn.count(QStringLiteral("COPY")) > 0)
            << "the Edit menu sets the COPY button as its COPY item";
        // Every FakeWindow reports the grid shown and align-to-grid on, so both items are ticked
        // whenever a window is given and unticked when there is none.
        EXPECT_EQ(item(QStringLiteral("EDIT|SHOWGRID")).Checked(), row.window != nullptr);
        EXPECT_EQ(item(QStringLiteral("EDIT|ALIGNTOGRID")).Checked(), row.window != nullptr);
    }
}

// One control of each type is selected in turn, and the CHANGETO submenu must offer exactly that
// type's targets.
TEST_F(CommandStateTest, EachControlTypeConvertsToItsOwnTargets)
{
    const struct {
        qint32 type;
        const char* targets;
    } rows[] = {
        {100, "RCT TXT RTF"},
        {101, "LAB LIN IMG OPT CHK TXT OLE BAR RTF"},
        {102, "RCT"},
        {103, "RCT OLE"},
        {105, "RCT CHK"},
        {106, "RCT OPT"},
        {109, "LAB RCT BAR RTF"},
        {112, ""},
        {114, "RCT"},
        {118, ""},
        {160, "TXT"},
        {161, "LAB TXT"},
    };
    // Every target is checked in every row, so any target not listed for a type must be disabled.
    const char* const all[] = {"LAB", "RCT", "LIN", "IMG", "OPT", "CHK", "TXT", "OLE", "BAR", "RTF"};
    const FakeProperties none;
    for (const auto& row : rows) {
        FakeWindow window;
        window.nSel = 1;
        window.type = row.type;
        CommandState::UpdateEditMenu(sources(&window, none, false, false), m_main->CommandTargets());
        // CHANGETO itself stays enabled even for types 112 and 118, whose lists are empty.
        EXPECT_TRUE(item(QStringLiteral("EDIT|CHANGETO")).Enabled()) << row.type;
        const std::set<QString> on = words(row.targets);
        for (const char* target : all)
            EXPECT_EQ(item(QStringLiteral("EDIT|CHANGETO|CHANGETO_") + QLatin1String(target)).Enabled(),
                      on.count(QLatin1String(target)) > 0)
                << row.type << " to " << target;
    }
}

// "Visible in editor" is enabled with a control selected and ticked as the
// first selected control's "VisibleInEditor" is; no window or no selection
// leaves it disabled and unticked, whatever it showed before.
TEST_F(CommandStateTest, VisibleInEditorShowsTheSelectionsState)
{
    const struct {
        const char* what;
        bool window;
        qint16 nSel;
        bool visible;
        bool enabled, checked;
    } rows[] = {
        {"no window", false, 0, true, false, false},
        {"nothing selected", true, 0, true, false, false},
        {"a shown control", true, 1, true, true, true},
        {"a hidden control", true, 1, false, true, false},
        {"several, the first shown", true, 3, true, true, true},
        {"several, the first hidden", true, 3, false, true, false},
    };
    const FakeProperties none;
    for (const auto& row : rows) {
        // Both starting states are tried, so the result can come only from the update and not from
        // what the item showed before.
        for (const bool before : {false, true}) {
            FakeWindow window;
            window.nSel = row.nSel;
            window.visibleInEditor = row.visible;
            MenuItem& visible = item(QStringLiteral("EDIT|VISIBLEINEDITOR"));
            visible.SetEnabled(before);
            visible.SetChecked(before);
            CommandState::UpdateEditMenu(sources(row.window ? &window : nullptr, none, false, false), m_main->CommandTargets());
            EXPECT_EQ(visible.Enabled(), row.enabled) << row.what;
            EXPECT_EQ(visible.Checked(), row.checked) << row.what;
            // The menu item and its QAction must agree on the tick.
            EXPECT_EQ(visible.Action()->isChecked(), row.checked) << row.what;
        }
    }
}

// Swaps between the add-group and remove-group items depending on the first selected control's
// group.
TEST_F(CommandStateTest, TheFirstControlsGroupPicksGroupOrUngroup)
{
    const struct {
        const char* what;
        QVariant group;
        bool addShown;
    } rows[] = {
        {"ungrouped", 0, true},
        {"in group 5", 5, false},
        {"unreadable", QVariant(), true},
        {"not a number", QStringLiteral("x"), true},
    };
    const FakeProperties none;
    for (const auto& row : rows) {
        FakeWindow window;
        window.nSel = 2;
        window.group = row.group;
        CommandState::UpdateEditMenu(sources(&window, none, false, false), m_main->CommandTargets());
        // The add item stays enabled in every row; only visibility changes.
        EXPECT_TRUE(item(QStringLiteral("EDIT|GROUPADD")).Enabled()) << row.what;
        EXPECT_EQ(item(QStringLiteral("EDIT|GROUPADD")).Visible(), row.addShown) << row.what;
        // Exactly one of the two items is shown for any group value.
        EXPECT_EQ(item(QStringLiteral("EDIT|GROUPDEL")).Visible(), !row.addShown) << row.what;
    }
}

} // namespace

namespace {

// The running window: a selection of two controls in two bands of the
// sample report, among three open reports, reaches the toolbars through the
// property model and the Edit menu as it opens.
TEST_F(CommandStateTest, TheRunningWindowFollowsATwoBandSelection)
{
    // Opens the sample report, adds two new reports and brings the sample forward again. The
    // asserts confirm three tabs with the sample active before anything is selected.
    frmReportEditor* sample = openSample();
    ASSERT_TRUE(sample);
    TheApplication().NewReportWindow();
    TheApplication().NewReportWindow();
    sample->ShowReportWindow();
    TheEditorSession().SetBatchOpening(false);
    bool add = false, force = true, replace = true;
    // Shows the properties page so that the property model has a page to feed.
    m_main->SetPanelPages(PanelPropertiesPage, add, force, replace);
    ASSERT_EQ(m_main->tbsReports()->Tabs().Count(), 3);
    ASSERT_EQ(m_main->ActiveReportEditor(), sample);

    // The first two controls of different bands.
    QList<int> chosen;
    QVariant firstBand;
    // Scans slots 1 to TablCtlUBound, skipping empty ones, until two are chosen. The first control
    // is always taken; a later one only if its SectionType differs from the first's. For bands 12,
    // 12, 3 in slots 1 to 3, slots 1 and 3 are chosen.
    for (int i = 1; i <= sample->TablCtlUBound() && chosen.size() < 2; ++i) {
        TablControl* control = sample->TablCtl(i);
        if (!control)
            continue;
        const QVariant band = sample->Document().ControlProps(QStringLiteral("SectionType"), false, control->Tag());
        if (chosen.isEmpty() || band != firstBand) {
            chosen << i;
            // firstBand is written only on the first pick, so later controls are compared with the
            // first's band.
            firstBand = chosen.size() == 1 ? band : firstBand;
        }
    }
    ASSERT_EQ(chosen.size(), 2);
    // The selection tool is called before the chosen controls are flagged as selected one by one.
    sample->Tools().Selection().SelectControls(false, -1);
    for (int index : chosen)
        sample->TablCtl(index)->setSelected(true);
    // Refreshing the properties pushes the new selection into the model the toolbars read, and
    // clicking EDIT runs the menu's update as it opens.
    TheProperties().RefreshProperties(false, -1);
    m_main->MenuItemClick(&item(QStringLiteral("EDIT")));

    EXPECT_TRUE(button(QStringLiteral("ALIGNLEFT"))->Enabled());
    EXPECT_TRUE(button(QStringLiteral("SIZEBOTH"))->Enabled());
    // These match the "two controls in two bands" row: left and right alignment and sizing on, top
    // and bottom alignment off.
    EXPECT_FALSE(button(QStringLiteral("ALIGNTOP"))->Enabled());
    EXPECT_FALSE(button(QStringLiteral("ALIGNBOTTOM"))->Enabled());
    EXPECT_TRUE(button(QStringLiteral("COPY"))->Enabled());
    EXPECT_TRUE(m_main->ctlStruct()->Enabled());
    EXPECT_TRUE(item(QStringLiteral("EDIT|ALIGN|ALIGNLEFT")).Enabled());
    EXPECT_FALSE(item(QStringLiteral("EDIT|ALIGN|ALIGNTOP")).Enabled()) << "the menu agrees with the toolbar";
    // Spacing and grouping stay off for a selection across bands, as that row's item list expects.
    EXPECT_FALSE(item(QStringLiteral("EDIT|HORZ1")).Enabled());
    EXPECT_FALSE(item(QStringLiteral("EDIT|GROUPADD")).Enabled());

    // The screenshot is taken only when the variable names a folder. The short wait gives the
    // window time to paint first.
    const QString folder = qEnvironmentVariable("TABULON_MAIN_SHEET");
    if (!folder.isEmpty()) {
        QTest::qWait(200);
        m_main->grab().save(folder + QStringLiteral("/three_tabs_two_bands.png"));
    }

    // The last report closed: the window's commands are off.
    for (frmReportEditor* editor : m_main->ReportHost()->ReportWindows()) {
        // Each report is marked unchanged before QueryUnload, so closing it does not stop on
        // pending changes.
        editor->Document().Report()->SetChanged(false);
        editor->QueryUnload();
    }
    // With every report closed, an explicit update must switch the window commands and the
    // structure control off, as in the "last report closed" row.
    m_main->UpdateCommandState();
    EXPECT_FALSE(button(QStringLiteral("ALIGNLEFT"))->Enabled());
    EXPECT_FALSE(button(QStringLiteral("SIZEBOTH"))->Enabled());
    EXPECT_FALSE(m_main->ctlStruct()->Enabled());
}

} // namespace
