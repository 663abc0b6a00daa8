// What a user reads in the running editor is in the language the user chose:
// the engine's dialogs and messages, the editor's boxes, pages and band
// captions hold no word of the other language, in German and in English,
// and a switch of the language re-translates the open report. Every text
// the shared libraries show has its German.

#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/mainwindow/tests/MainWindowFixture.h"

#include "common/controls/ColorCombo.h"
#include "common/controls/ColorInput.h"
#include "common/controls/TreeView.h"
#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcToolbar.h"
#include "common/engine/EngineTexts.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportFile.h"
#include "common/engine/ReportSideFile.h"
#include "common/engine/ui/UiLanguage.h"
#include "common/expredit/ExpressionEditor.h"
#include "common/expredit/ExpressionEditorDialog.h"
#include "common/testsupport/TestSupport.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/vb/GermanTexts.h"
#include "common/vb/Variant.h"
#include "common/registry/Registry.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityResources.h"
#include "converter/Globals.h"
#include "converter/frmMain.h"
#include "common/controls/zcXPButton.h"
#include "editor/design/SectionControl.h"
#include <QScopeGuard>
#include "editor/shell/WindowServices.h"
#include "editor/propertygrid/ReferenceScan.h"
#include "editor/propertygrid/frmLinkReports.h"
#include "editor/propertygrid/frmSelRef.h"
#include "editor/shell/RuntimeErrorBox.h"
#include "editor/shell/frmAbout.h"
#include "editor/shell/frmLicense.h"
#include "editor/foundation/UiTexts.h"
#include "editor/sidepanel/ObjectLibraryDocument.h"
#include "editor/sidepanel/ObjectLibraryPage.h"
#include "editor/sidepanel/SidePanel.h"
#include "editor/sidepanel/StructureControl.h"
#include "editor/document/ReportDocument.h"
#include "editor/catalog/PropertyCatalog.h"
#include "editor/propertygrid/PropertyGridView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTreeWidget>

#include <span>

#include <sys/stat.h>

namespace {

// Words of one language that the other language's interface never uses.
const char* const englishWords[] = {
    "the", "of", "and", "is", "not", "all", "page", "pages", "file", "other", "colour", "error", "copy",
    "expression", "collection", "new", "cannot", "found", "character", "from", "to", "open", "after", "header",
    "footer", "group", "detail", "database", "connection", "browse", "resolution", "named", "defined",
    "application", "object", "report", "table", "view", "statement", "sub-report", "close", "first",
    "previous", "next", "last", "whole", "width", "allowed", "here", "references", "priority",
};
// Entries are compared with words already turned to lower case, so each entry must be lower case
// and a whole word. Umlauts and "ß" work because each entry is decoded from UTF-8 before it is
// compared. For example, "Gruppenkopf" in a caption becomes "gruppenkopf" and matches.
const char* const germanWords[] = {
    "der", "die", "das", "und", "ist", "nicht", "alle", "seite", "seiten", "datei", "weitere", "farbe", "fehler",
    "kopieren", "ausdruck", "sammlung", "neue", "kann", "gefunden", "zeichen", "bis", "öffnen", "nach",
    "gruppenkopf", "gruppenfuß", "detailbereich", "datenbank", "datenverbindung", "durchsuchen", "auflösung",
    "benannte", "anwendungs", "objektdefinierter", "bericht", "exportieren", "tabelle", "sicht", "anweisung",
    "unterbericht", "schließen", "erste", "vorige", "nächste", "letzte", "ganze", "seitenbreite", "erlaubt", "hier",
    "layoutbereiche", "berichtsbereiche", "formatierter", "lizenzvertrag", "verweise", "hinzufügen", "entfernen",
    "verknüpfen", "abbrechen", "feldname", "hauptbericht",
};

// The words of the texts that belong to the language the user did not
// choose (1 German, 2 English), each with its text.
QStringList foreignWords(const QStringList& texts, int language)
{
    // The value 1 checks the texts against the English list. Every other value, 2 included, checks
    // them against the German list.
    const std::span<const char* const> foreign =
        language == 1 ? std::span<const char* const>(englishWords) : std::span<const char* const>(germanWords);
    // A word is a run of letters, or several such runs joined by single hyphens. So "Sub-report"
    // is the single word "sub-report" and matches that entry. Digits, spaces and other punctuation
    // split words apart, so "Seite 3/5" yields only "seite".
    static const QRegularExpression word(QStringLiteral("\\p{L}+(?:-\\p{L}+)*"));
    QStringList found;
    for (const QString& text : texts) {
        // The "&" of a mnemonic would otherwise cut a word in two. For example, "Ab&brechen" would
        // give "ab" and "brechen", and "abbrechen" would never match.
        QString plain = text;
        plain.remove(QLatin1Char('&'));
        for (auto it = word.globalMatch(plain); it.hasNext();) {
            // Lowering the case makes the match ignore case. "Datei", "DATEI" and "datei" all hit
            // the same entry.
            const QString w = it.next().captured().toLower();
            // Each match is recorded, once for every time it occurs. A text that uses "the" twice
            // gives two lines. The text is quoted whole, so a failure message shows where the word
            // stood.
            for (const char* f : foreign)
                if (w == QString::fromUtf8(f))
                    found << QStringLiteral("\"%1\" in \"%2\"").arg(w, text);
        }
    }
    // An empty list means every text read only in the chosen language.
    return found;
}

// What a window shows in words: its title, labels, buttons, lists and
// tooltips of buttons.
QStringList shownTexts(QWidget* window)
{
    // The title goes first. The open-dialog case relies on this order and keeps only the first
    // text.
    QStringList texts{window->windowTitle()};
    // findChildren searches the whole tree of descendants, so widgets nested in group boxes, tabs
    // or frames are included.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // isVisibleTo asks whether the widget would show if the window were shown. This means a
        // window that is built but never shown, such as the licence window below, still yields its
        // texts. Widgets on hidden pages or explicitly hidden are skipped, because the user does
        // not see them.
        if (!w->isVisibleTo(window))
            continue;
        // Each widget falls into at most one branch, and the label test comes first. For a tree
        // widget only the column headers are read, and only when the header is visible; its items
        // are not read.
        if (auto* label = qobject_cast<QLabel*>(w))
            // A label of rich text shows its words, not its markup.
            texts << (label->textFormat() == Qt::RichText ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                                          : label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text() << button->toolTip();
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            texts << box->title();
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        else if (auto* list = qobject_cast<QListWidget*>(w))
            for (int i = 0; i < list->count(); ++i)
                texts << list->item(i)->text();
        else if (auto* tree = qobject_cast<QTreeWidget*>(w); tree && !tree->isHeaderHidden())
            for (int i = 0; i < tree->columnCount(); ++i)
                texts << tree->headerItem()->text(i);
    }
    // Buttons without a tooltip and empty titles add empty strings; they are removed here. So an
    // empty result truly means the window showed no words, which the callers check.
    texts.removeAll(QString());
    return texts;
}

// Labels that show their "&" instead of a shortcut: a mnemonic and no buddy.
QStringList literalAmpersands(QWidget* window)
{
    // The pattern matches an "&" followed by a character that is neither "&" nor white space. So
    // "&Name:" matches, while "Drag & drop" does not.
    static const QRegularExpression mnemonic(QStringLiteral("&[^&\\s]"));
    QStringList found;
    // Only plain-text labels are checked. A label with a buddy turns its "&" into a shortcut, and
    // a rich-text label does not treat "&" as a mnemonic, so both are excluded.
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisibleTo(window) && label->textFormat() != Qt::RichText && !label->buddy()
            && mnemonic.match(label->text()).hasMatch())
            found << label->text();
    return found;
}

// What the modal windows that an action opens show; each is closed with
// Esc as a user would. The action returns when the last one has closed.
struct Modal {
    // The number of distinct modal windows seen, counted once each however long it stays.
    int windows = 0;
    // The words of every window, appended in the order the windows appeared.
    QStringList texts;
    // Labels with a stray mnemonic, collected from every window.
    QStringList ampersands;
    // Titles, together with the program's name, that are wider than their window allows.
    QStringList cutTitles;
};

// The timer fires only while an event loop runs. The action's modal windows run their own loops,
// so the reader gets its turn inside them. Each new window is read once and then sent Esc, which
// ends its loop and lets the action go on or open the next window.
Modal readModal(const std::function<void()>& action)
{
    Modal shown;
    QWidget* last = nullptr;
    int waited = 0;
    QTimer reader;
    reader.setInterval(10);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window)
            return;
        // The same window is still active after Esc. After more than 200 ticks of 10 ms, about two
        // seconds, it is closed directly, so a window that ignores Esc cannot hang the test.
        if (window == last) {
            if (++waited > 200)
                window->close();
            return;
        }
        last = window;
        waited = 0;
        ++shown.windows;
        shown.texts << shownTexts(window);
        shown.ampersands << literalAmpersands(window);
        // The title bar shows the title and the program's name.
        const QString title = QGuiApplication::applicationDisplayName().isEmpty()
                                  ? window->windowTitle()
                                  : window->windowTitle() + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
        // The 80 pixels leave room for the title bar's icon and buttons. A title 300 pixels wide
        // needs a window at least 380 pixels wide, or it counts as cut.
        if (window->width() < window->fontMetrics().horizontalAdvance(title) + 80)
            shown.cutTitles << title;
        // Esc rejects the dialog as a user would, which returns from its exec.
        QTest::keyClick(window, Qt::Key_Escape);
    });
    reader.start();
    action();
    // This gives a window that opens just as the action returns one more chance to be read before
    // the reader stops.
    QTest::qWait(50);
    reader.stop();
    return shown;
}

class LanguageTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // The stored choice is set before the fixture builds the main window, so each test starts
        // from German.
        setLanguageKey(1);
        MainWindowFixture::SetUp();
    }
    void TearDown() override
    {
        // The window is switched back while it still exists. Then the key is written again after
        // the fixture is torn down, so a test that ended in English leaves German for the next
        // one.
        if (m_main)
            m_main->SetLanguage(1);
        MainWindowFixture::TearDown();
        setLanguageKey(1);
    }
    static void setLanguageKey(int language)
    {
        // The choice is stored as a 16-bit number under "Language" in the current user's product
        // key.
        UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, foundation::ProductRegistryKey(false),
                                          QStringLiteral("Language"), qint16(language));
    }

    // A path such as "VIEW|LANG|LANG_2" names the menu item. Its parts are joined with "|".
    MenuItem& item(const QString& path) { return m_main->mnuMain()->Item(path); }
    // The language switch of the View menu, as a click on it.
    void chooseLanguage(int language)
    {
        // Triggering the menu's action runs the same path as a user's click, including whatever
        // the handler stores.
        item(QStringLiteral("VIEW|LANG|LANG_%1").arg(language)).Action()->trigger();
        // Objects the switch scheduled for deletion are deleted now, so the helpers that follow
        // read only the widgets that remain.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        // As a fatal assertion in a void helper, a mismatch returns only from this helper. The
        // test itself goes on and is marked failed.
        ASSERT_EQ(TheApplication().Language(), language);
    }
    // A new report from the File menu's command, its window active.
    frmReportEditor* newReport()
    {
        // ExecuteCommand takes its flags and tag by reference. The values it leaves in them are
        // not used here.
        bool checked = false, cancel = false;
        QString tag;
        m_main->ExecuteCommand(QStringLiteral("NEW"), checked, cancel, tag);
        settle();
        // This may be null if no window became active. Each caller asserts on it.
        return m_main->ActiveReportEditor();
    }
    void clickToolbar(zcToolbar* bar, const char* key)
    {
        // Emitting the toolbar's own signal with the button found by its key stands in for the
        // click. The handler then runs just as it would from the mouse.
        emit bar->ButtonClick(&bar->Buttons().Item(QString::fromLatin1(key)));
        QApplication::processEvents();
    }

    // The captions of the report window's bands.
    static QStringList bandCaptions(frmReportEditor& editor)
    {
        // Every section index is tried. Only bands whose control exists and is visible in the
        // editor are counted, so the list's length follows what the report shows.
        QStringList captions;
        for (int i = 0; i < engine::SectionCount; ++i)
            if (SectionControl* band = editor.TablSectionCtrl(i); band && band->isVisibleTo(&editor))
                captions << band->Caption();
        return captions;
    }

    // The sample report without its sub-report's file: the preview cannot
    // find it.
    frmReportEditor* openSampleWithoutSubReport()
    {
        // The report and its database are copied into the test's folder, but the sub-report's file
        // is not. The copied report then refers to a file that is missing.
        for (const char* name : {"sample.tlp", "sample.sqlite"})
            QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/") + QLatin1String(name), m_dir.filePath(QLatin1String(name)));
        QString fileName = m_dir.filePath(QStringLiteral("sample.tlp"));
        // OpenReport is given a variable because it takes the name as a modifiable string.
        if (!m_app->OpenReport(fileName, false, false))
            return nullptr;
        // The first report window is returned, or null if there is none.
        return m_main->ReportHost()->ReportWindows().value(0);
    }

    void selectFirstOfType(frmReportEditor& editor, int type)
    {
        // The index must be positive, or the assertion returns from this helper without selecting
        // anything.
        const int index = firstControlOfType(editor, type);
        ASSERT_GT(index, 0);
        editor.Tools().Selection().SelectControls(false, index);
        // The property grid is refreshed so that its rows belong to the new selection. gridRowOf
        // and the grid editors in the cases read those rows.
        TheProperties().RefreshProperties(false, -1);
        QApplication::processEvents();
    }
};

// A report made in one language and shown in the other: every band the
// structure tree names reads in the language chosen, those the report was
// made with as those of a grouping level added after the switch; a name
// the user gave a band stays as it is.
TEST_F(LanguageTest, TheStructureTreeNamesTheBandsInTheLanguageChosen)
{
    // Each round makes a report in one language and shows it in the other. With 3 − made, 2 gives
    // 1 and 1 gives 2.
    for (const int made : {2, 1}) {
        const int shown = 3 - made;
        SCOPED_TRACE("made in " + std::to_string(made) + ", shown in " + std::to_string(shown));
        chooseLanguage(made);
        frmReportEditor* editor = newReport();
        ASSERT_TRUE(editor);
        // The page footer gets a name the user chose, before the switch. The structure tree must
        // show it unchanged in either language.
        editor->Document().SetSectionProps(engine::SectionPageFooter, QStringLiteral("Name"), QStringLiteral("Fußzeile Spezial"));
        chooseLanguage(shown);
        SidePanel* panel = m_main->sidePanel();
        m_main->PropertyModel().FillGroupList(-1);
        // The group is added after the switch, so its two bands get names in the language now
        // shown.
        clickToolbar(panel->tlbGroups(), "ADD");
        settle();
        bool add = true, force = true, replace = false;
        m_main->SetPanelPages(32, add, force, replace);
        m_main->PropertyModel().RefreshProperties(false, -1);
        StructureControl* structure = m_main->sidePanel()->stcControls();
        TreeView* tree = structure->tvwStruct(structure->CurrentTreeIndex());
        QStringList names;
        int sections = 0;
        for (int band = 0; band < engine::SectionCount; ++band) {
            // Tree nodes are keyed by "S" and the band's index. Bands that have no node are not in
            // the report and are skipped.
            Node* node = tree->Nodes().Find(QStringLiteral("S%1").arg(band));
            if (!node)
                continue;
            ++sections;
            // Every other band must read as the catalogue's description for its section, in the
            // language now current.
            const QString expected = band == engine::SectionPageFooter
                ? QStringLiteral("Fußzeile Spezial")
                : catalog::GetCatalogAttribute(QStringLiteral("proplist"), QStringLiteral("section_%1").arg(band), QStringLiteral("desc"));
            EXPECT_EQ(node->Text(), expected) << "band " << band;
            names << node->Text();
        }
        // A count below eight means bands are missing from the tree.
        EXPECT_GE(sections, 8) << "page layout, five fixed bands, a group header and footer";
        const QStringList foreign = foreignWords(names, shown);
        EXPECT_TRUE(foreign.isEmpty()) << foreign.join(u'\n').toStdString();
        // The report is marked unchanged so QueryUnload closes it without a save question. This
        // leaves the next round to start from a new report of its own.
        editor->Document().Report()->SetChanged(false);
        ASSERT_TRUE(editor->QueryUnload());
        settle();
    }
}

} // namespace

// Each dialog and message of the engine and of the editor, opened in the
// running window in German and then in English, shows only words of the
// chosen language.
TEST_F(LanguageTest, EveryDialogAndMessageSpeaksTheChosenLanguage)
{
    // Both languages together must finish within 240 seconds.
    const testsupport::Deadline deadline(240, "the dialogs of both languages");
    frmReportEditor* editor = openSampleWithoutSubReport();
    ASSERT_NE(editor, nullptr);
    settle();
    QString pipe = m_dir.filePath(QStringLiteral("pipe.tlp"));
    // A named pipe is not a regular file. The pipe case opens it as a report and expects a message
    // about it.
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);

    // The same open sample is used in both languages. The cases run in order and share its state,
    // so each case undoes or closes what it opened.
    for (const int language : {1, 2}) {
        SCOPED_TRACE(language == 1 ? "German" : "English");
        chooseLanguage(language);
        settle();
        struct Case {
            const char* what;
            // Returns the texts the user was shown. The loop below checks them.
            std::function<QStringList()> read;
        };
        // A command of the menus and buttons, as they run it.
        const auto command = [&](const char* key) {
            bool checked = false, cancel = false;
            QString tag;
            m_main->ExecuteCommand(QLatin1String(key), checked, cancel, tag);
        };
        const Case cases[] = {
            {"the export dialog", [&] {
                 // Only the export dialog also has its title width checked.
                 const Modal shown = readModal([&] { item(QStringLiteral("FILE|EXPORT")).Action()->trigger(); });
                 EXPECT_GE(shown.windows, 1);
                 EXPECT_TRUE(shown.cutTitles.isEmpty()) << shown.cutTitles.join(u'\n').toStdString();
                 return shown.texts;
             }},
            {"the data-connection dialog", [&] {
                 const Modal shown = readModal([&] {
                     bool chosen = false;
                     // Connect is called with its first argument true. The dialog it opens is read
                     // and closed by Esc; "chosen" is not checked.
                     editor->Document().Report()->Connect(true, chosen);
                 });
                 EXPECT_GE(shown.windows, 1);
                 EXPECT_TRUE(shown.ampersands.isEmpty()) << shown.ampersands.join(u'\n').toStdString();
                 EXPECT_TRUE(shown.cutTitles.isEmpty()) << shown.cutTitles.join(u'\n').toStdString();
                 return shown.texts;
             }},
            {"the colour drop-down", [&] {
                 // The colour property's drop-down opens as a top-level popup. It is therefore
                 // found among the top-level widgets, not inside the main window.
                 selectFirstOfType(*editor, 100);
                 m_main->flxProperties()->SetRow(gridRowOf(QStringLiteral("FORECOLOR")));
                 m_main->PropertyGrid()->ShowPropertyEditor(true, true);
                 QApplication::processEvents();
                 emit m_main->PropertyGrid()->cliProperty()->DropDownClick();
                 QApplication::processEvents();
                 QStringList texts;
                 for (QWidget* top : QApplication::topLevelWidgets())
                     if (auto* combo = qobject_cast<ColorCombo*>(top); combo && combo->isVisible()) {
                         texts = shownTexts(combo);
                         // The list is closed right after it is read, so the popup does not stay
                         // open into the next case.
                         combo->CloseList();
                     }
                 EXPECT_FALSE(texts.isEmpty()) << "the drop-down did not open";
                 return texts;
             }},
            {"the runtime-error box", [&] {
                 const vb::Error error(1004);
                 // The heading and the text are built as the runtime-error box builds them. "Copy"
                 // is translated in the button's context, as the box's button shows it.
                 return QStringList{RuntimeErrorBox::Heading(error.number()),
                                    RuntimeErrorBox::Text(error.number(), error.description(), QStringLiteral("RefreshReport")),
                                    QPushButton::tr("Copy")};
             }},
            {"a pipe opened as a report", [&] {
                 // While the scoped provider lives, dialogs are recorded instead of shown. The
                 // check reads the string arguments of every recorded call.
                 UtilityGlobal::RecordingDialogProvider dialogs;
                 const UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
                 m_app->OpenReport(pipe, false, false);
                 QStringList texts;
                 for (const auto& call : dialogs.calls)
                     for (const QVariant& arg : call.args)
                         if (arg.typeId() == QMetaType::QString)
                             texts << arg.toString();
                 EXPECT_FALSE(dialogs.calls.empty()) << "no message";
                 return texts;
             }},
            {"the expression check", [&] {
                 selectFirstOfType(*editor, 109);
                 const int row = gridRowOf(QStringLiteral("VALUESOURCE"));
                 EXPECT_GE(row, 0);
                 m_main->flxProperties()->SetRow(row);
                 m_main->PropertyGrid()->cmdDialog()->click();
                 ExpressionEditor* expressions = m_main->oExprEdit();
                 // A missing editor yields a text that contains English words, so the case fails
                 // in the German round.
                 if (!expressions)
                     return QStringList{QStringLiteral("no expression editor")};
                 expredit::ExpressionEditorDialog* dialog = expressions->dialog();
                 // Selecting everything first makes the typed text replace whatever the value
                 // source held. The check then runs on exactly this text, and its result appears
                 // in the dialog.
                 dialog->plainEditor()->selectAll();
                 QTest::keyClicks(dialog->plainEditor(), QStringLiteral("=[a] + ]"));
                 QTest::mouseClick(dialog->checkButton(), Qt::LeftButton);
                 const QStringList texts = shownTexts(dialog);
                 QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
                 QApplication::processEvents();
                 return texts;
             }},
            {"the engine's message in the status bar", [&] {
                 m_main->SetStatusText(QString());
                 // The report is marked unchanged before the preview, so only the engine's message
                 // about the sub-report fills the status bar.
                 editor->Document().Report()->SetChanged(false);
                 item(QStringLiteral("FILE|PREVIEW")).Action()->trigger();
                 // The message may arrive later. This waits up to 200 × 10 ms, about two seconds,
                 // and stops as soon as a text appears.
                 for (int i = 0; i < 200 && m_main->StatusText().isEmpty(); ++i)
                     QTest::qWait(10);
                 const QStringList texts{m_main->StatusText()};
                 EXPECT_FALSE(texts.front().isEmpty()) << "no message about the missing sub-report";
                 // The preview is switched off only if it is still on, so the next case starts in
                 // the design view.
                 if (item(QStringLiteral("FILE|PREVIEW")).Checked())
                     item(QStringLiteral("FILE|PREVIEW")).Action()->trigger();
                 QApplication::processEvents();
                 return texts;
             }},
            {"a new group on the groups page", [&] {
                 SidePanel* panel = m_main->sidePanel();
                 m_main->PropertyModel().FillGroupList(-1);
                 const int before = panel->lvwGroups()->topLevelItemCount();
                 clickToolbar(panel->tlbGroups(), "ADD");
                 QStringList texts;
                 for (int i = 0; i < panel->lvwGroups()->topLevelItemCount(); ++i)
                     texts << panel->lvwGroups()->topLevelItem(i)->text(0);
                 // Exactly one new row must appear. Its default group name and the captions of the
                 // group's new bands are checked.
                 EXPECT_EQ(texts.size(), before + 1);
                 texts << bandCaptions(*editor);
                 // The one undo step removes the added group again, so later cases and the band
                 // captions see the sample as it was opened.
                 editor->Document().RunUndoAction(1);
                 return texts;
             }},
            {"a new collection of the object library", [&] {
                 SidePanel* panel = m_main->sidePanel();
                 // The new folder is left as the current item. Its default name is what the
                 // library shows in the chosen language.
                 clickToolbar(panel->tlbObjects(), "ADDGRP");
                 QStringList texts;
                 if (QTreeWidgetItem* folder = panel->tvwObjectList()->currentItem()) {
                     texts << folder->text(0);
                     // Esc ends the in-place edit of the name, if one is open, before the folder
                     // is deleted again.
                     if (auto* editorLine = panel->tvwObjectList()->findChild<QLineEdit*>())
                         QTest::keyClick(editorLine, Qt::Key_Escape);
                     panel->tvwObjectList()->setCurrentItem(folder);
                     clickToolbar(panel->tlbObjects(), "DEL");
                 }
                 EXPECT_FALSE(texts.isEmpty());
                 return texts;
             }},
            {"the search dialog", [&] {
                 const Modal shown = readModal([&] { command("SEARCH"); });
                 EXPECT_GE(shown.windows, 1);
                 return shown.texts;
             }},
            {"the grid row of a rich text", [&] {
                 selectFirstOfType(*editor, 161);
                 const int row = gridRowOf(QStringLiteral("VALUESOURCE"));
                 EXPECT_GE(row, 0);
                 return QStringList{m_main->flxProperties()->TextMatrix(row, 3)};
             }},
            {"the title of the open dialog", [&] {
                 const Modal shown = readModal([&] { command("OPEN"); });
                 EXPECT_GE(shown.windows, 1);
                 // value(0) returns an empty string if no window was read. The count check above
                 // reports that case.
                 return QStringList{shown.texts.value(0)}; // its title
             }},
            {"the licence window", [&] {
                 // Built but never shown, the window still yields its texts, because shownTexts
                 // tests visibility relative to the window.
                 frmLicense licence(m_main.get());
                 return shownTexts(&licence);
             }},
            {"the dialog that links a sub-report", [&] {
                 frmLinkReports dialog(m_main.get());
                 return shownTexts(&dialog);
             }},
            {"the references dialog, its scan and its search", [&] {
                 UtilityGlobal::RecordingDialogProvider dialogs;
                 const UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
                 references::WindowScanProgress scan(m_main.get());
                 // The scan's progress window, as a scan of many names shows it.
                 scan.Begin(references::WindowScanProgress::ChunkSize);
                 scan.Found(QStringLiteral("Library.Name"), references::WindowScanProgress::ChunkSize - 1);
                 scan.Cancelled(references::WindowScanProgress::ChunkSize - 1);
                 scan.End();
                 frmSelRef dialog(m_main.get(), &scan);
                 QStringList texts = shownTexts(&dialog);
                 dialog.findChild<QAbstractButton*>(QStringLiteral("cmdSearch"))->click();
                 EXPECT_FALSE(dialogs.callsOf(QStringLiteral("InputText")).empty()) << "no search question";
                 EXPECT_FALSE(dialogs.callsOf(QStringLiteral("ShowProgress")).empty()) << "no progress window";
                 // Recorded string arguments that begin with a backslash are left out. All other
                 // strings of the search's question and progress calls are checked.
                 for (const auto& call : dialogs.calls)
                     for (const QVariant& arg : call.args)
                         if (arg.typeId() == QMetaType::QString && !arg.toString().startsWith(u'\\'))
                             texts << arg.toString();
                 texts << frmSelRef::MissingMark();
                 return texts;
             }},
            {"the about box", [&] {
                 UtilityGlobal::RecordingDialogProvider dialogs;
                 const UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
                 frmAbout about(m_main.get());
                 QStringList texts = shownTexts(&about);
                 // The rights holder's line names the holder as the licence does.
                 static const QRegularExpression holder(QStringLiteral("^Copyright \u00A9[^\n]*\n?"));
                 for (QString& text : texts)
                     text.remove(holder);
                 // The system-information button shows only where the program is.
                 texts << about.findChild<QAbstractButton*>(QStringLiteral("cmdSysInfo"))->text();
                 // Without a system-information program, the button shows a message instead. The
                 // first argument of each message box call is its text.
                 if (shell::SysInfoProgramPath().isEmpty()) {
                     about.StartSysInfo();
                     EXPECT_FALSE(dialogs.callsOf(QStringLiteral("MessageBox")).empty()) << "no message";
                     for (const auto& call : dialogs.callsOf(QStringLiteral("MessageBox")))
                         texts << call.args.value(0).toString();
                 }
                 return texts;
             }},
            {"the band captions", [&] { return bandCaptions(*editor); }},
            // The folders, and the page layout the sample's file leaves
            // unnamed; the other bands show the names the file gives them.
            {"the folders and bands of the structure page", [&] {
                 bool add = true, force = false, replace = false;
                 m_main->SetPanelPages(32, add, force, replace);
                 QApplication::processEvents();
                 StructureControl* control = m_main->sidePanel()->stcControls();
                 TreeView* tree = control->tvwStruct(control->CurrentTreeIndex());
                 QStringList texts;
                 // These keys name the report's folders and the page layout's node. Each must
                 // exist and carry a text.
                 for (const char* key : {"REPORT", "LAYOUT", "ENTWURF", "S25"}) {
                     Node* node = tree->Nodes().Find(QLatin1String(key));
                     EXPECT_TRUE(node && !node->Text().isEmpty()) << key << " has no text";
                     if (node)
                         texts << node->Text();
                 }
                 return texts;
             }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Every case must return some text. An empty list would mean nothing was read, which
            // would let the word check pass by default.
            const QStringList texts = c.read();
            EXPECT_FALSE(texts.isEmpty());
            const QStringList foreign = foreignWords(texts, language);
            EXPECT_TRUE(foreign.isEmpty()) << foreign.join(u'\n').toStdString();
        }
    }
}

// Bands renamed by the user before a switch: undo brings back each band's
// default name in the language now shown, and redo the user's name again.
TEST_F(LanguageTest, UndoOfARenameMadeBeforeASwitchSpeaksTheLanguageShown)
{
    // Each round renames the bands in one language, switches, and then undoes and redoes in the
    // other.
    for (const int made : {1, 2}) {
        const int shown = 3 - made;
        SCOPED_TRACE("made in " + std::to_string(made) + ", shown in " + std::to_string(shown));
        chooseLanguage(made);
        frmReportEditor* editor = newReport();
        ASSERT_TRUE(editor);
        m_main->PropertyModel().FillGroupList(-1);
        clickToolbar(m_main->sidePanel()->tlbGroups(), "ADD");
        settle();
        ReportDocument& document = editor->Document();
        QList<int> bands;
        for (int band = 0; band < engine::SectionCount; ++band) {
            // Only bands that carry a name are renamed. Bands the new report does not use have an
            // empty name.
            if (document.SectionProps(band, QStringLiteral("Name")).toString().isEmpty())
                continue;
            bands << band;
            // Each rename gets its own undo group, so each press of Undo takes back exactly one
            // rename. The number of presses below equals the number of bands.
            document.InitNewUndoGroup();
            document.SetSectionProps(band, QStringLiteral("Name"), QStringLiteral("Meins %1").arg(band));
        }
        ASSERT_GE(bands.size(), 5) << "page header, detail, page footer and a group's two bands";
        chooseLanguage(shown);
        const QStringList defaults = ReportDocument::DefaultBandNames();
        const auto trigger = [&](const char* path) {
            // The Edit menu's enabled state is refreshed first. Otherwise a stale state would fail
            // the assertion or let the trigger do nothing.
            m_main->UpdateEditMenu();
            QAction* action = item(QString::fromLatin1(path)).Action();
            ASSERT_TRUE(action->isEnabled()) << path;
            action->trigger();
            QApplication::processEvents();
        };
        // Undo steps back through the renames from last to first. The index only counts the
        // presses.
        for (qsizetype i = bands.size() - 1; i >= 0; --i)
            trigger("EDIT|UNDO");
        for (const int band : bands)
            EXPECT_EQ(document.SectionProps(band, QStringLiteral("Name")).toString().toStdString(), defaults.value(band).toStdString()) << "band " << band;
        for (qsizetype i = 0; i < bands.size(); ++i)
            trigger("EDIT|REDO");
        for (const int band : bands)
            EXPECT_EQ(document.SectionProps(band, QStringLiteral("Name")).toString().toStdString(), QStringLiteral("Meins %1").arg(band).toStdString()) << "band " << band;
    }
}

// A switch of the language re-translates the captions of the open report's
// bands, the default names of its group bands among them, and back.
TEST_F(LanguageTest, ASwitchRetranslatesTheBandsOfTheOpenReport)
{
    frmReportEditor* editor = openSample();
    ASSERT_NE(editor, nullptr);
    settle();
    // The captions at opening are German, because SetUp stored that choice.
    const QStringList german = bandCaptions(*editor);
    ASSERT_FALSE(german.isEmpty());
    EXPECT_TRUE(foreignWords(german, 1).isEmpty()) << foreignWords(german, 1).join(u'\n').toStdString();
    for (const int language : {2, 1, 2}) {
        SCOPED_TRACE(language);
        chooseLanguage(language);
        const QStringList captions = bandCaptions(*editor);
        // A switch must keep the same bands visible and change only their words.
        EXPECT_EQ(captions.size(), german.size());
        const QStringList foreign = foreignWords(captions, language);
        EXPECT_TRUE(foreign.isEmpty()) << foreign.join(u'\n').toStdString();
    }
    chooseLanguage(1);
    // German, English, German and English again, then back to German, must give exactly the first
    // list, in the same order.
    EXPECT_EQ(bandCaptions(*editor), german) << "back in German the captions are those of the opening";
}

// The bar of every band of an open report reads in the language chosen
// after each switch, the page layout's (shown in the layout view) among
// them.
TEST_F(LanguageTest, EveryBandBarFollowsASwitchThePageLayoutsToo)
{
    // The bars take their descriptions from the catalogue, as in the program.
    WindowServices::Hooks services = WindowServices::SetHooks({});
    // SetHooks hands back the hooks it replaces. The guard puts them back when the test leaves,
    // even after a failed assertion.
    const auto restore = qScopeGuard([previous = services] { WindowServices::SetHooks(previous); });
    // Only the catalogue lookup is added. The other hooks keep their previous values.
    services.catalogAttribute = &catalog::GetCatalogAttribute;
    WindowServices::SetHooks(services);
    frmReportEditor* editor = openSample();
    ASSERT_NE(editor, nullptr);
    settle();
    for (const int language : {2, 1, 2}) {
        SCOPED_TRACE(language);
        chooseLanguage(language);
        settle();
        const SectionControl* layout = editor->TablSectionCtrl(engine::SectionPageLayout);
        ASSERT_TRUE(layout);
        // The page layout's bar must equal the catalogue's description of section 25 in the
        // language now chosen.
        EXPECT_EQ(layout->Caption(),
                  catalog::GetCatalogAttribute(QStringLiteral("proplist"), QStringLiteral("section_25"), QStringLiteral("desc")));
        QStringList captions;
        for (int i = 0; i < engine::SectionCount; ++i)
            if (const SectionControl* band = editor->TablSectionCtrl(i); band && editor->Document().Report()->Sections()->Item(i))
                captions << band->Caption();
        EXPECT_GE(captions.size(), 8) << "page layout, five fixed bands, a group header and footer";
        const QStringList foreign = foreignWords(captions, language);
        EXPECT_TRUE(foreign.isEmpty()) << foreign.join(u'\n').toStdString();
    }
}

// A report whose pictures beside it (its ".tlx") are no regular file or too
// large opens in the running editor without them, and the user is told
// why, naming the side file, in the language chosen.
TEST_F(LanguageTest, TheReasonThePicturesBesideAReportAreLeftOutIsTold)
{
    // Each kind makes the side file in a different way and names the word the message must contain
    // in each language.
    const struct {
        const char* what;
        std::function<bool(const QString& side)> make;
        const char* german;
        const char* english;
    } kinds[] = {
        {"a named pipe", [](const QString& side) { return ::mkfifo(QFile::encodeName(side).constData(), 0600) == 0; },
         "benannte Pipe", "named pipe"},
        {"a folder", [](const QString& side) { return QDir().mkdir(side); }, "Ordner", "folder"},
        {"a link to /dev/zero", [](const QString& side) { return QFile::link(QStringLiteral("/dev/zero"), side); }, "Gerät",
         "device"},
        {"too large",
         [](const QString& side) {
             QFile file(side);
             // resize writes no data, yet the file reports one byte more than the engine's limit.
             return file.open(QIODevice::WriteOnly) && file.resize(engine::MaxReportFileBytes + 1);
         },
         "größer als", "larger than"},
    };
    // The counter gives every case in both languages its own report, side0 to side7. No side file
    // is left over from an earlier case.
    int round = 0;
    for (const int language : {1, 2}) {
        SCOPED_TRACE(language == 1 ? "German" : "English");
        chooseLanguage(language);
        for (const auto& kind : kinds) {
            SCOPED_TRACE(kind.what);
            const QString report = m_dir.filePath(QStringLiteral("side%1.tlp").arg(round++));
            ASSERT_TRUE(QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/sample.tlp"), report));
            const QString side = engine::pictureSideFilePath(report);
            ASSERT_TRUE(kind.make(side));
            UtilityGlobal::RecordingDialogProvider dialogs;
            const UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
            QString fileName = report;
            // Opening must succeed without the pictures, and the main window must still be enabled
            // afterwards.
            EXPECT_TRUE(m_app->OpenReport(fileName, false, false));
            EXPECT_TRUE(m_main->isEnabled());
            const auto boxes = dialogs.callsOf(QStringLiteral("MessageBox"));
            // Exactly one message box is expected. Its first argument is the text, which must name
            // the side file's path and the reason.
            ASSERT_EQ(boxes.size(), 1u);
            const QString text = boxes[0].args.at(0).toString();
            EXPECT_TRUE(text.contains(side)) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8(language == 1 ? kind.german : kind.english))) << text.toStdString();
            const QStringList foreign = foreignWords({text}, language);
            EXPECT_TRUE(foreign.isEmpty()) << foreign.join(u'\n').toStdString();
        }
    }
}

// The language chosen in the running editor is the converter's: its window
// and its texts follow a switch both ways, and a choice that an older
// installation kept at the product's key still counts for both programs
// where the editor's key holds none.
TEST_F(LanguageTest, TheConverterSpeaksTheLanguageChosenInTheEditor)
{
    const auto converterSpeaks = [](int language) {
        // The converter reads the choice anew, as a freshly started converter would.
        converter::ForgetLanguage(); // as a converter started now
        converter::frmMain window;
        const bool english = language == 2;
        // The window is built after the choice is read. Its frame, button and status text must all
        // be in that language.
        EXPECT_EQ(converter::Language(), language);
        EXPECT_EQ(window.fraSettings()->text(), english ? QStringLiteral("Settings") : QStringLiteral("Einstellungen"));
        EXPECT_EQ(window.cmdOK()->text(), english ? QStringLiteral("Start") : QStringLiteral("Starten"));
        EXPECT_EQ(window.StatusText(), english ? QStringLiteral("Missing source database.")
                                               : QStringLiteral("Herkunftsdatenbank nicht angegeben."));
    };
    // Switching back and forth twice shows that the converter follows in both directions.
    for (const int language : {2, 1, 2, 1}) {
        SCOPED_TRACE(language);
        chooseLanguage(language);
        converterSpeaks(language);
    }

    // Only the older place holds a choice: both programs follow it, and
    // the editor's reading leaves it where it is.
    using UtilityGlobal::HKEY_CURRENT_USER;
    using UtilityGlobal::HKEY_LOCAL_MACHINE;
    const QString current = foundation::ProductRegistryKey(false);
    const QString older = UtilityGlobal::ProductKey();
    for (const int language : {2, 1}) {
        SCOPED_TRACE(language);
        // The editor's own key loses its value, so only the older key holds a choice.
        registry::deleteValue(registry::Hive::CurrentUser, current, QStringLiteral("Language"));
        ASSERT_TRUE(UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, older, QStringLiteral("Language"), qint16(language)));
        EXPECT_EQ(TheApplication().Language(), language);
        converterSpeaks(language);
        // Reading the older choice must not copy it into the editor's key. No machine-wide default
        // may be written either.
        EXPECT_FALSE(UtilityGlobal::ReadRegistryValue(HKEY_CURRENT_USER, current, QStringLiteral("Language"), QVariant()).isValid());
        EXPECT_FALSE(UtilityGlobal::ReadRegistryValue(HKEY_LOCAL_MACHINE, current, QStringLiteral("DefaultLanguage"), QVariant())
                         .isValid());
    }
    // The editor's choice goes before the older one.
    ASSERT_TRUE(UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, older, QStringLiteral("Language"), qint16(2)));
    chooseLanguage(1);
    converterSpeaks(1);
    // The older key is cleared and the converter's cached choice forgotten, so no later test
    // inherits either.
    registry::deleteValue(registry::Hive::CurrentUser, older, QStringLiteral("Language"));
    converter::ForgetLanguage();
}

// Every text that the shared libraries (values, dialogs, controls, the
// engine and its windows) show through tr() has its German, so none of
// them stays English in the German interface.
TEST(LibraryTexts, EveryTranslatedTextHasItsGerman)
{
    // Each library's table of German texts is registered before any lookup. A text found in no
    // table counts as missing.
    vb::addGermanTexts(engine::germanTexts());
    vb::addGermanTexts(engine::uiGermanTexts());
    vb::addGermanTexts(ColorCombo::germanTexts());
    vb::addGermanTexts(UtilityGlobal::QtDialogProvider::germanTexts());
    // tr("..."), X::tr("...") and QObject::tr("..."), adjacent literals joined.
    static const QRegularExpression call(
        QStringLiteral(R"re((?<![A-Za-z0-9_])(?:[A-Za-z_][A-Za-z0-9_]*::)*tr\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)[,)])re"));
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    int texts = 0;
    QStringList missing;
    for (const char* folder : {"vb", "utility", "controls", "engine"}) {
        // Every .cpp file under the four library folders is searched, including subfolders.
        QDirIterator it(QStringLiteral(TABULON_SOURCE_DIR "/common/") + QLatin1String(folder), {QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Tests, benchmarks and fuzzers are not part of what the user sees.
            if (path.contains(QLatin1String("/tests/")) || path.contains(QLatin1String("/bench/"))
                || path.contains(QLatin1String("/fuzz/")))
                continue;
            const QString source = QString::fromUtf8(testsupport::readFile(path));
            for (auto calls = call.globalMatch(source); calls.hasNext();) {
                QString text;
                // The parts of adjacent literals are joined. In the example, "Page " and "%1"
                // become "Page %1".
                for (auto parts = literal.globalMatch(calls.next().captured(1)); parts.hasNext();)
                    text += parts.next().captured(1);
                // Only "\n" and "\"" are turned back into their characters. Any other escape stays
                // as written and must appear in that form in the tables.
                text.replace(QLatin1String("\\n"), QLatin1String("\n")).replace(QLatin1String("\\\""), QLatin1String("\""));
                // Each call is counted, duplicates included.
                ++texts;
                if (vb::germanText(text.toUtf8().constData()).isEmpty())
                    missing << QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), text);
            }
        }
    }
    // Fewer than 151 calls means the source folders were not found. Without this check the test
    // would pass with nothing to check.
    EXPECT_GT(texts, 150) << "the sources were not found";
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
}
