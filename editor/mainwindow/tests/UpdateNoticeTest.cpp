// The update notice of the main window, with an update check that asks no
// server: the check at load and when the option is switched on, the offer
// of an update found, and a failed check.

#include "editor/mainwindow/tests/FakeUpdateCheck.h"
#include "editor/mainwindow/tests/MainWindowFixture.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/utility/UtilityErrors.h"
#include "common/engine/Report.h"
#include "editor/sidepanel/SidePanel.h"
#include "common/controls/cZCMenuBar.h"
#include "common/utility/UtilityRegistry.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/shell/Application.h"
#include "editor/mainwindow/UpdateCheck.h"
#include "update/check/update.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>

#include <QPointer>
#include <gtest/gtest.h>

namespace {

class UpdateNoticeTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        frmMainFrame::SetUpdateCheckerFactory([this](QObject* parent) -> UpdateCheck* {
            m_checker = new FakeUpdateCheck(parent);
            m_checker->serverSet = m_serverSet;
            return m_checker.data();
        });
        MainWindowFixture::SetUp();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        frmMainFrame::SetUpdateCheckerFactory({});
    }
    // A new main window made with the option as given.
    void reloadWithOption(bool autoUpdate)
    {
        m_main.reset();
        m_app->SetOption(QStringLiteral("autoupdate"), autoUpdate);
        m_main = std::make_unique<frmMainFrame>();
        m_main->setAttribute(Qt::WA_DeleteOnClose, false);
        m_main->InitMainWindow();
        m_main->show();
    }
    QStringList checks() const { return m_checker->calls.filter(QStringLiteral("check ")); }

    QPointer<FakeUpdateCheck> m_checker;
    bool m_serverSet = true;
    UtilityGlobal::RecordingDialogProvider m_dialogs;
    UtilityGlobal::ScopedDialogProvider m_scopedDialogs{&m_dialogs};
};

TEST_F(UpdateNoticeTest, TheCheckAtLoadFollowsTheOption)
{
    ASSERT_TRUE(m_checker);
    EXPECT_EQ(m_main->UpdateChecker(), m_checker.data());
    // On by default: one check, with the editor's description.
    EXPECT_EQ(checks(), QStringList{QStringLiteral("check Tabulon Editor")});
    EXPECT_TRUE(m_checker->autoUpdate());

    reloadWithOption(false);
    ASSERT_TRUE(m_checker);
    EXPECT_TRUE(checks().isEmpty());
    EXPECT_FALSE(m_checker->autoUpdate());
}

TEST_F(UpdateNoticeTest, SwitchedOnAfterTheStartTheDialogShowsTheOptionOn)
{
    reloadWithOption(false);
    m_app->SetOption(QStringLiteral("AutoUpdate"), true);
    EXPECT_EQ(checks().size(), 1);
    emit m_checker->UpdateFound(QStringLiteral("5.7.0"));
    EXPECT_TRUE(m_checker->calls.contains(QStringLiteral("run 0 autoUpdate 1"))) << m_checker->calls.join(", ").toStdString();
    EXPECT_TRUE(m_app->Options().AutoUpdate);
}

TEST_F(UpdateNoticeTest, LaterTakesTheCheckBoxAsTheOptionAndKeepsTheWindow)
{
    m_checker->calls.clear();
    m_checker->dialogCheckBox = false;
    m_main->fraProps()->hide();
    emit m_checker->UpdateFound(QStringLiteral("5.7.0"));
    // The side panel's pages are applied again.
    EXPECT_FALSE(m_main->fraProps()->isHidden());
    EXPECT_EQ(m_checker->calls, (QStringList{QStringLiteral("Language %1").arg(m_app->Language()), QStringLiteral("run 0 autoUpdate 1")}));
    EXPECT_FALSE(m_app->Options().AutoUpdate);
    EXPECT_TRUE(m_main->isVisible());

    // Ticked on in the dialog while the option is off: stored, with no
    // second offer started from the offer.
    m_checker->calls.clear();
    m_checker->dialogCheckBox = true;
    emit m_checker->UpdateFound(QStringLiteral("5.7.0"));
    EXPECT_TRUE(m_app->Options().AutoUpdate);
    EXPECT_TRUE(checks().isEmpty());
    EXPECT_EQ(m_checker->calls.filter(QStringLiteral("run")).size(), 1);
}

TEST_F(UpdateNoticeTest, AStartedInstallationClosesTheEditorUnlessASaveQuestionIsCancelled)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    editor->Document().Report()->SetChanged(true);
    m_checker->runResult = true;

    m_dialogs.answer(2); // Cancel at the save question
    emit m_checker->UpdateFound(QStringLiteral("5.7.0"));
    EXPECT_EQ(m_dialogs.callsOf(QStringLiteral("MessageBox")).size(), 1u);
    EXPECT_TRUE(m_main->isVisible());
    EXPECT_EQ(m_main->ReportHost()->ReportWindows().size(), 1);
    EXPECT_TRUE(m_main->UpdateChecker());

    m_dialogs.answer(7); // No: closed unsaved
    emit m_checker->UpdateFound(QStringLiteral("5.7.0"));
    EXPECT_FALSE(m_main->isVisible());
    EXPECT_TRUE(m_main->ReportHost()->ReportWindows().isEmpty());
    EXPECT_FALSE(m_main->UpdateChecker());
}

TEST_F(UpdateNoticeTest, AFailedCheckIsLoggedSilently)
{
    QStringList logged;
    const UtilityGlobal::ErrorSink previous =
        UtilityGlobal::setErrorSink([&](int number, const QString& description, const QString& source) {
            logged << QStringLiteral("%1|%2|%3").arg(number).arg(description, source);
        });
    emit m_checker->Error(QStringLiteral("src=update.check\r\nerr=5\r\nmsg=No update server is set."));
    UtilityGlobal::setErrorSink(previous);
    EXPECT_EQ(logged, QStringList{QStringLiteral("-1|src=update.check\r\nerr=5\r\nmsg=No update server is set.|AutoUpdate")});
    EXPECT_TRUE(m_dialogs.calls.empty());
    EXPECT_TRUE(m_main->isVisible());
}

// As shipped no update server is set: the check at the start stays silent
// (no error, one note in the log); a check the user starts by switching the
// option on says that no server is configured and which setting names it.
TEST_F(UpdateNoticeTest, WithoutAServerTheStartIsSilentAndTheUserIsToldWhereToSetOne)
{
    QStringList logged;
    const UtilityGlobal::ErrorSink previous =
        UtilityGlobal::setErrorSink([&](int number, const QString& description, const QString& source) {
            logged << QStringLiteral("%1|%2|%3").arg(number).arg(description, source);
        });
    m_serverSet = false;
    reloadWithOption(true);
    ASSERT_TRUE(m_checker);
    EXPECT_TRUE(checks().isEmpty());
    EXPECT_TRUE(m_dialogs.calls.empty());

    m_app->SetOption(QStringLiteral("AutoUpdate"), false);
    m_app->SetOption(QStringLiteral("AutoUpdate"), true);
    UtilityGlobal::setErrorSink(previous);
    EXPECT_TRUE(checks().isEmpty());
    const auto boxes = m_dialogs.callsOf(QStringLiteral("MessageBox"));
    ASSERT_EQ(boxes.size(), 1u);
    const QString text = boxes.front().args.value(0).toString();
    EXPECT_TRUE(text.contains(m_checker->serverSettingName())) << text.toStdString();
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m_app->Options().AutoUpdate);
}

// The check's own texts (its failures reach the log, its offer the user)
// are in the language the user chose: told before the first check, and
// again when the language is switched from the View menu.
TEST_F(UpdateNoticeTest, TheCheckSpeaksTheChosenLanguage)
{
    const auto setLanguageKey = [](int language) {
        UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, foundation::ProductRegistryKey(false),
                                          QStringLiteral("Language"), qint16(language));
    };
    const struct Restore {
        std::function<void(int)> set;
        ~Restore() { set(1); }
    } restore{setLanguageKey};
    for (const int language : {2, 1}) {
        SCOPED_TRACE(language);
        setLanguageKey(language);
        reloadWithOption(true);
        ASSERT_TRUE(m_checker);
        const QStringList calls = m_checker->calls;
        const qsizetype told = calls.indexOf(QStringLiteral("Language %1").arg(language));
        const qsizetype checked = calls.indexOf(QStringLiteral("check Tabulon Editor"));
        EXPECT_NE(told, -1) << calls.join(", ").toStdString();
        EXPECT_NE(checked, -1) << calls.join(", ").toStdString();
        EXPECT_LT(told, checked) << calls.join(", ").toStdString();

        const int other = language == 1 ? 2 : 1;
        m_checker->calls.clear();
        m_main->mnuMain()->Item(QStringLiteral("VIEW|LANG|LANG_%1").arg(other)).Action()->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        ASSERT_TRUE(m_checker);
        EXPECT_EQ(m_checker->calls, QStringList{QStringLiteral("Language %1").arg(other)});
    }
}

// The library's own check, against a server that refuses the connection:
// the failure the log gets is in the language the user chose.
TEST_F(UpdateNoticeTest, AFailedCheckIsLoggedInTheChosenLanguage)
{
    // A port nobody listens on: taken and given back.
    quint16 port = 0;
    {
        QTcpServer taken;
        ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
        port = taken.serverPort();
    }
    const QString key = QString::fromLatin1(UpdateSettingsKey);
    const QString before = UtilityGlobal::ReadRegistryString(UtilityGlobal::HKEY_LOCAL_MACHINE, key, QStringLiteral("Server"), QString());
    UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_LOCAL_MACHINE, key, QStringLiteral("Server"),
                                      QStringLiteral("http://127.0.0.1:%1/upd").arg(port));
    const auto setLanguageKey = [](int language) {
        UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, foundation::ProductRegistryKey(false),
                                          QStringLiteral("Language"), qint16(language));
    };
    QStringList logged;
    const UtilityGlobal::ErrorSink previous =
        UtilityGlobal::setErrorSink([&](int, const QString& description, const QString&) { logged << description; });
    const struct Restore {
        std::function<void()> undo;
        ~Restore() { undo(); }
    } restore{[&] {
        UtilityGlobal::setErrorSink(previous);
        UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_LOCAL_MACHINE, key, QStringLiteral("Server"), before);
        setLanguageKey(1);
    }};
    frmMainFrame::SetUpdateCheckerFactory([](QObject* parent) -> UpdateCheck* { return new LibraryUpdateCheck(parent); });
    const struct {
        int language;
        const char* refused;
    } cases[] = {{2, "The server refused the connection."}, {1, "Der Server hat die Verbindung abgelehnt."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        logged.clear();
        setLanguageKey(c.language);
        reloadWithOption(true);
        // Refused at once when quiet; the watchdog is far above that.
        QElapsedTimer watchdog;
        watchdog.start();
        while (logged.isEmpty() && watchdog.elapsed() < 30000)
            QTest::qWait(10);
        ASSERT_EQ(logged.size(), 1);
        EXPECT_TRUE(logged[0].contains(QString::fromUtf8(c.refused))) << logged[0].toStdString();
    }
}

} // namespace
