// Where the keyboard is after the user finished something in the running
// main window, and what the keys then do: after a toolbar box took its
// value, after a report was opened, after a paste.

#include "DesignWindowFixture.h"
#include "common/testsupport/TestSupport.h"

#include "common/controls/zcCombo.h"
#include "common/controls/zcXPButton.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/controls/CommonDialog.h"
#include "common/controls/TreeView.h"
#include "common/controls/cZCMenuBar.h"
#include "editor/document/ReportDocument.h"
#include "editor/shell/WindowServices.h"
#include "editor/sidepanel/StructureControl.h"
#include "editor/sidepanel/StructureSelection.h"
#include "common/testsupport/RecordingDialogProvider.h"

#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QComboBox>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QAction>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <functional>
#include <string_view>

namespace {

class KeyboardPlaceTest : public DesignWindowFixture {
protected:
    void SetUp() override
    {
        DesignWindowFixture::SetUp();
        // The sizes the program's start puts into the box.
        WindowServices::FillListControl(m_main->cboFontSize(), QStringLiteral("fontsize"));
    }
    static QString describe(QWidget* w)
    {
        QString text;
        for (; w; w = w->parentWidget())
            text += QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('/') + w->objectName() + QLatin1Char(' ');
        return text.isEmpty() ? QStringLiteral("no focus") : text;
    }
    // A click as a display server sends it: the release comes while the
    // program's event loop runs, at once (already waiting while the press
    // is handled) or after a user's pause of a few turns of the loop.
    void clickAsTheDisplaySendsIt(QPoint at, int releaseAfterMs = 0)
    {
        QWindow* window = m_main->windowHandle();
        QTest::mouseMove(window, at + QPoint(1, 0));
        QTest::mouseMove(window, at);
        bool released = false;
        QTimer::singleShot(releaseAfterMs, window, [&] {
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
            released = true;
        });
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return released; }, testsupport::PatienceMs));
        QCoreApplication::processEvents();
        settle();
    }
    bool keyboardInReport() const
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == m_editor || m_editor->isAncestorOf(focus));
    }
    void grabTo(const char* name)
    {
        if (!qEnvironmentVariableIsEmpty("TABULON_PICTURES"))
            m_main->grab().save(qEnvironmentVariable("TABULON_PICTURES") + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
};

// After a toolbar box took its value (typed and Enter, or chosen in the
// open list), the keys act on the report: Ctrl+Z takes the value back,
// Ctrl+Y gives it again, Delete removes the selected control. Enter in the
// structure selector hands the keyboard to the grid's row of the control
// found, where the same keys act on the report too. A refused value and a
// size stepped to with the arrow keys keep the keyboard in the box.
TEST_F(KeyboardPlaceTest, AfterAToolbarBoxTookItsValueTheKeysActOnTheReport)
{
    m_main->SetLanguage(1);
    zcCombo* sizeBox = static_cast<zcCombo*>(m_main->cboFontSize());
    zcCombo* nameBox = m_main->cboFontName();
    StructureSelection* selector = m_main->ctlStruct();
    engine::Report* report = m_editor->Document().Report();
    const QString titleName = QStringLiteral("Titel");
    const auto title = [&] { return report->Controls()->Item(titleName); };
    const auto fontOf = [&](const char* property) { return title() ? title()->GetProperty(QLatin1String(property)).toString() : QString(); };
    // An entry of a box's list other than what it shows.
    const auto otherEntry = [](QComboBox* box) {
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i) != box->currentText() && !box->itemText(i).isEmpty())
                return i;
        return -1;
    };
    const auto typeInto = [](QComboBox* box, const QString& text) {
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        ASSERT_TRUE(box->hasFocus());
        // Keys go where the keyboard is, as the user's go.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    const auto chooseInList = [](QComboBox* box, int row) {
        // Alt+Down in the box opens the list.
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView* list = box->view();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, testsupport::PatienceMs));
        const QModelIndex entry = box->model()->index(row, box->modelColumn());
        list->scrollTo(entry);
        // A release right after the list opened counts as the opening click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QPoint at = list->visualRect(entry).center();
        QTest::mouseMove(list->viewport(), at);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    };
    const struct {
        const char* what;
        const char* property; // what the box writes; "" for none
        std::function<void()> commit;
        bool keyboardToReport; // else to the grid
    } boxes[] = {
        {"a size typed, Enter", "FontSize", [&] { typeInto(sizeBox, QStringLiteral("14")); }, true},
        {"a size not in the list typed, Enter", "FontSize", [&] { typeInto(sizeBox, QStringLiteral("13")); }, true},
        {"a size chosen in the open list", "FontSize", [&] { chooseInList(sizeBox, otherEntry(sizeBox)); }, true},
        {"the size shown, Enter", "", [&] { typeInto(sizeBox, sizeBox->currentText()); }, true},
        {"a font name typed, Enter", "FontName", [&] { typeInto(nameBox, nameBox->itemText(otherEntry(nameBox))); }, true},
        {"a font name chosen in the open list", "FontName", [&] { chooseInList(nameBox, otherEntry(nameBox)); }, true},
        {"a control's name typed into the structure selector, Enter", "", [&] {
             QTest::mouseClick(selector->txtInput(), Qt::LeftButton);
             QTest::keyClick(selector->txtInput(), Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(selector->txtInput(), titleName);
             QTest::keyClick(selector->txtInput(), Qt::Key_Return);
         }, false},
        {"a control picked in the structure selector's list", "", [&] {
             QTest::mouseClick(selector->cmdOpen(), Qt::LeftButton);
             StructureControl* dropDown = selector->ctlStruct();
             ASSERT_TRUE(dropDown->isVisible());
             TreeView* tree = dropDown->tvwStruct(dropDown->CurrentTreeIndex());
             Node* node = tree->Nodes().Find(titleName);
             ASSERT_TRUE(node);
             node->EnsureVisible();
             QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
             QCoreApplication::processEvents();
         }, true},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.what);
        // Another control first, so that the selector's choice changes the
        // selection.
        clickControl(indexOf(*m_editor, QStringLiteral("Datum")));
        if (box.keyboardToReport || std::string_view(box.property).empty())
            clickControl(indexOf(*m_editor, titleName));
        m_dialogs.calls.clear();
        const QString before = box.property[0] ? fontOf(box.property) : QString();
        box.commit();
        settle();
        ASSERT_EQ(m_dialogs.calls.size(), 0u) << m_dialogs.calls[0].args.value(0).toString().toStdString();
        ASSERT_EQ(m_editor->SelectedControlNames(), QStringList{titleName});
        QWidget* focus = QApplication::focusWidget();
        if (box.keyboardToReport)
            EXPECT_TRUE(keyboardInReport()) << describe(focus).toStdString();
        else
            EXPECT_TRUE(focus && (focus == m_main->flxProperties() || m_main->flxProperties()->isAncestorOf(focus)))
                << describe(focus).toStdString();
        grabTo("box");
        if (box.property[0]) {
            const QString after = fontOf(box.property);
            ASSERT_NE(after, before);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
            settle();
            EXPECT_EQ(fontOf(box.property), before) << "Ctrl+Z";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
            settle();
            EXPECT_EQ(fontOf(box.property), after) << "Ctrl+Y";
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        settle();
        EXPECT_FALSE(title()) << "Delete";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        settle();
        ASSERT_TRUE(title()) << "Ctrl+Z after Delete";
        if (box.property[0])
            m_editor->Document().RunUndoAction(UndoActionUndo);
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// A value the box refuses, and a size stepped to with the arrow keys over
// the closed list, leave the keyboard in the box: to put the value right,
// or to step on.
TEST_F(KeyboardPlaceTest, ARefusedOrSteppedValueKeepsTheKeyboardInTheBox)
{
    m_main->SetLanguage(1);
    zcCombo* sizeBox = static_cast<zcCombo*>(m_main->cboFontSize());
    clickControl(indexOf(*m_editor, QStringLiteral("Titel")));
    QTest::mouseClick(sizeBox->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(sizeBox->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0,6"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(m_dialogs.calls.size(), 1u) << "refused";
    EXPECT_TRUE(sizeBox->hasFocus()) << describe(QApplication::focusWidget()).toStdString();

    engine::ReportControl* title = m_editor->Document().Report()->Controls()->Item(QStringLiteral("Titel"));
    const QString before = title->GetProperty(QStringLiteral("FontSize")).toString();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    settle();
    EXPECT_TRUE(sizeBox->hasFocus()) << describe(QApplication::focusWidget()).toStdString();
    EXPECT_NE(title->GetProperty(QStringLiteral("FontSize")).toString(), before);
    EXPECT_EQ(errorBoxes(), QStringList());
}

// A value typed into a toolbar box and left with a click on another
// control goes to the control it was typed for, and the click selects the
// other one: the surface, the grid, the structure selector and the status
// bar all show the control clicked. Esc in a box puts the shown value back,
// so that leaving it writes nothing.
TEST_F(KeyboardPlaceTest, LeavingABoxWithAClickOrEscKeepsWhatTheUserMeant)
{
    m_main->SetLanguage(1);
    engine::Report* report = m_editor->Document().Report();
    const auto typeInto = [](QComboBox* box, const QString& text) {
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
    };
    QComboBox* sizeBox = m_main->cboFontSize();
    zcCombo* nameBox = m_main->cboFontName();
    QString otherFont;
    for (int i = 0; i < nameBox->count() && otherFont.isEmpty(); ++i)
        if (nameBox->itemText(i) != QLatin1String("Tahoma"))
            otherFont = nameBox->itemText(i);
    ASSERT_FALSE(otherFont.isEmpty());
    const struct {
        const char* what;
        QComboBox* box;
        QString typed;
        const char* property;
    } boxes[] = {
        {"font size, an entry of the list", sizeBox, QStringLiteral("12"), "FontSize"},
        {"font size, no entry of the list", sizeBox, QStringLiteral("13"), "FontSize"},
        {"font name", nameBox, otherFont, "FontName"},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.what);
        const auto valueOf = [&](const char* name) {
            return report->Controls()->Item(QLatin1String(name))->GetProperty(QLatin1String(box.property)).toString();
        };
        clickControl(indexOf(*m_editor, QStringLiteral("KopfDatum")));
        const QString before = valueOf("KopfDatum");
        const QString otherBefore = valueOf("KopfArtikel");
        typeInto(box.box, box.typed);
        clickAsTheDisplaySendsIt(middleOf(*m_editor, indexOf(*m_editor, QStringLiteral("KopfArtikel"))));
        settle();
        grabTo("leftwithclick");
        EXPECT_EQ(valueOf("KopfDatum"), box.typed) << "written to the control it was typed for";
        EXPECT_EQ(valueOf("KopfArtikel"), otherBefore);
        EXPECT_EQ(m_editor->SelectedControlNames(), QStringList{QStringLiteral("KopfArtikel")});
        EXPECT_EQ(gridValue(QStringLiteral("NAME")), QStringLiteral("KopfArtikel"));
        EXPECT_EQ(m_main->ctlStruct()->Text(), QStringLiteral("KopfArtikel"));
        EXPECT_TRUE(keyboardInReport()) << describe(QApplication::focusWidget()).toStdString();
        m_editor->Document().RunUndoAction(UndoActionUndo);
        settle();
        ASSERT_EQ(valueOf("KopfDatum"), before);

        // Esc: the box shows the selection's value again, the keys act on
        // the report, and a click elsewhere writes nothing.
        clickControl(indexOf(*m_editor, QStringLiteral("KopfDatum")));
        const QString shown = box.box->currentText();
        typeInto(box.box, box.typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(box.box->currentText(), shown) << "Esc";
        EXPECT_TRUE(keyboardInReport()) << describe(QApplication::focusWidget()).toStdString();
        clickControl(indexOf(*m_editor, QStringLiteral("KopfArtikel")));
        settle();
        EXPECT_EQ(valueOf("KopfDatum"), before) << "written after Esc";
        EXPECT_EQ(gridValue(QStringLiteral("NAME")), QStringLiteral("KopfArtikel"));
    }

    // A value the box refuses, left with a click: the message box, whose
    // own event loop runs and keeps the mouse from the main window as a
    // modal box's does, comes once the click has selected what it hit.
    struct ModalDialogs : UtilityGlobal::RecordingDialogProvider, QObject {
        int messageBox(const QString& prompt, int buttons, const QString& title) override
        {
            const int answer = RecordingDialogProvider::messageBox(prompt, buttons, title);
            qApp->installEventFilter(this);
            QTest::qWait(150);
            qApp->removeEventFilter(this);
            return answer;
        }
        bool eventFilter(QObject*, QEvent* event) override
        {
            return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
                || event->type() == QEvent::MouseMove;
        }
    } modal;
    UtilityGlobal::ScopedDialogProvider modalShown(&modal);
    for (QComboBox* box : {sizeBox, static_cast<QComboBox*>(nameBox)}) {
        clickControl(indexOf(*m_editor, QStringLiteral("KopfDatum")));
        const QString shown = box->currentText();
        typeInto(box, QStringLiteral("0,6"));
        clickAsTheDisplaySendsIt(middleOf(*m_editor, indexOf(*m_editor, QStringLiteral("KopfArtikel"))), 60);
        QTest::qWait(200);
        settle();
        EXPECT_EQ(modal.calls.size(), 1u) << box->objectName().toStdString();
        modal.calls.clear();
        EXPECT_EQ(m_editor->SelectedControlNames(), QStringList{QStringLiteral("KopfArtikel")});
        EXPECT_EQ(gridValue(QStringLiteral("NAME")), QStringLiteral("KopfArtikel")) << box->objectName().toStdString();
        EXPECT_EQ(m_main->ctlStruct()->Text(), QStringLiteral("KopfArtikel"));
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// After a report opened, whichever way it came in, its design surface has
// the keyboard: Ctrl+V pastes into the report, never the clipboard's text
// into a toolbar box.
TEST_F(KeyboardPlaceTest, AReportJustOpenedHasTheKeyboard)
{
    m_main->SetLanguage(1);
    CommonDialogRecorder files;
    const QString other = m_dir.filePath(QStringLiteral("sample_customers.tlp"));
    const auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : m_main.get(), key, modifiers);
    };
    const struct {
        const char* way;
        std::function<void()> open;
    } ways[] = {
        {"File, Open (Ctrl+O)", [&] {
             files.answers = {other};
             press(Qt::Key_O, Qt::ControlModifier);
         }},
        {"File, New (Ctrl+N)", [&] { press(Qt::Key_N, Qt::ControlModifier); }},
        {"a recent file", [&] {
             m_app->SetRecentFiles({other});
             m_main->UpdateRecentFilesMenu();
             QAction* item = m_main->mnuMain()->Item(QStringLiteral("FILE|RECENT|RECENT_0")).Action();
             ASSERT_TRUE(item);
             item->trigger();
         }},
        {"handed over by a second start", [&] {
             m_main->txtOpenReport()->setText(other);
             ASSERT_TRUE(QTest::qWaitFor([&] { return !m_main->timOpenReport()->isActive(); }, testsupport::PatienceMs));
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        // The keyboard is elsewhere before: in the structure selector's box.
        QTest::mouseClick(m_main->ctlStruct()->txtInput(), Qt::LeftButton);
        const qsizetype before = m_main->ReportHost()->ReportWindows().size();
        way.open();
        settle();
        ASSERT_EQ(m_main->ReportHost()->ReportWindows().size(), before + 1);
        frmReportEditor* opened = m_main->ActiveReportEditor();
        ASSERT_TRUE(opened);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && (focus == opened || opened->isAncestorOf(focus))) << describe(focus).toStdString();
        grabTo("opened");
        const QString selector = m_main->ctlStruct()->Text();
        QApplication::clipboard()->setText(QStringLiteral("<tabulonclipboard>\n</tabulonclipboard>"));
        press(Qt::Key_V, Qt::ControlModifier);
        settle();
        EXPECT_EQ(m_main->ctlStruct()->Text(), selector) << "Ctrl+V typed into the selector";
        // The next way opens the same file again, as a window of its own.
        opened->Document().Report()->SetChanged(false);
        ASSERT_TRUE(opened->QueryUnload());
        settle();
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// Controls copied from a group header, the detail and a group footer,
// pasted with Ctrl+V into a report without those group bands: the control
// whose band the report has is pasted, the rest is left, and no box comes;
// one Ctrl+Z takes the paste back.
TEST_F(KeyboardPlaceTest, APasteLeavesWhatHasNoBandToGoTo)
{
    m_main->SetLanguage(1);
    const auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : m_main.get(), key, modifiers);
        settle();
    };
    clickControl(indexOf(*m_editor, QStringLiteral("Kunde")));
    clickControl(indexOf(*m_editor, QStringLiteral("Datum")), Qt::ShiftModifier);
    clickControl(indexOf(*m_editor, QStringLiteral("SummeText")), Qt::ShiftModifier);
    ASSERT_EQ(m_editor->SelCount(), 3);
    press(Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("name=\"Kunde\"")));
    CommonDialogRecorder files;
    const struct {
        const char* into;
        std::function<void()> open;
    } reports[] = {
        {"a report without grouping levels", [&] {
             files.answers = {m_dir.filePath(QStringLiteral("sample_customers.tlp"))};
             press(Qt::Key_O, Qt::ControlModifier);
         }},
        {"a new report", [&] { press(Qt::Key_N, Qt::ControlModifier); }},
    };
    for (const auto& report : reports) {
        SCOPED_TRACE(report.into);
        report.open();
        frmReportEditor* target = m_main->ActiveReportEditor();
        ASSERT_TRUE(target && target != m_editor);
        // The grey area below the report: no band selected, so each control
        // goes to the band it was copied from.
        QWidget* surface = target->TablSectionCtrl(24)->parentWidget();
        clickInWindow(surface->mapTo(m_main.get(), QPoint(40, target->TablSectionCtrl(24)->geometry().bottom() + 12)));
        settle();
        ASSERT_EQ(target->SelectedSection(), -1);
        engine::Report* engineReport = target->Document().Report();
        const int before = engineReport->Controls()->Count();
        m_dialogs.calls.clear();
        m_logged.clear();
        press(Qt::Key_V, Qt::ControlModifier);
        grabTo("pasted");
        EXPECT_TRUE(m_dialogs.calls.empty()) << m_dialogs.calls[0].args.value(0).toString().toStdString() << " "
                                             << m_dialogs.calls[0].args.value(1).toString().toStdString();
        EXPECT_TRUE(m_logged.isEmpty()) << m_logged.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(engineReport->Controls()->Count(), before + 1);
        const QStringList pasted = target->SelectedControlNames();
        ASSERT_EQ(pasted.size(), 1);
        engine::ReportControl* control = engineReport->Controls()->Item(pasted.first());
        EXPECT_EQ(control->GetProperty(QStringLiteral("ValueSource")).toString(), QStringLiteral("=[ordered]"));
        EXPECT_EQ(control->GetProperty(QStringLiteral("SectionType")).toInt(), 12);
        EXPECT_GT(indexOf(*target, pasted.first()), 0) << "shown on the design surface";
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(engineReport->Controls()->Count(), before);
        target->Document().Report()->SetChanged(false);
        ASSERT_TRUE(target->QueryUnload());
        settle();
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// The program started with a report on its command line: the report's
// design surface has the keyboard once the window shows. Also when the start
// outlasts the change timer after the report window showed, as on a busy
// machine: the timer then fires while the start still holds the window
// disabled (the field list lets events through), and the keyboard the
// disabled window did not take reaches the report once it is enabled.
TEST(KeyboardPlaceAtStart, AReportNamedOnTheCommandLineHasTheKeyboard)
{
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    Application::SetPropertyCatalogLoader([] { return catalog::LoadPropertyCatalog(); });
    // Once the report window shows, the change timer comes due at once.
    struct TimerComesDue : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show && qobject_cast<frmReportEditor*>(watched))
                if (auto* main = qobject_cast<frmMainFrame*>(TheApplicationIfAny() ? TheApplicationIfAny()->MainWindow()->Window() : nullptr))
                    main->timChangeForm()->setInterval(0);
            return false;
        }
    };
    for (const bool slowStart : {false, true}) {
        SCOPED_TRACE(slowStart ? "the start outlasts the change timer" : "a quick start");
        UtilityGlobal::DeleteRegistryKey(UtilityGlobal::HKEY_CURRENT_USER, foundation::ProductRegistryKey(true));
        QTemporaryDir folder;
        for (const char* name : {"sample.tlp", "sample.sqlite", "sample_customers.tlp"})
            QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/") + QLatin1String(name), folder.filePath(QLatin1String(name)));
        TimerComesDue timerComesDue;
        if (slowStart)
            qApp->installEventFilter(&timerComesDue);
        Application app;
        Application::SetMainWindowFactory([] { return new frmMainFrame; });
        QString fileName = folder.filePath(QStringLiteral("sample.tlp"));
        app.Start(0, fileName, true);
        qApp->removeEventFilter(&timerComesDue);
        auto* main = dynamic_cast<frmMainFrame*>(app.MainWindow());
        ASSERT_TRUE(main);
        main->activateWindow();
        (void)QTest::qWaitForWindowActive(main);
        ASSERT_TRUE(QTest::qWaitFor([main] { return !main->timChangeForm()->isActive(); }, testsupport::PatienceMs));
        frmReportEditor* editor = main->ActiveReportEditor();
        ASSERT_TRUE(editor);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && (focus == editor || editor->isAncestorOf(focus)))
            << (focus ? focus->objectName().toStdString() : "no focus");
        editor->Document().Report()->SetChanged(false);
        main->close();
        QCoreApplication::processEvents();
        Application::SetMainWindowFactory({});
    }
}

} // namespace

namespace {

// Esc in the structure selector's box, after a name was typed or the copied
// controls pasted into it, shows the selected object's name again, as the
// font boxes do, and hands the keyboard to the report: Ctrl+V then pastes
// the controls into the report; nothing else is selected.
TEST_F(KeyboardPlaceTest, EscInTheStructureSelectorPutsBackTheSelectedName)
{
    StructureSelection* selector = m_main->ctlStruct();
    QLineEdit* box = selector->txtInput();
    ASSERT_TRUE(box);
    clickControl(indexOf(*m_editor, QStringLiteral("KopfDatum")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    const struct {
        const char* what;
        std::function<void()> select;
    } selections[] = {
        {"a control", [&] { clickControl(indexOf(*m_editor, QStringLiteral("KopfArtikel"))); }},
        {"a band", [&] { clickInWindow(inBand(*m_editor, 12, QPoint(590, 2))); }},
    };
    for (const auto& selection : selections) {
        SCOPED_TRACE(selection.what);
        selection.select();
        settle();
        const QString shown = selector->Text();
        ASSERT_FALSE(shown.isEmpty());
        const QStringList selected = m_editor->SelectedControlNames();
        for (const bool paste : {false, true}) {
            SCOPED_TRACE(paste ? "pasted" : "typed");
            QTest::mouseClick(box, Qt::LeftButton);
            ASSERT_TRUE(box->hasFocus());
            if (paste)
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            else
                QTest::keyClicks(box, QStringLiteral("KopfDatum"));
            ASSERT_NE(box->text(), shown);
            QTest::keyClick(box, Qt::Key_Escape);
            QCoreApplication::processEvents();
            EXPECT_EQ(selector->Text(), shown);
            EXPECT_EQ(m_editor->SelectedControlNames(), selected);
            EXPECT_TRUE(keyboardInReport()) << describe(QApplication::focusWidget()).toStdString();
        }
    }
    // The keys act on the report: Ctrl+V pastes the copied control.
    const int before = m_editor->TablCtlUBound();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    settle();
    EXPECT_GT(m_editor->TablCtlUBound(), before);
    EXPECT_EQ(errorBoxes(), QStringList());
}

} // namespace
