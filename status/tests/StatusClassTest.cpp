// Class Status: Initialize and its settings, the members' edge cases, the
// registration of the class.

#include "status/tests/StatusTestSupport.h"

#include "common/richtext/RichTextBox.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/Variant.h"
#include "status/StatusRegistration.h"
#include "status/frmStatus.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace statustest;
using namespace UtilityGlobal;

namespace {

// The tests call initialize themselves when they need it, so CreatedHiddenWithCourier sees a
// Status that has not been initialized.
class StatusClass : public ::testing::Test, public StatusFixture {};

TEST_F(StatusClass, CreatedHiddenWithCourier)
{
    // Before Initialize the window is hidden, has no line limit and no stamp, uses Courier and
    // carries the default caption.
    EXPECT_FALSE(status().Visible());
    EXPECT_EQ(status().MaxLines(), 0);
    EXPECT_FALSE(status().TimeStamp());
    EXPECT_EQ(box().FontName(), QStringLiteral("Courier"));
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Statusfenster"));
    EXPECT_TRUE(status().SystemIsWin2K());
}

TEST_F(StatusClass, InitializeWithNothingStored)
{
    // With nothing stored, the defaults are word wrap on, auto-end off, stamp off and a limit of
    // 20. The key path is subKey, then "\Positions\Status\", then the name.
    initialize(false);
    EXPECT_TRUE(status().WordWrap());
    EXPECT_FALSE(status().AutoEnd());
    EXPECT_FALSE(status().TimeStamp());
    EXPECT_EQ(status().MaxLines(), 20);
    EXPECT_FALSE(status().Visible());
    // An empty caption keeps "Statusfenster" as caption and name.
    EXPECT_EQ(status().Name(), QStringLiteral("Statusfenster"));
    EXPECT_EQ(status().RegKeyName(), QStringLiteral("\\Positions\\Status\\Statusfenster"));
    EXPECT_EQ(status().RegSubKey(), subKey);
    EXPECT_EQ(status().RegKey(), HKEY_CURRENT_USER);
    // The reads store their defaults.
    EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, subKey + QStringLiteral("\\Positions\\Status\\Statusfenster")));
}

TEST_F(StatusClass, StoredOptionsAreRead)
{
    // Only the string "1" counts as true, so "True", "yes" and "-1" all read false. A stored limit
    // of 101 is out of range and leaves 0, not the default 20, as the third case shows.
    const QString key = subKey + QStringLiteral("\\Positions\\Status\\Log");
    const struct {
        const char* autoEnd;
        const char* wordWrap;
        const char* timeStamp;
        qint32 maxLines;
        bool expectAutoEnd, expectWordWrap, expectTimeStamp;
        qint32 expectMaxLines;
    } cases[] = {
        {"1", "0", "1", 50, true, false, true, 50},
        {"True", "1", "0", 0, false, true, false, 0},  // only "1" is True
        {"0", "yes", "-1", 101, false, false, false, 0}, // 101 is refused: the limit stays 0
    };
    for (const auto& c : cases) {
        WriteRegistryValue(HKEY_CURRENT_USER, key, QStringLiteral("AutoEnd"), QString::fromLatin1(c.autoEnd));
        WriteRegistryValue(HKEY_CURRENT_USER, key, QStringLiteral("WordWrap"), QString::fromLatin1(c.wordWrap));
        WriteRegistryValue(HKEY_CURRENT_USER, key, QStringLiteral("TimeStamp"), QString::fromLatin1(c.timeStamp));
        WriteRegistryValue(HKEY_CURRENT_USER, key, QStringLiteral("MaxLines"), c.maxLines);
        Status s;
        s.Initialize(HKEY_CURRENT_USER, subKey, nullptr, QStringLiteral("Log"));
        SCOPED_TRACE(c.autoEnd);
        EXPECT_EQ(s.AutoEnd(), c.expectAutoEnd);
        EXPECT_EQ(s.WordWrap(), c.expectWordWrap);
        EXPECT_EQ(s.TimeStamp(), c.expectTimeStamp);
        EXPECT_EQ(s.MaxLines(), c.expectMaxLines);
        EXPECT_EQ(s.Form()->windowTitle(), QStringLiteral("Log"));
    }
}

TEST_F(StatusClass, NameAfterInitializeMovesLaterWrites)
{
    // Initialize replaces a name set before it: with an empty caption, the name becomes
    // "Statusfenster".
    status().SetName(QStringLiteral("Before"));
    initialize(false);
    EXPECT_EQ(status().Name(), QStringLiteral("Statusfenster"));
    // A name set after Initialize moves later writes. Hide then stores Right under the "After"
    // key, and -99999 marks a value that is absent.
    status().SetName(QStringLiteral("After"));
    status().Hide();
    EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, subKey + QStringLiteral("\\Positions\\Status\\After")));
    EXPECT_NE(readLong(HKEY_CURRENT_USER, QStringLiteral("Right")), -99999);
}

TEST_F(StatusClass, MaxLinesRange)
{
    // Values outside 0 to 100 raise a vb::Error with the class source and the range message, and
    // leave the limit at 30. Both ends, 0 and 100, are accepted.
    status().SetMaxLines(30);
    for (qint32 bad : {101, -1}) {
        try {
            status().SetMaxLines(bad);
            ADD_FAILURE() << bad << " accepted";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), int(0x80040000));
            EXPECT_EQ(e.source(), QStringLiteral("Class [Status]"));
            EXPECT_EQ(e.description(), QStringLiteral("Value between 0 and 100 required."));
        }
        EXPECT_EQ(status().MaxLines(), 30);
    }
    for (qint32 good : {0, 100}) {
        status().SetMaxLines(good);
        EXPECT_EQ(status().MaxLines(), good);
    }
}

TEST_F(StatusClass, RectangleComesBackInANewObject)
{
    initialize(false);
    form().move(120, 80);
    form().resize(300, 200);
    status().SetTimeStamp(true);
    status().SetMaxLines(40);
    status().SetAutoEnd(true);
    // Quit stores the options as "1" strings and the outer rectangle as edges. For example, Bottom
    // = 80 + 200 = 280.
    status().Quit();

    EXPECT_EQ(readOption(QStringLiteral("TimeStamp")), QStringLiteral("1"));
    EXPECT_EQ(readOption(QStringLiteral("AutoEnd")), QStringLiteral("1"));
    EXPECT_EQ(readOption(QStringLiteral("WordWrap")), QStringLiteral("1"));
    EXPECT_EQ(readLong(HKEY_CURRENT_USER, QStringLiteral("MaxLines")), 40);
    EXPECT_EQ(readLong(HKEY_CURRENT_USER, QStringLiteral("Left")), 120);
    EXPECT_EQ(readLong(HKEY_CURRENT_USER, QStringLiteral("Bottom")), 280);

    // A new object reads all of these back and comes up hidden, at the stored frame rectangle.
    Status again;
    again.Initialize(HKEY_CURRENT_USER, subKey);
    EXPECT_TRUE(again.TimeStamp());
    EXPECT_TRUE(again.AutoEnd());
    EXPECT_EQ(again.MaxLines(), 40);
    EXPECT_EQ(again.Form()->frameGeometry(), QRect(120, 80, 300, 200));
    EXPECT_FALSE(again.Visible());
}

// The window really shown and then closed, again and again, in every way it
// can end: it shows at its stored outer rectangle and stores the same one
// back, with or without an owner.
TEST_F(StatusClass, AWindowShownAndClosedComesBackAtItsRectangle)
{
    // The edges 120, 80, 420, 330 describe a 300 × 250 rectangle. storedRect turns the stored
    // edges back into that form.
    const QRect stored(120, 80, 300, 250);
    const QString key = subKey + QStringLiteral("\\Positions\\Status\\Statusfenster");
    WriteRegistryValue(HKEY_CURRENT_USER, key, QStringLiteral("Left"), qint32(stored.left()));
    WriteRegistryValue(HKEY_CURRENT_USER, key, QStringLiteral("Top"), qint32(stored.top()));
    WriteRegistryValue(HKEY_CURRENT_USER, key, QStringLiteral("Right"), qint32(stored.left() + stored.width()));
    WriteRegistryValue(HKEY_CURRENT_USER, key, QStringLiteral("Bottom"), qint32(stored.top() + stored.height()));
    const auto storedRect = [&] {
        const qint32 left = ReadRegistryLong(HKEY_CURRENT_USER, key, QStringLiteral("Left"), -1);
        const qint32 top = ReadRegistryLong(HKEY_CURRENT_USER, key, QStringLiteral("Top"), -1);
        return QRect(left, top, ReadRegistryLong(HKEY_CURRENT_USER, key, QStringLiteral("Right"), -1) - left,
                     ReadRegistryLong(HKEY_CURRENT_USER, key, QStringLiteral("Bottom"), -1) - top);
    };
    enum class End { Quit, Hide, CloseBox, ObjectEnds };
    const struct {
        const char* name;
        End end;
        bool owned;
    } cases[] = {
        {"Quit", End::Quit, false},          {"Hide", End::Hide, false},
        {"close box", End::CloseBox, false}, {"end of the object", End::ObjectEnds, false},
        {"Quit, owned", End::Quit, true},    {"close box, owned", End::CloseBox, true},
    };
    QWidget owner;
    owner.show();
    // Three runs per case feed each run the rectangle that the run before stored. Any drift from
    // measuring the frame would grow and fail.
    for (const auto& c : cases) {
        for (int run = 1; run <= 3; ++run) {
            SCOPED_TRACE(testing::Message() << c.name << ", run " << run);
            auto s = std::make_unique<Status>();
            s->Initialize(HKEY_CURRENT_USER, subKey, c.owned ? &owner : nullptr);
            s->Show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(s->Form()));
            QApplication::processEvents();
            EXPECT_EQ(s->Form()->frameGeometry(), stored);
            // Shown again after it was hidden, it keeps its place too.
            s->Hide();
            s->Show();
            QApplication::processEvents();
            EXPECT_EQ(s->Form()->frameGeometry(), stored);
            switch (c.end) {
            case End::Quit: s->Quit(); break;
            case End::Hide: s->Hide(); break;
            // The close box only hides the window, so Quit follows to unload it.
            case End::CloseBox: s->Form()->close(); s->Quit(); break;
            // Destroying the Status object must store the rectangle too.
            case End::ObjectEnds: s.reset(); break;
            }
            EXPECT_EQ(storedRect(), stored);
        }
    }
}

// A program that moves or sizes the window itself between Initialize and
// Show keeps its rectangle when the window shows; only the stored one is
// fitted to the frame.
TEST_F(StatusClass, AWindowPlacedByItsProgramKeepsThatPlace)
{
    // The stored rectangle, 120, 80 to 420, 330, must lose to the one the program sets before
    // Show.
    const QString key = subKey + QStringLiteral("\\Positions\\Status\\Statusfenster");
    WriteRegistryValue(HKEY_CURRENT_USER, key, QStringLiteral("Left"), qint32(120));
    WriteRegistryValue(HKEY_CURRENT_USER, key, QStringLiteral("Top"), qint32(80));
    WriteRegistryValue(HKEY_CURRENT_USER, key, QStringLiteral("Right"), qint32(420));
    WriteRegistryValue(HKEY_CURRENT_USER, key, QStringLiteral("Bottom"), qint32(330));
    QWidget owner;
    owner.show();
    for (const bool owned : {false, true}) {
        SCOPED_TRACE(owned ? "owned" : "without an owner");
        Status s;
        s.Initialize(HKEY_CURRENT_USER, subKey, owned ? &owner : nullptr);
        const QRect chosen(200, 150, 360, 210);
        s.Form()->setGeometry(chosen);
        s.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(s.Form()));
        QApplication::processEvents();
        // The client size must stay 360 × 210. With an owner, the corner may match either the
        // client area or the frame.
        EXPECT_EQ(s.Form()->geometry().size(), chosen.size());
        // Tied to its owner in place, it may keep its outer corner there.
        EXPECT_TRUE(s.Form()->geometry().topLeft() == chosen.topLeft()
                    || s.Form()->frameGeometry().topLeft() == chosen.topLeft());
        s.Quit();
    }
}

TEST_F(StatusClass, QuitLeavesTheMembersInert)
{
    initialize();
    status().Show();
    status().Add(QStringLiteral("x"), 0, UtilityGlobal::tciBlack, false, false, 0, 0, false, 100);
    // After Quit, Form() is null, and Show and Hide do nothing. Add still applies its indent step,
    // Clear resets it to 0, and GetLinePos returns 0.
    status().Quit();
    EXPECT_EQ(status().Form(), nullptr);
    EXPECT_FALSE(status().Visible());
    status().Show();
    status().Hide();
    status().Add(QStringLiteral("after"), 0, UtilityGlobal::tciBlack, false, false, 0, 0, false, 100);
    EXPECT_EQ(status().TabIndent(), 100);
    status().Clear();
    EXPECT_EQ(status().TabIndent(), 0);
    EXPECT_EQ(status().GetLinePos(1), 0);
    // A second Quit on an unloaded window must do nothing.
    status().Quit();
}

TEST_F(StatusClass, ShowTiesToTheOwnerOnce)
{
    QWidget owner;
    owner.show();
    initialize(false, QString(), &owner);
    // Show makes the owner the window's parent, while the window stays a top-level window.
    status().Show();
    EXPECT_TRUE(status().Visible());
    EXPECT_EQ(form().parentWidget(), &owner);
    EXPECT_TRUE(form().isWindow());

    // A visible window: nothing happens (no second tie).
    UtilityGlobal::DetachWindow(&form());
    status().Show();
    EXPECT_EQ(form().parentWidget(), nullptr);
    status().Quit();
}

TEST_F(StatusClass, HideStoresTheRectangleOfAWindowNeverShown)
{
    initialize(false);
    // Hide stores the rectangle even when the window was only moved and never shown: Left 33, Top
    // 44.
    form().move(33, 44);
    status().Hide();
    EXPECT_EQ(readLong(HKEY_CURRENT_USER, QStringLiteral("Left")), 33);
    EXPECT_EQ(readLong(HKEY_CURRENT_USER, QStringLiteral("Top")), 44);
}

TEST_F(StatusClass, OptionsStayUnderTheCallersHive)
{
    // With HKEY_LOCAL_MACHINE, options such as WordWrap and MaxLines are written there. The
    // rectangle goes under HKEY_CURRENT_USER instead, as the last two checks show.
    status().Initialize(HKEY_LOCAL_MACHINE, subKey, nullptr, QStringLiteral("Machine"));
    status().Quit();
    const QString key = subKey + QStringLiteral("\\Positions\\Status\\Machine");
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, key, QStringLiteral("WordWrap"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ReadRegistryLong(HKEY_LOCAL_MACHINE, key, QStringLiteral("MaxLines"), -1), 20);
    EXPECT_EQ(ReadRegistryLong(HKEY_LOCAL_MACHINE, key, QStringLiteral("Left"), -1), -1);
    EXPECT_NE(ReadRegistryLong(HKEY_CURRENT_USER, key, QStringLiteral("Left"), -99999), -99999);
}

TEST(StatusRegistration, WritesAndRemovesTheClassKeys)
{
    // Registration must write the ProgID's CLSID, the CLSID's ProgID and a non-empty
    // InprocServer32. Unregistration removes both keys.
    ASSERT_TRUE(DllRegisterServer());
    const QString clsidKey = QStringLiteral("CLSID\\{6C396E97-FCCD-4A57-A2D0-24BF5728C7A8}");
    EXPECT_EQ(ReadRegistryString(HKEY_CLASSES_ROOT, QStringLiteral("ZStateLib.Status\\CLSID"), QString(), QString()),
              QStringLiteral("{6C396E97-FCCD-4A57-A2D0-24BF5728C7A8}"));
    EXPECT_EQ(ReadRegistryString(HKEY_CLASSES_ROOT, clsidKey + QStringLiteral("\\ProgID"), QString(), QString()),
              QStringLiteral("ZStateLib.Status"));
    EXPECT_FALSE(ReadRegistryString(HKEY_CLASSES_ROOT, clsidKey + QStringLiteral("\\InprocServer32"), QString(),
                                    QString())
                     .isEmpty());
    EXPECT_TRUE(DllUnregisterServer());
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("ZStateLib.Status")));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, clsidKey));
}

} // namespace
