// The selection commands: the stacking order in the design view and the
// engine, the font boxes, edit in preview, the grid switch and the change
// of control type.

#include "MainWindowFixture.h"

#include "editor/designer/DesignSurface.h"

#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcToolbar.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "editor/design/DesignControlLayer.h"
#include "editor/design/SectionControl.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/properties/TablProperties.h"

#include <QApplication>
#include <QTest>

namespace {

class SelectionCommandsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_editor = openSample();
        ASSERT_TRUE(m_editor);
    }
    void run(const QString& key, const QString& tagText = QString())
    {
        bool checked = false;
        bool cancel = false;
        QString tag = tagText;
        m_main->ExecuteCommand(key, checked, cancel, tag);
    }
    QList<int> ofBand(int band) const
    {
        QList<int> indices;
        for (int i = 1; i <= m_editor->TablCtlUBound(); ++i)
            if (TablControl* c = m_editor->TablCtl(i); c && c->SectionType() == band)
                indices << i;
        return indices;
    }
    int bandWithTwo() const
    {
        for (int band = 0; band < 26; ++band)
            if (ofBand(band).size() >= 3)
                return band;
        return -1;
    }
    void select(const QList<int>& indices)
    {
        m_editor->Tools().Selection().SelectControls(false, -1);
        for (int i : indices)
            m_editor->TablCtl(i)->setSelected(true);
    }
    // The design stack of one band's parent from the back: "band" or the
    // control's name.
    QStringList designStack(int band) const
    {
        SectionControl* section = m_editor->TablSectionCtrl(band);
        QStringList stack;
        // The controls lie on their layer, above the bands.
        const DesignControlLayer* layer = DesignControlLayer::existing(section->parentWidget());
        const QObjectList& children = section->parentWidget()->children();
        if (!layer || children.indexOf(section) > children.indexOf(layer))
            return {QStringLiteral("no layer above the band")};
        stack << QStringLiteral("band");
        for (TablControl* c : layer->stack())
            if (c->isVisible() && c->SectionType() == band)
                stack << c->Tag();
        return stack;
    }
    // The engine's order of the same controls, from the back.
    QStringList engineStack(int band) const
    {
        QStringList stack;
        for (engine::ReportControl* c : *m_editor->Document().Report()->Controls())
            if (c->GetProperty("SectionType").toInt() == band)
                stack << c->GetProperty("Name").toString();
        return stack;
    }

    frmReportEditor* m_editor = nullptr;
};

TEST_F(SelectionCommandsTest, StackingOrderInDesignAndEngine)
{
    const int band = bandWithTwo();
    ASSERT_GE(band, 0);
    const QList<int> controls = ofBand(band);
    const QString first = m_editor->TablCtl(controls[0])->Tag();
    const QString second = m_editor->TablCtl(controls[1])->Tag();
    // The controls move in index order, whichever joined the selection first.
    for (const QList<int>& joined : {QList<int>{controls[0], controls[1]}, QList<int>{controls[1], controls[0]}}) {
        SCOPED_TRACE(joined.first() == controls[0] ? "joined in index order" : "joined the other way round");
        select(joined);
        run(QStringLiteral("ZORDER1"), QStringLiteral("1"));
        QStringList stack = designStack(band);
        ASSERT_GE(stack.size(), 4);
        EXPECT_EQ(stack.mid(0, 3), (QStringList{QStringLiteral("band"), second, first}));
        EXPECT_EQ(stack.mid(1), engineStack(band));

        run(QStringLiteral("ZORDER0"), QStringLiteral("0"));
        stack = designStack(band);
        EXPECT_EQ(stack.first(), QStringLiteral("band"));
        EXPECT_EQ(stack.mid(stack.size() - 2), (QStringList{first, second}));
        EXPECT_EQ(stack.mid(1), engineStack(band));
    }
}

// Bring to front and send to back are each one step of the report's
// history: the listeners hear of them, and Ctrl+Z takes back the new order
// in engine and design view, not the edit made before; Ctrl+Y brings it again.
TEST_F(SelectionCommandsTest, StackingOrderIsOneUndoStep)
{
    m_main->activateWindow();
    (void)QTest::qWaitForWindowActive(m_main.get());
    settle();
    const int band = bandWithTwo();
    ASSERT_GE(band, 0);
    const QList<int> controls = ofBand(band);
    m_editor->Document().InitNewUndoGroup();
    m_editor->Document().SetProperties(QStringLiteral("Description"), QStringLiteral("before"));
    const QStringList original = engineStack(band);
    ASSERT_EQ(designStack(band).mid(1), original);
    int notices = 0;
    QObject::connect(&m_editor->Document(), &ReportDocument::Edited, [&](const ReportChange& change) {
        notices += change.properties.contains(QStringLiteral("ZORDER")) ? 1 : 0;
    });
    const auto key = [&](Qt::Key code) {
        m_editor->picReport()->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), code, Qt::ControlModifier);
        QApplication::processEvents();
    };
    for (const char* position : {"1", "0"}) {
        SCOPED_TRACE(position);
        notices = 0;
        select({controls[0], controls[1]});
        run(QStringLiteral("ZORDER") + QLatin1String(position), QLatin1String(position));
        const QStringList moved = engineStack(band);
        ASSERT_NE(moved, original);
        EXPECT_EQ(notices, 1);
        key(Qt::Key_Z);
        EXPECT_EQ(engineStack(band), original);
        EXPECT_EQ(designStack(band).mid(1), original);
        EXPECT_EQ(m_editor->Document().Report()->GetProperty(QStringLiteral("Description")).toString(),
                  QStringLiteral("before"));
        key(Qt::Key_Y);
        EXPECT_EQ(engineStack(band), moved);
        EXPECT_EQ(designStack(band).mid(1), moved);
        key(Qt::Key_Z);
    }
}

TEST_F(SelectionCommandsTest, FontBoxesWriteOnceThroughTheSelection)
{
    // The window's activation has filled the grid by the time a user
    // chooses; the property model then starts empty, so that no refresh
    // still pending decides which way the choice is written.
    settle();
    m_main->PropertyModel().Clear();
    const int label = firstControlOfType(*m_editor, 100);
    ASSERT_GT(label, 0);
    m_editor->Tools().Selection().SelectControls(false, label);
    m_main->UpdateCommandState();
    engine::ReportControl* control = m_editor->Document().Report()->Controls()->Item(m_editor->TablCtl(label)->Tag());
    zcCombo* names = m_main->cboFontName();
    ASSERT_GE(names->count(), 2);
    const QString chosen = names->itemText(0);
    const QString typed = names->itemText(1);

    // Without FONTNAME in the property model a list choice goes straight to
    // the selected controls' "FontName", once (one record); leaving the box
    // then writes nothing.
    names->setCurrentText(chosen);
    emit names->Click();
    EXPECT_EQ(control->GetProperty("FontName").toString(), chosen);
    const int group = m_editor->Document().Undo().CurrentGroup();
    const int records = m_editor->Document().Undo().RecordCount(group);
    EXPECT_EQ(records, 1);
    emit names->LostFocus();
    EXPECT_EQ(m_editor->Document().Undo().CurrentGroup(), group);
    EXPECT_EQ(m_editor->Document().Undo().RecordCount(group), records);
    EXPECT_EQ(m_main->SavedFontName(), chosen);

    // Without FONTNAME in the property model a typed name is not written;
    // with it, the name goes through the model as the box loses the focus.
    emit names->GotFocus();
    names->setCurrentText(typed);
    emit names->LostFocus();
    EXPECT_EQ(control->GetProperty("FontName").toString(), chosen);
    m_main->PropertyModel().RefreshProperties(false, -1);
    ASSERT_TRUE(m_main->PropertyModel().IsProperty(QStringLiteral("FONTNAME")));
    names->setCurrentText(chosen);
    emit names->GotFocus();
    names->setCurrentText(typed);
    emit names->LostFocus();
    EXPECT_EQ(control->GetProperty("FontName").toString(), typed);

    // The size box alike.
    zcCombo* sizes = static_cast<zcCombo*>(m_main->cboFontSize());
    sizes->setCurrentText(QStringLiteral("14"));
    emit sizes->Click();
    EXPECT_EQ(control->GetProperty("FontSize").toInt(), 14);
    EXPECT_EQ(m_main->SavedFontSize(), 14);
}

TEST_F(SelectionCommandsTest, EditInPreviewTwiceRestoresReportCheckAndButton)
{
    engine::Report* report = m_editor->Document().Report();
    const bool report0 = report->GetProperty("EditInPreview").toBool();
    MenuItem& item = m_main->mnuMain()->Item(QStringLiteral("EDIT|EDITPREVIEW"));
    ToolbarButton& button = m_main->tlbMain(0)->Buttons().Item(QStringLiteral("EDITPREVIEW"));
    run(QStringLiteral("EDITPREVIEW"));
    EXPECT_EQ(report->GetProperty("EditInPreview").toBool(), !report0);
    EXPECT_EQ(item.Checked(), !report0);
    EXPECT_EQ(button.Value(), report0 ? 2 : 1);
    run(QStringLiteral("EDITPREVIEW"));
    EXPECT_EQ(report->GetProperty("EditInPreview").toBool(), report0);
    EXPECT_EQ(item.Checked(), report0);
    EXPECT_EQ(button.Value(), report0 ? 1 : 2);
}

TEST_F(SelectionCommandsTest, GridSwitchAndAlignToGrid)
{
    MenuItem& item = m_main->mnuMain()->Item(QStringLiteral("EDIT|SHOWGRID"));
    const bool shown = item.Checked();
    run(QStringLiteral("SHOWGRID"));
    EXPECT_EQ(item.Checked(), !shown);
    EXPECT_EQ(m_editor->IsGridShown(), !shown);
    run(QStringLiteral("SHOWGRID"));
    EXPECT_EQ(m_editor->IsGridShown(), shown);
    const bool align = m_editor->Document().Report()->GetProperty("AlignToGrid").toBool();
    run(QStringLiteral("ALIGNTOGRID"));
    EXPECT_EQ(m_editor->Document().Report()->GetProperty("AlignToGrid").toBool(), !align);
}

TEST_F(SelectionCommandsTest, TypeChangeRecordsIntoTheCurrentGroup)
{
    const int label = firstControlOfType(*m_editor, 100);
    ASSERT_GT(label, 0);
    m_editor->Tools().Selection().SelectControls(false, label);
    const QString name = m_editor->TablCtl(label)->Tag();
    engine::ReportControl* control = m_editor->Document().Report()->Controls()->Item(name);
    const QVariant left = control->GetProperty("Left");
    m_editor->Document().InitNewUndoGroup();
    m_editor->Document().SetControlProps(QStringLiteral("Left"), false, QString(), left.toInt() + 57);
    const int group = m_editor->Document().Undo().CurrentGroup();
    run(QStringLiteral("CHANGETO_109"), QStringLiteral("109"));
    control = m_editor->Document().Report()->Controls()->Item(name);
    EXPECT_EQ(control->GetProperty("ControlType").toInt(), 109);
    EXPECT_EQ(m_editor->Document().Undo().CurrentGroup(), group);
    // One undo takes back the move and the change together.
    run(QStringLiteral("UNDO"));
    control = m_editor->Document().Report()->Controls()->Item(name);
    EXPECT_EQ(control->GetProperty("ControlType").toInt(), 100);
    EXPECT_EQ(control->GetProperty("Left"), left);
}

TEST_F(SelectionCommandsTest, SelectAllSelectsEveryControlOfTheView)
{
    m_editor->Tools().Selection().SelectControls(false, -1);
    run(QStringLiteral("SELECTALL"));
    EXPECT_EQ(m_editor->SelCount(), m_editor->ControlCount());
}

} // namespace
