/*
 * These tests check that EditorSession keeps an ordered list of report windows with no duplicates,
 * plus one active window and one main window. The session emits WindowsChanged and
 * ActiveWindowChanged only when the value really changes. The last test shows that TablProperties
 * reads through a session it is handed with SetSession, and otherwise through TheEditorSession.
 */
#include "PropertyTestSupport.h"

#include "editor/session/EditorSession.h"
#include "editor/properties/PropertyUnits.h"
#include "editor/properties/TablProperties.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace proptest;

namespace {

class EditorSessionTest : public ::testing::Test {
protected:
    // The session is declared before the spies because members are built in declaration order, and
    // each spy connects to the session when it is built.
    EditorSession session;
    // The spies are built with the fixture, so they count every signal the fixture's session emits
    // during a test.
    QSignalSpy activeChanged{&session, &EditorSession::ActiveWindowChanged};
    QSignalSpy windowsChanged{&session, &EditorSession::WindowsChanged};
    FakeReportWindow first;
    FakeReportWindow second;
};

TEST_F(EditorSessionTest, WindowsKeepTheirOrderAndAreListedOnce)
{
    session.AddWindow(&first);
    session.AddWindow(&second);
    // Adding the same window again and adding nullptr are both ignored, so four calls give two
    // windows and two WindowsChanged signals.
    session.AddWindow(&first);
    session.AddWindow(nullptr);
    EXPECT_EQ(session.Windows(), (QList<ReportWindowInterface*>{&first, &second}));
    EXPECT_EQ(windowsChanged.count(), 2);
    // Adding windows never makes one of them active on its own.
    EXPECT_EQ(session.ActiveWindow(), nullptr);
    EXPECT_TRUE(activeChanged.isEmpty());
}

TEST_F(EditorSessionTest, ActiveWindowIsToldOnlyWhenItChanges)
{
    session.SetActiveWindow(&first);
    // Setting the same window twice emits only once, and clearing to nullptr counts as a change,
    // so four calls give three signals.
    session.SetActiveWindow(&first);
    session.SetActiveWindow(&second);
    session.SetActiveWindow(nullptr);
    ASSERT_EQ(activeChanged.count(), 3);
    const ReportWindowInterface* told[] = {&first, &second, nullptr};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(activeChanged.at(i).value(0).value<ReportWindowInterface*>(), told[i]) << i;
}

TEST_F(EditorSessionTest, ClosingAWindowTakesItsActivePlaceOnly)
{
    // Each row gives the active window before a close, the window closed and the active window
    // expected afterwards; the active slot is cleared only when the active window itself is
    // closed.
    const struct {
        ReportWindowInterface* active;
        ReportWindowInterface* closed;
        ReportWindowInterface* activeAfter;
    } cases[] = {
        {&first, &first, nullptr},
        {&first, &second, &first},
        {nullptr, &second, nullptr},
    };
    for (const auto& c : cases) {
        // Each case builds its own session, so the cases share no state and the fixture's spies
        // see none of these calls.
        EditorSession s;
        s.AddWindow(&first);
        s.AddWindow(&second);
        s.SetActiveWindow(c.active);
        s.RemoveWindow(c.closed);
        EXPECT_FALSE(s.Windows().contains(c.closed));
        EXPECT_EQ(s.Windows().size(), 1);
        EXPECT_EQ(s.ActiveWindow(), c.activeAfter);
    }
}

TEST_F(EditorSessionTest, MainWindowIsKept)
{
    FakeMainWindow main;
    session.SetMainWindow(&main);
    EXPECT_EQ(session.MainWindow(), &main);
    session.SetMainWindow(nullptr);
    EXPECT_EQ(session.MainWindow(), nullptr);
}

// A property model given a session shows that session's active window, not
// the program's.
TEST_F(EditorSessionTest, PropertyModelReadsItsOwnSession)
{
    // This is the smallest catalogue that shows Width for the selected control: the general list,
    // the list for type 109, and one REAL property with a centimetre format.
    LoadCatalog(QStringLiteral(R"(<item itemtype="proplist" name="all" props="Width"/>)"
                               R"(<item itemtype="proplist" name="ctltype_109" props="Width"/>)"
                               R"(<item itemtype="property" name="Width" prop="width" type="REAL" format="0.00 cm"/>)"));
    // WIDTH is stored in twips, and the panel shows 1134 as 2.0 cm.
    first.AddControl(109, QStringLiteral("Text1"), true).Set(QStringLiteral("WIDTH"), QVariant::fromValue<qint32>(1134));
    second.AddControl(109, QStringLiteral("Text1"), true).Set(QStringLiteral("WIDTH"), QVariant::fromValue<qint32>(1417));
    FakeMainWindow programMain;
    FakeMainWindow sessionMain;
    // The model is built without a session, so its first reading comes from first through the
    // program-wide setup.
    ScopedWindows program{&first, &programMain};

    TablProperties model;
    EXPECT_EQ(&model.Session(), &TheEditorSession());
    model.RefreshProperties(false, -1);
    EXPECT_DOUBLE_EQ(model.Properties(QStringLiteral("Width")).toDouble(), 2.0);

    // The own session gets its own main window, panel page and active window before the model is
    // switched to it.
    session.SetMainWindow(&sessionMain);
    session.SetPanelPages(PanelPropertiesPage);
    session.SetActiveWindow(&second);
    model.SetSession(session);
    model.RefreshProperties(false, -1);
    // 1417 comes back as exactly 2.5, so the value read is rounded rather than a raw quotient.
    EXPECT_DOUBLE_EQ(model.Properties(QStringLiteral("Width")).toDouble(), 2.5);
    // Writing converts centimetres back to twips and changes only the active window of the model's
    // session; first keeps its 1134.
    model.SetProperties(QStringLiteral("Width"), 3.0);
    EXPECT_EQ(second.controls[1].Get(QStringLiteral("WIDTH")).toDouble(), CentimetresToTwips(3.0));
    EXPECT_EQ(first.controls[1].Get(QStringLiteral("WIDTH")).toInt(), 1134);
}

} // namespace
