// The property grid of the running main window: the properties of the
// sample report, of a band and of a selected control, and an edit
// committed through the property model that reaches the report and undoes.

#include "MainWindowFixture.h"

#include "common/controls/FlexGrid.h"
#include "common/expredit/ExpressionEditor.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/utility/UtilityRegistry.h"
#include "editor/design/TablControl.h"
#include "editor/document/frmReportEditor.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "editor/properties/PropertyCatalog.h"
#include "editor/properties/TablProperties.h"
#include "editor/propertygrid/ColorControl.h"
#include "editor/shell/Application.h"
#include "editor/shell/EditorOptions.h"
#include "editor/shell/Start.h"
#include "editor/sidepanel/SidePanel.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class PropertyGridTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_editor = openSample();
        ASSERT_TRUE(m_editor);
        BatchOpening = false;
        bool add = false, force = true, replace = true;
        m_main->SetPanelPages(2, add, force, replace);
    }

    int rowOf(const QString& name)
    {
        FlexGrid* grid = m_main->flxProperties();
        for (int row = 0; row < grid->Rows(); ++row)
            if (grid->TextMatrix(row, 5) == name)
                return row;
        return -1;
    }
    int firstControlOfType(int type)
    {
        for (int i = 1; i <= m_editor->TablCtlUBound(); ++i)
            if (TablControl* control = m_editor->TablCtl(i); control && control->ControlType() == type)
                return i;
        return -1;
    }

    frmReportEditor* m_editor = nullptr;
};

TEST_F(PropertyGridTest, TheGridShowsReportBandAndControl)
{
    TheProperties().RefreshProperties(false, -1);
    EXPECT_EQ(TheProperties().CurrentType(), QStringLiteral("Report"));
    FlexGrid* grid = m_main->flxProperties();
    ASSERT_GT(grid->Rows(), 10);
    EXPECT_GE(rowOf(QStringLiteral("RECORDSOURCE")), 0);
    EXPECT_FALSE(m_main->PropertyGridBusy());

    m_editor->SelectSectionBand(false, 12);
    TheProperties().RefreshProperties(false, -1);
    EXPECT_EQ(TheProperties().CurrentType(), QStringLiteral("Section12"));
    EXPECT_GE(rowOf(QStringLiteral("HEIGHT")), 0);
    m_editor->SelectSectionBand(false, -1);

    const int label = firstControlOfType(100);
    ASSERT_GT(label, 0);
    m_editor->SelectControls(false, label);
    TheProperties().RefreshProperties(false, -1);
    EXPECT_EQ(TheProperties().CurrentType(), QStringLiteral("Control100"));
    const int caption = rowOf(QStringLiteral("CAPTION"));
    ASSERT_GE(caption, 0);
    engine::ReportControl* control = m_editor->oReport()->Controls()->Item(m_editor->TablCtl(label)->Tag());
    ASSERT_TRUE(control);
    EXPECT_EQ(grid->TextMatrix(caption, 3), control->GetProperty(QStringLiteral("Caption")).toString());
    // The colour rows have their squares.
    const int back = rowOf(QStringLiteral("FORECOLOR"));
    ASSERT_GE(back, 0);
    EXPECT_TRUE(m_main->cctProps()->Color(back + 1).has_value());
    EXPECT_TRUE(grid->TextMatrix(back, 3).contains(QStringLiteral("&H")));
}

TEST_F(PropertyGridTest, ProgramPageAndTheSamplesPanes)
{
    bool add = false, force = true, replace = true;
    m_main->SetPanelPages(1, add, force, replace);
    TheProperties().RefreshProperties(false, -1);
    EXPECT_EQ(TheProperties().CurrentType(), QStringLiteral("Program"));
    EXPECT_GT(m_main->flxProperties()->Rows(), 20);

    // The field list shows the fields of the sample's database, the groups
    // page its grouping level.
    m_main->SetPanelPages(2 | 16, add, force, replace);
    TheProperties().RefreshProperties(false, -1);
    EXPECT_GT(m_main->sidePanel()->lvwFieldList()->topLevelItemCount(), 3);
    m_main->SetPanelPages(2 | 4, add, force, replace);
    TheProperties().RefreshProperties(false, -1);
    ASSERT_EQ(m_main->sidePanel()->lvwGroups()->topLevelItemCount(), 1);
    EXPECT_EQ(m_main->sidePanel()->lvwGroups()->topLevelItem(0)->text(0), QStringLiteral("customer"));
}

TEST_F(PropertyGridTest, TheExpressionEditorShowsTheCurrentExpression)
{
    ExpressionEditor* exprEdit = m_main->oExprEdit();
    ASSERT_TRUE(exprEdit);
    const int textBox = firstControlOfType(109);
    ASSERT_GT(textBox, 0);
    m_editor->SelectControls(false, textBox);
    TheProperties().RefreshProperties(false, -1);

    // Hidden, the editor is left as it is.
    exprEdit->SetText(QStringLiteral("Alt (Vorher)|=alt"));
    EXPECT_FALSE(m_main->ExpressionEditorShown());
    TheProperties().SetExpressionProperty(QStringLiteral("ValueSource"));
    EXPECT_EQ(exprEdit->GetProperty(QStringLiteral("Text")).toString(), QStringLiteral("Alt (Vorher)|=alt"));

    exprEdit->SetProperty(QStringLiteral("Visible"), true);
    EXPECT_TRUE(m_main->ExpressionEditorShown());
    TheProperties().SetExpressionProperty(QStringLiteral("ValueSource"));
    const QString name = m_editor->TablCtl(textBox)->Tag();
    EXPECT_TRUE(exprEdit->GetProperty(QStringLiteral("Text")).toString().startsWith(name + QStringLiteral(" (")));
    EXPECT_TRUE(exprEdit->Enabled());
    TheProperties().SetExpressionProperty(QStringLiteral("BackColor"));
    EXPECT_EQ(exprEdit->GetProperty(QStringLiteral("Text")).toString(), QString());
    EXPECT_FALSE(exprEdit->Enabled());
    exprEdit->Hide();
}

TEST_F(PropertyGridTest, ACommittedEditReachesTheReportAndUndoes)
{
    const int label = firstControlOfType(100);
    ASSERT_GT(label, 0);
    m_editor->SelectControls(false, label);
    TheProperties().RefreshProperties(false, -1);
    engine::ReportControl* control = m_editor->oReport()->Controls()->Item(m_editor->TablCtl(label)->Tag());
    ASSERT_TRUE(control);
    const QString before = control->GetProperty(QStringLiteral("Caption")).toString();

    TablProperty* record = TheProperties().Item(QStringLiteral("CAPTION"));
    ASSERT_TRUE(record);
    TheProperties().SetEditProp(record->Name);
    record->OldValue = before;
    QLineEdit editor;
    editor.setText(QStringLiteral("Umsatz gesamt"));
    TheProperties().ChangeProperty(&editor);
    EXPECT_EQ(control->GetProperty(QStringLiteral("Caption")).toString(), QStringLiteral("Umsatz gesamt"));
    EXPECT_EQ(m_main->flxProperties()->TextMatrix(rowOf(QStringLiteral("CAPTION")), 3), QStringLiteral("Umsatz gesamt"));
    ASSERT_TRUE(m_editor->CanUndo());

    // The same text again writes nothing and opens no undo step.
    TheProperties().SetEditProp(QStringLiteral("CAPTION"));
    TheProperties().Item(QStringLiteral("CAPTION"))->OldValue = QStringLiteral("Umsatz gesamt");
    TheProperties().ChangeProperty(&editor);

    m_editor->RunUndoAction(1);
    EXPECT_EQ(control->GetProperty(QStringLiteral("Caption")).toString(), before);
    EXPECT_FALSE(m_editor->CanUndo());
}

} // namespace
