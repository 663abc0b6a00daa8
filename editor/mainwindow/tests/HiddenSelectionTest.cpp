// Controls hidden in the editor and the selection in the running main
// window: Select all and the other picks of many controls take only what
// the design view shows, while the structure tree still picks a hidden
// control by name; the tree's pop-up acts on the node pressed; and the
// Edit menu's "Visible in editor" shows the selection's state.

#include "DesignWindowFixture.h"

#include "common/controls/TreeView.h"
#include "common/controls/cZCMenuBar.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/vb/Variant.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

#include <functional>
#include <algorithm>
#include <optional>
#include <set>

namespace {

using NameSet = std::set<QString>;

class HiddenSelectionTest : public DesignWindowFixture {
protected:
    void SetUp() override
    {
        DesignWindowFixture::SetUp();
        showStructureAndProperties();
    }
    engine::Report* report() const { return m_editor->Document().Report(); }
    int indexOf(const QString& name) const { return DesignWindowFixture::indexOf(*m_editor, name); }
    void setShown(const QStringList& names, bool shown)
    {
        m_editor->Document().InitNewUndoGroup();
        for (const QString& name : names)
            m_editor->Document().SetControlProperty(report()->Controls()->Item(name), QStringLiteral("VisibleInEditor"), shown);
        QApplication::processEvents();
        settle();
        for (const QString& name : names)
            ASSERT_EQ(m_editor->TablCtl(indexOf(name))->isHidden(), !shown) << name.toStdString();
    }
    NameSet selected() const
    {
        NameSet names;
        for (int i = 1; i <= m_editor->TablCtlUBound(); ++i)
            if (const TablControl* c = m_editor->TablCtl(i); c && c->Selected())
                names.insert(c->Tag());
        return names;
    }
    NameSet controlsOfReport() const
    {
        NameSet names;
        for (const engine::ReportControl* control : *report()->Controls())
            names.insert(control->name());
        return names;
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : m_main.get(), k, modifiers);
        QApplication::processEvents();
    }
    // A click on the grey area below the report, which selects nothing.
    void clickBesideReport()
    {
        QWidget* surface = m_editor->TablSectionCtrl(24)->parentWidget();
        const QRect last = m_editor->TablSectionCtrl(24)->geometry();
        clickInWindow(surface->mapTo(m_main.get(), QPoint(40, last.bottom() + 12)));
        settle();
    }
    QMenu* waitForMenu() const
    {
        QMenu* menu = nullptr;
        (void)QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; },
                              testsupport::PatienceMs);
        return menu;
    }
    void closeMenus()
    {
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            QApplication::processEvents();
        }
        backToWindow();
    }
    // The window has the keys back after a menu, as on the desktop.
    void backToWindow()
    {
        m_main->activateWindow();
        (void)QTest::qWaitForWindowActive(m_main.get());
        QApplication::processEvents();
        settle();
    }
    MenuItem& item(const char* path) const { return m_main->mnuMain()->Item(QLatin1String(path)); }
    // The menu bar's title of a menu clicked, then its item.
    void chooseByMouse(const char* menuPath, const char* itemPath)
    {
        QMenuBar* bar = m_main->mnuMain();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(item(menuPath).Action()).center());
        QMenu* menu = waitForMenu();
        ASSERT_TRUE(menu) << menuPath;
        QAction* action = item(itemPath).Action();
        ASSERT_TRUE(action->isEnabled()) << itemPath;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QApplication::processEvents();
        backToWindow();
    }
    // The menu opened with Alt and its letter, the item chosen by its letter.
    void chooseByKeys(Qt::Key menuLetter, Qt::Key itemLetter)
    {
        key(menuLetter, Qt::AltModifier);
        QMenu* menu = waitForMenu();
        ASSERT_TRUE(menu);
        QTest::keyClick(menu, itemLetter);
        QApplication::processEvents();
        backToWindow();
    }
    void clickNodeWith(Qt::MouseButton button, const QString& key)
    {
        TreeView* view = tree();
        Node* node = view->Nodes().Find(key);
        ASSERT_TRUE(node) << key.toStdString();
        node->EnsureVisible();
        const QPoint at = view->visualItemRect(node).center();
        if (button == Qt::LeftButton) {
            QTest::mouseClick(view->viewport(), button, {}, at);
            settle();
        } else {
            // The pop-up takes the release.
            QTest::mousePress(view->viewport(), button, {}, at);
        }
        QApplication::processEvents();
    }
};

// Select all, every way in (Ctrl+A, the Edit menu by mouse and by its
// letters), in both languages, takes exactly the controls the design view
// shows; a delete after it removes none of the hidden ones.
TEST_F(HiddenSelectionTest, SelectAllTakesOnlyShownControlsEveryWayIn)
{
    clickControl(indexOf(QStringLiteral("Summe")));
    key(Qt::Key_A, Qt::ControlModifier);
    const NameSet everyShown = selected();
    ASSERT_GT(everyShown.size(), 10u);
    const QStringList hidden{QStringLiteral("KopfArtikel"), QStringLiteral("Betrag"), QStringLiteral("Logo")};
    setShown(hidden, false);
    NameSet shown = everyShown;
    for (const QString& name : hidden)
        shown.erase(name);

    const struct {
        int language;
        Qt::Key edit, selectAll;
    } languages[] = {{German, Qt::Key_B, Qt::Key_U}, {English, Qt::Key_E, Qt::Key_A}};
    for (const auto& l : languages) {
        m_main->SetLanguage(l.language);
        settle();
        const struct {
            const char* way;
            std::function<void()> run;
        } ways[] = {
            {"Ctrl+A", [&] { key(Qt::Key_A, Qt::ControlModifier); }},
            {"Edit menu by mouse", [&] { chooseByMouse("EDIT", "EDIT|SELECTALL"); }},
            {"Edit menu by its letters", [&] { chooseByKeys(l.edit, l.selectAll); }},
        };
        for (const auto& way : ways) {
            SCOPED_TRACE(testing::Message() << "language " << l.language << ", " << way.way);
            clickControl(indexOf(QStringLiteral("Summe")));
            way.run();
            EXPECT_EQ(selected(), shown);
            EXPECT_EQ(m_editor->SelCount(), qint16(shown.size()));
        }
    }

    // A delete after Select all leaves what the view does not show.
    clickControl(indexOf(QStringLiteral("Summe")));
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    EXPECT_EQ(controlsOfReport(), (NameSet{hidden.begin(), hidden.end()}));
    key(Qt::Key_Z, Qt::ControlModifier);
    settle();
    ASSERT_EQ(controlsOfReport().size(), everyShown.size());

    EXPECT_EQ(errorBoxes(), QStringList());
}

// The rubber band and a group picked in the design view leave out the
// controls hidden in the editor; the structure tree still selects a hidden
// control by name.
TEST_F(HiddenSelectionTest, TheViewsPicksOfManyLeaveHiddenControlsOut)
{
    const QStringList hidden{QStringLiteral("KopfArtikel"), QStringLiteral("Betrag"), QStringLiteral("Logo")};
    setShown(hidden, false);
    NameSet shown;
    for (int i = 1; i <= m_editor->TablCtlUBound(); ++i)
        if (const TablControl* c = m_editor->TablCtl(i); c && !c->isHidden())
            shown.insert(c->Tag());
    // The rubber band over the whole detail band.
    const int detail = 12;
    m_editor->Document().InitNewUndoGroup();
    m_editor->Document().SetSectionProps(
        detail, QStringLiteral("Height"), vb::CLng(m_editor->Document().SectionProps(detail, QStringLiteral("Height"))) + 600);
    settle();
    clickBesideReport();
    QWidget* area = m_editor->TablSectionCtrl(detail)->SectionArea();
    // From an empty point of the band to the far corner of its controls,
    // in the main window's pixels.
    const auto inWindow = [&](const TablControl* c) { return QRect(c->mapTo(m_main.get(), QPoint(0, 0)), QSize(c->width(), c->height())); };
    const QRect bandArea(area->mapTo(m_main.get(), QPoint(0, 0)), area->size());
    QRect all;
    QList<QRect> taken;
    for (int i = 1; i <= m_editor->TablCtlUBound(); ++i)
        if (const TablControl* c = m_editor->TablCtl(i); c && c->SectionType() == detail) {
            all |= inWindow(c);
            taken << inWindow(c).adjusted(-4, -4, 4, 4);
        }
    // Room below the controls, within the report's width.
    ASSERT_LT(all.bottom() + 8, bandArea.bottom()) << "room below the controls";
    // In the middle of the room: the band's lower edge resizes it.
    const std::optional<QPoint> from = QPoint(bandArea.left() + 20, (all.bottom() + bandArea.bottom()) / 2);
    const QPoint to(all.right() + 2, std::max(all.top() - 2, bandArea.top() + 1));
    const QRect band = QRect(*from, to).normalized();
    drawInWindow(*from, to);
    settle();
    ASSERT_TRUE(band.intersects(inWindow(m_editor->TablCtl(indexOf(QStringLiteral("Betrag"))))));
    NameSet inDetail;
    for (const QString& name : shown)
        if (const TablControl* c = m_editor->TablCtl(indexOf(name)); c->SectionType() == detail && band.intersects(inWindow(c)))
            inDetail.insert(name);
    ASSERT_FALSE(inDetail.empty());
    EXPECT_EQ(selected(), inDetail) << "Betrag lies in the detail band, hidden";

    // A group picked in the view (Ctrl and Alt held) takes its shown members.
    m_editor->Document().InitNewUndoGroup();
    m_editor->Document().SetControlGroup({QStringLiteral("Artikel"), QStringLiteral("Betrag"), QStringLiteral("Menge")}, false);
    settle();
    ASSERT_NE(m_editor->Document().ControlGroup(QStringLiteral("Betrag")), 0);
    QWindow* window = m_main->windowHandle();
    const QPoint at = middleOf(*m_editor, indexOf(QStringLiteral("Artikel")));
    QTest::mouseMove(window, at);
    QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyPress(window, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
    QTest::mouseClick(window, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, at);
    QTest::keyRelease(window, Qt::Key_Alt, Qt::ControlModifier);
    QTest::keyRelease(window, Qt::Key_Control);
    settle();
    EXPECT_EQ(selected(), (NameSet{QStringLiteral("Artikel"), QStringLiteral("Menge")}));

    // Picked by name in the structure tree, a hidden control is selected.
    clickNodeWith(Qt::LeftButton, QStringLiteral("Betrag"));
    EXPECT_EQ(selected(), NameSet{QStringLiteral("Betrag")});
    EXPECT_EQ(errorBoxes(), QStringList());
}

// A right press on a node of the structure tree that is not selected
// selects it first; the pop-up then shows and switches its "Visible in
// editor". A right press on a node of a multiple selection keeps the
// selection, which the item then switches as a whole; a group's node
// outside the selection selects the group. Both languages.
TEST_F(HiddenSelectionTest, TheTreesPopupActsOnTheNodePressed)
{
    const auto shownInReport = [&](const char* name) {
        return vb::CBool(report()->Controls()->Item(QLatin1String(name))->GetProperty(QStringLiteral("VisibleInEditor")));
    };
    // Chooses the pop-up's item; what its tick showed.
    const auto choosePopupItem = [&]() -> std::optional<bool> {
        QMenu* menu = waitForMenu();
        if (!menu)
            return std::nullopt;
        // The pop-up took the pointer: the right button's release is its.
        QTest::mouseRelease(menu, Qt::RightButton, {}, QPoint(-5, -5));
        QAction* action = item("STRUCT|VISIBLEINEDITOR").Action();
        const bool ticked = action->isChecked();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QApplication::processEvents();
        backToWindow();
        return ticked;
    };
    for (int language : {German, English}) {
        m_main->SetLanguage(language);
        settle();
        SCOPED_TRACE(testing::Message() << "language " << language);
        setShown({QStringLiteral("Kunde"), QStringLiteral("Ort"), QStringLiteral("Datum")}, true);

        // One control selected, another pressed: that one is switched.
        clickControl(indexOf(QStringLiteral("Kunde")));
        clickNodeWith(Qt::RightButton, QStringLiteral("Datum"));
        EXPECT_EQ(selected(), NameSet{QStringLiteral("Datum")});
        EXPECT_EQ(choosePopupItem(), std::optional<bool>(true));
        EXPECT_FALSE(shownInReport("Datum"));
        EXPECT_TRUE(shownInReport("Kunde"));
        // Pressed again, hidden now, the tick shows it and the item shows it again.
        clickControl(indexOf(QStringLiteral("Kunde")));
        clickNodeWith(Qt::RightButton, QStringLiteral("Datum"));
        EXPECT_EQ(choosePopupItem(), std::optional<bool>(false));
        EXPECT_TRUE(shownInReport("Datum"));
        EXPECT_TRUE(shownInReport("Kunde"));

        // A node of a multiple selection keeps the selection.
        clickControl(indexOf(QStringLiteral("Kunde")));
        clickControl(indexOf(QStringLiteral("Ort")), Qt::ShiftModifier);
        ASSERT_EQ(selected(), (NameSet{QStringLiteral("Kunde"), QStringLiteral("Ort")}));
        clickNodeWith(Qt::RightButton, QStringLiteral("Ort"));
        EXPECT_EQ(selected(), (NameSet{QStringLiteral("Kunde"), QStringLiteral("Ort")}));
        EXPECT_EQ(choosePopupItem(), std::optional<bool>(true));
        EXPECT_FALSE(shownInReport("Kunde"));
        EXPECT_FALSE(shownInReport("Ort"));

        // A group's node outside the selection selects the group.
        setShown({QStringLiteral("Artikel"), QStringLiteral("Menge")}, true);
        m_editor->Document().InitNewUndoGroup();
        m_editor->Document().SetControlGroup({QStringLiteral("Artikel"), QStringLiteral("Menge")}, false);
        settle();
        const qint32 group = m_editor->Document().ControlGroup(QStringLiteral("Artikel"));
        ASSERT_NE(group, 0);
        clickControl(indexOf(QStringLiteral("Datum")));
        clickNodeWith(Qt::RightButton, QStringLiteral("G%1").arg(group));
        EXPECT_EQ(selected(), (NameSet{QStringLiteral("Artikel"), QStringLiteral("Menge")}));
        EXPECT_EQ(choosePopupItem(), std::optional<bool>(true));
        EXPECT_FALSE(shownInReport("Artikel"));
        EXPECT_FALSE(shownInReport("Menge"));
        EXPECT_TRUE(shownInReport("Datum"));
        m_editor->Document().InitNewUndoGroup();
        m_editor->Document().SetControlGroup({QStringLiteral("Artikel"), QStringLiteral("Menge")}, true);
        settle();
        closeMenus();
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// The Edit menu's "Visible in editor" is ticked as the selection's
// "VisibleInEditor" is, disabled with nothing selected, and follows each
// change of the selection and of the property, by the menu itself too.
TEST_F(HiddenSelectionTest, TheEditMenusVisibleInEditorShowsTheSelection)
{
    const auto state = [&] {
        QAction* action = item("EDIT|VISIBLEINEDITOR").Action();
        return std::pair<bool, bool>(action->isEnabled(), action->isCheckable() && action->isChecked());
    };
    using State = std::pair<bool, bool>;
    const State none{false, false}, shownOne{true, true}, hiddenOne{true, false};
    const struct {
        int language;
        Qt::Key edit, visible;
    } languages[] = {{German, Qt::Key_B, Qt::Key_D}, {English, Qt::Key_E, Qt::Key_B}};
    for (const auto& l : languages) {
        m_main->SetLanguage(l.language);
        settle();
        SCOPED_TRACE(testing::Message() << "language " << l.language);
        setShown({QStringLiteral("Kunde")}, true);
        clickBesideReport();
        EXPECT_EQ(state(), none) << "nothing selected";
        clickControl(indexOf(QStringLiteral("Kunde")));
        EXPECT_EQ(state(), shownOne);
        // Switched through the menu by its letters: the tick follows.
        chooseByKeys(l.edit, l.visible);
        ASSERT_TRUE(m_editor->TablCtl(indexOf(QStringLiteral("Kunde")))->isHidden());
        EXPECT_EQ(state(), hiddenOne);
        clickControl(indexOf(QStringLiteral("Ort")));
        EXPECT_EQ(state(), shownOne);
        // Picked in the tree, hidden.
        clickNodeWith(Qt::LeftButton, QStringLiteral("Kunde"));
        EXPECT_EQ(state(), hiddenOne);
        // Switched back by mouse, undone, redone.
        chooseByMouse("EDIT", "EDIT|VISIBLEINEDITOR");
        EXPECT_EQ(state(), shownOne);
        key(Qt::Key_Z, Qt::ControlModifier);
        settle();
        EXPECT_EQ(state(), hiddenOne) << "undone";
        clickBesideReport();
        EXPECT_EQ(state(), none);
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// The docked tree follows a change of what it shows while the selection
// stays: a place typed into the grid moves the control's node among the
// band's, Undo puts it back, the Edit menu's "Visible in editor" greys
// its node and shows it again. Both languages.
TEST_F(HiddenSelectionTest, TheTreeFollowsAPlaceAndAHideOfTheSelectedControl)
{
    const auto bandOrder = [&] {
        QStringList keys;
        Node* band = tree()->Nodes().Find(QStringLiteral("S12"));
        for (Node* n = band ? band->Child() : nullptr; n; n = n->Next())
            keys << n->Key();
        return keys;
    };
    const auto nodeImage = [&](const QString& name) {
        Node* node = tree()->Nodes().Find(name);
        return node ? node->Image().toString() : QString();
    };
    for (int language : {German, English}) {
        m_main->SetLanguage(language);
        settle();
        SCOPED_TRACE(testing::Message() << "language " << language);
        const QStringList before = bandOrder();
        ASSERT_GE(before.size(), 2);
        const QString first = before.front();
        engine::ReportControl* control = report()->Controls()->Item(first);
        ASSERT_TRUE(control);
        clickControl(indexOf(first));
        ASSERT_EQ(selected(), NameSet{first});
        ASSERT_EQ(m_main->sidePanel()->stcControls()->CurrentKey(), first);

        // Below every other control of the band: the node goes last.
        ASSERT_TRUE(clickGridValue(QStringLiteral("TOP")));
        QLineEdit* box = m_main->PropertyGrid()->txtProperty();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("3"));
        QTest::keyClick(box, Qt::Key_Return);
        settle();
        ASSERT_GT(vb::CLng(control->GetProperty(QStringLiteral("Top"))), 1000);
        QStringList moved = before;
        moved.removeOne(first);
        moved.append(first);
        EXPECT_EQ(bandOrder(), moved);
        backToWindow();
        key(Qt::Key_Z, Qt::ControlModifier);
        settle();
        EXPECT_EQ(bandOrder(), before);

        // Hidden and shown again by the Edit menu: the node's picture follows.
        const QString shownImage = nodeImage(first);
        ASSERT_TRUE(shownImage.startsWith(QLatin1Char('C'))) << shownImage.toStdString();
        clickControl(indexOf(first));
        chooseByMouse("EDIT", "EDIT|VISIBLEINEDITOR");
        ASSERT_FALSE(vb::CBool(control->GetProperty(QStringLiteral("VisibleInEditor"))));
        EXPECT_EQ(nodeImage(first), QLatin1Char('I') + shownImage.mid(1));
        chooseByMouse("EDIT", "EDIT|VISIBLEINEDITOR");
        ASSERT_TRUE(vb::CBool(control->GetProperty(QStringLiteral("VisibleInEditor"))));
        EXPECT_EQ(nodeImage(first), shownImage);
        EXPECT_EQ(bandOrder(), before);
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

} // namespace
