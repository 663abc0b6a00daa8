// The property grid of the running main window: the properties of the
// sample report, of a band and of a selected control, and an edit
// committed through the property model that reaches the report and undoes.

#include "MainWindowFixture.h"
#include "editor/session/EditorSession.h"

#include "common/controls/ColorCombo.h"
#include "common/controls/cZCMenuBar.h"
#include "common/controls/ColorInput.h"
#include "common/controls/FlexGrid.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcToolbar.h"
#include "common/expredit/ExpressionEditor.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportExpressionEvaluator.h"
#include "common/engine/ReportRenderer.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityText.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/TablControl.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "editor/catalog/PropertyCatalog.h"
#include "editor/properties/PropertyUnits.h"
#include "editor/properties/TablProperties.h"
#include "editor/propertygrid/ColorControl.h"
#include "editor/propertygrid/PropertyGridView.h"
#include "editor/propertygrid/frmLinkReports.h"
#include "common/controls/ListView.h"
#include "common/controls/zcXPButton.h"
#include "common/expredit/ExpressionEditorDialog.h"
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include "editor/shell/Application.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/shell/Start.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/foundation/UiTexts.h"
#include "editor/sidepanel/SidePanel.h"
#include "editor/propertygrid/ExpressionEditorLink.h"

#include <QFile>
#include <functional>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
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
        TheEditorSession().SetBatchOpening(false);
        bool add = false, force = true, replace = true;
        m_main->SetPanelPages(2, add, force, replace);
        // The opened window's change pass refreshes the grid; it runs
        // before the cases work the grid, not in the middle of one.
        settle();
    }

    int rowOf(const QString& name)
    {
        FlexGrid* grid = m_main->flxProperties();
        for (int row = 0; row < grid->Rows(); ++row)
            if (grid->TextMatrix(row, 5) == name)
                return row;
        return -1;
    }
    // The design control of the engine control named `tag`; -1 without one.
    int designIndexOf(const QString& tag)
    {
        for (int i = 1; i <= m_editor->TablCtlUBound(); ++i)
            if (m_editor->TablCtl(i) && m_editor->TablCtl(i)->Tag() == tag)
                return i;
        return -1;
    }
    int firstControlOfType(int type)
    {
        for (int i = 1; i <= m_editor->TablCtlUBound(); ++i)
            if (TablControl* control = m_editor->TablCtl(i); control && control->ControlType() == type)
                return i;
        return -1;
    }

    // Selects the sample's first label and shows it in the grid of the
    // active main window: its engine control (nullptr without a label) and
    // its index.
    engine::ReportControl* selectFirstLabel(int& label)
    {
        label = firstControlOfType(100);
        if (label <= 0)
            return nullptr;
        m_editor->Tools().Selection().SelectControls(false, label);
        TheProperties().RefreshProperties(false, -1);
        QApplication::setActiveWindow(m_main.get());
        return m_editor->Document().Report()->Controls()->Item(m_editor->TablCtl(label)->Tag());
    }

    // A click of a row's value and of its "..." button: the expression
    // editor shows (an assertion fails when it does not).
    void openExpressionEditorOn(const QString& row)
    {
        ASSERT_TRUE(clickGridValue(row));
        QWidget* dots = m_main->PropertyGrid()->cmdDialog();
        ASSERT_TRUE(dots->isVisible());
        press(dots);
        ASSERT_TRUE(m_main->oExprEdit()->dialog()->isVisible());
    }
    static void press(QWidget* button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QApplication::processEvents();
    }

    frmReportEditor* m_editor = nullptr;
};

// A text box's value source handed to the expression editor through the
// grid's "..." button and applied unchanged: the editor shows it without
// its "=" or in brackets, and applying it writes nothing, so the report
// keeps the value and its history; a changed expression stays one.
TEST_F(PropertyGridTest, AnUnchangedValueSourceComesBackFromTheExpressionEditorAsItWas)
{
    m_main->activateWindow();
    (void)QTest::qWaitForWindowActive(m_main.get());
    ExpressionEditor* exprEdit = m_main->oExprEdit();
    ASSERT_TRUE(exprEdit);
    const auto withValueSource = [&](const QString& value) {
        for (int i = 1; i <= m_editor->TablCtlUBound(); ++i)
            if (TablControl* c = m_editor->TablCtl(i); c && c->ControlType() == 109
                && m_editor->Document().Report()->Controls()->Item(c->Tag())
                           ->GetProperty(QStringLiteral("ValueSource")).toString() == value)
                return i;
        return -1;
    };
    // A text box of the sample bound to a plain field name.
    const int plain = withValueSource(QStringLiteral("=[city]"));
    ASSERT_GT(plain, 0);
    m_editor->Document().SetControlProperty(
        m_editor->Document().Report()->Controls()->Item(m_editor->TablCtl(plain)->Tag()), QStringLiteral("ValueSource"),
        QStringLiteral("city"));
    const struct {
        const char* stored;
        const char* shown;
        const char* typed;   // then applied: "" applies the shown text unchanged
        const char* written;
    } cases[] = {
        {"=Sum([amount])", "Sum([amount])", "", "=Sum([amount])"},
        {"city", "[city]", "", "city"},
        {"=Sum([amount])", "Sum([amount])", "Sum([amount]) * 2", "=Sum([amount]) * 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed + std::string(" on ") + c.stored);
        const int index = withValueSource(QLatin1String(c.stored));
        ASSERT_GT(index, 0);
        engine::ReportControl* box = m_editor->Document().Report()->Controls()->Item(m_editor->TablCtl(index)->Tag());
        m_editor->Tools().Selection().SelectControls(false, index);
        TheProperties().RefreshProperties(false, -1);
        settle();
        ASSERT_EQ(TheProperties().CurrentType(), QStringLiteral("Control109"));
        const bool couldUndo = m_editor->Document().CanUndo();
        const int undoGroup = m_editor->Document().Undo().CurrentGroup();
        const int undoRecords = m_editor->Document().Undo().RecordCount(undoGroup);

        ASSERT_NO_FATAL_FAILURE(openExpressionEditorOn(QStringLiteral("VALUESOURCE")));
        EXPECT_EQ(exprEdit->dialog()->plainEditor()->toPlainText(), QLatin1String(c.shown));
        if (*c.typed) {
            exprEdit->dialog()->plainEditor()->selectAll();
            QTest::keyClicks(exprEdit->dialog()->plainEditor(), QLatin1String(c.typed));
        }
        ASSERT_TRUE(exprEdit->dialog()->applyButton()->isEnabled());
        press(exprEdit->dialog()->applyButton());
        // The grid's row editor, left for another row, writes nothing either.
        m_main->PropertyGrid()->HidePropertyEditors(true);
        settle();

        EXPECT_EQ(box->GetProperty(QStringLiteral("ValueSource")).toString(), QLatin1String(c.written));
        if (!*c.typed) {
            EXPECT_EQ(m_editor->Document().CanUndo(), couldUndo);
            EXPECT_EQ(m_editor->Document().Undo().CurrentGroup(), undoGroup);
            EXPECT_EQ(m_editor->Document().Undo().RecordCount(undoGroup), undoRecords);
        }
        press(exprEdit->dialog()->closeButton());
    }
}

// A text typed into the expression editor and applied is stored as what
// its check evaluates: an expression with its "=", a field name (bare or in
// brackets) as the field's name; the rows that take a condition without
// "=" keep it so. An empty value, a field and an expression before.
TEST_F(PropertyGridTest, AnAppliedExpressionIsStoredAsOne)
{
    m_main->activateWindow();
    (void)QTest::qWaitForWindowActive(m_main.get());
    ExpressionEditor* exprEdit = m_main->oExprEdit();
    ASSERT_TRUE(exprEdit);
    engine::ReportControl* sum = m_editor->Document().Report()->Controls()->Item(QStringLiteral("Summe"));
    ASSERT_TRUE(sum);
    const int index = designIndexOf(QStringLiteral("Summe"));
    ASSERT_GT(index, 0);
    const struct {
        const char* row;
        const char* property;
        const char* stored;
        const char* typed;
        const char* written;
    } cases[] = {
        {"VALUESOURCE", "ValueSource", "", "Sum([amount])", "=Sum([amount])"},
        {"VALUESOURCE", "ValueSource", "", "Count([item])", "=Count([item])"},
        {"VALUESOURCE", "ValueSource", "", "amount", "amount"},
        {"VALUESOURCE", "ValueSource", "", "[amount]", "amount"},
        {"VALUESOURCE", "ValueSource", "", "\"Summe: \" & Sum([amount])", "=\"Summe: \" & Sum([amount])"},
        {"VALUESOURCE", "ValueSource", "city", "[city] & \"!\"", "=[city] & \"!\""},
        {"VALUESOURCE", "ValueSource", "=Sum([amount])", "[customer]", "customer"},
        {"VALUESOURCE", "ValueSource", "=Sum([amount])", "=[amount] * 2", "=[amount] * 2"},
        {"PRINTCONDITION", "PrintCondition", "", "[amount] > 100", "[amount] > 100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " over \"" + c.stored + "\" in " + c.row);
        m_editor->Document().SetControlProperty(sum, QLatin1String(c.property), QLatin1String(c.stored));
        m_editor->Tools().Selection().SelectControls(false, index);
        TheProperties().RefreshProperties(false, -1);
        settle();
        ASSERT_NO_FATAL_FAILURE(openExpressionEditorOn(QLatin1String(c.row)));
        exprEdit->dialog()->plainEditor()->selectAll();
        QTest::keyClicks(exprEdit->dialog()->plainEditor(), QLatin1String(c.typed));
        ASSERT_TRUE(exprEdit->dialog()->applyButton()->isEnabled());
        press(exprEdit->dialog()->applyButton());
        m_main->PropertyGrid()->HidePropertyEditors(true);
        settle();
        EXPECT_EQ(sum->GetProperty(QLatin1String(c.property)).toString(), QLatin1String(c.written));
        press(exprEdit->dialog()->closeButton());
    }
}

// What "Check" says of a text typed into the expression editor is what the
// page prints once it is applied: a name stays a bare name only when it is
// a field of the record source; the page number and count, a control's
// name, a built-in value and any other expression are stored with their
// "=". And the check sees what the band of the control sees where it first
// prints: the group footer its group's sums and record, the detail its
// first record, the page footer its page, a name of the control itself is
// the circle it prints as. Typed through the grid's "..." on a text box of
// each band kind, applied, and read back from the band's first print.
TEST_F(PropertyGridTest, WhatTheCheckSaysIsWhatThePagePrints)
{
    m_main->activateWindow();
    (void)QTest::qWaitForWindowActive(m_main.get());
    ExpressionEditor* exprEdit = m_main->oExprEdit();
    ASSERT_TRUE(exprEdit);
    engine::Report* report = m_editor->Document().Report();
    // A text box of the report footer, beside those of the other bands.
    m_editor->Document().InitNewUndoGroup();
    ASSERT_EQ(m_editor->Document()
                  .InsertControls(engine::SectionReportFooter,
                                  {{engine::ControlTypeTextBox,
                                    QStringLiteral("Gesamt"),
                                    {{QStringLiteral("Left"), 5000}, {QStringLiteral("Width"), 3000}, {QStringLiteral("Height"), 285}}}})
                  .size(),
              1u);
    settle();
    const struct {
        const char* typed;
        const char* stored;
        bool valid;
    } cases[] = {
        {"customer", "customer", true},
        {"[customer]", "customer", true},
        {"[City]", "City", true},
        {"[CUSTOMER]", "CUSTOMER", true},
        {"[amount]", "amount", true},
        {"[ordered]", "ordered", true},
        {"[paid]", "paid", true},
        {"[Page]", "=[Page]", true},
        {"Page", "=Page", true},
        {"[Pages]", "=[Pages]", true},
        {"[Page] & \" / \" & [Pages]", "=[Page] & \" / \" & [Pages]", true},
        {"[Kunde]", "=[Kunde]", true},
        {"Kunde", "=Kunde", true},
        {"Ort", "=Ort", true},
        {"[Datum]", "=[Datum]", true},
        {"Betrag", "=Betrag", true},
        {"[Summe]", "=[Summe]", true},
        {"True", "=True", true},
        {"Year(Date)", "=Year(Date)", true},
        {"Date", "=Date", true},
        {"UCase([city])", "=UCase([city])", true},
        {"Len(Kunde)", "=Len(Kunde)", true},
        {"Sum([amount])", "=Sum([amount])", true},
        {"Count(*)", "=Count(*)", true},
        {"[amount]*1.5", "=[amount]*1.5", true},
        {"IIf([amount]>50,\"gross\",\"klein\")", "=IIf([amount]>50,\"gross\",\"klein\")", true},
        {"Format([amount],\"0.00\")", "=Format([amount],\"0.00\")", true},
        {"\"Total:\"", "=\"Total:\"", true},
        {"42", "=42", true},
        {"1.5", "=1.5", true},
        {"[Gibt es nicht]", "=[Gibt es nicht]", false},
        {"Hallo", "=Hallo", false},
        // A check box is no value a text may name.
        {"[Bezahlt]", "=[Bezahlt]", false},
    };
    for (const char* target : {"Summe", "Kunde", "Betrag", "Seite", "Gesamt"}) {
        engine::ReportControl* box = report->Controls()->Item(QLatin1String(target));
        ASSERT_TRUE(box) << target;
        // The page shows the value as the check does: without a number format.
        m_editor->Document().SetControlProperty(box, QStringLiteral("Format"), QString());
        const int index = designIndexOf(QLatin1String(target));
        ASSERT_GT(index, 0) << target;
        const QVariant before = box->GetProperty(QStringLiteral("ValueSource"));
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << target << ": " << c.typed);
            // A name of the control itself in its own value is a circle.
            const bool itself = QString::fromUtf8(c.typed).contains(
                QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(target)), QRegularExpression::CaseInsensitiveOption));
            m_editor->Tools().Selection().SelectControls(false, index);
            TheProperties().RefreshProperties(false, -1);
            settle();
            ASSERT_NO_FATAL_FAILURE(openExpressionEditorOn(QStringLiteral("VALUESOURCE")));
            QPlainTextEdit* text = exprEdit->dialog()->plainEditor();
            text->selectAll();
            QTest::keyClicks(text, QLatin1String(c.typed));
            press(exprEdit->dialog()->checkButton());
            const QString status = exprEdit->dialog()->statusText();
            press(exprEdit->dialog()->applyButton());
            m_main->PropertyGrid()->HidePropertyEditors(true);
            settle();
            press(exprEdit->dialog()->closeButton());
            EXPECT_EQ(box->GetProperty(QStringLiteral("ValueSource")).toString().toStdString(), c.stored);

            // The control's first print.
            engine::ReportRenderer& pages = report->renderer(true);
            ASSERT_GE(pages.pageCount(), 1);
            QString printed;
            bool found = false;
            for (int p = 1; p <= pages.pageCount() && !found; ++p) {
                for (const engine::DrawItem& item : pages.page(p).items) {
                    if (!found && item.control == box && item.kind == engine::DrawItem::Kind::Text) {
                        printed = item.text;
                        found = true;
                    }
                }
            }
            ASSERT_TRUE(found) << "the band prints the control";
            const qsizetype result = std::max(status.indexOf(QLatin1String("Ergebnis: ")), status.indexOf(QLatin1String("Result: ")));
            if (c.valid && !itself) {
                ASSERT_GE(result, 0) << status.toStdString();
                EXPECT_EQ(printed.toStdString(), status.mid(status.indexOf(QLatin1Char(':'), result) + 2).toStdString());
            } else {
                EXPECT_LT(result, 0) << status.toStdString();
                EXPECT_EQ(printed, engine::expr::errorMarker());
            }
        }
        // The other controls see this one as it was.
        m_editor->Document().SetControlProperty(box, QStringLiteral("ValueSource"), before);
    }
}

// The expression editor, shown and greyed while another report is active,
// names and lists the fields of the active report, whichever way it became
// active, and none once no report is left.
TEST_F(PropertyGridTest, TheExpressionEditorOffersTheActiveReportsFields)
{
    m_main->activateWindow();
    (void)QTest::qWaitForWindowActive(m_main.get());
    const int box = firstControlOfType(109);
    ASSERT_GT(box, 0);
    m_editor->Tools().Selection().SelectControls(false, box);
    TheProperties().RefreshProperties(false, -1);
    settle();
    ASSERT_NO_FATAL_FAILURE(openExpressionEditorOn(QStringLiteral("VALUESOURCE")));
    expredit::ExpressionEditorDialog* dialog = m_main->oExprEdit()->dialog();
    frmReportEditor* customers = nullptr;
    QTabBar* tabs = m_main->tbsReports();
    const auto clickTab = [&](int index) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    };
    const auto closeReport = [](frmReportEditor* window) {
        window->Document().Report()->SetChanged(false);
        EXPECT_TRUE(window->QueryUnload());
    };
    const struct {
        const char* way;
        std::function<void()> change;
    } ways[] = {
        {"opening another report", [&] {
             QString fileName = m_dir.filePath(QStringLiteral("sample_customers.tlp"));
             ASSERT_TRUE(m_app->OpenReport(fileName, false, false));
             customers = m_main->ActiveReportEditor();
         }},
        {"a click on the first tab", [&] { clickTab(0); }},
        {"a click on the second tab", [&] { clickTab(1); }},
        {"closing the active report", [&] { closeReport(customers); }},
        {"closing the last report", [&] { closeReport(m_editor); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        w.change();
        settle();
        QApplication::processEvents();
        ASSERT_TRUE(dialog->isVisible());
        frmReportEditor* active = m_main->ActiveReportEditor();
        const engine::Report* report = active ? active->Document().Report() : nullptr;
        const QString source = report ? report->GetProperty(QStringLiteral("RecordSource")).toString() : QString();
        ASSERT_LE(source.size(), 24) << "shown whole";
        EXPECT_EQ(dialog->fieldsLabel()->text(), source.isEmpty() ? expredit::caption(expredit::Caption::Fields, 1)
                                                                   : expredit::caption(expredit::Caption::FieldsOfSource, 1).arg(source));
        QStringList listed;
        for (int i = 0; i < dialog->fieldList()->count(); ++i)
            listed << dialog->fieldList()->item(i)->text();
        EXPECT_EQ(listed, ExpressionEditorLink::FieldsOf(report));
        EXPECT_EQ(report != nullptr, !listed.isEmpty());
    }
}

TEST_F(PropertyGridTest, TheGridShowsReportBandAndControl)
{
    TheProperties().RefreshProperties(false, -1);
    EXPECT_EQ(TheProperties().CurrentType(), QStringLiteral("Report"));
    FlexGrid* grid = m_main->flxProperties();
    ASSERT_GT(grid->Rows(), 10);
    EXPECT_GE(rowOf(QStringLiteral("RECORDSOURCE")), 0);
    EXPECT_FALSE(m_main->PropertyGrid()->PropertyGridBusy());

    m_editor->Tools().Selection().SelectSectionBand(false, 12);
    TheProperties().RefreshProperties(false, -1);
    EXPECT_EQ(TheProperties().CurrentType(), QStringLiteral("Section12"));
    EXPECT_GE(rowOf(QStringLiteral("HEIGHT")), 0);
    m_editor->Tools().Selection().SelectSectionBand(false, -1);

    const int label = firstControlOfType(100);
    ASSERT_GT(label, 0);
    m_editor->Tools().Selection().SelectControls(false, label);
    TheProperties().RefreshProperties(false, -1);
    EXPECT_EQ(TheProperties().CurrentType(), QStringLiteral("Control100"));
    const int caption = rowOf(QStringLiteral("CAPTION"));
    ASSERT_GE(caption, 0);
    engine::ReportControl* control = m_editor->Document().Report()->Controls()->Item(m_editor->TablCtl(label)->Tag());
    ASSERT_TRUE(control);
    EXPECT_EQ(grid->TextMatrix(caption, 3), control->GetProperty(QStringLiteral("Caption")).toString());
    // The colour rows have their squares.
    const int back = rowOf(QStringLiteral("FORECOLOR"));
    ASSERT_GE(back, 0);
    EXPECT_NE(m_main->cctProps()->Color(back + 1), -1);
    EXPECT_TRUE(grid->TextMatrix(back, 3).contains(QStringLiteral("&H")));

    // Every category on screen shows its open or closed picture at the
    // left of its row, the second as much as the first.
    const QImage shown = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int categories = 0;
    for (int row = 0; row < grid->Rows(); ++row) {
        const int top = grid->RowPos(row) / vb::TwipsPerPixel;
        if (grid->TextMatrix(row, 7) != QLatin1String("GROUP") || top + 11 > shown.height())
            continue;
        ++categories;
        const bool open = grid->TextMatrix(row, 13) == QLatin1String("EXPAND");
        const QImage picture = m_main->PropertyGrid()->CategoryPicture(open).toImage().convertToFormat(QImage::Format_RGB32);
        const int left = grid->ColPos(1) / vb::TwipsPerPixel;
        EXPECT_EQ(shown.copy(left, top, 10, 10), picture.copy(0, 0, 10, 10)) << grid->TextMatrix(row, 5).toStdString();
    }
    EXPECT_GE(categories, 3);
}

// Edit > Select All chosen with the mouse selects controls of several types:
// the grid shows what they all hold and an empty value where any of them
// holds another, as the report's own controls say.
TEST_F(PropertyGridTest, EveryControlSelectedShowsWhatTheyShare)
{
    QApplication::setActiveWindow(m_main.get());
    cZCMenuBar* bar = m_main->mnuMain();
    MenuItem& menu = bar->Item(QStringLiteral("EDIT"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu.Action()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.Menu()));
    QAction* item = bar->Item(QStringLiteral("EDIT|SELECTALL")).Action();
    ASSERT_TRUE(item->isEnabled());
    QTest::mouseClick(menu.Menu(), Qt::LeftButton, {}, menu.Menu()->actionGeometry(item).center());
    QApplication::processEvents();

    std::vector<const engine::ReportControl*> selected;
    for (int i = 1; i <= m_editor->TablCtlUBound(); ++i)
        if (TablControl* c = m_editor->TablCtl(i); c && c->Selected())
            selected.push_back(m_editor->Document().Report()->Controls()->Item(c->Tag()));
    ASSERT_GE(selected.size(), 3u);
    const TablProperties& model = TheProperties();
    ASSERT_EQ(model.CurrentType(), QStringLiteral("ControlMix"));
    ASSERT_EQ(model.SelectionCount, qint16(selected.size()));
    FlexGrid* grid = m_main->flxProperties();
    int shared = 0;
    int mixed = 0;
    for (const auto& record : model.Records()) {
        const QString name = record->Name;
        bool agree = true;
        for (const engine::ReportControl* control : selected)
            agree = agree && control && vb::equals(control->GetProperty(name), selected.front()->GetProperty(name));
        const int row = rowOf(name);
        ASSERT_GE(row, 0) << name.toStdString();
        EXPECT_EQ(record->IntValue, agree ? 0 : -1) << name.toStdString();
        if (agree) {
            ++shared;
            EXPECT_EQ(grid->TextMatrix(row, 3), record->FormattedValue()) << name.toStdString();
        } else {
            ++mixed;
            EXPECT_EQ(record->Value(), QVariant(QString())) << name.toStdString();
            if (record->PType() != QLatin1String("COLOR")) {
                EXPECT_EQ(grid->TextMatrix(row, 3), QString()) << name.toStdString();
            }
        }
    }
    EXPECT_GT(shared, 0);
    EXPECT_GT(mixed, 0);
}

// The value column reaches under the vertical scroll bar; a click on a value
// cell, after an edit and again, never scrolls the grid sideways: the names
// and the category boxes stay in view.
TEST_F(PropertyGridTest, ClickingAValueCellAgainKeepsTheNamesInView)
{
    TheProperties().RefreshProperties(false, -1);
    QApplication::setActiveWindow(m_main.get());
    FlexGrid* grid = m_main->flxProperties();
    const int row = rowOf(QStringLiteral("REPEATCOUNT"));
    ASSERT_GE(row, 0);
    ASSERT_GT(grid->RowHeight(row), 0);
    if (!grid->RowIsVisible(row))
        grid->SetTopRow(row);
    ASSERT_TRUE(grid->RowIsVisible(row));
    ASSERT_TRUE(grid->VerticalScrollBarShown());
    const auto cell = [&] {
        return QPoint(grid->ColPos(3) / vb::TwipsPerPixel + 20, (grid->RowPos(row) + grid->RowHeight(row) / 2) / vb::TwipsPerPixel);
    };
    const QString folder = qEnvironmentVariable("TABULON_GRID_SHEET");
    const auto picture = [&](const char* name) {
        if (!folder.isEmpty())
            m_main->sidePanel()->grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    };

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell());
    QApplication::processEvents();
    ASSERT_TRUE(m_main->PropertyGrid()->txtProperty()->isVisible());
    m_main->PropertyGrid()->txtProperty()->selectAll();
    QTest::keyClicks(m_main->PropertyGrid()->txtProperty(), QStringLiteral("2"));
    QTest::keyClick(m_main->PropertyGrid()->txtProperty(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(m_editor->Document().Report()->GetProperty(QStringLiteral("RepeatCount")).toInt(), 2);
    EXPECT_EQ(grid->LeftCol(), 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell());
    QApplication::processEvents();
    picture("grid_clicked_again");
    EXPECT_EQ(grid->LeftCol(), 0);
    EXPECT_EQ(grid->ColPos(1), 0);
    EXPECT_TRUE(grid->ColIsVisible(2));
}

TEST_F(PropertyGridTest, TheStatusBarNamesOneSelectedControl)
{
    // Values the sample does not hold, so that each text shows where it
    // comes from.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString imageFile = folder.filePath(QStringLiteral("logo.png"));
    QFile file(imageFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const auto control = [this](int type) { return m_editor->TablCtl(firstControlOfType(type)); };
    ASSERT_TRUE(control(112) && control(103) && control(114));
    control(112)->setText(QStringLiteral("Kunden\r\nje Ort"));
    // The picture's path is the engine control's; its design control shows it.
    engine::ReportControl* image = m_editor->Document().Report()->Controls()->Item(control(103)->Tag());
    ASSERT_TRUE(image);
    image->SetProperty(QStringLiteral("Picture"), imageFile);
    control(114)->setSourceDoc(QStringLiteral("anlage.pdf"));

    struct Case {
        int type;
        QString status;
    } const cases[] = {
        {100, control(100) ? control(100)->Text() : QString()},
        {109, control(109) ? control(109)->Text() : QString()},
        {112, QStringLiteral("Kunden je Ort")},
        {103, imageFile},
        {114, QStringLiteral("anlage.pdf")},
        {101, QStringLiteral("Rechteck \"KundeRahmen\"")},
        {102, QStringLiteral("Linie \"Trennlinie\"")},
        {118, QStringLiteral("Seitenumbruch \"Umbruch\"")},
        {106, QString()}, // check box
        {105, QString()}, // option button
        {160, QString()}, // barcode
        {161, QString()}, // rich-text field
    };
    for (const Case& c : cases) {
        ASSERT_GT(firstControlOfType(c.type), 0) << c.type;
        m_editor->Tools().Selection().SelectControls(false, -1);
        m_editor->Tools().Selection().SelectControls(false, firstControlOfType(c.type));
        m_main->SetStatusText(QStringLiteral("vorher"));
        m_main->ShowSelectionStatus();
        EXPECT_EQ(m_main->StatusText(), c.status) << c.type;
    }
    EXPECT_FALSE(cases[0].status.isEmpty());
    EXPECT_FALSE(cases[1].status.isEmpty());

    // Several controls (all but one), or none, leave the text as it was.
    m_editor->Tools().Selection().SelectControls(true, firstControlOfType(100));
    m_main->SetStatusText(QStringLiteral("vorher"));
    m_main->ShowSelectionStatus();
    EXPECT_EQ(m_main->StatusText(), QStringLiteral("vorher"));
    m_editor->Tools().Selection().SelectControls(false, -1);
    m_main->ShowSelectionStatus();
    EXPECT_EQ(m_main->StatusText(), QStringLiteral("vorher"));

    // Without a designer window the text is cleared.
    m_main->ReportHost()->ClearActiveEditor(m_editor);
    m_main->SetStatusText(QStringLiteral("vorher"));
    m_main->ShowSelectionStatus();
    EXPECT_EQ(m_main->StatusText(), QString());
    m_main->ReportHost()->SetActiveEditor(m_editor);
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

TEST_F(PropertyGridTest, TheFormatListHoldsEveryFormat)
{
    const int textBox = firstControlOfType(109);
    ASSERT_GT(textBox, 0);
    m_editor->Tools().Selection().SelectControls(false, textBox);
    TheProperties().RefreshProperties(false, -1);
    const int format = rowOf(QStringLiteral("FORMAT"));
    ASSERT_GE(format, 0);
    m_main->flxProperties()->SetRow(format);
    m_main->PropertyGrid()->ShowPropertyEditor(true, false);
    zcCombo* combo = m_main->PropertyGrid()->cboProperty();
    ASSERT_TRUE(combo->isVisible());
    // The formats' values are format texts, not numbers: the list goes on
    // past "#,##0.00" to the date and time formats, in two columns.
    EXPECT_EQ(combo->ColumnCount(), 2);
    ASSERT_EQ(combo->ListCount(), 11);
    EXPECT_EQ(combo->List(2), QStringLiteral("Standard"));
    EXPECT_EQ(combo->List(10), QStringLiteral("Datum und Zeit"));
    EXPECT_EQ(combo->List(10, 1), QStringLiteral("31.12.2026 17:45"));
    m_main->PropertyGrid()->HidePropertyEditors(false);
}

TEST_F(PropertyGridTest, TheExpressionEditorShowsTheCurrentExpression)
{
    ExpressionEditor* exprEdit = m_main->oExprEdit();
    ASSERT_TRUE(exprEdit);
    const int textBox = firstControlOfType(109);
    ASSERT_GT(textBox, 0);
    m_editor->Tools().Selection().SelectControls(false, textBox);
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
    m_editor->Tools().Selection().SelectControls(false, label);
    TheProperties().RefreshProperties(false, -1);
    engine::ReportControl* control = m_editor->Document().Report()->Controls()->Item(m_editor->TablCtl(label)->Tag());
    ASSERT_TRUE(control);
    const QString before = control->GetProperty(QStringLiteral("Caption")).toString();

    TablProperty* record = TheProperties().Item(QStringLiteral("CAPTION"));
    ASSERT_TRUE(record);
    TheProperties().SetEditProp(record->Name);
    record->OldValue = before;
    const PropertyEdit edit{QStringLiteral("Umsatz gesamt")};
    EXPECT_EQ(TheProperties().ChangeProperty(edit).Result, PropertyCommitResult::Outcome::Written);
    EXPECT_EQ(control->GetProperty(QStringLiteral("Caption")).toString(), QStringLiteral("Umsatz gesamt"));
    // The grid shows what the report took at the next turn.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_main->flxProperties()->TextMatrix(rowOf(QStringLiteral("CAPTION")), 3), QStringLiteral("Umsatz gesamt"));
    ASSERT_TRUE(m_editor->Document().CanUndo());

    // The same text again writes nothing and opens no undo step.
    TheProperties().SetEditProp(QStringLiteral("CAPTION"));
    TheProperties().Item(QStringLiteral("CAPTION"))->OldValue = QStringLiteral("Umsatz gesamt");
    EXPECT_EQ(TheProperties().ChangeProperty(edit).Result, PropertyCommitResult::Outcome::Unchanged);

    m_editor->Document().RunUndoAction(1);
    EXPECT_EQ(control->GetProperty(QStringLiteral("Caption")).toString(), before);
    EXPECT_FALSE(m_editor->Document().CanUndo());
}

// A label dragged with the mouse in the running window: the grid shows the
// place the report now holds, the one it held again after Undo and the new
// one after Redo, as it shows a place it reads afresh.
TEST_F(PropertyGridTest, TheGridShowsThePlaceOfAMoveItsUndoAndItsRedo)
{
    const int label = firstControlOfType(100);
    ASSERT_GT(label, 0);
    const TablControl* design = m_editor->TablCtl(label);
    QWidget* window = m_editor->window();
    QApplication::setActiveWindow(window);
    const QPoint from = design->mapTo(window, design->rect().center());
    QTest::mouseMove(window->windowHandle(), from + QPoint(0, 1));
    QTest::mouseMove(window->windowHandle(), from);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, from);
    ASSERT_EQ(m_editor->SelCount(), 1);
    settle();
    engine::ReportControl* control = m_editor->Document().Report()->Controls()->Item(design->Tag());
    ASSERT_TRUE(control);
    FlexGrid* grid = m_main->flxProperties();
    const auto shown = [&] {
        return QStringList{grid->TextMatrix(rowOf(QStringLiteral("LEFT")), 3), grid->TextMatrix(rowOf(QStringLiteral("TOP")), 3)};
    };
    // What the grid shows of the place the report holds now, read afresh.
    const auto readAfresh = [&] {
        TheProperties().RefreshProperties(false, -1);
        return shown();
    };
    ASSERT_GE(rowOf(QStringLiteral("LEFT")), 0);
    ASSERT_GE(rowOf(QStringLiteral("TOP")), 0);
    const QStringList before = shown();
    const QList<int> placeBefore{control->GetProperty("Left").toInt(), control->GetProperty("Top").toInt()};

    QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(window->windowHandle(), from + QPoint(10, 6));
    QTest::mouseMove(window->windowHandle(), from + QPoint(20, 12));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, from + QPoint(20, 12));
    QApplication::processEvents();
    const QList<int> placeMoved{control->GetProperty("Left").toInt(), control->GetProperty("Top").toInt()};
    ASSERT_NE(placeMoved, placeBefore);
    const QStringList moved = shown();
    EXPECT_NE(moved[0], before[0]);
    EXPECT_NE(moved[1], before[1]);
    EXPECT_EQ(moved, readAfresh());

    m_editor->Document().RunUndoAction(UndoActionUndo);
    QApplication::processEvents();
    EXPECT_EQ((QList<int>{control->GetProperty("Left").toInt(), control->GetProperty("Top").toInt()}), placeBefore);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(shown(), readAfresh());

    m_editor->Document().RunUndoAction(UndoActionRedo);
    QApplication::processEvents();
    EXPECT_EQ((QList<int>{control->GetProperty("Left").toInt(), control->GetProperty("Top").toInt()}), placeMoved);
    EXPECT_EQ(shown(), moved);
    EXPECT_EQ(shown(), readAfresh());
}

TEST_F(PropertyGridTest, TheGridEditsInPlaceInTheRunningWindow)
{
    int label = -1;
    engine::ReportControl* control = selectFirstLabel(label);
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
    m_main->PropertyGrid()->ShowPropertyEditor(true, true);
    QApplication::processEvents();
    ASSERT_TRUE(m_main->PropertyGrid()->txtProperty()->isVisible());
    EXPECT_EQ(m_main->PropertyGrid()->txtProperty()->parentWidget(), m_main->fraProps());
    QTest::keyClicks(m_main->PropertyGrid()->txtProperty(), QStringLiteral("Live"));
    EXPECT_EQ(m_editor->TablCtl(label)->Text(), QStringLiteral("Live"));
    QTest::keyClick(m_main->PropertyGrid()->txtProperty(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(control->GetProperty(QStringLiteral("Caption")).toString(), QStringLiteral("Live"));
    EXPECT_FALSE(m_main->PropertyGrid()->txtProperty()->isVisible());

    // A list row opens the combo filled from its value list.
    const int style = rowOf(QStringLiteral("BACKSTYLE"));
    ASSERT_GE(style, 0);
    {
        grid->SetRow(style);
        m_main->PropertyGrid()->ShowPropertyEditor(true, true);
        QApplication::processEvents();
        EXPECT_TRUE(m_main->PropertyGrid()->cboProperty()->isVisible());
        EXPECT_GT(m_main->PropertyGrid()->cboProperty()->ListCount(), 1);
        // Its open list keeps it open: the list took the keyboard, the
        // combo did not lose the focus.
        m_main->PropertyGrid()->cboProperty()->showPopup();
        QApplication::processEvents();
        QWidget* list = m_main->PropertyGrid()->cboProperty()->view()->window();
        EXPECT_TRUE(m_main->PropertyGrid()->cboProperty()->isVisible());
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(m_main->PropertyGrid()->cboProperty()->view()->model()->rowCount(), m_main->PropertyGrid()->cboProperty()->ListCount());
        if (!folder.isEmpty()) {
            // The list is a window of its own: drawn into the panel's picture
            // where it shows on the screen.
            QPixmap sheet = m_main->sidePanel()->grab();
            QPainter painter(&sheet);
            painter.drawPixmap(m_main->sidePanel()->mapFromGlobal(list->mapToGlobal(QPoint(0, 0))), list->grab());
            painter.end();
            sheet.save(folder + QStringLiteral("/combo.png"));
        }
        m_main->PropertyGrid()->cboProperty()->hidePopup();
        EXPECT_TRUE(m_main->PropertyGrid()->cboProperty()->isVisible());
        m_main->PropertyGrid()->HidePropertyEditors(true);
    }

    // A colour row: the colour input and the floating list under it.
    const int fore = rowOf(QStringLiteral("FORECOLOR"));
    ASSERT_GE(fore, 0);
    grid->SetRow(fore);
    m_main->PropertyGrid()->ShowPropertyEditor(true, true);
    QApplication::processEvents();
    ASSERT_TRUE(m_main->PropertyGrid()->cliProperty()->isVisible());
    emit m_main->PropertyGrid()->cliProperty()->DropDownClick();
    QApplication::processEvents();
    ColorCombo* list = m_main->ccbColProp();
    ASSERT_TRUE(list->IsDroppedDown());
    EXPECT_TRUE(list->isWindow());
    EXPECT_TRUE(list->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(m_main->PropertyGrid()->PropertyGridBusy());
    picture("colour_input");
    if (!folder.isEmpty())
        list->grab().save(folder + QStringLiteral("/colour_list.png"));
    list->Choose(0x00FF00);
    QApplication::processEvents();
    EXPECT_EQ(vb::CLng(control->GetProperty(QStringLiteral("ForeColor"))), 0x00FF00);
    EXPECT_FALSE(m_main->PropertyGrid()->PropertyGridBusy());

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
    EXPECT_FALSE(m_main->PropertyGrid()->PropertyGridBusy());
}

// A report that comes forward while the colour list is open for another
// report's label (as one handed over by a second instance of the program
// does) closes the list: the colour chosen afterwards reaches neither
// report. Opened again for the label, a choice is written to it once, in
// one undo step.
TEST_F(PropertyGridTest, TheColourListClosesWhenAnotherReportComesForward)
{
    const QString other = m_dir.filePath(QStringLiteral("sample_customers.tlp"));
    QString otherName = other;
    ASSERT_TRUE(m_app->OpenReport(otherName, false, false));
    settle();
    frmReportEditor* second = m_main->ReportHost()->ReportWindows().value(1);
    ASSERT_TRUE(second);
    const int textBox = MainWindowFixture::firstControlOfType(*second, 109);
    ASSERT_GT(textBox, 0);
    second->Tools().Selection().SelectControls(false, textBox);
    engine::ReportControl* otherControl =
        second->Document().Report()->Controls()->Item(second->TablCtl(textBox)->Tag());
    ASSERT_TRUE(otherControl);
    const qint32 otherBefore = vb::CLng(otherControl->GetProperty(QStringLiteral("ForeColor")));

    m_editor->Activate();
    settle();
    ASSERT_EQ(m_main->ActiveReportEditor(), m_editor);
    int label = -1;
    engine::ReportControl* control = selectFirstLabel(label);
    ASSERT_TRUE(control);
    const qint32 before = vb::CLng(control->GetProperty(QStringLiteral("ForeColor")));
    const qint32 chosen = before == 0x00FF00 ? 0x0000FF : 0x00FF00;
    ASSERT_NE(chosen, otherBefore);
    ColorCombo* list = m_main->ccbColProp();
    FlexGrid* grid = m_main->flxProperties();
    const auto dropForLabel = [&] {
        grid->SetRow(rowOf(QStringLiteral("FORECOLOR")));
        m_main->PropertyGrid()->ShowPropertyEditor(true, true);
        QApplication::processEvents();
        ASSERT_TRUE(m_main->PropertyGrid()->cliProperty()->isVisible());
        emit m_main->PropertyGrid()->cliProperty()->DropDownClick();
        QApplication::processEvents();
        ASSERT_TRUE(list->IsDroppedDown());
    };
    ASSERT_NO_FATAL_FAILURE(dropForLabel());
    QSignalSpy closed(list, &ColorCombo::CloseUp);

    second->Activate();
    settle();
    ASSERT_EQ(m_main->ActiveReportEditor(), second);
    EXPECT_FALSE(list->IsDroppedDown());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(m_main->PropertyGrid()->PropertyGridBusy());
    EXPECT_FALSE(m_main->PropertyGrid()->cliProperty()->isVisible());
    // A choice, then the fore colours and undo steps of both reports.
    const auto choose = [&](qint32 labelAfter, bool labelUndoes) {
        list->Choose(chosen);
        QApplication::processEvents();
        EXPECT_EQ(vb::CLng(control->GetProperty(QStringLiteral("ForeColor"))), labelAfter);
        EXPECT_EQ(vb::CLng(otherControl->GetProperty(QStringLiteral("ForeColor"))), otherBefore);
        EXPECT_FALSE(second->Document().CanUndo());
        EXPECT_EQ(m_editor->Document().CanUndo(), labelUndoes);
        EXPECT_FALSE(m_main->PropertyGrid()->PropertyGridBusy());
    };
    choose(before, false);

    m_editor->Activate();
    settle();
    QApplication::setActiveWindow(m_main.get());
    ASSERT_NO_FATAL_FAILURE(dropForLabel());
    choose(chosen, true);
    m_editor->Document().RunUndoAction(1);
    EXPECT_EQ(vb::CLng(control->GetProperty(QStringLiteral("ForeColor"))), before);
    EXPECT_FALSE(m_editor->Document().CanUndo());
}

} // namespace

TEST_F(PropertyGridTest, TheDialogButtonOpensTheDialogsOfTheRunningWindow)
{
    // The sub-report's links: "..." opens the dialog on both reports' fields;
    // OK writes the link, Undo takes it back.
    const int subReport = firstControlOfType(112);
    ASSERT_GT(subReport, 0);
    m_editor->Tools().Selection().SelectControls(false, subReport);
    TheProperties().RefreshProperties(false, -1);
    engine::ReportControl* control =
        m_editor->Document().Report()->Controls()->Item(m_editor->TablCtl(subReport)->Tag());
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
    m_main->PropertyGrid()->cmdDialog()->click();
    driver.stop();
    ASSERT_TRUE(opened);
    EXPECT_GT(mainFields, 0);
    EXPECT_GT(subFields, 0);
    const QString linked = control->GetProperty(QStringLiteral("LinkMasterFields")).toString();
    EXPECT_FALSE(linked.isEmpty());
    EXPECT_NE(linked, before);
    m_editor->Document().RunUndoAction(1);
    EXPECT_EQ(control->GetProperty(QStringLiteral("LinkMasterFields")).toString(), before);

    // A text box's value source: "..." opens the expression editor with the
    // report's fields; a check shows the value, Apply writes the text.
    const int textBox = firstControlOfType(109);
    ASSERT_GT(textBox, 0);
    m_editor->Tools().Selection().SelectControls(false, textBox);
    TheProperties().RefreshProperties(false, -1);
    ASSERT_EQ(TheProperties().CurrentType(), QStringLiteral("Control109"));
    ASSERT_GE(rowOf(QStringLiteral("VALUESOURCE")), 0) << grid->Rows();
    grid->SetRow(rowOf(QStringLiteral("VALUESOURCE")));
    m_main->PropertyGrid()->cmdDialog()->click();
    ExpressionEditor* exprEdit = m_main->oExprEdit();
    ASSERT_TRUE(exprEdit);
    EXPECT_TRUE(m_main->ExpressionEditorShown());
    EXPECT_TRUE(m_main->ExpressionLink()->ExpressionEditorOpen());
    EXPECT_FALSE(exprEdit->GetProperty(QStringLiteral("Fields")).toStringList().isEmpty());
    exprEdit->dialog()->plainEditor()->setPlainText(QStringLiteral("=1+2"));
    emit exprEdit->dialog()->checkRequested();
    EXPECT_TRUE(exprEdit->GetProperty(QStringLiteral("Status")).toString().contains(QLatin1Char('3')));
    if (const QString folder = qEnvironmentVariable("TABULON_PICTURES"); !folder.isEmpty())
        exprEdit->dialog()->grab().save(folder + QStringLiteral("/expression-editor.png"));
    emit exprEdit->dialog()->applyRequested();
    engine::ReportControl* box = m_editor->Document().Report()->Controls()->Item(m_editor->TablCtl(textBox)->Tag());
    EXPECT_EQ(box->GetProperty(QStringLiteral("ValueSource")).toString(), QStringLiteral("=1+2"));
    exprEdit->Hide();
}

// Every row the grid shows in centimetres takes a measure typed with that
// unit, in the number format of either language, as it takes the bare
// number; another unit is refused with a message that names the one it
// takes, and the report keeps its value. Typed with real keys, for the
// report's rows and for a control's.
TEST_F(PropertyGridTest, MeasuresTakeTheUnitTheGridShows)
{
    UtilityGlobal::RecordingDialogProvider dialogs;
    const UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    const struct {
        qint16 language;
        QString typed;
        QString bare;       // the same measure as a bare number; empty: refused
        const char* messageId;
    } inputs[] = {
        {1, QStringLiteral("1,5 cm"), QStringLiteral("1,5"), ""},
        {1, QStringLiteral(" 2CM "), QStringLiteral("2"), ""},
        {1, QStringLiteral("2 in"), QString(), "idNoCentimetres"},
        {1, QStringLiteral("cm"), QString(), "idNoNumber"},
        {2, QStringLiteral("1.25 cm"), QStringLiteral("1.25"), ""},
        {2, QStringLiteral("2 mm"), QString(), "idNoCentimetres"},
    };
    int label = -1;
    for (const bool onControl : {false, true}) {
        SCOPED_TRACE(onControl ? "a label's rows" : "the report's rows");
        engine::Report* report = m_editor->Document().Report();
        const auto select = [&] {
            if (onControl)
                selectFirstLabel(label);
            else
                TheProperties().RefreshProperties(false, -1);
        };
        select();
        engine::ReportControl* control = onControl ? report->Controls()->Item(m_editor->TablCtl(label)->Tag()) : nullptr;
        const auto value = [&](const QString& name) { return onControl ? control->GetProperty(name) : report->GetProperty(name); };
        QLineEdit* box = m_main->PropertyGrid()->txtProperty();
        // Typed into a row with real keys; false when the row takes no typing.
        const auto type = [&](const QString& name, const QString& text) {
            select();
            if (!clickGridValue(name) || !box->isVisible())
                return false;
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, text);
            QTest::keyClick(box, Qt::Key_Return);
            QApplication::processEvents();
            return true;
        };
        const auto done = [&] {
            m_main->PropertyGrid()->SetPropertyEditDirty(false);
            m_main->PropertyGrid()->HidePropertyEditors(true);
        };
        QStringList measures;
        FlexGrid* grid = m_main->flxProperties();
        for (int row = 0; row < grid->Rows(); ++row)
            if (grid->TextMatrix(row, 3).endsWith(QLatin1String(" cm")))
                measures << grid->TextMatrix(row, 5);
        int typedRows = 0;
        for (const QString& name : measures) {
            for (const auto& in : inputs) {
                SCOPED_TRACE(name.toStdString() + " <- '" + in.typed.toStdString() + "', language " + std::to_string(in.language));
                m_main->SetLanguage(in.language);
                dialogs.calls.clear();
                const QVariant before = value(name);
                ASSERT_TRUE(before.isValid());
                if (!type(name, in.typed)) {
                    done();
                    break; // a row only shown
                }
                typedRows += &in == &inputs[0] ? 1 : 0;
                const auto told = dialogs.callsOf(QStringLiteral("MessageBox"));
                if (!in.bare.isEmpty()) {
                    EXPECT_TRUE(told.empty()) << told.front().args.value(0).toString().toStdString();
                    const QVariant written = value(name);
                    done();
                    // The bare number is the same measure: nothing more changes.
                    ASSERT_TRUE(type(name, in.bare));
                    EXPECT_TRUE(dialogs.callsOf(QStringLiteral("MessageBox")).empty());
                    EXPECT_EQ(value(name), written);
                } else {
                    ASSERT_EQ(told.size(), 1u);
                    const QString expected = UtilityGlobal::FormatText(foundation::ResText(QLatin1String(in.messageId)),
                                                                       QStringList{foundation::TypedTextForMessage(in.typed)});
                    EXPECT_EQ(told[0].args.value(0).toString(), expected);
                    if (QLatin1String(in.messageId) == QLatin1String("idNoCentimetres"))
                        EXPECT_TRUE(expected.contains(QLatin1String("cm"))) << "names the unit it takes";
                    EXPECT_EQ(value(name), before);
                    EXPECT_EQ(box->text(), in.typed) << "kept to be put right";
                }
                done();
            }
        }
        EXPECT_GE(typedRows, 4) << "left, top, width and height; the margins";
    }
}

// Values the report cannot take, typed into the grid of the running window
// with real keys: the grid tells why, in the program's language, in the box
// the text asks for (a heading for the taken name), and the report keeps
// its value. A
// taken name or a value outside the limits closes the editor, the row
// showing the value it had; a word in a number row stays to be put right.
TEST_F(PropertyGridTest, TypedValuesTheReportCannotTakeAreToldAndChangeNothing)
{
    UtilityGlobal::RecordingDialogProvider dialogs;
    const UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    int label = -1;
    engine::ReportControl* control = selectFirstLabel(label);
    ASSERT_TRUE(control);
    QString takenName;
    for (int i = 1; i <= m_editor->TablCtlUBound() && takenName.isEmpty(); ++i)
        if (i != label && m_editor->TablCtl(i))
            takenName = m_editor->TablCtl(i)->Tag();
    ASSERT_FALSE(takenName.isEmpty());

    const struct {
        const char* what;
        const char* row;
        const char* property; // the engine's name of the row's property
        QString typed;
        Qt::Key leaveBy;
        const char* messageId;
        QStringList arguments;
    } cases[] = {
        {"a taken control name", "NAME", "Name", takenName, Qt::Key_Return, "idCtlNameNotUnique", {}},
        {"a place beyond the limits", "LEFT", "Left", QStringLiteral("200"), Qt::Key_Return, "idValueOutsideLimits",
         {QStringLiteral("0"), QStringLiteral("100")}},
        {"a word in a number row", "LEFT", "Left", QStringLiteral("links"), Qt::Key_Tab, "idNoNumber",
         {foundation::TypedTextForMessage(QStringLiteral("links"))}},
    };
    for (const qint16 language : {1, 2}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", language " + std::to_string(language));
            m_main->SetLanguage(language);
            dialogs.calls.clear();
            selectFirstLabel(label);
            const QVariant before = control->GetProperty(QLatin1String(c.property));
            const QString xmlBefore = control->GetProperty(QStringLiteral("XMLStream")).toString();
            const bool couldUndo = m_editor->Document().CanUndo();
            const int row = rowOf(QLatin1String(c.row));
            ASSERT_GE(row, 0);
            const QString shownBefore = m_main->flxProperties()->TextMatrix(row, 3);

            ASSERT_TRUE(clickGridValue(QLatin1String(c.row)));
            QLineEdit* box = m_main->PropertyGrid()->txtProperty();
            ASSERT_TRUE(box->isVisible());
            ASSERT_TRUE(box->hasFocus());
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, c.typed);
            QTest::keyClick(box, c.leaveBy);
            QApplication::processEvents();

            // The box, its texts in the program's language.
            const QString text = foundation::ResText(QLatin1String(c.messageId));
            ASSERT_FALSE(text.isEmpty());
            const qsizetype tilde = text.indexOf(QLatin1Char('~'));
            if (tilde >= 0) {
                const auto shown = dialogs.callsOf(QStringLiteral("ShowMessage"));
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].args, (QVariantList{text.left(tilde), text.mid(tilde + 1), 48,
                                                       foundation::ProgramFileDescription(), 0, 10, true}));
                EXPECT_TRUE(dialogs.callsOf(QStringLiteral("MessageBox")).empty());
            } else {
                const auto shown = dialogs.callsOf(QStringLiteral("MessageBox"));
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].args, (QVariantList{UtilityGlobal::FormatText(text, c.arguments), 48,
                                                       foundation::ProgramFileDescription()}));
                EXPECT_TRUE(dialogs.callsOf(QStringLiteral("ShowMessage")).empty());
            }

            // The report, its undo history and the grid's row as they were.
            EXPECT_EQ(control->GetProperty(QLatin1String(c.property)), before);
            EXPECT_EQ(control->GetProperty(QStringLiteral("XMLStream")).toString(), xmlBefore);
            EXPECT_EQ(m_editor->Document().CanUndo(), couldUndo);
            EXPECT_EQ(m_main->flxProperties()->TextMatrix(row, 3), shownBefore);
            // The typed text stays in its editor to be put right; Esc gives
            // it up, and opened again the row's editor holds the old value.
            EXPECT_TRUE(box->isVisible());
            EXPECT_EQ(box->text(), c.typed);
            QTest::keyClick(box, Qt::Key_Escape);
            QApplication::processEvents();
            EXPECT_FALSE(box->isVisible());
            ASSERT_TRUE(clickGridValue(QLatin1String(c.row)));
            EXPECT_EQ(m_main->PropertyGrid()->txtProperty()->text(), shownBefore);
            m_main->PropertyGrid()->SetPropertyEditDirty(false);
            m_main->PropertyGrid()->HidePropertyEditors(true);
        }
    }
}

// A double-click on a value cell does what it does on the name: the first
// click opens the in-place editor under the pointer, the second lands on it.
TEST_F(PropertyGridTest, ADoubleClickOnAValueReachesTheGrid)
{
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::DialogProvider* previous = UtilityGlobal::setDialogProvider(&dialogs);
    struct Restore {
        UtilityGlobal::DialogProvider* provider;
        ~Restore() { UtilityGlobal::setDialogProvider(provider); }
    } restore{previous};
    int label = -1;
    engine::ReportControl* control = selectFirstLabel(label);
    ASSERT_TRUE(control);
    // Only a pause for the window to come up: the clicks below reach the
    // grid whether the platform activates it or not.
    static_cast<void>(QTest::qWaitForWindowActive(m_main.get()));
    FlexGrid* grid = m_main->flxProperties();
    const auto doubleClickValue = [&](const char* property) {
        const int row = rowOf(QLatin1String(property));
        if (row < 0)
            return false;
        if (!grid->RowIsVisible(row))
            grid->SetTopRow(row);
        QApplication::processEvents();
        const QPoint at(grid->ColPos(3) / vb::TwipsPerPixel + 12, (grid->RowPos(row) + grid->RowHeight(row) / 2) / vb::TwipsPerPixel);
        const QPoint global = grid->viewport()->mapToGlobal(at);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        // The second click goes to whatever lies there now.
        QWidget* under = QApplication::widgetAt(global);
        if (!under)
            return false;
        QTest::mouseDClick(under, Qt::LeftButton, {}, under->mapFromGlobal(global));
        QApplication::processEvents();
        return true;
    };

    // A list value steps to its next entry.
    const int styleBefore = control->GetProperty(QStringLiteral("BackStyle")).toInt();
    ASSERT_TRUE(doubleClickValue("BACKSTYLE"));
    EXPECT_NE(control->GetProperty(QStringLiteral("BackStyle")).toInt(), styleBefore);
    EXPECT_FALSE(m_main->PropertyGrid()->cboProperty()->isVisible());

    // The caption opens the multi-line editor.
    ASSERT_TRUE(doubleClickValue("CAPTION"));
    EXPECT_EQ(dialogs.callsOf(QStringLiteral("EditText")).size(), 1u);
}

// Another tab of the panel chosen with the mouse closes the grid's in-place
// editor: it would stand over whatever the new page shows.
TEST_F(PropertyGridTest, ChoosingAnotherPanelTabClosesTheInPlaceEditor)
{
    int label = -1;
    ASSERT_TRUE(selectFirstLabel(label));
    m_main->flxProperties()->SetRow(rowOf(QStringLiteral("CAPTION")));
    m_main->PropertyGrid()->ShowPropertyEditor(true, true);
    QApplication::processEvents();
    ASSERT_TRUE(m_main->PropertyGrid()->txtProperty()->isVisible());
    QTabBar* strip = m_main->sidePanel()->tbsProps();
    int other = -1;
    for (int i = 0; i < strip->count() && other < 0; ++i)
        if (i != strip->currentIndex() && strip->isTabVisible(i) && strip->isTabEnabled(i))
            other = i;
    ASSERT_GE(other, 0);
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(other).center());
    QApplication::processEvents();
    EXPECT_FALSE(m_main->PropertyGrid()->txtProperty()->isVisible());
}

// The sample's customer sub-report in the report footer, linked through the
// grid to the customer: the preview shows the last customer's row there.
TEST_F(PropertyGridTest, ALinkedSubReportInTheFooterShowsTheCurrentRecord)
{
    const int subReport = firstControlOfType(112);
    ASSERT_GT(subReport, 0);
    m_editor->Tools().Selection().SelectControls(false, subReport);
    TheProperties().RefreshProperties(false, -1);
    TheProperties().SetProperties(QStringLiteral("LinkMasterFields"), QStringLiteral("customer"));
    TheProperties().SetProperties(QStringLiteral("LinkChildFields"), QStringLiteral("name"));
    m_editor->SetPreviewVisible(true);
    QTest::qWait(300);
    engine::ReportRenderer& pages = m_editor->Document().Report()->renderer();
    QStringList names;
    for (int p = 1; p <= pages.pageCount(); ++p)
        for (const engine::DrawItem& item : pages.page(p).items)
            if (item.kind == engine::DrawItem::Kind::Text && item.control && item.control->name() == QLatin1String("Name"))
                names << item.text;
    EXPECT_EQ(names.size(), 1);
}
