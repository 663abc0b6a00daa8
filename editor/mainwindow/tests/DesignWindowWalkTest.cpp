// The design window walked as a new user walks it, with real mouse and key
// events in the running main window: a grouping level without a field in
// each language, a chain of edits undone and redone, and the status bar
// after the selection moves on.

#include "DesignWindowFixture.h"

#include "common/controls/TabStrip.h"
#include "common/controls/TreeView.h"
#include "common/controls/zcToolbar.h"
#include "common/controls/zcXPButton.h"
#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportSection.h"
#include "common/expredit/ExpressionEditor.h"
#include "common/expredit/ExpressionEditorDialog.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/SectionControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/designer/frmSearchReplace.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/InPlaceEditor.h"
#include "editor/interaction/SidePanelDrag.h"
#include "editor/session/EditorSession.h"
#include "editor/foundation/UiTexts.h"
#include "editor/sidepanel/SidePanel.h"
#include "editor/sidepanel/StructureControl.h"
#include "editor/sidepanel/StructureSelection.h"
#include "editor/propertygrid/PropertyGridView.h"

#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <map>

namespace {

class DesignWindowWalkTest : public DesignWindowFixture {
protected:
    // What the panels tell of the selection: the grid's name row, the
    // structure selector, the tree's highlight, the status text and the
    // read-out of position and size.
    struct Panels {
        QString grid, selector, tree, status, position, size;
        bool operator==(const Panels&) const = default;
    };
    friend std::ostream& operator<<(std::ostream& out, const Panels& p)
    {
        return out << "grid " << p.grid.toStdString() << ", selector " << p.selector.toStdString() << ", tree "
                   << p.tree.toStdString() << ", status " << p.status.toStdString() << ", read-out "
                   << p.position.toStdString() << " / " << p.size.toStdString();
    }
    Panels panels()
    {
        const auto* node = tree() ? tree()->SelectedItem() : nullptr;
        return {gridValue(QStringLiteral("NAME")), m_main->ctlStruct()->Text(), node ? node->Key() : QString(),
                m_main->StatusText(), m_main->labShowPos()->text(), m_main->labShowSize()->text()};
    }
    using DesignWindowFixture::clickControl;
    void clickControl(const QString& name, Qt::KeyboardModifiers modifiers = {})
    {
        DesignWindowFixture::clickControl(indexOf(name), modifiers);
    }
    void clickNode(const QString& key, Qt::KeyboardModifiers modifiers = {})
    {
        TreeView* view = tree();
        Node* node = view->Nodes().Find(key);
        ASSERT_TRUE(node) << key.toStdString();
        node->EnsureVisible();
        QWindow* window = m_main->windowHandle();
        if (modifiers & Qt::ShiftModifier)
            QTest::keyPress(window, Qt::Key_Shift);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualItemRect(node).center());
        if (modifiers & Qt::ShiftModifier)
            QTest::keyRelease(window, Qt::Key_Shift);
        QCoreApplication::processEvents();
        settle();
    }
    // A click on the grey area below the report.
    void clickBesideReport()
    {
        QWidget* surface = m_editor->TablSectionCtrl(24)->parentWidget();
        const QRect last = m_editor->TablSectionCtrl(24)->geometry();
        clickInWindow(surface->mapTo(m_main.get(), QPoint(40, last.bottom() + 12)));
        settle();
    }
    void clickAndSettle(zcToolbar* bar, const QString& key)
    {
        clickButton(bar, key);
        settle();
    }
    int indexOf(const QString& name) const { return DesignWindowFixture::indexOf(*m_editor, name); }
    // Types text over the value of a grid row and ends with Enter.
    void typeIntoGrid(const QString& name, const QString& text)
    {
        ASSERT_TRUE(clickGridValue(name));
        QLineEdit* box = m_main->PropertyGrid()->txtProperty();
        ASSERT_TRUE(box->isVisible());
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        QCoreApplication::processEvents();
        settle();
    }
};

// "+" on the groups page makes a level without a field: the list, the grid
// row and the band's caption show the placeholder in the user's language,
// the report holds no field for it (typing the placeholder back keeps it
// so), the saved file holds no placeholder, and the preview prints the
// level as one group without an expression error.
TEST_F(DesignWindowWalkTest, ALevelWithoutAFieldReadsInTheUsersLanguageAndIsStoredEmpty)
{
    const struct {
        qint16 language;
        const char* placeholder;
    } languages[] = {{1, "{Ausdruck}"}, {2, "{Expression}"}};
    showPages(4);
    QTreeWidget* list = m_main->sidePanel()->lvwGroups();
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        m_main->SetLanguage(l.language);
        settle();
        const QString placeholder = QString::fromUtf8(l.placeholder);
        const int levels = list->topLevelItemCount();
        clickAndSettle(m_main->sidePanel()->tlbGroups(), QStringLiteral("ADD"));
        ASSERT_EQ(list->topLevelItemCount(), levels + 1);
        const int header = engine::SectionFirstGroupHeader + levels;
        const engine::ReportSection* section = m_editor->Document().Report()->Sections()->Item(header);
        ASSERT_TRUE(section);
        const auto stored = [&] { return section->GetProperty(QStringLiteral("ValueSource"), false).toString(); };
        EXPECT_EQ(stored(), QString());
        EXPECT_EQ(list->topLevelItem(levels)->text(0), placeholder);
        typeIntoGrid(QStringLiteral("VALUESOURCE"), QStringLiteral("zip"));
        EXPECT_EQ(stored(), QStringLiteral("zip")) << "typed after the expression editor";
        typeIntoGrid(QStringLiteral("VALUESOURCE"), placeholder);
        ASSERT_EQ(m_editor->SelectedSection(), header);
        EXPECT_EQ(gridValue(QStringLiteral("VALUESOURCE")), placeholder);
        EXPECT_TRUE(m_editor->TablSectionCtrl(header)->Caption().startsWith(placeholder + QStringLiteral(" - ")))
            << m_editor->TablSectionCtrl(header)->Caption().toStdString();

        // A field, then the placeholder typed back: no field again.
        typeIntoGrid(QStringLiteral("VALUESOURCE"), QStringLiteral("city"));
        EXPECT_EQ(stored(), QStringLiteral("city"));
        EXPECT_EQ(list->topLevelItem(levels)->text(0), QStringLiteral("city"));
        typeIntoGrid(QStringLiteral("VALUESOURCE"), placeholder);
        EXPECT_EQ(stored(), QString());
        // An "=" with no expression after it is refused and keeps the
        // field; the expression editor emptied keeps it too.
        typeIntoGrid(QStringLiteral("VALUESOURCE"), QStringLiteral("city"));
        typeIntoGrid(QStringLiteral("VALUESOURCE"), QStringLiteral("="));
        EXPECT_EQ(stored(), QStringLiteral("city"));
        if (m_main->PropertyGrid()->txtProperty()->isVisible())
            QTest::keyClick(m_main->PropertyGrid()->txtProperty(), Qt::Key_Escape);
        m_main->PropertyGrid()->HidePropertyEditors(true);
        settle();
        typeIntoGrid(QStringLiteral("VALUESOURCE"), QStringLiteral("city"));
        ASSERT_TRUE(clickGridValue(QStringLiteral("VALUESOURCE")));
        QTest::keyClick(m_main->PropertyGrid()->txtProperty(), Qt::Key_Escape);
        m_main->PropertyGrid()->cmdDialog()->click();
        QCoreApplication::processEvents();
        ExpressionEditor* expressions = m_main->oExprEdit();
        ASSERT_TRUE(expressions && expressions->dialog());
        expredit::ExpressionEditorDialog* dialog = expressions->dialog();
        EXPECT_EQ(dialog->plainEditor()->toPlainText(), QStringLiteral("[city]"));
        dialog->plainEditor()->selectAll();
        QTest::keyClick(dialog->plainEditor(), Qt::Key_Delete);
        QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        expressions->Hide();
        // The main window is active again, as the window manager makes it.
        m_main->activateWindow();
        (void)QTest::qWaitForWindowActive(m_main.get());
        QCoreApplication::processEvents();
        settle();
        EXPECT_EQ(stored(), QStringLiteral("city"));
        EXPECT_EQ(list->topLevelItem(levels)->text(0), QStringLiteral("city"));
        // The placeholder asks for no field.
        typeIntoGrid(QStringLiteral("VALUESOURCE"), placeholder);
        EXPECT_EQ(stored(), QString());
        EXPECT_EQ(gridValue(QStringLiteral("VALUESOURCE")), placeholder);
        EXPECT_EQ(list->topLevelItem(levels)->text(0), placeholder);

        engine::ReportRenderer& renderer = m_editor->Document().Report()->renderer(true);
        EXPECT_GE(renderer.pageCount(), 1);
        EXPECT_EQ(renderer.errors(), QStringList());
    }

    const QString target = m_dir.filePath(QStringLiteral("levels.tlp"));
    ASSERT_TRUE(m_editor->SaveReport(target));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    for (const auto& l : languages)
        EXPECT_FALSE(text.contains(QString::fromUtf8(l.placeholder))) << l.placeholder;
    EXPECT_EQ(errorBoxes(), QStringList());
    EXPECT_EQ(m_logged, QStringList());
}

// A report built on with the mouse and the keyboard (controls drawn into
// several bands, captions typed, fields dropped near a band's end so that it
// grows, a control moved and one deleted), then every step undone with
// Ctrl+Z and redone with Ctrl+Y: the report comes back exactly, every stored
// value of every band and control, and undone it is the report as opened.
TEST_F(DesignWindowWalkTest, UndoAndRedoOfAWholeChainReturnEveryValue)
{
    frmReportEditor* editor = m_editor;
    const auto key = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        ASSERT_TRUE(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QCoreApplication::processEvents();
    };
    const auto draw = [&](int tool, int band, QPoint from, QPoint to, const QString& text) {
        chooseTool(tool);
        drawInWindow(inBand(*editor, band, from), inBand(*editor, band, to));
        if (editor->Tools().InPlace().txtInput()->isVisible()) {
            QTest::keyClicks(editor->Tools().InPlace().txtInput(), text);
            QTest::keyClick(editor->Tools().InPlace().txtInput(), Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        settle();
    };
    QTreeWidget* fields = m_main->sidePanel()->lvwFieldList();
    if (fields->topLevelItemCount() == 0)
        m_main->sidePanel()->ShowFieldList(editor);
    ASSERT_GE(fields->topLevelItemCount(), 2);
    // A field dropped a few pixels above the band's end.
    const auto dropField = [&](int band, int field) {
        fields->clearSelection();
        fields->topLevelItem(field)->setSelected(true);
        std::unique_ptr<QMimeData> data(interaction::SidePanelDragData(fields));
        QWidget* area = editor->TablSectionCtrl(band)->SectionArea();
        const QPoint at(300 + 40 * field, area->height() - 6);
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(area, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(area, &drop);
        QCoreApplication::processEvents();
        settle();
    };
    const auto saved = [&] {
        const QString target = m_dir.filePath(QStringLiteral("chain.tlp"));
        EXPECT_TRUE(editor->SaveReport(target));
        QFile file(target);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    };
    const QString opened = saved();

    const int detail = engine::SectionDetail;
    dropField(detail, 0);
    draw(2, detail, {560, 2}, {640, 14}, QStringLiteral("Betrag"));
    dropField(23, 1);
    draw(1, 0, {500, 4}, {600, 18}, QStringLiteral("Kopf"));
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Down);
    dropField(detail, 1);
    draw(1, 23, {560, 2}, {640, 14}, QStringLiteral("Weg"));
    key(Qt::Key_Delete);
    dropField(0, 0);
    const QString built = saved();
    ASSERT_NE(built, opened);

    editor->picReport()->setFocus();
    QCoreApplication::processEvents();
    int steps = 0;
    while (editor->Document().CanUndo() && steps < 100) {
        key(Qt::Key_Z, Qt::ControlModifier);
        ++steps;
    }
    ASSERT_GE(steps, 8);
    settle();
    EXPECT_EQ(saved(), opened) << "all undone";
    for (int i = 0; i < steps; ++i)
        key(Qt::Key_Y, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(editor->Document().CanRedo());
    EXPECT_EQ(saved(), built) << "all redone";
    EXPECT_EQ(errorBoxes(), QStringList());
    EXPECT_EQ(m_logged, QStringList());
}

// The status bar names the one selected control; a band or the report
// selected next, by a click, or the control deleted by a redo, takes the
// name away. The lock keys' panels speak the user's language.
TEST_F(DesignWindowWalkTest, TheStatusBarForgetsAControlNoLongerSelected)
{
    const int title = indexOf(QStringLiteral("Titel"));
    ASSERT_GT(title, 0);
    const QString caption = m_editor->TablCtl(title)->Text();
    ASSERT_FALSE(caption.isEmpty());
    const auto pickTitle = [&] {
        clickInWindow(middleOf(*m_editor, indexOf(QStringLiteral("Titel"))));
        settle();
        ASSERT_EQ(m_main->StatusText(), caption);
    };
    QWidget* surface = m_editor->TablSectionCtrl(24)->parentWidget();
    const QRect last = m_editor->TablSectionCtrl(24)->geometry();
    const struct {
        const char* what;
        std::function<void()> leave;
    } ways[] = {
        {"a click into a band",
         [&] { clickInWindow(m_editor->TablSectionCtrl(12)->SectionArea()->mapTo(m_main.get(), QPoint(590, 2))); }},
        {"a click beside the report", [&] { clickInWindow(surface->mapTo(m_main.get(), QPoint(40, last.bottom() + 12))); }},
        {"Delete, undo and redo",
         [&] {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        ASSERT_NO_FATAL_FAILURE(pickTitle());
        way.leave();
        QCoreApplication::processEvents();
        settle();
        EXPECT_EQ(m_editor->SelCount(), 0);
        EXPECT_EQ(m_main->StatusText(), QString());
    }

    const struct {
        qint16 language;
        const char* panels[3];
    } languages[] = {{2, {"NUM", "CAPS", "INS"}}, {1, {"NUM", "FEST", "EINFG"}}};
    for (const auto& l : languages) {
        m_main->SetLanguage(l.language);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(m_main->StatusPanel(i + 2)->text(), QLatin1String(l.panels[i])) << l.language;
    }
}

// Two controls selected with the mouse, the second with Shift: the read-out
// tells of the one clicked last, and still does after a value typed into
// the grid for both, and after undo and redo of that edit.
TEST_F(DesignWindowWalkTest, TheReadOutStaysWithTheControlClickedLastAfterAGridEdit)
{
    // Two labels of one band.
    std::map<int, std::vector<int>> byBand;
    std::vector<int> labels;
    for (int i = 1; i <= m_editor->TablCtlUBound() && labels.size() < 2; ++i)
        if (TablControl* c = m_editor->TablCtl(i); c && c->ControlType() == 100) {
            std::vector<int>& inBand = byBand[c->SectionType()];
            inBand.push_back(i);
            if (inBand.size() == 2)
                labels = inBand;
        }
    ASSERT_EQ(labels.size(), 2u);
    // The one clicked last is the one later in the report.
    const int first = labels[1], second = labels[0];
    clickInWindow(middleOf(*m_editor, first));
    QWindow* window = m_main->windowHandle();
    const QPoint at = middleOf(*m_editor, second);
    QTest::mouseMove(window, at);
    QTest::keyPress(window, Qt::Key_Shift);
    QTest::mouseClick(window, Qt::LeftButton, Qt::ShiftModifier, at);
    QTest::keyRelease(window, Qt::Key_Shift);
    QCoreApplication::processEvents();
    settle();
    ASSERT_EQ(m_editor->SelCount(), 2);
    ASSERT_EQ(m_main->labShowPos()->text(), placeOf(*m_editor, second)) << "the read-out follows the Shift-click";
    const struct {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"a width typed", [&] { typeIntoGrid(QStringLiteral("WIDTH"), QStringLiteral("3")); }},
        {"a top typed", [&] { typeIntoGrid(QStringLiteral("TOP"), QStringLiteral("1")); }},
        {"undone", [&] { m_editor->picReport()->setFocus(); QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier); }},
        {"redone", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        QCoreApplication::processEvents();
        settle();
        EXPECT_EQ(m_editor->SelCount(), 2);
        EXPECT_EQ(m_main->labShowPos()->text(), placeOf(*m_editor, second));
    }
}

// A find of the search dialog is selected as a click selects it: while the
// dialog waits on the find, the grid, the structure selector and tree, the
// status text and the read-out show the control it names.
TEST_F(DesignWindowWalkTest, ASearchFindShowsInThePanelsAsAClickedControl)
{
    showStructureAndProperties();
    clickControl(QStringLiteral("KopfMenge"));
    const Panels clicked = panels();
    ASSERT_EQ(clicked.grid, QStringLiteral("KopfMenge"));
    clickBesideReport();
    ASSERT_NE(panels(), clicked);

    m_editor->picReport()->setFocus();
    QCoreApplication::processEvents();
    bool found = false;
    QString named;
    Panels shown;
    // The dialog is modal: the steps in it run once it is open.
    QTimer::singleShot(0, m_main.get(), [&] {
        auto* dialog = qobject_cast<frmSearchReplace*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        QObject::connect(dialog, &frmSearchReplace::FindShown, dialog, [&, dialog] {
            found = true;
            named = dialog->txtControlName()->text();
            shown = panels();
            QTest::mouseClick(dialog->cmdCancel(), Qt::LeftButton);
        });
        QTest::keyClicks(dialog->txtSearch(), QStringLiteral("Menge"));
        QTest::mouseClick(dialog->cmdSearch(), Qt::LeftButton);
        if (dialog->isVisible())
            dialog->close();
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QCoreApplication::processEvents();
    settle();
    ASSERT_TRUE(found);
    ASSERT_EQ(named, QStringLiteral("KopfMenge"));
    EXPECT_EQ(shown, clicked);
    EXPECT_EQ(errorBoxes(), QStringList());
}

// The read-out, the status text and the tree's highlight follow the
// control clicked last, on the canvas and in the structure tree, a Shift-
// click too; a band or the report selected next clears the read-out.
TEST_F(DesignWindowWalkTest, ThePanelsFollowTheControlClickedLast)
{
    showStructureAndProperties();
    const auto alone = [&](const QString& name) {
        clickControl(name);
        return panels();
    };
    const struct {
        const char* what;
        const char* first;
        const char* last;
        bool inTree;
    } ways[] = {
        {"on the canvas", "Artikel", "Menge", false},
        {"in the structure tree", "Titel", "KopfDatum", true},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        const QString first = QString::fromLatin1(way.first), last = QString::fromLatin1(way.last);
        const Panels lastAlone = alone(last);
        clickBesideReport();
        if (way.inTree) {
            ASSERT_NO_FATAL_FAILURE(clickNode(first));
            ASSERT_NO_FATAL_FAILURE(clickNode(last, Qt::ShiftModifier));
        } else {
            clickControl(first);
            clickControl(last, Qt::ShiftModifier);
        }
        ASSERT_EQ(m_editor->SelCount(), 2);
        const Panels both = panels();
        EXPECT_EQ(both.position, lastAlone.position);
        EXPECT_EQ(both.size, lastAlone.size);
        EXPECT_EQ(both.status, lastAlone.status);
        EXPECT_EQ(both.tree, last);
    }

    const struct {
        const char* what;
        std::function<void()> leave;
    } leaving[] = {
        {"a click beside the report", [&] { clickBesideReport(); }},
        {"a click into a band",
         [&] {
             clickInWindow(m_editor->TablSectionCtrl(12)->SectionArea()->mapTo(m_main.get(), QPoint(590, 2)));
             settle();
         }},
    };
    for (const auto& way : leaving) {
        SCOPED_TRACE(way.what);
        clickControl(QStringLiteral("Artikel"));
        ASSERT_FALSE(m_main->labShowPos()->text().isEmpty());
        way.leave();
        EXPECT_EQ(m_editor->SelCount(), 0);
        EXPECT_EQ(m_main->labShowPos()->text(), QString());
        EXPECT_EQ(m_main->labShowSize()->text(), QString());
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// Quitting with two changed reports asks about each in turn; while the
// question about a report is open, that report is the one shown, its tab
// the selected one, and the grid and the field list show it as after a
// change to its tab.
TEST_F(DesignWindowWalkTest, QuittingShowsTheReportItAsksAbout)
{
    QString other = m_dir.filePath(QStringLiteral("sample_customers.tlp"));
    ASSERT_TRUE(m_app->OpenReport(other, false, false));
    const QList<frmReportEditor*> windows = m_main->ReportHost()->ReportWindows();
    ASSERT_EQ(windows.size(), 2);
    bool add = true, force = false, replace = false;
    m_main->SetPanelPages(PanelFieldListPage, add, force, replace);
    m_main->SetPanelPages(PanelPropertiesPage, add, force, replace);
    settle();
    QTreeWidget* fieldList = m_main->sidePanel()->lvwFieldList();
    const auto fields = [&] {
        QStringList names;
        for (int i = 0; i < fieldList->topLevelItemCount(); ++i)
            names << fieldList->topLevelItem(i)->text(0);
        return names;
    };
    // What the panels show of each report when its tab is chosen.
    std::map<QString, std::pair<QString, QStringList>> panelsOf;
    for (frmReportEditor* window : windows) {
        window->ShowReportWindow();
        settle();
        panelsOf[window->Document().NameOfReport()] = {gridValue(QStringLiteral("NAME")), fields()};
    }
    ASSERT_NE(panelsOf.begin()->second, panelsOf.rbegin()->second);
    for (frmReportEditor* window : windows)
        window->Document().Report()->SetChanged(true);
    // The second report is shown; the first is asked about first.
    windows[1]->ShowReportWindow();
    settle();

    struct Asked {
        QString title, tab, shown, grid;
        QStringList fields;
    };
    class Watching : public UtilityGlobal::RecordingDialogProvider {
    public:
        std::function<void(const QString&)> onAsk;
        int messageBox(const QString& prompt, int buttons, const QString& title) override
        {
            // The box is modal: the window's timers run while it is open.
            QTest::qWait(250);
            onAsk(title);
            RecordingDialogProvider::messageBox(prompt, buttons, title);
            return 7; // No: the report is closed unsaved.
        }
    } watching;
    std::vector<Asked> asked;
    watching.onAsk = [&](const QString& title) {
        frmReportEditor* active = m_main->ActiveReportEditor();
        const auto tab = m_main->tbsReports()->SelectedItem();
        asked.push_back({title, tab ? tab->Key() : QString(),
                         active ? QStringLiteral("R%1").arg(active->Document().Report()->ReportID()) : QString(),
                         gridValue(QStringLiteral("NAME")), fields()});
    };
    std::map<QString, QString> keyOfName;
    for (frmReportEditor* window : windows)
        keyOfName[window->Document().NameOfReport()] =
            QStringLiteral("R%1").arg(window->Document().Report()->ReportID());
    ASSERT_EQ(keyOfName.size(), 2u);
    UtilityGlobal::ScopedDialogProvider scoped(&watching);
    ASSERT_TRUE(m_main->QueryUnload());
    ASSERT_EQ(asked.size(), 2u);
    for (const Asked& a : asked) {
        SCOPED_TRACE(a.title.toStdString());
        EXPECT_EQ(a.shown, keyOfName[a.title]);
        EXPECT_EQ(a.tab, keyOfName[a.title]);
        EXPECT_EQ(a.grid, panelsOf[a.title].first);
        EXPECT_EQ(a.fields, panelsOf[a.title].second);
    }
}

// A grouping level moved with the arrows of the groups page stays the one
// selected, up and down: its row in the list, its header band in the
// window and its values in the grid.
TEST_F(DesignWindowWalkTest, AMovedGroupLevelStaysSelected)
{
    showPages(4);
    SidePanel* panel = m_main->sidePanel();
    QTreeWidget* list = panel->lvwGroups();
    ASSERT_EQ(list->topLevelItemCount(), 1) << "the sample groups by customer";
    clickAndSettle(panel->tlbGroups(), QStringLiteral("ADD"));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    const QString placeholder = foundation::ShownValueSource(QString());
    const QString customer = list->topLevelItem(0)->text(0);
    ASSERT_EQ(list->topLevelItem(1)->text(0), placeholder);

    // The new level clicked in the list.
    QTreeWidgetItem* added = list->topLevelItem(1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(added).center());
    settle();
    ASSERT_EQ(m_editor->SelectedSection(), engine::SectionFirstGroupHeader + 1);

    const struct {
        const char* button;
        int row;
    } moves[] = {{"MOVEUP", 0}, {"MOVEDOWN", 1}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.button);
        clickAndSettle(panel->tlbGroups(), QLatin1String(move.button));
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(list->topLevelItem(move.row)->text(0), placeholder);
        EXPECT_EQ(list->topLevelItem(1 - move.row)->text(0), customer);
        const QList<QTreeWidgetItem*> selected = list->selectedItems();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.first()->text(0), placeholder) << "the moved level is the one selected";
        EXPECT_EQ(list->currentItem(), selected.first());
        EXPECT_EQ(m_editor->SelectedSection(), engine::SectionFirstGroupHeader + move.row);
        EXPECT_EQ(gridValue(QStringLiteral("VALUESOURCE")), placeholder);
    }
}

} // namespace

// A caption of many lines (pasted into a label) names the clicked control
// in the status bar on one line, as plain text: the bar, and with it the
// window, keeps its size, and the window still takes clicks.
TEST_F(DesignWindowWalkTest, AStatusTextOfManyLinesStaysOneLineAndKeepsTheWindowsSize)
{
    QStringList lines;
    for (int i = 1; i <= 230; ++i)
        lines << QStringLiteral("Zeile %1").arg(i);
    const struct {
        const char* what;
        QString separator;
    } breaks[] = {{"CR LF", QStringLiteral("\r\n")}, {"LF", QStringLiteral("\n")}, {"paragraph mark", QString(QChar(QChar::ParagraphSeparator))}};
    const struct {
        const char* control;
        const char* property;
    } texts[] = {{"KopfArtikel", "Caption"}, {"Artikel", "ValueSource"}};
    for (const auto& b : breaks)
        for (const auto& text : texts) {
        SCOPED_TRACE(b.what);
        SCOPED_TRACE(text.control);
        const QString caption = QStringLiteral("<b>fett</b>") + b.separator + lines.join(b.separator);
        m_editor->Document().InitNewUndoGroup();
        m_editor->Document().SetControlProps(QString::fromLatin1(text.property), true, QString::fromLatin1(text.control), caption);
        clickBesideReport();
        const QSize before = m_main->size();
        const int barHeight = m_main->statusBar()->height();
        clickControl(QString::fromLatin1(text.control));
        settle();
        const QString status = m_main->StatusText();
        EXPECT_TRUE(status.startsWith(QStringLiteral("<b>fett</b> Zeile 1 Zeile 2 "))) << status.left(80).toStdString();
        EXPECT_FALSE(status.contains(QLatin1Char('\n')) || status.contains(QLatin1Char('\r')) ||
                     status.contains(QChar(QChar::ParagraphSeparator)));
        EXPECT_EQ(m_main->StatusPanel(1)->textFormat(), Qt::PlainText);
        EXPECT_EQ(m_main->size(), before);
        EXPECT_EQ(m_main->statusBar()->height(), barHeight);
        // The window still takes a click where the status text would have
        // spread: the band beside the control selects the band.
        clickBesideReport();
        EXPECT_EQ(m_editor->SelCount(), 0);
    }
}
