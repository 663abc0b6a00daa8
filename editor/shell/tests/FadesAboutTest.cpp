// Resources, fades, the splash, the about box and the licence agreement.

#include "editor/shell/tests/StartupTestSupport.h"

#include "common/registry/Registry.h"
#include "common/richtext/RichTextBox.h"
#include "common/testsupport/TestSupport.h"
#include "common/utility/UtilityGlobal.h"
#include "editor/shell/AboutTexts.h"
#include "editor/shell/Fades.h"
#include "editor/shell/Resources.h"
#include "editor/shell/frmAbout.h"
#include "editor/shell/frmLicense.h"
#include "editor/shell/frmSplash.h"

#include <QApplication>
#include <QTest>
#include <QAbstractButton>
#include <QMessageBox>
#include <QKeyEvent>
#include <QTimer>
#include <QLabel>
#include <QPointer>

namespace {

// One step seen by the fade observer: the alpha from 0 to 255, and whether the window was layered
// at that step.
struct Recorded {
    int alpha;
    bool layered;
};

// Installs an observer that appends each fade step, and puts the previous observer back when
// destroyed, so a recorder sees only the steps within its own scope.
class FadeRecorder {
public:
    FadeRecorder()
    {
        m_previous = shell::SetFadeObserver([this](QWidget*, int alpha, bool layered) { steps.push_back({alpha, layered}); });
    }
    ~FadeRecorder() { shell::SetFadeObserver(m_previous); }
    std::vector<Recorded> steps;

private:
    shell::FadeObserver m_previous;
};

TEST(FadesTest, OpacitySequences)
{
    QWidget window;
    window.show();
    {
        FadeRecorder record;
        // Step 6 counts up from 1: 1, 7 and so on up to 253, which is 1 + 6 × 42, giving 43 steps.
        // The next value would pass 255, so a final step sets full opacity and drops the layered
        // style.
        shell::FadeIn(&window, 6, 0);
        ASSERT_EQ(record.steps.size(), 44u); // 43 steps and the final opaque one
        EXPECT_EQ(record.steps.front().alpha, 1);
        EXPECT_EQ(record.steps[1].alpha, 7);
        EXPECT_EQ(record.steps[42].alpha, 253);
        EXPECT_FALSE(record.steps.back().layered);
        EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
    }
    {
        FadeRecorder record;
        // Step 10 counts down from 255: 255, 245 and so on down to 5, which is 255 − 10 × 25,
        // giving 26 steps. Then alpha 0 is set with the window still layered, so it stays
        // invisible.
        shell::FadeOut(&window, 10, 0);
        ASSERT_EQ(record.steps.size(), 27u); // 26 steps, then layered at 0
        EXPECT_EQ(record.steps.front().alpha, 255);
        EXPECT_EQ(record.steps[25].alpha, 5);
        EXPECT_EQ(record.steps.back().alpha, 0);
        EXPECT_TRUE(record.steps.back().layered);
        EXPECT_DOUBLE_EQ(window.windowOpacity(), 0.0);
    }
    {
        // A step of 0 would never end; it counts as 1.
        FadeRecorder record;
        // Counting up by 1 gives 1 to 255, which is 255 steps, plus the final opaque one.
        shell::FadeIn(&window, 0, 0);
        EXPECT_EQ(record.steps.size(), 256u);
    }
}

// The counter grows the first time a window gets the layered style; a second alpha on the same
// window adds nothing. MakeTransparent sets the lowest non-zero alpha, which is 1/255 as an
// opacity.
TEST(FadesTest, LayeredStyleChangesOnlyWhenNeeded)
{
    QWidget first;
    QWidget second;
    const int before = shell::LayeredStyleChanges();
    shell::SetWindowAlpha(&first, 10, true);
    shell::SetWindowAlpha(&first, 20, true);
    EXPECT_EQ(shell::LayeredStyleChanges(), before + 1);
    shell::SetWindowAlpha(&second, 30, true); // another window is styled even though the state was layered
    EXPECT_EQ(shell::LayeredStyleChanges(), before + 2);
    shell::MakeTransparent(&second);
    EXPECT_NEAR(second.windowOpacity(), 1.0 / 255.0, 0.002);
}

// Ids 1, 2 and 8 each have a JPG picture and an RTF text that starts with the RTF header. Id 99
// has neither and gives a null picture and empty text. Resources can also be named, as LOGO is,
// and the A00 icon holds at least five sizes.
TEST(ResourcesTest, PicturesAndTextsFromTheProgram)
{
    for (int id : {1, 2, 8}) {
        EXPECT_FALSE(shell::LoadResPicture(id, QStringLiteral("JPG")).isNull()) << id;
        EXPECT_TRUE(shell::LoadResText(id, QStringLiteral("RTF")).startsWith(QStringLiteral("{\\rtf1"))) << id;
    }
    // Read one after the other, both are right.
    EXPECT_NE(shell::LoadResPicture(1, QStringLiteral("JPG")).toImage(),
              shell::LoadResPicture(2, QStringLiteral("JPG")).toImage());
    EXPECT_TRUE(shell::LoadResPicture(99, QStringLiteral("JPG")).isNull());
    EXPECT_EQ(shell::LoadResText(99, QStringLiteral("RTF")), QString());
    EXPECT_FALSE(shell::LoadResPicture(QStringLiteral("LOGO"), QStringLiteral("PNG")).isNull());
    const QIcon icon = shell::LoadResIcon(QStringLiteral("A00"));
    EXPECT_GE(icon.availableSizes().size(), 5);
    QWidget window;
    shell::SetWindowIcons(&window, QStringLiteral("A00"));
    EXPECT_FALSE(window.windowIcon().isNull());
}

// The minor number is padded to two digits and the revision to four: 5, 6, 120 give "Rev.
// 5.06.0120". The engine text goes between the parentheses even when it is empty.
TEST(AboutTextsTest, VersionLine)
{
    EXPECT_EQ(shell::VersionLine(5, 6, 120, QStringLiteral("5.6.2")), QStringLiteral("Rev. 5.06.0120 (Engine 5.6.2)"));
    EXPECT_EQ(shell::VersionLine(5, 6, 120, QString()), QStringLiteral("Rev. 5.06.0120 (Engine )"));
    EXPECT_EQ(shell::VersionLine(12, 0, 7, QStringLiteral("x")), QStringLiteral("Rev. 12.00.0007 (Engine x)"));
    EXPECT_TRUE(shell::ProgramVersionLine().startsWith(QStringLiteral("Rev. ")));
}

// Only http and https addresses with a host count. File URLs, paths, script URLs, a bare scheme
// and empty text do not.
TEST(AboutTextsTest, OnlyWebAddressesAreOpened)
{
    const struct {
        const char* text;
        bool web;
    } cases[] = {{"https://example.org/tabulon", true}, {"http://example.org/a?b=c", true},
                 {"file:///etc/passwd", false},       {"/usr/bin/xterm", false},
                 {"javascript:alert(1)", false},       {"https://", false},
                 {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(shell::IsWebAddress(QString::fromLatin1(c.text)), c.web) << c.text;
}

using AboutBoxTest = StartupTest;

// For each language, the user's Language value picks the splash picture with the same resource id,
// and the splash takes that picture's size. Plain F4 and Ctrl+Shift+F4 leave it open. Ctrl+F4
// closes it and the splash is deleted, which the QPointer shows by turning null. The Language
// value is removed at the end.
TEST_F(AboutBoxTest, SplashTakesThePictureOfTheLanguage)
{
    Application app;
    const QString key = foundation::ProductRegistryKey(false);
    for (int language : {1, 2}) {
        registry::write(registry::Hive::CurrentUser, key, QStringLiteral("Language"), QVariant::fromValue(qint16(language)));
        QPointer<frmSplash> splash = new frmSplash;
        const QPixmap expected = shell::LoadResPicture(language, QStringLiteral("JPG"));
        EXPECT_EQ(splash->size(), expected.size());
        EXPECT_EQ(splash->Picture().toImage(), expected.toImage());
        // The labels are filled and stay hidden.
        QLabel* description = shell::FindIndexedLabel(splash, QStringLiteral("labDescription"), 0);
        ASSERT_TRUE(description);
        EXPECT_TRUE(description->isHidden());
        EXPECT_FALSE(shell::FindIndexedLabel(splash, QStringLiteral("labVersion"))->text().isEmpty());

        splash->show();
        QKeyEvent f4(QEvent::KeyRelease, Qt::Key_F4, Qt::NoModifier);
        QApplication::sendEvent(splash, &f4);
        QKeyEvent shiftF4(QEvent::KeyRelease, Qt::Key_F4, Qt::ControlModifier | Qt::ShiftModifier);
        QApplication::sendEvent(splash, &shiftF4);
        EXPECT_TRUE(splash->isVisible());
        QKeyEvent ctrlF4(QEvent::KeyRelease, Qt::Key_F4, Qt::ControlModifier);
        QApplication::sendEvent(splash, &ctrlF4);
        // Waits up to the shared patience time, since the deletion may only happen once events are
        // processed.
        waitFor([&] { return splash.isNull(); }, testsupport::PatienceMs);
        EXPECT_TRUE(splash.isNull());
    }
    registry::deleteValue(registry::Hive::CurrentUser, key, QStringLiteral("Language"));
}

// A box shown while the splash is up (the start cannot read the object
// library) is not left waiting behind it: the splash stays on top and takes
// no click while the box is up, so the start would seem to hang. A window
// that is no box leaves the splash as it is.
TEST_F(AboutBoxTest, ABoxDuringTheSplashIsNotHiddenBehindIt)
{
    Application app;
    QPointer<frmSplash> splash = new frmSplash;
    splash->show();
    QWidget plain;
    plain.show();
    // A plain widget shown over the splash leaves the splash visible.
    EXPECT_TRUE(splash->isVisible()) << "a window that waits for nothing";

    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tabulon"), QStringLiteral("The object library cannot be read."),
                    QMessageBox::Ok);
    bool splashShownWithTheBox = true;
    // The zero timer fires inside box.exec's event loop, while the box is up. It records whether
    // the splash is still visible, then clicks OK to end exec. An ASSERT here leaves only the
    // lambda, not the test.
    QTimer::singleShot(0, &box, [&] {
        splashShownWithTheBox = splash && splash->isVisible();
        QAbstractButton* ok = box.button(QMessageBox::Ok);
        ASSERT_TRUE(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(box.exec(), int(QMessageBox::Ok));
    EXPECT_FALSE(splashShownWithTheBox);
    // The splash was never closed, so it is deleted here. If it were already gone, the QPointer
    // would give null and the delete would do nothing.
    delete splash.data();
}

// The labels are filled when the box is made, and showing it starts the fade-in timer. The
// recorder is made after show, so it sees only the close. Closing through the window, not cmdOK,
// must still fade out from 255 to 0 and leave the window layered.
TEST_F(AboutBoxTest, AboutBoxFillsItsTextsAndFadesOutOnEveryClose)
{
    Application app;
    frmAbout about;
    EXPECT_FALSE(shell::FindIndexedLabel(&about, QStringLiteral("labDescription"), 0)->text().isEmpty());
    EXPECT_FALSE(shell::FindIndexedLabel(&about, QStringLiteral("labCopyright"))->text().isEmpty());
    EXPECT_TRUE(shell::FindIndexedLabel(&about, QStringLiteral("labVersion"))->text().startsWith(QStringLiteral("Rev. ")));
    EXPECT_TRUE(shell::IsWebAddress(about.labHyperlink()->text()));
    about.show();
    EXPECT_TRUE(about.timFade()->isActive());
    FadeRecorder record;
    about.close(); // the window's close button, not cmdOK
    ASSERT_FALSE(record.steps.empty());
    EXPECT_EQ(record.steps.front().alpha, 255);
    EXPECT_EQ(record.steps.back().alpha, 0);
    EXPECT_TRUE(record.steps.back().layered);
}

// With the system-information key removed, StartSysInfo shows exactly one message, recorded by the
// fixture's dialogs. SysInfoProgramPath joins the key's PATH folder with the program's file name
// only when that file exists, and gives an empty string otherwise. The key is removed again at the
// end.
TEST_F(AboutBoxTest, SystemInformation)
{
    const QString msinfo = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
    registry::deleteKey(registry::Hive::LocalMachine, msinfo);
    Application app;
    frmAbout about;
    about.StartSysInfo();
    ASSERT_EQ(dialogs.callsOf(QStringLiteral("MessageBox")).size(), 1u);
    EXPECT_EQ(dialogs.callsOf(QStringLiteral("MessageBox"))[0].args.at(0).toString(),
              QStringLiteral("Systeminformationen sind momentan nicht verfügbar"));

    // A folder is completed with the program's name when it is there.
    const QString folder = testsupport::privateConfigDir() + QStringLiteral("/msinfo");
    // The file only has to exist; its content does not matter.
    ASSERT_TRUE(testsupport::writeFile(folder + QStringLiteral("/MSINFO32.EXE"), "x"));
    registry::write(registry::Hive::LocalMachine, msinfo, QStringLiteral("PATH"), folder);
    EXPECT_EQ(shell::SysInfoProgramPath(), folder + QStringLiteral("/MSINFO32.EXE"));
    registry::write(registry::Hive::LocalMachine, msinfo, QStringLiteral("PATH"), folder + QStringLiteral("/none"));
    EXPECT_EQ(shell::SysInfoProgramPath(), QString());
    registry::deleteKey(registry::Hive::LocalMachine, msinfo);
}

// The licence control holds the project licence text and is locked against editing.
TEST_F(AboutBoxTest, LicenceShowsTheProjectLicence)
{
    Application app;
    frmLicense license;
    EXPECT_TRUE(license.rtfLicense()->Text().contains(QStringLiteral("Permission is hereby granted")));
    EXPECT_TRUE(license.rtfLicense()->Locked());
}

} // namespace
