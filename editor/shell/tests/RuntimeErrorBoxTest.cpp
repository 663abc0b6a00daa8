/*
 * Tests the runtime error box. ShowRuntimeError closes the progress window, builds a heading and a
 * text from two loaded UI text templates, hands them to the dialog provider's ShowMessage, and
 * ends the program through a hook when the right keys are down. The fixture loads the templates,
 * routes dialogs to a recorder, and swaps in hooks that read keys from a set and count
 * terminations. TearDown restores the earlier hooks and clears the texts, so no test leaks state
 * into the next. The last test sends real key presses while the message is shown.
 */
#include "editor/shell/RuntimeErrorBox.h"

#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/utility/UtilityInput.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/foundation/UiTexts.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <set>

namespace {

class RuntimeErrorBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // In the first test, the template's trailing %s comes out empty, so the text ends "(Object
        // variable not set)."
        ASSERT_TRUE(foundation::TheUiTexts().LoadText(QStringLiteral(
            "<resources><item name='idRuntimeError' text='Runtime error %d'/>"
            "<item name='idRuntimeErrorMsg' text='In %s: error %d (%s)%s.'/></resources>")));
        // SetHooks returns the hooks it replaces; they are kept in m_previous so TearDown can put
        // them back.
        m_previous = RuntimeErrorBox::SetHooks({[this](int key) { return keysDown.count(key) > 0; },
                                                [this] { ++terminations; }});
        // The recorder starts with a progress window open; the first test expects exactly one
        // CloseProgress call.
        recorder.progressOpen = true;
    }
    void TearDown() override
    {
        RuntimeErrorBox::SetHooks(m_previous);
        foundation::TheUiTexts().Clear();
    }

    UtilityGlobal::RecordingDialogProvider recorder;
    // Declared after recorder, so it is destroyed first and the recorder outlives its
    // installation.
    UtilityGlobal::ScopedDialogProvider scoped{&recorder};
    std::set<int> keysDown;
    int terminations = 0;

private:
    RuntimeErrorBox::Hooks m_previous;
};

TEST_F(RuntimeErrorBoxTest, ShowsHeadingTextIconAndTitle)
{
    // After the heading and the text, the arguments are checked as recorded: the title is the
    // program's file description, and the last flag is false.
    shell::ShowRuntimeError(91, QStringLiteral("Object variable not set"), QStringLiteral("RefreshReport"));
    ASSERT_EQ(recorder.callsOf(QStringLiteral("CloseProgress")).size(), 1u);
    const auto messages = recorder.callsOf(QStringLiteral("ShowMessage"));
    ASSERT_EQ(messages.size(), 1u);
    const QVariantList& args = messages[0].args;
    EXPECT_EQ(args[0].toString(), QStringLiteral("Runtime error 91"));
    EXPECT_EQ(args[1].toString(), QStringLiteral("In RefreshReport: error 91 (Object variable not set)."));
    EXPECT_EQ(args[2].toInt(), 16);
    EXPECT_EQ(args[3].toString(), foundation::ProgramFileDescription());
    EXPECT_EQ(args[4].toInt(), 4);
    EXPECT_EQ(args[5].toInt(), 13);
    EXPECT_FALSE(args[6].toBool());
    EXPECT_EQ(terminations, 0);
}

TEST_F(RuntimeErrorBoxTest, NumberZeroShowsNothing)
{
    shell::ShowRuntimeError(0, QStringLiteral("none"), QStringLiteral("x"));
    // Number zero returns before any dialog call is made.
    EXPECT_TRUE(recorder.calls.empty()); // not even the progress window is closed
}

TEST_F(RuntimeErrorBoxTest, MissingTemplatesStillShowTheBox)
{
    // Even with no templates loaded, the heading and the text come out empty and ShowMessage still
    // runs once.
    foundation::TheUiTexts().Clear();
    shell::ShowRuntimeError(5, QStringLiteral("d"), QStringLiteral("s"));
    const auto messages = recorder.callsOf(QStringLiteral("ShowMessage"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].args[0].toString(), QString());
    EXPECT_EQ(messages[0].args[1].toString(), QString());
}

TEST_F(RuntimeErrorBoxTest, CtrlAndAltTogetherEndTheProgram)
{
    struct Case {
        std::set<int> keys;
        int terminations;
    } const cases[] = {
        {{}, 0}, {{17}, 0}, {{18}, 0}, {{16, 18}, 0}, {{17, 18}, 1},
    };
    for (const Case& c : cases) {
        keysDown = c.keys;
        // Reset for each case, so every row is counted on its own.
        terminations = 0;
        shell::ShowRuntimeError(5, QStringLiteral("d"), QStringLiteral("s"));
        EXPECT_EQ(terminations, c.terminations);
    }
}

// The user holds keys down while closing the message.
class KeyHoldingRecorder : public UtilityGlobal::RecordingDialogProvider {
public:
    std::vector<Qt::Key> held;
    // Records the call first, then sends key presses to a throwaway widget, so the key tracker
    // holds them when ShowRuntimeError reads the keys after this returns.
    void showMessage(const UtilityGlobal::MessageRequest& request) override
    {
        RecordingDialogProvider::showMessage(request);
        QWidget target;
        for (const Qt::Key key : held) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(&target, &press);
        }
    }
};

TEST(RuntimeErrorBoxKeysTest, HeldCtrlAndAltKeysEndTheProgram)
{
    UtilityGlobal::InstallKeyTracker();
    int terminations = 0;
    // An empty key hook leaves key reading to the tracker installed above.
    const RuntimeErrorBox::Hooks previous = RuntimeErrorBox::SetHooks({{}, [&] { ++terminations; }});
    KeyHoldingRecorder recorder;
    UtilityGlobal::ScopedDialogProvider scoped(&recorder);

    recorder.held = {Qt::Key_Control};
    shell::ShowRuntimeError(5, QStringLiteral("d"), QStringLiteral("s"));
    EXPECT_EQ(terminations, 0);
    // Clears the held Control, so the next case starts with no key down.
    UtilityGlobal::ResetKeyTracker();

    recorder.held = {Qt::Key_Control, Qt::Key_Alt};
    shell::ShowRuntimeError(5, QStringLiteral("d"), QStringLiteral("s"));
    EXPECT_EQ(terminations, 1);

    UtilityGlobal::ResetKeyTracker();
    RuntimeErrorBox::SetHooks(previous);
}

} // namespace
