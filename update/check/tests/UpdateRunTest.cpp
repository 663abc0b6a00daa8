/*
 * Tests how update::run turns a found offer into a dialog, and how the dialog's answer leads to an
 * installer start, to an opened folder when the user has no administrator rights, or to nothing.
 * Each fixture first runs a real check against a local HTTP server, so the update holds an offer
 * of version 5.06.0125. It then clears the server setting and installs recording services, so
 * run() hands its dialog to a test callback instead of showing a window, and records the program
 * it would start. The last test parses the installer arguments back and compares them with the
 * values they came from.
 */
#include "common/profiles/Profiles.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "update/check/frmUpd.h"
#include "update/check/tests/LocalHttpServer.h"
#include "update/check/tests/UpdateTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The offer is fetched once per test in SetUp. The members are built in declaration order and
// destroyed in reverse, so upd goes first, before the services and the application that
// setServices and check hand it.
class UpdateRunTest : public ::testing::Test {
protected:
    // The test's onDialog callback answers the dialog, and admin and startResult choose what run()
    // sees from the desktop.
    RecordingUpdateServices services;
    UtilityGlobal::RecordingDialogProvider dialogs;
    // Routes message boxes to the recording provider for the fixture's lifetime. It is declared
    // after dialogs, so it is built after it and destroyed before it.
    UtilityGlobal::ScopedDialogProvider scoped{&dialogs};
    FakeApplication app;
    update upd;

    // An update offered by a check against a local server.
    void SetUp() override
    {
        // The server lives only inside SetUp; the offer it answers stays in upd after the server
        // is gone.
        LocalHttpServer server;
        // A digest of 64 hex digits, so the offer carries a well-formed SHA-256 value that later
        // shows up as the installer's /sha256 switch.
        server.reply = LocalHttpServer::httpReply(AnswerXml("5.06.0125", "<sha256>" + QByteArray(64, 'a') + "</sha256>"));
        SetUpdateServer(server.baseUrl());
        // The list belongs to upd and is deleted with it, so it needs no cleanup here.
        QStringList* events = RecordEvents(upd);
        upd.check(&app);
        ASSERT_TRUE(WaitForTransferEnd(*events));
        ASSERT_EQ(events->last(), "UpdateFound:5.06.0125");
        // The server setting is cleared, so the tests start without one; their runs work only from
        // the stored offer.
        SetUpdateServer(QString());
        // Set after the check, so only run() goes through the recording services.
        upd.setServices(&services);
    }
};

TEST_F(UpdateRunTest, TheDialogShowsTheOfferInTheLanguage)
{
    QMap<QString, QString> german, english;
    // Collects every caption the dialog shows, keyed by a short name, so one language's texts can
    // be compared with another's.
    const auto texts = [](frmUpd& dialog) {
        return QMap<QString, QString>{{"caption", dialog.windowTitle()},  {"name", dialog.labName->text()},
                                      {"yes", dialog.cmdYes->text()},     {"no", dialog.cmdNo->text()},
                                      {"local", dialog.labLocal->text()}, {"remote", dialog.labRemote->text()},
                                      {"new", dialog.labRemoteNew->text()}, {"auto", dialog.labAuto->text()},
                                      {"installed", dialog.labLocalVersion->text()}};
    };
    // The first run uses the default language, German. The callback presses no button, so run()
    // starts nothing and returns false.
    services.onDialog = [&](frmUpd& dialog) { german = texts(dialog); };
    EXPECT_FALSE(upd.run());
    // Language 2 is English, as the captions below show.
    upd.setLanguage(2);
    services.onDialog = [&](frmUpd& dialog) { english = texts(dialog); };
    EXPECT_FALSE(upd.run());
    EXPECT_EQ(german["caption"], "Programmupdate verfügbar");
    EXPECT_EQ(german["yes"], "Jetzt installieren");
    EXPECT_EQ(german["installed"], "Installiert:");
    EXPECT_EQ(english["caption"], "Search for Updates ...");
    EXPECT_EQ(english["no"], "Later");
    EXPECT_EQ(english["auto"], "Check for updates on each application start");
    EXPECT_EQ(english["name"], "Tabulon");
    // The installed version comes from FakeApplication: 5, 6 and 120 give 5.06.0120.
    EXPECT_EQ(english["local"], "5.06.0120");
    EXPECT_EQ(english["remote"], "5.06.0125");
    // Only the revision changed, so the column shows 125 - 120 = 5, right-aligned to the nine
    // characters of a full version text.
    EXPECT_EQ(english["new"], "        5");
}

TEST_F(UpdateRunTest, TheServersNameIsShownAsPlainText)
{
    // Markup that would draw red text and an image if the label rendered it as rich text.
    const QByteArray name = "<h1 style=color:red>SECURITY FIX</h1><img src=/usr/share/pixmaps/debian-logo.png>";
    LocalHttpServer server;
    // The name is HTML-escaped inside the XML, so the parser yields the markup itself as the
    // name's text.
    server.reply = LocalHttpServer::httpReply("<app><name>" + QString::fromUtf8(name).toHtmlEscaped().toUtf8()
                                               + "</name><version>9.0.0</version></app>");
    SetUpdateServer(server.baseUrl());
    QStringList* events = RecordEvents(upd);
    upd.check(&app);
    ASSERT_TRUE(WaitForTransferEnd(*events));
    SetUpdateServer(QString());
    // The parsed name is the raw markup, unescaped once by the XML reader.
    ASSERT_EQ(upd.info().uiName, QString::fromUtf8(name));
    QString shown;
    int red = -1;
    services.onDialog = [&](frmUpd& dialog) {
        shown = dialog.labName->text();
        // Any red pixels would mean the label drew the markup instead of showing it as plain text.
        red = RedPixels(*dialog.labName);
    };
    EXPECT_FALSE(upd.run());
    EXPECT_EQ(shown, QString::fromUtf8(name));
    EXPECT_EQ(red, 0);
}

TEST_F(UpdateRunTest, YesAsAdministratorStartsTheInstallerWithOneArgumentPerSwitch)
{
    // Yes is clicked inside showDialog, so run() goes on to start the installer.
    services.onDialog = [](frmUpd& dialog) { dialog.cmdYes->click(); };
    upd.setLanguage(2);
    EXPECT_TRUE(upd.run());
    // The installer is expected in the 32-bit system folder that the profiles helper returns.
    EXPECT_EQ(services.program,
              Profiles::GetSpecialFolderPath(Profiles::CSIDL_SYSTEMX86) + QStringLiteral("/ZUpdate"));
    // Each switch is a single argument with its value in double quotes. lang follows
    // setLanguage(2), and version and sha256 are the offered ones.
    EXPECT_EQ(services.arguments,
              (QStringList{"/app=\"Tabulon\"", "/desc=\"Tabulon Report Editor\"", "/url=\"https://example.test/setup.zip\"",
                           "/exe=\"tledt56.exe\"", "/lang=2", "/version=\"5.06.0125\"",
                           "/sha256=\"" + QString(64, 'a') + "\""}));

    // A failed start makes run() return false and is reported through Error with src=update.run.
    services.startResult = false;
    QStringList* events = RecordEvents(upd);
    EXPECT_FALSE(upd.run());
    EXPECT_TRUE(events->value(0).startsWith("Error:src=update.run\r\n"));
}

TEST_F(UpdateRunTest, NoEscAndTheCloseBox)
{
    struct Case {
        const char* what;
        std::function<void(frmUpd&)> answer;
        // The auto-update setting expected after the dialog closes.
        bool autoUpdateAfter;
    };
    const std::vector<Case> cases = {
        {"No, box cleared", [](frmUpd& d) { d.chkAuto->setChecked(false); d.cmdNo->click(); }, false},
        {"Esc", [](frmUpd& d) { QTest::keyClick(&d, Qt::Key_Escape); }, true},
        {"close box keeps the setting", [](frmUpd& d) { d.show(); d.close(); }, true},
        {"a click on the text toggles the box",
         [](frmUpd& d) {
             // A click on the label toggles the check box, from checked to cleared here.
             QTest::mouseClick(d.labAuto, Qt::LeftButton);
             d.cmdNo->click();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts with auto-update on, so a change can be seen.
        upd.setAutoUpdate(true);
        services.program.clear();
        qint32 result = -1;
        services.onDialog = [&](frmUpd& dialog) {
            c.answer(dialog);
            // Result is read inside the callback, while the dialog still exists.
            result = dialog.Result;
        };
        EXPECT_FALSE(upd.run());
        EXPECT_EQ(upd.autoUpdate(), c.autoUpdateAfter);
        // No and Esc leave Result at 7; closing the window without a button leaves it at 0.
        EXPECT_EQ(result, std::string(c.what) == "close box keeps the setting" ? 0 : 7);
        // None of these answers starts a program.
        EXPECT_TRUE(services.program.isEmpty());
    }
    // Return on the shown dialog acts as Yes here, so run() starts the installer and returns true.
    services.onDialog = [](frmUpd& d) {
        d.show();
        QTest::keyClick(&d, Qt::Key_Return);
    };
    EXPECT_TRUE(upd.run());
}

TEST_F(UpdateRunTest, WithoutAdministratorRightsTheProgramFolderIsOffered)
{
    // Without administrator rights, run() asks through a message box instead of the update dialog.
    services.admin = false;
    // OK is the recorded answer to the message box.
    dialogs.answer(UtilityGlobal::idOK);
    EXPECT_TRUE(upd.run(true));
    EXPECT_EQ(services.dialogs, 0);
    // OK opens the application's own folder, which is the FakeApplication path.
    EXPECT_EQ(services.openedFolders, QStringList{"/opt/tabulon/bin"});
    const auto boxes = dialogs.callsOf("MessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    // The box type is the sum of the OK/Cancel and information flags.
    EXPECT_EQ(boxes[0].args.at(1).toInt(), UtilityGlobal::mbOKCancel + UtilityGlobal::mbInformation);
    EXPECT_EQ(boxes[0].args.at(2).toString(), "Update Installation");
    const QString text = boxes[0].args.at(0).toString();
    // The text holds German instructions followed by English ones.
    EXPECT_TRUE(text.startsWith("Sie führen die Anwendung derzeit nicht mit Adminrechten aus.\r\n"));
    EXPECT_TRUE(text.contains("auf die Datei 'tledt56', dann 'Als Administrator\r\n"));
    EXPECT_TRUE(text.endsWith("and after the restart install the new update."));

    // Cancel opens no further folder and starts nothing.
    dialogs.answer(UtilityGlobal::idCancel);
    EXPECT_FALSE(upd.run(true));
    EXPECT_EQ(services.openedFolders.size(), 1);
    EXPECT_TRUE(services.program.isEmpty());
}

TEST(InstallerArgumentsTest, ParsedBackTheyGiveTheSameValues)
{
    updateInfo info;
    // Values with double quotes, bars, slashes, equals signs and spaces test the quoting of each
    // switch.
    info.uiName = "My \"best\" App | 2";
    info.uiDesc = "Reports / lists = fine";
    info.uiDownload = "https://h/a b/setup.zip?x=\"1\"&y=/|";
    info.uiExeName = "tled t56";
    info.uiVersion = 5060121;
    // Language 1 becomes /lang=1.
    const QStringList arguments = InstallerArguments(info, 1);
    QStringList items;
    ASSERT_TRUE(Profiles::ParseCommandLine(arguments.join(' '), &items));
    // Double quotes come back as single quotes in the name and as %22 in the URL, so no value can
    // end its quoted switch early. The exe name gets .exe appended, and the version number comes
    // back as its dotted text.
    EXPECT_EQ(items, (QStringList{"/app", "My 'best' App | 2", "/desc", "Reports / lists = fine", "/url",
                                  "https://h/a b/setup.zip?x=%221%22&y=/|", "/exe", "tled t56.exe", "/lang", "1",
                                  "/version", "5.06.0121"}));
}

} // namespace
