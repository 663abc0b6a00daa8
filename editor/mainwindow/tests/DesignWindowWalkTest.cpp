// The design window walked as a new user walks it, with real mouse and key
// events in the running main window: a grouping level without a field in
// each language, a chain of edits undone and redone, and the status bar
// after the selection moves on.

#include "MainWindowFixture.h"

#include "common/controls/zcToolbar.h"
#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportSection.h"
#include "common/utility/UtilityDialogs.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/design/SectionControl.h"
#include "editor/shell/UiTexts.h"
#include "editor/sidepanel/SidePanel.h"

#include <QFile>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

class DesignWindowWalkTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_previousSink = vb::setErrorSink([this](int number, const QString& description, const QString& source) {
            m_logged << QStringLiteral("%1 %2 %3").arg(source).arg(number).arg(description);
        });
        m_editor = openSample();
        ASSERT_TRUE(m_editor);
        showPages(2);
        m_main->activateWindow();
        (void)QTest::qWaitForWindowActive(m_main.get());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        vb::setErrorSink(m_previousSink);
        MainWindowFixture::TearDown();
    }

    void showPages(int pages)
    {
        bool add = true, force = true, replace = false;
        m_main->SetPanelPages(pages, add, force, replace);
        settle();
    }
    QPoint centreOf(QWidget* widget) const { return widget->mapTo(m_main.get(), widget->rect().center()); }
    void clickButton(zcToolbar* bar, const QString& key)
    {
        ToolbarButton& button = bar->Buttons().Item(key);
        ASSERT_TRUE(button.Widget() && button.Widget()->isVisible()) << key.toStdString();
        clickInWindow(centreOf(button.Widget()));
        settle();
    }
    QString gridValue(const QString& name)
    {
        const int row = gridRowOf(name);
        return row < 0 ? QStringLiteral("(no row)") : m_main->flxProperties()->TextMatrix(row, 3);
    }
    // Types text over the value of a grid row and ends with Enter.
    void typeIntoGrid(const QString& name, const QString& text)
    {
        ASSERT_TRUE(clickGridValue(name));
        QLineEdit* box = m_main->txtProperty();
        ASSERT_TRUE(box->isVisible());
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        QCoreApplication::processEvents();
        settle();
    }
    QStringList errorBoxes() const
    {
        QStringList shown;
        for (const auto& call : m_dialogs.callsOf(QStringLiteral("ShowMessage")))
            if (call.args.value(2).toInt() == 16)
                shown << call.args.value(1).toString();
        return shown;
    }

    UtilityGlobal::RecordingDialogProvider m_dialogs;
    UtilityGlobal::ScopedDialogProvider m_scoped{&m_dialogs};
    vb::ErrorSink m_previousSink;
    QStringList m_logged;
    frmReportEditor* m_editor = nullptr;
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
        clickButton(m_main->sidePanel()->tlbGroups(), QStringLiteral("ADD"));
        ASSERT_EQ(list->topLevelItemCount(), levels + 1);
        const int header = engine::SectionFirstGroupHeader + levels;
        const engine::ReportSection* section = m_editor->oReport()->Sections()->Item(header);
        ASSERT_TRUE(section);
        const auto stored = [&] { return section->GetProperty(QStringLiteral("ValueSource"), false).toString(); };
        EXPECT_EQ(stored(), QString());
        EXPECT_EQ(list->topLevelItem(levels)->text(0), placeholder);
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
        EXPECT_EQ(gridValue(QStringLiteral("VALUESOURCE")), placeholder);
        EXPECT_EQ(list->topLevelItem(levels)->text(0), placeholder);

        engine::ReportRenderer& renderer = m_editor->oReport()->renderer(true);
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

} // namespace
