// Search and replace: the text rules as a table, then the dialog driven
// through its buttons over a window with a few controls.

#include "DesignerTestSupport.h"
#include "common/testsupport/TestSupport.h"
#include "SearchFixture.h"

#include "common/controls/zcCombo.h"
#include "common/controls/zcXPButton.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportSection.h"
#include "editor/design/TablControl.h"
#include "editor/designer/SearchReplace.h"
#include "editor/document/UndoStore.h"
#include "editor/designer/frmSearchReplace.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityResources.h"
#include "common/vb/Units.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/shell/CheckValues.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/foundation/UiTexts.h"
#include "editor/catalog/PropertyCatalog.h"

#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

#include <deque>
#include <functional>

namespace {

TEST(SearchText, MatchesAndReplacements)
{
    // The rows show how the search text is used. Through the wildcard pattern, "a*b" finds "axxb",
    // but the value stays as it was because it holds no literal "a*b". The bracket, "?" and "#"
    // characters match only themselves. With whole set, "Text1" finds "text1" but not "Text12".
    const struct {
        const char* value;
        const char* search;
        const char* replacement;
        bool caseSensitive;
        bool whole;
        bool found;
        const char* newValue;
    } cases[] = {
        {"Feld[1]", "[1]", "X", false, false, true, "FeldX"},
        {"axxb", "a*b", "Q", false, false, true, "axxb"},
        {"Banana", "a", "X", false, false, true, "BXnXnX"},
        {"banana", "a", "aa", false, false, true, "baanaanaa"},
        {"NAME", "name", "x", false, false, true, "x"},
        {"Name", "name", "x", false, false, true, "x"},
        {"NAME", "name", "x", true, false, false, ""},
        {"text1", "Text1", "Neu", false, true, true, "Neu"},
        {"Text12", "Text1", "Neu", false, true, false, ""},
        {"Text1", "text1", "Neu", true, true, false, ""},
        {"a[1]", "a[1]", "z", false, true, true, "z"},
        {"ab", "a?", "z", false, false, false, ""},
        {"a?", "a?", "z", false, false, true, "z"},
        {"x1", "#1", "z", false, false, false, ""},
        {"#1", "#1", "z", false, false, true, "z"},
        {"Straße", "SS", "s", false, false, false, ""},
        {"Straße", "ß", "ss", false, false, true, "Strasse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " / " + c.search);
        // Without case sensitivity the search text is upper-cased with every character kept at its
        // place, so "ß" is not widened to "SS". The "Straße"/"SS" row therefore finds nothing,
        // while "ß" itself is found and replaced by "ss".
        const QString search = c.caseSensitive ? QString::fromUtf8(c.search)
                                               : search::UpperKeepingPositions(QString::fromUtf8(c.search));
        // The search text goes in twice: as the wildcard pattern that decides the match, and as
        // itself for the replacement, as the "a*b" row shows.
        const search::Match m = search::MatchValue(QString::fromUtf8(c.value), search, search::WildcardPattern(search),
                                                   QString::fromUtf8(c.replacement), c.caseSensitive, c.whole);
        EXPECT_EQ(m.found, c.found);
        if (c.found) {
            EXPECT_EQ(m.newValue, QString::fromUtf8(c.newValue));
        }
    }
}

// A value of megabytes with an occurrence every few characters (a caption
// pasted from another program) is replaced in one pass over it.
TEST(SearchText, ManyOccurrencesAreReplacedInOnePass)
{
    // 2^20 repetitions of "ab" give 2,097,152 characters holding 1,048,576 "b"s. The search "B",
    // without case sensitivity, finds each one, and "xy" turns every "ab" into "axy".
    const QString value = QStringLiteral("ab").repeated(1 << 20);
    // Thread CPU time counts only this thread's work, so a loaded machine slows the check less
    // than wall time would.
    const qint64 start = testsupport::threadCpuMilliseconds();
    const search::Match m = search::MatchValue(value, QStringLiteral("B"), search::WildcardPattern(QStringLiteral("B")),
                                               QStringLiteral("xy"), false, false);
    const qint64 cpu = testsupport::threadCpuMilliseconds() - start;
    std::cout << "[ info ] a million occurrences replaced: " << cpu << " ms CPU\n";
    EXPECT_TRUE(m.found);
    EXPECT_EQ(m.newValue, QStringLiteral("axy").repeated(1 << 20));
    // Some tens of milliseconds; a copy of the value at every occurrence
    // takes hours.
    EXPECT_LT(cpu, 3000);
}

// Name always comes first, followed by the type's own text property and then PrintCondition and
// Tag. The rectangle type 101 has no text property of its own and lists Tag before PrintCondition.
TEST(SearchText, PropertiesByControlType)
{
    using L = QStringList;
    EXPECT_EQ(search::SearchedProperties(101), L({"Name", "Tag", "PrintCondition"}));
    EXPECT_EQ(search::SearchedProperties(100), L({"Name", "Caption", "PrintCondition", "Tag"}));
    EXPECT_EQ(search::SearchedProperties(103), L({"Name", "Picture", "PrintCondition", "Tag"}));
    for (int type : {109, 160, 161})
        EXPECT_EQ(search::SearchedProperties(type), L({"Name", "ValueSource", "PrintCondition", "Tag"}));
    EXPECT_EQ(search::SearchedProperties(112), L({"Name", "SourceObject", "PrintCondition", "Tag"}));
    EXPECT_EQ(search::SearchedProperties(114), L({"Name", "SourceDocument", "PrintCondition", "Tag"}));
    // Each "[", "]", "#" and "?" becomes a one-character bracket class that matches only itself,
    // while "*" stays a wildcard. The whole pattern is wrapped in "*" so a match may lie anywhere
    // in the value.
    EXPECT_EQ(search::WildcardPattern("[a]#?*"), "*[[]a[]][#][?]**");
}

// Steps shared by several tests, each answering a find with one button.
const auto replace = [](frmSearchReplace& d) { d.cmdReplace()->click(); };
const auto replaceAll = [](frmSearchReplace& d) { d.cmdReplaceAll()->click(); };

TEST(SearchDialog, ARectangleIsSearchedInNameTagAndPrintCondition)
{
    Search s;
    s.load();
    // The labels' names Erste and Zweite hold no "a", so only the labels' captions follow the
    // rectangle's three values.
    s.run("a");
    // Name, Tag, PrintCondition of the rectangle, then the labels' names
    // and captions.
    EXPECT_EQ(s.shown, QStringList({"Rahmen", "Ta", "Pa", "Banana", "Ananas"}));
}

TEST(SearchDialog, TheDirectionChoosesTheOrder)
{
    // List index 1 shows Erste's caption before Zweite's, and index 0 the reverse. "ana" occurs in
    // no name and in none of the rectangle's values.
    for (const int direction : {1, 0}) {
        Search s;
        s.load().cboDirection()->SetListIndex(direction);
        s.run("ana");
        EXPECT_EQ(s.shown, direction ? QStringList({"Banana", "Ananas"}) : QStringList({"Ananas", "Banana"}));
    }
}

TEST(SearchDialog, OnlyMarkedControlsByTheSelectionAtLoad)
{
    // Indices 2 and 3 are the two labels, as the finds with both selected show. One selected
    // control leaves the check box off and disabled. Only two selected controls set it and enable
    // it, and then the rectangle stays out of the search.
    for (const int selected : {0, 1, 2}) {
        SCOPED_TRACE(selected);
        Search s;
        for (int i = 1; i <= selected; ++i)
            s.editor->TablCtl(i + 1)->setSelected(true);
        frmSearchReplace& d = s.load();
        EXPECT_EQ(shell::GetCheckValue(d.chkOnlyMarkedControl()), selected == 2);
        EXPECT_EQ(d.chkOnlyMarkedControl()->isEnabled(), selected == 2);
        if (selected == 2) {
            s.run("a");
            EXPECT_EQ(s.shown, QStringList({"Banana", "Ananas"}));
        }
    }
}

TEST(SearchDialog, ButtonStatesAtAFindAndAfter)
{
    Search s;
    frmSearchReplace& d = s.load();
    EXPECT_TRUE(d.cmdSearch()->isVisible());
    EXPECT_FALSE(d.cmdReplace()->isEnabled());
    EXPECT_FALSE(d.cmdReplaceAll()->isEnabled());
    EXPECT_FALSE(d.cmdNewSearch()->isVisible());
    EXPECT_FALSE(d.fraProgress()->isVisible());
    // Checked from inside the find: the search button is replaced by continue and new search,
    // every action button is enabled, and the find's control is highlighted in the window. The
    // new-value box shows the proposed value before anything is written.
    s.script.push_back([&](frmSearchReplace& dlg) {
        EXPECT_EQ(dlg.StateWord(), frmSearchReplace::Waiting);
        EXPECT_FALSE(dlg.cmdSearch()->isVisible());
        EXPECT_TRUE(dlg.cmdContinueSearch()->isVisible());
        EXPECT_TRUE(dlg.cmdNewSearch()->isVisible());
        for (QWidget* b : {static_cast<QWidget*>(dlg.cmdReplace()), static_cast<QWidget*>(dlg.cmdReplaceAll()),
                           static_cast<QWidget*>(dlg.cmdNewSearch()), static_cast<QWidget*>(dlg.cmdCancel())})
            EXPECT_TRUE(b->isEnabled());
        EXPECT_TRUE(dlg.fraProgress()->isVisible());
        EXPECT_EQ(dlg.txtControlName()->text(), "Erste");
        EXPECT_EQ(dlg.txtNewValue()->toPlainText(), "BXnXnX");
        EXPECT_TRUE(s.editor->shpHighlight()->isVisible());
        EXPECT_EQ(dlg.pgbSearch()->maximum(), 3);
        // New search ends the waiting search without replacing. The checks after run therefore see
        // the starting state again, with the progress bar at 0 and Erste still holding Banana.
        dlg.cmdNewSearch()->click();
    });
    s.run("Banana", "BXnXnX");
    EXPECT_EQ(s.shown, QStringList({"Banana"}));
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.cmdSearch()->isVisible());
    EXPECT_FALSE(d.cmdContinueSearch()->isVisible());
    EXPECT_FALSE(d.cmdNewSearch()->isVisible());
    EXPECT_FALSE(d.fraProgress()->isVisible());
    EXPECT_FALSE(s.editor->shpHighlight()->isVisible());
    EXPECT_EQ(d.pgbSearch()->value(), 0);
    EXPECT_EQ(s.caption("Erste"), "Banana");
}

TEST(SearchDialog, ReplaceAndReplaceAllUndoInOneStep)
{
    Search s;
    s.load();
    // Banana is replaced to "BANANa", since both occurrences of "an" are replaced without case
    // sensitivity. Ananas is passed over with continue, and shown holds only these two finds.
    s.script = {replace, [](frmSearchReplace& d) { d.cmdContinueSearch()->click(); }, replaceAll};
    s.run("an", "AN");
    // Erste: Name "Erste" has no "an"; Caption Banana (replace), Zweite:
    // Ananas (continue), then all from here without stopping.
    EXPECT_EQ(s.shown, QStringList({"Banana", "Ananas"}));
    EXPECT_EQ(s.caption("Erste"), "BANANa");
    EXPECT_EQ(s.caption("Zweite"), "Ananas");
    s.script = {replaceAll};
    // "as" occurs only at the end of Ananas, and replace all writes "AnanAS".
    s.run("as", "AS");
    EXPECT_EQ(s.caption("Zweite"), "AnanAS");
    s.dialog->close();
    // The dialog is closed first. One undo then gives back both captions: the one from the replace
    // and the one from the replace all.
    s.editor->Document().RunUndoAction(UndoActionUndo);
    EXPECT_EQ(s.caption("Erste"), "Banana");
    EXPECT_EQ(s.caption("Zweite"), "Ananas");
}

// A find is the selection while the dialog shows it, also when only the
// marked controls are searched (the others marked stay in the search);
// "Replace all" tells how many values it replaced, once per run.
TEST(SearchDialog, AFindIsSelectedAndReplaceAllTellsTheCount)
{
    Search s;
    const UtilityGlobal::RecordingDialogProvider& dialogs = s.f.dialogs;
    // Finds the design index whose Tag equals the control's name, walking every slot up to the
    // upper bound and skipping empty ones. It returns -1 when no slot matches.
    const auto indexOf = [&](const QString& name) {
        for (int i = 1; i <= s.editor->TablCtlUBound(); ++i)
            if (TablControl* c = s.editor->TablCtl(i); c && c->Tag() == name)
                return i;
        return -1;
    };
    // SelectControls makes Erste the selection, and setSelected adds Zweite. Two marked controls
    // turn the check box on at load.
    s.editor->Tools().Selection().SelectControls(false, indexOf(QStringLiteral("Erste")));
    s.editor->TablCtl(indexOf(QStringLiteral("Zweite")))->setSelected(true);
    frmSearchReplace& d = s.load();
    ASSERT_TRUE(shell::GetCheckValue(d.chkOnlyMarkedControl()));
    QStringList selectedAtFind;
    // Records each find as "found control:selected controls", read from the window while the find
    // is shown.
    const auto noteSelection = [&](frmSearchReplace& dlg) {
        QStringList names;
        for (int i = 1; i <= s.editor->TablCtlUBound(); ++i)
            if (TablControl* c = s.editor->TablCtl(i); c && c->Selected())
                names << c->Tag();
        selectedAtFind << dlg.txtControlName()->text() + QLatin1Char(':') + names.join(QLatin1Char(','));
    };
    s.script = {[&](frmSearchReplace& dlg) {
                    noteSelection(dlg);
                    dlg.cmdContinueSearch()->click();
                },
                [&](frmSearchReplace& dlg) {
                    noteSelection(dlg);
                    dlg.cmdNewSearch()->click();
                }};
    s.run("a");
    // Both labels were marked at load, yet at each find only the found control is selected.
    // Rahmen, which also holds an "a", stays out because it is not marked.
    EXPECT_EQ(selectedAtFind, QStringList({"Erste:Erste", "Zweite:Zweite"}));
    EXPECT_TRUE(dialogs.callsOf(QStringLiteral("MessageBox")).empty()) << "no replacement, no count";
    ASSERT_TRUE(foundation::LoadLanguageDocuments());

    // With the check box off every control is searched. "n" occurs in Rahmen, Banana and Ananas,
    // so three values are replaced, and one message box tells that count.
    shell::SetCheckValue(d.chkOnlyMarkedControl(), false);
    s.script = {replaceAll};
    s.run("n", "N");
    EXPECT_EQ(s.caption("Erste"), "BaNaNa");
    EXPECT_EQ(s.caption("Zweite"), "ANaNas");
    const auto boxes = dialogs.callsOf(QStringLiteral("MessageBox"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].args.value(0).toString(), foundation::ResText(QStringLiteral("idReplacedMany")).arg(3)) << "the captions and the rectangle's name";
    EXPECT_FALSE(boxes[0].args.value(0).toString().isEmpty());
}

// Names the report refuses (taken by another control) are neither counted
// nor told one box per find: "Replace all" counts what the report took and
// names what it refused in its one summary, "Replace" tells its one refusal;
// in the language chosen. The refusal leaves nothing in the history: the one
// step undone gives back the names the report held.
TEST(SearchDialog, RefusedReplacementsAreNamedAndNotCounted)
{
    struct Case {
        const char* name;
        int language;
        bool all;
        const char* box;
    };
    const Case cases[] = {
        {"German, replace all", 1, true,
         "1 Wert wurde ersetzt.\n\n1 Wert hat der Bericht nicht angenommen; er behält seinen alten Wert (ein Name muss "
         "eindeutig sein und darf nicht leer sein):\nKopfErste, %1: „Erste“"},
        {"English, replace all", 2, true,
         "1 value was replaced.\n\nThe report did not accept 1 value; it keeps its old value (a name must be unique and "
         "must not be empty):\nKopfErste, %1: “Erste”"},
        {"German, replace", 1, false,
         "1 Wert hat der Bericht nicht angenommen; er behält seinen alten Wert (ein Name muss eindeutig sein und darf "
         "nicht leer sein):\nKopfErste, %1: „Erste“"},
        {"English, replace", 2, false,
         "The report did not accept 1 value; it keeps its old value (a name must be unique and must not be empty):\n"
         "KopfErste, %1: “Erste”"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(foundation::TheUiTexts().LoadText(
            UtilityGlobal::LoadResourceText(ResourceUiTexts, QStringLiteral("XML"), c.language)));
        Search s;
        // The two added labels carry no caption, so "Kopf" is found only in their names. With the
        // empty replacement, KopfErste would become the taken name Erste, while KopfNeu becomes
        // the free name Neu.
        s.add(100, "KopfErste", 600, {});
        s.add(100, "KopfNeu", 1200, {});
        // The recorded dialog calls from building the fixture are dropped, so the one message box
        // counted below is the one from this run.
        s.dialog.reset();
        s.f.dialogs.calls.clear();
        s.load();
        // Replace all answers the first find and handles the other name itself, so only one find
        // shows. Plain replace answers the two finds one by one.
        s.script = c.all ? decltype(s.script){replaceAll} : decltype(s.script){replace, replace};
        s.run("Kopf");
        EXPECT_EQ(s.shown.size(), c.all ? 1 : 2);
        EXPECT_TRUE(s.control("KopfErste"));
        EXPECT_TRUE(s.control("Neu"));
        EXPECT_FALSE(s.control("KopfNeu"));
        const auto boxes = s.f.dialogs.callsOf(QStringLiteral("MessageBox"));
        ASSERT_EQ(boxes.size(), 1u);
        // The Name property's catalog description goes into the message. When the catalog has
        // none, the plain word Name is used.
        const QString caption = catalog::GetCatalogAttribute(QStringLiteral("property"), QStringLiteral("Name"), QStringLiteral("desc"));
        EXPECT_EQ(boxes[0].args.value(0).toString(), QString::fromUtf8(c.box).arg(caption.isEmpty() ? QStringLiteral("Name") : caption));
        // The second argument of the box is its icon style, which must be the exclamation style.
        EXPECT_EQ(boxes[0].args.value(1).toInt(), int(UtilityGlobal::mbExclamation));
        s.dialog->close();
        s.editor->Document().RunUndoAction(UndoActionUndo);
        EXPECT_TRUE(s.control("KopfErste"));
        EXPECT_TRUE(s.control("KopfNeu"));
        EXPECT_TRUE(s.control("Erste"));
    }
    // The loop loaded the texts of each language in turn, so the language documents are loaded
    // again for whatever runs next.
    ASSERT_TRUE(foundation::LoadLanguageDocuments());
}

TEST(SearchDialog, F3ContinuesOnlyWhileAFindWaits)
{
    Search s;
    frmSearchReplace& d = s.load();
    // F3 at the first find continues to Ananas. At the second find, Shift+F3 shows no further
    // find, since shown ends with two entries, and new search ends the run.
    s.script = {[](frmSearchReplace& dlg) { QTest::keyRelease(dlg.txtSearch(), Qt::Key_F3); },
                [](frmSearchReplace& dlg) { QTest::keyRelease(dlg.txtSearch(), Qt::Key_F3, Qt::ShiftModifier); dlg.cmdNewSearch()->click(); }};
    s.run("an");
    EXPECT_EQ(s.shown, QStringList({"Banana", "Ananas"}));
    // With no search waiting F3 does nothing.
    QTest::keyRelease(d.txtSearch(), Qt::Key_F3);
    EXPECT_EQ(d.StateWord(), frmSearchReplace::NewSearch);
}

// At load only "Suchen" stands at the place it shares with "Weitersuchen":
// the two claimed one Alt letter in German, so Alt+S started nothing, and F3
// pressed the button hidden behind. Every shown button's Alt letter is its
// own, in both languages.
TEST(SearchDialog, AtLoadEveryShownButtonHasAnAltLetterOfItsOwn)
{
    Search s;
    for (const int language : {1, 2}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(foundation::TheUiTexts().LoadText(
            UtilityGlobal::LoadResourceText(ResourceUiTexts, QStringLiteral("XML"), language)));
        frmSearchReplace& d = s.load();
        EXPECT_FALSE(d.cmdContinueSearch()->isVisible());
        QMap<QString, QString> claimed;
        for (const QAbstractButton* b : d.findChildren<QAbstractButton*>()) {
            // The Alt letter is taken from the "&" marker in the button text. Buttons without a
            // marker give an empty string and are skipped, as are hidden ones.
            const QString letter = QKeySequence::mnemonic(b->text()).toString();
            if (!b->isVisible() || letter.isEmpty())
                continue;
            EXPECT_FALSE(claimed.contains(letter)) << letter.toStdString() << ": " << b->text().toStdString() << " and "
                                                   << claimed.value(letter).toStdString();
            claimed.insert(letter, b->text());
        }
        // At load no find waits, so F3 must leave the state word as it was.
        const int before = d.StateWord();
        QTest::keyRelease(d.txtSearch(), Qt::Key_F3);
        EXPECT_EQ(d.StateWord(), before);
    }
    ASSERT_TRUE(foundation::LoadLanguageDocuments());
}

TEST(SearchDialog, ClosingThroughTheFrameWhileAFindWaitsEndsTheSearch)
{
    Search s;
    frmSearchReplace& d = s.load();
    // Closing through the frame while Banana waits ends the search as rejected and writes no
    // replacement, although "X" was given.
    s.script = {[](frmSearchReplace& dlg) { dlg.close(); }};
    s.run("an", "X");
    EXPECT_EQ(s.shown, QStringList({"Banana"}));
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(s.caption("Erste"), "Banana");
    s.dialog.reset();
    // The editor goes on.
    s.editor->InitNewUndoGroup();
    s.editor->Document().SetControlProps("Caption", true, "Zweite", "Weiter");
    s.editor->Document().RunUndoAction(UndoActionUndo);
    EXPECT_EQ(s.caption("Zweite"), "Ananas");
    EXPECT_FALSE(s.editor->shpHighlight()->isVisible());
}

TEST(SearchDialog, CancelClosesAtOnceOrEndsTheWaitingSearch)
{
    Search s;
    frmSearchReplace& d = s.load();
    s.script = {[](frmSearchReplace& dlg) { dlg.cmdCancel()->click(); }};
    s.run("an");
    EXPECT_EQ(s.shown.size(), 1);
    EXPECT_FALSE(d.isVisible());
    // Shown again with no search waiting, cancel closes the dialog at once.
    d.show();
    d.cmdCancel()->click();
    EXPECT_FALSE(d.isVisible());
}

// The panel of a find hides the settings it lies over: the dialog looks the
// same with the settings frame behind it and without.
TEST(SearchDialog, TheFindPanelHidesTheSettingsBehindIt)
{
    Search s;
    frmSearchReplace& d = s.load();
    auto* settings = d.findChild<QWidget*>(QStringLiteral("fraSearch"));
    ASSERT_TRUE(settings);
    QImage over, alone;
    s.script = {[&](frmSearchReplace& dlg) {
        // Both pictures are grabbed while the find waits: one with the settings frame shown and
        // one with it hidden. The frame is then shown again, before the search is ended.
        over = dlg.grab().toImage();
        settings->hide();
        alone = dlg.grab().toImage();
        settings->show();
        dlg.cmdNewSearch()->click();
    }};
    s.run("an");
    ASSERT_EQ(s.shown.size(), 1);
    // The picture is saved only when the environment variable names a folder. The comparison does
    // not depend on it.
    if (const QString folder = qEnvironmentVariable("TABULON_SEARCH_SHEET"); !folder.isEmpty())
        over.save(folder + "/search-find-panel.png");
    EXPECT_TRUE(over == alone);
}

// Every way out of the dialog while a find waits keeps its place for the
// next opening: Esc, "Schließen" and the close box.
TEST(SearchDialog, EveryWayOutWhileAFindWaitsKeepsThePlacement)
{
    // The dialog's place is kept in the registry under the product key, with Left and Top stored
    // in twips.
    const QString key = foundation::ProductRegistryKey(true) + "\\Positions\\Forms\\frmSearchReplace";
    struct Case {
        const char* name;
        std::function<void(frmSearchReplace&)> leave;
    };
    const Case cases[] = {
        {"Esc", [](frmSearchReplace& d) { QTest::keyClick(d.txtSearch(), Qt::Key_Escape); }},
        {"Schließen", [](frmSearchReplace& d) { QTest::mouseClick(d.cmdCancel(), Qt::LeftButton); }},
        {"close box", [](frmSearchReplace& d) { d.close(); }},
    };
    // Each case moves the dialog 30 pixels further, to (130,110), (160,140) and (190,170). The key
    // is deleted first, so only this case's leaving can have written the place read back.
    int shift = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UtilityGlobal::DeleteRegistryKey(UtilityGlobal::HKEY_CURRENT_USER, key);
        Search s;
        frmSearchReplace& d = s.load();
        shift += 30;
        const QPoint place(100 + shift, 80 + shift);
        d.move(place);
        s.script = {c.leave};
        s.run("an");
        EXPECT_EQ(s.shown.size(), 1);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(UtilityGlobal::ReadRegistryLong(UtilityGlobal::HKEY_CURRENT_USER, key, "Left", -1),
                  vb::pixelsToTwipsInt(place.x()));
        EXPECT_EQ(UtilityGlobal::ReadRegistryLong(UtilityGlobal::HKEY_CURRENT_USER, key, "Top", -1),
                  vb::pixelsToTwipsInt(place.y()));
        s.dialog.reset();
        // A new dialog on the same editor must open at the place the previous one stored.
        frmSearchReplace again(s.editor);
        EXPECT_EQ(again.pos(), place);
    }
}

TEST(SearchDialog, WithoutControlsTheDialogDoesNotLoad)
{
    EditorFixture f;
    engine::Report* report = engine::ReportEngine::instance()->OpenReport();
    const QString path = f.dir.filePath("empty.tlp");
    report->Save(path);
    engine::ReportEngine::instance()->CloseReport(report);
    frmReportEditor* editor = f.open(path);
    EXPECT_FALSE(frmSearchReplace(editor).Loaded());
    // Neither an editor whose report has no controls nor a null editor lets the dialog load.
    EXPECT_FALSE(frmSearchReplace(nullptr).Loaded());
}

// Each label before a field fits its text and ends before its field, in
// German and in English.
TEST(SearchDialog, EveryLabelFitsItsTextBeforeItsFieldInBothLanguages)
{
    Search s;
    for (const int language : {1, 2}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(foundation::TheUiTexts().LoadText(
            UtilityGlobal::LoadResourceText(ResourceUiTexts, QStringLiteral("XML"), language)));
        frmSearchReplace& d = s.load();
        int labels = 0;
        for (const QLabel* label : d.findChildren<QLabel*>()) {
            // Only labels with a buddy field are checked. Exactly four exist in either language.
            const QWidget* field = label->buddy();
            if (!field)
                continue;
            ++labels;
            SCOPED_TRACE(label->text().toStdString());
            ASSERT_EQ(field->parentWidget(), label->parentWidget());
            // The label must be at least as wide as its text needs, and that text must end before
            // its field begins. The field's right edge must stay inside the parent they share.
            EXPECT_GE(label->width(), label->sizeHint().width());
            EXPECT_LE(label->x() + label->sizeHint().width(), field->x());
            EXPECT_LE(field->geometry().right(), field->parentWidget()->width());
        }
        EXPECT_EQ(labels, 4);
    }
    ASSERT_TRUE(foundation::LoadLanguageDocuments());
}

} // namespace

namespace {

// A text longer than a line box holds by default (32,767 characters), pasted
// into the search or the replace box, is kept whole: a replacement is put in
// as the user gave it.
TEST(SearchDialog, ALongPastedTextIsKeptWhole)
{
    Search s;
    frmSearchReplace& d = s.load();
    // 100,003 characters, more than the 32,767 a line box keeps by default. The closing "end"
    // shows whether the tail survived.
    const QString text = QString(100'000, QLatin1Char('x')) + QStringLiteral("end");
    QApplication::clipboard()->setText(text);
    for (QLineEdit* box : {d.txtSearch(), d.txtReplace()}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // Ctrl+A selects everything in the box, so the paste replaces its content instead of
        // adding to it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->text().size(), text.size());
        // The whole text is compared, not only its length, so a text cut and padded back to size
        // would still fail.
        EXPECT_TRUE(box->text() == text);
    }
}

} // namespace
