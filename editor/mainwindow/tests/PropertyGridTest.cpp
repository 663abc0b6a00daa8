// The property grid of the running main window: the properties of the
// sample report, of a band and of a selected control, and an edit
// committed through the property model that reaches the report and undoes.

#include "MainWindowFixture.h"

#include "common/controls/ColorCombo.h"
#include "common/controls/ColorInput.h"
#include "common/controls/FlexGrid.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcToolbar.h"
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
#include "editor/propertygrid/PropertyGridView.h"
#include "editor/propertygrid/frmLinkReports.h"
#include "common/controls/ListView.h"
#include "common/controls/zcXPButton.h"
#include "common/expredit/ExpressionEditorDialog.h"
#include <QPlainTextEdit>
#include <QTimer>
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
    m_editor->SelectControls(true, label);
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
    EXPECT_NE(m_main->cctProps()->Color(back + 1), -1);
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
    m_editor->SelectControls(true, textBox);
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
    m_editor->SelectControls(true, label);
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

TEST_F(PropertyGridTest, TheGridEditsInPlaceInTheRunningWindow)
{
    const int label = firstControlOfType(100);
    ASSERT_GT(label, 0);
    m_editor->SelectControls(true, label);
    TheProperties().RefreshProperties(false, -1);
    QApplication::setActiveWindow(m_main.get());
    engine::ReportControl* control = m_editor->oReport()->Controls()->Item(m_editor->TablCtl(label)->Tag());
    ASSERT_TRUE(control);
    FlexGrid* grid = m_main->flxProperties();
    const QString folder = qEnvironmentVariable("TABULON_GRID_SHEET");
    const auto picture = [&](const char* name) {
        if (!folder.isEmpty())
            m_main->sidePanel()->grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    };
    picture("grid");

    // The caption's editor lies over its cell; typing shows on the design
    // control at once; Enter writes it.
    grid->SetRow(rowOf(QStringLiteral("CAPTION")));
    m_main->ShowPropertyEditor(true, true);
    QApplication::processEvents();
    ASSERT_TRUE(m_main->txtProperty()->isVisible());
    EXPECT_EQ(m_main->txtProperty()->parentWidget(), m_main->fraProps());
    QTest::keyClicks(m_main->txtProperty(), QStringLiteral("Live"));
    EXPECT_EQ(m_editor->TablCtl(label)->Text(), QStringLiteral("Live"));
    QTest::keyClick(m_main->txtProperty(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(control->GetProperty(QStringLiteral("Caption")).toString(), QStringLiteral("Live"));
    EXPECT_FALSE(m_main->txtProperty()->isVisible());

    // A list row opens the combo filled from its value list.
    const int style = rowOf(QStringLiteral("BACKSTYLE"));
    ASSERT_GE(style, 0);
    {
        grid->SetRow(style);
        m_main->ShowPropertyEditor(true, true);
        QApplication::processEvents();
        EXPECT_TRUE(m_main->cboProperty()->isVisible());
        EXPECT_GT(m_main->cboProperty()->ListCount(), 1);
        static_cast<QComboBox*>(m_main->cboProperty())->showPopup();
        QApplication::processEvents();
        picture("combo");
        if (!folder.isEmpty())
            m_main->cboProperty()->view()->window()->grab().save(folder + QStringLiteral("/combo_list.png"));
        static_cast<QComboBox*>(m_main->cboProperty())->hidePopup();
        m_main->HidePropertyEditors(true);
    }

    // A colour row: the colour input and the floating list under it.
    const int fore = rowOf(QStringLiteral("FORECOLOR"));
    ASSERT_GE(fore, 0);
    grid->SetRow(fore);
    m_main->ShowPropertyEditor(true, true);
    QApplication::processEvents();
    ASSERT_TRUE(m_main->cliProperty()->isVisible());
    emit m_main->cliProperty()->DropDownClick();
    QApplication::processEvents();
    ColorCombo* list = m_main->ccbColProp();
    ASSERT_TRUE(list->IsDroppedDown());
    EXPECT_TRUE(list->isWindow());
    EXPECT_TRUE(list->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(m_main->PropertyGridBusy());
    picture("colour_input");
    if (!folder.isEmpty())
        list->grab().save(folder + QStringLiteral("/colour_list.png"));
    list->Choose(0x00FF00);
    QApplication::processEvents();
    EXPECT_EQ(vb::CLng(control->GetProperty(QStringLiteral("ForeColor"))), 0x00FF00);
    EXPECT_FALSE(m_main->PropertyGridBusy());

    // The toolbar's back colour button drops the list under itself; a
    // back colour makes the transparent label opaque.
    ToolbarButton* button = &m_main->tlbMain(1)->Buttons().Item(QStringLiteral("BACKCOLOR"));
    m_main->ToolbarButtonClick(1, button);
    ASSERT_TRUE(list->IsDroppedDown());
    const QPoint under = m_main->tlbMain(1)->mapToGlobal(QPoint(button->Left(), m_main->tlbMain(1)->height()));
    EXPECT_EQ(list->pos(), under);
    list->Choose(0x0000FF);
    EXPECT_EQ(vb::CLng(control->GetProperty(QStringLiteral("BackColor"))), 0x0000FF);
    EXPECT_EQ(vb::CLng(control->GetProperty(QStringLiteral("BackStyle"))), 1);
    EXPECT_FALSE(m_main->PropertyGridBusy());
}

} // namespace

TEST_F(PropertyGridTest, TheDialogButtonOpensTheDialogsOfTheRunningWindow)
{
    // The sub-report's links: "..." opens the dialog on both reports' fields;
    // OK writes the link, Undo takes it back.
    const int subReport = firstControlOfType(112);
    ASSERT_GT(subReport, 0);
    m_editor->SelectControls(true, subReport);
    TheProperties().RefreshProperties(false, -1);
    engine::ReportControl* control = m_editor->oReport()->Controls()->Item(m_editor->TablCtl(subReport)->Tag());
    ASSERT_TRUE(control);
    const QString before = control->GetProperty(QStringLiteral("LinkMasterFields")).toString();
    FlexGrid* grid = m_main->flxProperties();
    ASSERT_EQ(TheProperties().CurrentType(), QStringLiteral("Control112"));
    ASSERT_GE(rowOf(QStringLiteral("LINKMASTERFIELDS")), 0) << grid->Rows();
    grid->SetRow(rowOf(QStringLiteral("LINKMASTERFIELDS")));
    ASSERT_EQ(TheProperties().ExpressionProperty(), QStringLiteral("linkmasterfields"));
    int mainFields = 0;
    int subFields = 0;
    bool opened = false;
    QTimer driver;
    driver.setInterval(0);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<frmLinkReports*>(QApplication::activeModalWidget());
        if (!dialog)
            return; // not shown yet
        driver.stop();
        opened = true;
        mainFields = dialog->lvwFieldList(0)->ListItems().Count();
        subFields = dialog->lvwFieldList(1)->ListItems().Count();
        dialog->lvwFieldList(2)->ListItems().Clear();
        dialog->lvwFieldList(0)->SetSelectedItem(dialog->lvwFieldList(0)->ListItems().Item(1));
        for (int i = 1; i <= subFields; ++i)
            if (dialog->lvwFieldList(1)->ListItems().Item(i)->SubItems(1) == dialog->lvwFieldList(0)->ListItems().Item(1)->SubItems(1))
                dialog->lvwFieldList(1)->SetSelectedItem(dialog->lvwFieldList(1)->ListItems().Item(i));
        dialog->UpdateLinkButtons(false);
        dialog->cmdAdd()->click();
        dialog->cmdOK()->click();
    });
    driver.start();
    m_main->cmdDialog()->click();
    driver.stop();
    ASSERT_TRUE(opened);
    EXPECT_GT(mainFields, 0);
    EXPECT_GT(subFields, 0);
    const QString linked = control->GetProperty(QStringLiteral("LinkMasterFields")).toString();
    EXPECT_FALSE(linked.isEmpty());
    EXPECT_NE(linked, before);
    m_editor->RunUndoAction(1);
    EXPECT_EQ(control->GetProperty(QStringLiteral("LinkMasterFields")).toString(), before);

    // A text box's value source: "..." opens the expression editor with the
    // report's fields; a check shows the value, Apply writes the text.
    const int textBox = firstControlOfType(109);
    ASSERT_GT(textBox, 0);
    m_editor->SelectControls(false, -1);
    m_editor->SelectControls(true, textBox);
    TheProperties().RefreshProperties(false, -1);
    ASSERT_EQ(TheProperties().CurrentType(), QStringLiteral("Control109"));
    ASSERT_GE(rowOf(QStringLiteral("VALUESOURCE")), 0) << grid->Rows();
    grid->SetRow(rowOf(QStringLiteral("VALUESOURCE")));
    m_main->cmdDialog()->click();
    ExpressionEditor* exprEdit = m_main->oExprEdit();
    ASSERT_TRUE(exprEdit);
    EXPECT_TRUE(m_main->ExpressionEditorShown());
    EXPECT_TRUE(m_main->ExpressionEditorOpen());
    EXPECT_FALSE(exprEdit->GetProperty(QStringLiteral("Fields")).toStringList().isEmpty());
    exprEdit->dialog()->plainEditor()->setPlainText(QStringLiteral("=1+2"));
    emit exprEdit->dialog()->checkRequested();
    EXPECT_TRUE(exprEdit->GetProperty(QStringLiteral("Status")).toString().contains(QLatin1Char('3')));
    if (const QString folder = qEnvironmentVariable("TABULON_PICTURES"); !folder.isEmpty())
        exprEdit->dialog()->grab().save(folder + QStringLiteral("/expression-editor.png"));
    emit exprEdit->dialog()->applyRequested();
    engine::ReportControl* box = m_editor->oReport()->Controls()->Item(m_editor->TablCtl(textBox)->Tag());
    EXPECT_EQ(box->GetProperty(QStringLiteral("ValueSource")).toString(), QStringLiteral("=1+2"));
    exprEdit->Hide();
}
