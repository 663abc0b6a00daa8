// Keys that a menu shortcut and the report window both know (F5, Shift+F1):
// the menu's command takes the key press, and the key's release still
// reaches the report window, which then acts on the state the command left.

#include "MainWindowFixture.h"
#include "editor/session/EditorSession.h"

#include "common/engine/Report.h"
#include "editor/designer/DesignSurface.h"
#include "editor/shell/Start.h"

#include <QApplication>
#include <QTest>

namespace {

class SharedKeysTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_editor = openSample();
        ASSERT_TRUE(m_editor);
        TheEditorSession().SetBatchOpening(false);
        QApplication::setActiveWindow(m_main.get());
        QObject::connect(m_main.get(), &frmMainFrame::BeforeCommand, m_main.get(),
                [this](const QString& key, const QString&, bool& intercept) {
                    m_commands << key;
                    // The what's-this mode would wait for a click.
                    intercept = key == QLatin1String("HELP_CONTEXT");
                });
    }
    // The report window's first page after its preview refresh, and whether
    // a rebuild waits.
    QVariant pageAfterRefresh() const
    {
        return m_editor->Document().Report()->GetProperty(QStringLiteral("PageAfterRefresh"));
    }
    void markPage() const { m_editor->Document().Report()->SetProperty(QStringLiteral("PageAfterRefresh"), 5); }

    frmReportEditor* m_editor = nullptr;
    QStringList m_commands;
};

TEST_F(SharedKeysTest, TheMenuTakesThePressAndTheWindowTheRelease)
{
    const struct {
        const char* what;
        bool previewBefore;
        Qt::Key key;
        Qt::KeyboardModifiers keys;
        const char* command;
        bool previewAfter;
        bool refreshed;
    } cases[] = {
        {"F5 in the design view", false, Qt::Key_F5, {}, "PREVIEW", true, true},
        {"F5 in the preview", true, Qt::Key_F5, {}, "PREVIEW", false, false},
        {"Shift+F1 in the design view", false, Qt::Key_F1, Qt::ShiftModifier, "HELP_CONTEXT", false, false},
        {"Shift+F1 in the preview", true, Qt::Key_F1, Qt::ShiftModifier, "HELP_CONTEXT", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_editor->SetPreviewVisible(c.previewBefore);
        QWidget* focus = c.previewBefore ? static_cast<QWidget*>(m_editor) : m_editor->picReport();
        focus->setFocus();
        m_commands.clear();
        QTest::keyPress(focus, c.key, c.keys);
        EXPECT_EQ(m_commands, QStringList{QLatin1String(c.command)}) << "the menu's command ran once";
        EXPECT_EQ(m_editor->PreviewVisible(), c.previewAfter);
        markPage();
        const bool rebuildBefore = m_editor->PreviewRebuildPending();
        QTest::keyRelease(QApplication::focusWidget() ? QApplication::focusWidget() : focus, c.key, c.keys);
        EXPECT_EQ(m_commands.size(), 1) << "the release runs no command";
        EXPECT_EQ(pageAfterRefresh().toInt(), c.refreshed ? 1 : 5);
        if (c.refreshed) {
            EXPECT_TRUE(m_editor->PreviewRebuildPending());
        } else {
            EXPECT_EQ(m_editor->PreviewRebuildPending(), rebuildBefore);
        }
    }
}

} // namespace
