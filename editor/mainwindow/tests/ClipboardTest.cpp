// The clipboard commands: the editor's clipboard text byte for byte, copy
// and paste between bands and report windows with one undo step, what
// another program's clipboard becomes, hostile texts, and the text boxes.

#include "MainWindowFixture.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportPicture.h"
#include "common/engine/ReportXml.h"
#include "common/controls/ColorInput.h"
#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcToolbar.h"
#include "common/engine/ReportRenderer.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignControlLayer.h"
#include "editor/design/SectionControl.h"
#include "editor/designer/DesignSurface.h"
#include "common/controls/TreeView.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/sidepanel/StructureControl.h"
#include "editor/propertygrid/PropertyGridView.h"
#include "editor/sidepanel/SidePanel.h"

#include "editor/shell/Globals.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QFile>
#include <QSet>
#include <QTest>

#include <functional>

namespace {

class ClipboardTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_editor = openSample();
        ASSERT_TRUE(m_editor);
        QApplication::clipboard()->clear();
    }
    void run(const QString& key)
    {
        bool checked = false;
        bool cancel = false;
        QString tag;
        m_main->ExecuteCommand(key, checked, cancel, tag);
    }
    // Selects the design controls of the indices alone, no band.
    static void select(frmReportEditor& editor, const QList<int>& indices)
    {
        editor.Tools().Selection().SelectSectionBand(false, -1);
        editor.Tools().Selection().SelectControls(false, -1);
        for (int i : indices)
            editor.TablCtl(i)->setSelected(true);
    }
    static QList<int> selected(frmReportEditor& editor)
    {
        QList<int> indices;
        for (int i = 1; i <= editor.TablCtlUBound(); ++i)
            if (TablControl* c = editor.TablCtl(i); c && c->Selected())
                indices << i;
        return indices;
    }
    static engine::ReportControl* engineOf(frmReportEditor& editor, int index)
    {
        return editor.Document().Report()->Controls()->Item(editor.TablCtl(index)->Tag());
    }
    static int count(frmReportEditor& editor) { return editor.Document().Report()->Controls()->Count(); }
    // Three controls of one band.
    QList<int> threeOfOneBand()
    {
        QMap<int, QList<int>> byBand;
        for (int i = 1; i <= m_editor->TablCtlUBound(); ++i)
            if (TablControl* c = m_editor->TablCtl(i))
                byBand[c->SectionType()] << i;
        for (const QList<int>& indices : byBand)
            if (indices.size() >= 3)
                return indices.mid(0, 3);
        return {};
    }
    void setClipboard(const QString& text, const QString& rtf = QString(), const QImage& picture = QImage(), bool withPicture = false)
    {
        auto* data = new QMimeData;
        if (!text.isNull())
            data->setText(text);
        if (!rtf.isNull())
            data->setData(QStringLiteral("text/rtf"), rtf.toUtf8());
        if (withPicture)
            data->setImageData(picture);
        QApplication::clipboard()->setMimeData(data);
    }

    // A click on a menu of the menu bar, then on one of its items.
    void chooseFromMenu(const QString& menuKey, const QString& itemKey)
    {
        cZCMenuBar* bar = m_main->mnuMain();
        MenuItem& menu = bar->Item(menuKey);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu.Action()).center());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.Menu()));
        QAction* item = bar->Item(menuKey + QLatin1Char('|') + itemKey).Action();
        ASSERT_TRUE(item->isEnabled());
        QTest::mouseClick(menu.Menu(), Qt::LeftButton, {}, menu.Menu()->actionGeometry(item).center());
        QApplication::processEvents();
        ASSERT_FALSE(menu.Menu()->isVisible());
    }

    frmReportEditor* m_editor = nullptr;
    UtilityGlobal::RecordingDialogProvider m_dialogs;
    UtilityGlobal::ScopedDialogProvider m_scope{&m_dialogs};
};

TEST_F(ClipboardTest, CopiedTextByteForByte)
{
    const QList<int> three = threeOfOneBand();
    ASSERT_EQ(three.size(), 3);
    select(*m_editor, {});
    run(QStringLiteral("COPY"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("<tabulonclipboard>\n</tabulonclipboard>"));

    const int image = firstControlOfType(*m_editor, 103);
    const int one = image > 0 ? image : three[0];
    select(*m_editor, {one});
    run(QStringLiteral("COPY"));
    const QString stream = engineOf(*m_editor, one)->GetProperty(QStringLiteral("XMLStream")).toString();
    EXPECT_EQ(QApplication::clipboard()->text(), "<tabulonclipboard>\n" + stream + "\n</tabulonclipboard>");
    EXPECT_EQ(QApplication::clipboard()->mimeData()->hasImage(), !engineOf(*m_editor, one)->Image().isNull());
    if (image > 0) {
        // Other programs get a picture larger than its box whole, not the
        // part the box shows.
        QImage large(2000, 1500, QImage::Format_ARGB32);
        large.fill(Qt::darkCyan);
        engineOf(*m_editor, one)->SetImage(large);
        ASSERT_LT(engineOf(*m_editor, one)->Image().width(), large.width());
        run(QStringLiteral("COPY"));
        EXPECT_EQ(QApplication::clipboard()->image().size(), large.size());
    }

    select(*m_editor, {three[2], three[0], three[1]});
    run(QStringLiteral("COPY"));
    QString expected = QStringLiteral("<tabulonclipboard>");
    for (int i : three)
        expected += "\n" + engineOf(*m_editor, i)->GetProperty(QStringLiteral("XMLStream")).toString();
    EXPECT_EQ(QApplication::clipboard()->text(), expected + "\n</tabulonclipboard>");
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasImage());
}

TEST_F(ClipboardTest, CopyAndPasteInTheSameAndAnotherBand)
{
    const QList<int> three = threeOfOneBand();
    ASSERT_EQ(three.size(), 3);
    const int band = m_editor->TablCtl(three[0])->SectionType();
    QList<engine::ReportControl*> sources;
    for (int i : three)
        sources << engineOf(*m_editor, i);
    select(*m_editor, three);
    run(QStringLiteral("COPY"));
    const int before = count(*m_editor);

    // No band selected, as at the copy: each in its own band, over its source.
    run(QStringLiteral("PASTE"));
    ASSERT_EQ(count(*m_editor), before + 3);
    QList<int> pasted = selected(*m_editor);
    ASSERT_EQ(pasted.size(), 3);
    for (int k = 0; k < 3; ++k) {
        engine::ReportControl* copy = engineOf(*m_editor, pasted[k]);
        EXPECT_NE(copy->GetProperty("Name"), sources[k]->GetProperty("Name"));
        for (const char* p : {"Left", "Top", "SectionType", "ControlType"})
            EXPECT_EQ(copy->GetProperty(p), sources[k]->GetProperty(p)) << p;
    }
    // One undo takes all three away and nothing before.
    run(QStringLiteral("UNDO"));
    EXPECT_EQ(count(*m_editor), before);

    // Another band: every control goes there at its own Left and Top.
    int other = -1;
    for (int i = 1; i <= m_editor->TablCtlUBound() && other < 0; ++i)
        if (TablControl* c = m_editor->TablCtl(i); c && c->SectionType() != band)
            other = c->SectionType();
    ASSERT_GE(other, 0);
    m_editor->Tools().Selection().SelectControls(false, -1);
    m_editor->Tools().Selection().SelectSectionBand(false, other);
    ASSERT_EQ(m_editor->SelectedSection(), other);
    run(QStringLiteral("PASTE"));
    ASSERT_EQ(count(*m_editor), before + 3);
    pasted = selected(*m_editor);
    ASSERT_EQ(pasted.size(), 3);
    for (int k = 0; k < 3; ++k) {
        engine::ReportControl* copy = engineOf(*m_editor, pasted[k]);
        EXPECT_EQ(copy->GetProperty("SectionType").toInt(), other);
        EXPECT_EQ(copy->GetProperty("Left"), sources[k]->GetProperty("Left"));
        EXPECT_EQ(copy->GetProperty("Top"), sources[k]->GetProperty("Top"));
    }
}

TEST_F(ClipboardTest, PasteIntoAnotherReportKeepsFreeNamesAndFitsTheWidth)
{
    const QList<int> three = threeOfOneBand();
    ASSERT_EQ(three.size(), 3);
    engine::ReportControl* wide = engineOf(*m_editor, three[1]);
    wide->SetProperty("Width", m_editor->Document().Report()->ReportWidth() + 500);
    select(*m_editor, three);
    run(QStringLiteral("COPY"));
    QStringList names;
    for (int i : three)
        names << engineOf(*m_editor, i)->GetProperty("Name").toString();

    run(QStringLiteral("NEW"));
    frmReportEditor* target = m_main->ActiveReportEditor();
    ASSERT_TRUE(target && target != m_editor);
    const int before = count(*target);
    run(QStringLiteral("PASTE"));
    ASSERT_EQ(count(*target), before + 3);
    const QList<int> pasted = selected(*target);
    ASSERT_EQ(pasted.size(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(engineOf(*target, pasted[k])->GetProperty("Name").toString(), names[k]);
    EXPECT_EQ(target->Document().Report()->Controls()->Item(names[1])->GetProperty("Left").toInt(), 0);
    // Undone and redone as one step.
    run(QStringLiteral("UNDO"));
    EXPECT_EQ(count(*target), before);
    run(QStringLiteral("REDO"));
    EXPECT_EQ(count(*target), before + 3);
    for (const QString& name : names)
        EXPECT_TRUE(target->Document().Report()->Controls()->Item(name)) << name.toStdString();
}

TEST_F(ClipboardTest, OtherProgramsClipboardBecomesOneControl)
{
    const int band = m_editor->TablCtl(firstControlOfType(*m_editor, 100))->SectionType();
    const qint32 reportWidth = m_editor->Document().Report()->ReportWidth();
    // Twice the report width at 96 dpi, 200 pixels high.
    QImage wide(int(reportWidth * 2 * 96 / 1440), 200, QImage::Format_RGB32);
    wide.fill(Qt::red);
    wide.setDotsPerMeterX(3780);
    wide.setDotsPerMeterY(3780);
    const QString own = QStringLiteral("<tabulonclipboard>\n</tabulonclipboard>\n");
    const struct {
        const char* what;
        QString text, rtf;
        QImage picture;
        bool withPicture;
        int type; // 0: nothing added
    } cases[] = {
        {"rich text", "plain", "{\\rtf1 rich}", {}, false, 161},
        {"own format with LF", own, {}, {}, false, 100},
        {"plain text", "hello", {}, {}, false, 100},
        {"wide picture", {}, {}, wide, true, 103},
        {"zero-size picture", {}, {}, QImage(0, 10, QImage::Format_RGB32), true, 0},
        {"nothing", {}, {}, {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setClipboard(c.text, c.rtf, c.picture, c.withPicture);
        m_editor->Tools().Selection().SelectControls(false, -1);
        m_editor->Tools().Selection().SelectSectionBand(false, band);
        const int before = count(*m_editor);
        run(QStringLiteral("PASTE"));
        if (c.type == 0) {
            EXPECT_EQ(count(*m_editor), before);
            continue;
        }
        ASSERT_EQ(count(*m_editor), before + 1);
        const QList<int> pasted = selected(*m_editor);
        ASSERT_EQ(pasted.size(), 1);
        engine::ReportControl* control = engineOf(*m_editor, pasted[0]);
        EXPECT_EQ(control->GetProperty("ControlType").toInt(), c.type);
        EXPECT_EQ(control->GetProperty("SectionType").toInt(), band);
        if (c.type == 100) {
            EXPECT_EQ(control->GetProperty("Caption").toString(), c.text);
        }
        if (c.type == 161) {
            EXPECT_EQ(control->GetProperty("ValueSource").toString(), c.rtf);
        }
        if (c.type == 103) {
            EXPECT_EQ(control->GetProperty("Left").toInt(), 0);
            EXPECT_EQ(control->GetProperty("Width").toInt(), reportWidth);
            EXPECT_NEAR(control->GetProperty("Height").toDouble(), 200 * 1440 / 96 / 2.0, 60);
        }
        // Each paste is its own undo step.
        run(QStringLiteral("UNDO"));
        EXPECT_EQ(count(*m_editor), before);
    }
}

// A control chosen in the structure tree leaves no band selected: a text or
// a picture from another program then has nowhere to go. The toolbar's
// button and the Edit menu's item both offer no paste, and the command run
// all the same adds nothing and keeps the control selected, whatever it is.
TEST_F(ClipboardTest, PasteWithNoBandKeepsTheSelection)
{
    bool add = true, force = false, replace = false;
    m_main->SetPanelPages(32, add, force, replace);
    settle();
    StructureControl* structure = m_main->sidePanel()->stcControls();
    TreeView* tree = structure->tvwStruct(structure->CurrentTreeIndex());
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const struct {
        const char* what;
        QString text;
        QImage picture;
        bool withPicture;
    } clipboards[] = {
        {"plain text", QStringLiteral("hello"), {}, false},
        {"picture", {}, picture, true},
    };
    for (int type : {100, 109, 103}) {
        const int index = firstControlOfType(*m_editor, type);
        if (index < 0)
            continue;
        const QString name = m_editor->TablCtl(index)->Tag();
        for (const auto& c : clipboards) {
            SCOPED_TRACE(QStringLiteral("%1 with a control of type %2 selected").arg(QLatin1String(c.what)).arg(type).toStdString());
            Node* node = tree->Nodes().Find(name);
            ASSERT_TRUE(node);
            node->EnsureVisible();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
            QApplication::processEvents();
            ASSERT_EQ(selected(*m_editor), QList<int>{index});
            ASSERT_EQ(m_editor->SelectedSection(), -1);
            setClipboard(c.text, {}, c.picture, c.withPicture);
            const int before = count(*m_editor);
            m_main->UpdateCommandState();
            ToolbarButton& paste = m_main->tlbMain(0)->Buttons().Item(QStringLiteral("PASTE"));
            EXPECT_FALSE(paste.Enabled());
            EXPECT_FALSE(m_main->mnuMain()->Item(QStringLiteral("EDIT|PASTE")).Enabled());
            run(QStringLiteral("PASTE"));
            QApplication::processEvents();
            EXPECT_EQ(count(*m_editor), before);
            EXPECT_EQ(selected(*m_editor), QList<int>{index});
            EXPECT_EQ(m_main->sidePanel()->stcControls()->CurrentKey(), name);
        }
    }
}

// A text or a picture of another program beyond what a report keeps (the
// text of a control in a file, the pixels of a picture the editor decodes)
// is refused with a message naming the bound; a picture at the bound is
// pasted.
TEST_F(ClipboardTest, TextsAndPicturesBeyondTheirBoundAreRefusedSayingSo)
{
    const int band = m_editor->TablCtl(firstControlOfType(*m_editor, 100))->SectionType();
    const qint64 budget = engine::PictureDecoder::pixelBudget();
    engine::PictureDecoder::setPixelBudget(100000);
    const qint64 pixels = engine::PictureDecoder::largestPicture();
    ASSERT_EQ(pixels, 100000);
    const qsizetype bytes = engine::MaxAttributeBytes;
    const auto mono = [](int width, int height) {
        QImage picture(width, height, QImage::Format_Mono);
        picture.fill(1);
        return picture;
    };
    const struct {
        const char* what;
        QString text, rtf;
        QImage picture;
        bool withPicture;
        qint64 bound; // 0: pasted
    } cases[] = {
        {"a picture at the bound", {}, {}, mono(100, 1000), true, 0},
        {"a picture beyond the bound", {}, {}, mono(1001, 100), true, pixels},
        {"a text beyond the bound", QString(bytes + 1, QLatin1Char('x')), {}, {}, false, bytes},
        {"umlauts beyond the bound in bytes", QString(bytes / 2 + 1, QChar(0xE4)), {}, {}, false, bytes},
        {"rich text beyond the bound", QStringLiteral("plain"), QStringLiteral("{\\rtf1 ") + QString(bytes, QLatin1Char('x')) + QLatin1Char('}'), {}, false, bytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setClipboard(c.text, c.rtf, c.picture, c.withPicture);
        m_editor->Tools().Selection().SelectControls(false, -1);
        m_editor->Tools().Selection().SelectSectionBand(false, band);
        const int before = count(*m_editor);
        m_dialogs.calls.clear();
        run(QStringLiteral("PASTE"));
        const auto boxes = m_dialogs.callsOf(QStringLiteral("MessageBox"));
        if (c.bound == 0) {
            EXPECT_EQ(count(*m_editor), before + 1);
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        EXPECT_EQ(count(*m_editor), before);
        ASSERT_EQ(boxes.size(), 1u);
        const QString message = boxes.front().args.value(0).toString();
        EXPECT_TRUE(message.contains(QString::number(c.bound))) << message.toStdString();
    }
    engine::PictureDecoder::setPixelBudget(budget);
}

TEST_F(ClipboardTest, HostileTextsAddNothing)
{
    const QString big = "<tabulonclipboard><control controltype=\"100\" sectiontype=\"3\" name=\"Big\" caption=\""
        + QString(10 * 1024 * 1024, QLatin1Char('x')) + "\"/></tabulonclipboard>";
    const QString texts[] = {
        "<tabulonclipboard><control controltype=\"100\"</tabulonclipboard>",
        "<tabulonclipboard></tabulonclipboard><other></tabulonclipboard>",
        "<tabulonclipboard><nocontrol/></tabulonclipboard>",
        "<tabulonclipboard><control controltype=\"999\" sectiontype=\"3\" name=\"X1\"/></tabulonclipboard>",
        "<tabulonclipboard><control controltype=\"100\" sectiontype=\"40\" name=\"X2\"/></tabulonclipboard>",
        // A position that is no number once left a control the window and
        // the undo history knew nothing of.
        "<tabulonclipboard><control controltype=\"109\" sectiontype=\"5\" name=\"X3\" left=\"JJ99999\" "
        "width=\"2000\"/></tabulonclipboard>",
        big,
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(80).toStdString());
        setClipboard(text);
        select(*m_editor, {1});
        const int before = count(*m_editor);
        run(QStringLiteral("PASTE"));
        EXPECT_EQ(count(*m_editor), before);
        EXPECT_TRUE(selected(*m_editor).isEmpty());
    }
}

TEST_F(ClipboardTest, DeleteRemovesTheSelectionAsOneUndoStep)
{
    const QList<int> three = threeOfOneBand();
    ASSERT_EQ(three.size(), 3);
    QStringList names;
    for (int i : three)
        names << engineOf(*m_editor, i)->GetProperty("Name").toString();
    select(*m_editor, three);
    setClipboard(QStringLiteral("kept"));
    const int before = count(*m_editor);
    run(QStringLiteral("DELETE"));
    EXPECT_EQ(count(*m_editor), before - 3);
    for (int i : three)
        EXPECT_FALSE(m_editor->TablCtl(i));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    run(QStringLiteral("UNDO"));
    EXPECT_EQ(count(*m_editor), before);
    for (const QString& name : names)
        EXPECT_TRUE(m_editor->Document().Report()->Controls()->Item(name));
}

// Undoing a delete puts every control back at its place in the drawing
// order: the group header's frame lies under its text boxes again in the
// design view and in the preview, and a delete of every control and its
// undo save the document as it was.
TEST_F(ClipboardTest, UndoOfADeleteRestoresTheDrawingOrder)
{
    m_main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_main.get()));
    engine::Report* report = m_editor->Document().Report();
    const auto order = [&] {
        QStringList names;
        for (const engine::ReportControl* c : *report->Controls())
            names << c->name();
        return names;
    };
    const QStringList before = order();
    const auto key = [](Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, code, modifiers);
        QApplication::processEvents();
    };

    // The frame, clicked between the customer and the city.
    const SectionControl* header = m_editor->TablSectionCtrl(2);
    ASSERT_TRUE(header);
    const int x = 5200;
    const int y = int(header->ExternalTopOfSection()) + 40;
    ASSERT_EQ(m_editor->ControlAtPoint(x, y, 2), QStringLiteral("KundeRahmen"));
    const QPoint global = m_editor->picReport()->mapToGlobal(QPoint(x / 15, y / 15));
    QWidget* frame = QApplication::widgetAt(global);
    ASSERT_TRUE(frame);
    const int frameIndex =
        m_editor->Document().DesignLink(*report->Controls()->Item(QStringLiteral("KundeRahmen")));
    m_editor->Tools().Selection().SelectControls(false, frameIndex);
    m_editor->picReport()->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(m_editor->SelCount(), 1);
    key(Qt::Key_Delete);
    ASSERT_FALSE(report->Controls()->Item(QStringLiteral("KundeRahmen")));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(order(), before);

    // The design view stacks the frame under the text boxes.
    const auto designOf = [&](const char* name) {
        return m_editor->TablCtl(m_editor->Document().DesignLink(*report->Controls()->Item(QLatin1String(name))));
    };
    TablControl* restored = designOf("KundeRahmen");
    ASSERT_TRUE(restored);
    const DesignControlLayer* layer = DesignControlLayer::existing(restored->parentWidget());
    ASSERT_TRUE(layer);
    const std::vector<TablControl*> stack = layer->stack();
    const auto placeOf = [&stack](const TablControl* c) { return std::find(stack.begin(), stack.end(), c) - stack.begin(); };
    for (const char* text : {"Kunde", "Ort"})
        EXPECT_LT(placeOf(restored), placeOf(designOf(text))) << text;
    // The preview draws the names over the frame.
    const std::vector<engine::DrawItem> items = report->renderer(true).page(1).items;
    const auto firstOf = [&](const char* name) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].control && items[i].control->name() == QLatin1String(name))
                return int(i);
        return -1;
    };
    ASSERT_GE(firstOf("KundeRahmen"), 0);
    EXPECT_LT(firstOf("KundeRahmen"), firstOf("Kunde"));
    EXPECT_LT(firstOf("KundeRahmen"), firstOf("Ort"));

    // Every control deleted and brought back: the same document.
    const QString saved = m_dir.filePath(QStringLiteral("before.tlp"));
    const QString again = m_dir.filePath(QStringLiteral("after.tlp"));
    ASSERT_TRUE(report->Save(saved));
    m_editor->picReport()->setFocus();
    key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(m_editor->SelCount(), before.size());
    key(Qt::Key_Delete);
    ASSERT_EQ(report->Controls()->Count(), 0);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(order(), before);
    ASSERT_TRUE(report->Save(again));
    QFile one(saved);
    QFile two(again);
    ASSERT_TRUE(one.open(QIODevice::ReadOnly) && two.open(QIODevice::ReadOnly));
    EXPECT_EQ(one.readAll(), two.readAll());
}

// An undo of a delete puts the controls back where they stood, whichever
// were taken: the report's drawing order (the order its file keeps) is the
// one before the delete and the design view stacks its controls in it; a
// redo takes them again and a second undo brings them back alike.
TEST_F(ClipboardTest, UndoOfADeleteRestoresTheOrderOfAnySelection)
{
    engine::Report* report = m_editor->Document().Report();
    const auto order = [&] {
        QStringList names;
        for (const engine::ReportControl* c : *report->Controls())
            names << c->name();
        return names;
    };
    // Each design container's controls from the back, against the
    // report's order of the same controls.
    const auto stackedAsDrawn = [&]() -> ::testing::AssertionResult {
        QHash<QString, QObject*> containerOf;
        QSet<QObject*> shown; // the design controls, not the hidden template
        for (int i = 1; i <= m_editor->TablCtlUBound(); ++i)
            if (TablControl* c = m_editor->TablCtl(i)) {
                containerOf.insert(c->Tag(), c->parentWidget());
                shown.insert(c);
            }
        QHash<QObject*, QStringList> drawn;
        for (const QString& name : order())
            drawn[containerOf.value(name)] << name;
        for (auto it = drawn.cbegin(); it != drawn.cend(); ++it) {
            QStringList stack;
            if (const DesignControlLayer* layer = DesignControlLayer::existing(static_cast<QWidget*>(it.key())))
                for (TablControl* c : layer->stack())
                    if (shown.contains(c))
                        stack << c->Tag();
            if (stack != it.value())
                return ::testing::AssertionFailure() << "stacked " << stack.join(',').toStdString() << ", drawn "
                                                     << it.value().join(',').toStdString();
        }
        return ::testing::AssertionSuccess();
    };
    const QStringList before = order();
    const int n = int(before.size());
    ASSERT_GE(n, 12);
    ASSERT_TRUE(stackedAsDrawn());
    QList<int> everyOther, all;
    for (int i = 0; i < n; ++i) {
        all << i;
        if (i % 2 == 0)
            everyOther << i;
    }
    const struct {
        const char* what;
        QList<int> places; // in the drawing order before the delete
    } cases[] = {
        {"contiguous", {5, 6, 7, 8, 9, 10, 11}},
        {"scattered", {1, 4, 5, 9, n - 9, n - 3}},
        {"the first", {0}},
        {"the last", {n - 1}},
        {"every other", everyOther},
        {"all", all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QList<int> indices;
        QStringList taken;
        for (int place : c.places) {
            const QString& name = before.at(place);
            taken << name;
            indices << m_editor->Document().DesignLink(*report->Controls()->Item(name));
        }
        select(*m_editor, indices);
        run(QStringLiteral("DELETE"));
        QStringList left = before;
        for (const QString& name : taken)
            left.removeOne(name);
        ASSERT_EQ(order(), left);
        run(QStringLiteral("UNDO"));
        EXPECT_EQ(order(), before);
        EXPECT_TRUE(stackedAsDrawn());
        run(QStringLiteral("REDO"));
        EXPECT_EQ(order(), left);
        run(QStringLiteral("UNDO"));
        EXPECT_EQ(order(), before);
        EXPECT_TRUE(stackedAsDrawn());
    }
}

// A delete of many controls and its undo take them out and bring them back
// together: each is no child of the surface it lies on, which would have to
// find it in the middle of its thousands of children to let it go (and
// tell it so); the report and the design view show the order as before.
TEST_F(ClipboardTest, ADeleteAndItsUndoLeaveTheSurfacesChildrenAlone)
{
    engine::Report* report = m_editor->Document().Report();
    QStringList before;
    QList<int> everyOther;
    for (const engine::ReportControl* c : *report->Controls()) {
        if (before.size() % 2 == 0)
            everyOther << m_editor->Document().DesignLink(*c);
        before << c->name();
    }
    ASSERT_GE(everyOther.size(), 6);
    struct ChildEvents : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)
                ++count;
            return false;
        }
    } children;
    m_editor->picReport()->installEventFilter(&children);
    select(*m_editor, everyOther);
    run(QStringLiteral("DELETE"));
    EXPECT_EQ(count(*m_editor), before.size() - everyOther.size());
    run(QStringLiteral("UNDO"));
    QStringList after;
    for (const engine::ReportControl* c : *report->Controls())
        after << c->name();
    EXPECT_EQ(after, before);
    EXPECT_EQ(children.count, 0);
    m_editor->picReport()->removeEventFilter(&children);
}

TEST_F(ClipboardTest, TextBoxesKeepTheirTextToThemselves)
{
    select(*m_editor, {1});
    const int before = count(*m_editor);
    QLineEdit box(m_main.get());
    box.show();
    box.setText(QStringLiteral("abcdef"));
    box.setFocus();
    QApplication::setActiveWindow(m_main.get());
    box.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &box);

    // DELETE takes the selected text and leaves the clipboard.
    setClipboard(QStringLiteral("kept"));
    box.setSelection(1, 2);
    run(QStringLiteral("DELETE"));
    EXPECT_EQ(box.text(), QStringLiteral("adef"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_EQ(count(*m_editor), before);
    // CUT moves it to the clipboard.
    box.setSelection(0, 2);
    run(QStringLiteral("CUT"));
    EXPECT_EQ(box.text(), QStringLiteral("ef"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ad"));
    // A password gives nothing.
    box.setEchoMode(QLineEdit::Password);
    box.setText(QStringLiteral("secret"));
    box.selectAll();
    run(QStringLiteral("CUT"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ad"));
    EXPECT_EQ(count(*m_editor), before);
}

// The grid's colour input is no text box, though the user types into an
// inner one: with the focus there, Delete and Cut chosen from the Edit menu
// with the mouse delete the selected controls and move them to the
// clipboard; the colour stays. (The toolbar's Cut is off while the input
// shows.)
TEST_F(ClipboardTest, DeleteAndCutInTheColourInputActOnTheControls)
{
    bool add = false, force = true, replace = true;
    m_main->SetPanelPages(2, add, force, replace);
    settle();
    // Two controls with a fore colour: labels and text boxes.
    QList<int> coloured;
    for (int i = 1; i <= m_editor->TablCtlUBound() && coloured.size() < 2; ++i)
        if (TablControl* c = m_editor->TablCtl(i); c && (c->ControlType() == 100 || c->ControlType() == 109))
            coloured << i;
    ASSERT_EQ(coloured.size(), 2);
    const auto openColour = [&](int index) {
        select(*m_editor, {index});
        m_main->PropertyModel().RefreshProperties(false, -1);
        QApplication::setActiveWindow(m_main.get());
        ASSERT_TRUE(clickGridValue(QStringLiteral("FORECOLOR")));
        ColorInput* input = m_main->PropertyGrid()->cliProperty();
        ASSERT_TRUE(input->isVisible());
        QTest::mouseClick(input->Edit(), Qt::LeftButton);
        ASSERT_TRUE(input->Edit()->hasFocus());
        input->Edit()->selectAll();
        ASSERT_FALSE(input->Text().isEmpty());
    };

    const QString first = m_editor->TablCtl(coloured[0])->Tag();
    const qint32 colour = vb::CLng(engineOf(*m_editor, coloured[0])->GetProperty(QStringLiteral("ForeColor")));
    ASSERT_NO_FATAL_FAILURE(openColour(coloured[0]));
    const int before = count(*m_editor);
    EXPECT_FALSE(m_main->tlbMain(0)->Buttons().Item(QStringLiteral("CUT")).Enabled());
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(QStringLiteral("EDIT"), QStringLiteral("DELETE")));
    EXPECT_EQ(count(*m_editor), before - 1);
    EXPECT_FALSE(m_editor->Document().Report()->Controls()->Item(first));
    m_editor->Document().RunUndoAction(1);
    ASSERT_TRUE(m_editor->Document().Report()->Controls()->Item(first));
    EXPECT_EQ(
        vb::CLng(m_editor->Document().Report()->Controls()->Item(first)->GetProperty(QStringLiteral("ForeColor"))),
        colour);

    const QString second = m_editor->TablCtl(coloured[1])->Tag();
    const qint32 secondColour = vb::CLng(engineOf(*m_editor, coloured[1])->GetProperty(QStringLiteral("ForeColor")));
    ASSERT_NO_FATAL_FAILURE(openColour(coloured[1]));
    setClipboard(QStringLiteral("kept"));
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(QStringLiteral("EDIT"), QStringLiteral("CUT")));
    EXPECT_FALSE(m_editor->Document().Report()->Controls()->Item(second));
    EXPECT_EQ(count(*m_editor), before - 1);
    // The clipboard holds the cut control, ready to be pasted back.
    EXPECT_TRUE(ReportDocument::IsControlClipboardText(QApplication::clipboard()->text()));
    EXPECT_TRUE(QApplication::clipboard()->text().contains(second));
    m_editor->Document().RunUndoAction(1);
    ASSERT_TRUE(m_editor->Document().Report()->Controls()->Item(second));
    EXPECT_EQ(
        vb::CLng(m_editor->Document().Report()->Controls()->Item(second)->GetProperty(QStringLiteral("ForeColor"))),
        secondColour);
}


// The index of the design control linked to control; 0 when the link
// names no design control of that name.
int linkedIndex(frmReportEditor& editor, const engine::ReportControl& control)
{
    const int index = editor.Document().DesignLink(control);
    const TablControl* design = index > 0 ? editor.TablCtl(index) : nullptr;
    return design && design->Tag().compare(control.name(), Qt::CaseInsensitive) == 0 ? index : 0;
}

// Every control of the report is shown by exactly one design control that
// bears its name, and no design control shows a control that is gone.
void expectEveryControlShown(frmReportEditor& editor)
{
    const engine::ReportControls* controls = editor.Document().Report()->Controls();
    QSet<int> indices;
    for (const engine::ReportControl* control : *controls) {
        const int index = linkedIndex(editor, *control);
        EXPECT_GT(index, 0) << control->name().toStdString();
        EXPECT_LE(index, 32767) << control->name().toStdString();
        indices.insert(index);
    }
    int shown = 0;
    for (int i = 1; i <= editor.TablCtlUBound(); ++i)
        shown += editor.TablCtl(i) != nullptr;
    EXPECT_EQ(shown, controls->Count());
    EXPECT_EQ(indices.size(), controls->Count());
}

// A long session of pastes, deletes, undos and redos in one window never
// runs out of design indices: once the highest 16-bit index was handed
// out, those of controls that went come back. Each way in starts a few
// steps below the last index and runs well past it.
TEST_F(ClipboardTest, ALongSessionNeverRunsOutOfDesignIndices)
{
    const QList<int> three = threeOfOneBand();
    ASSERT_EQ(three.size(), 3);
    QStringList originals;
    for (int i : three)
        originals << engineOf(*m_editor, i)->name();
    const auto selectOriginals = [&] {
        m_editor->Tools().Selection().SelectSectionBand(false, -1);
        m_editor->Tools().Selection().SelectControls(false, -1);
        for (const QString& name : originals)
            m_editor->TablCtl(linkedIndex(*m_editor, *m_editor->Document().Report()->Controls()->Item(name)))
                ->setSelected(true);
    };
    const struct {
        const char* what;
        bool fromOriginals; // the cycle starts with the three originals selected
        std::vector<const char*> commands;
    } cycles[] = {
        {"paste and delete", false, {"PASTE", "DELETE"}},
        {"paste and undo", false, {"PASTE", "UNDO"}},
        {"paste, undo and redo, delete", false, {"PASTE", "UNDO", "REDO", "DELETE"}},
        {"delete and undo", true, {"DELETE", "UNDO"}},
        {"cut and paste", true, {"CUT", "PASTE"}},
    };
    const QString saved = m_dir.filePath(QStringLiteral("before.tlp"));
    const QString again = m_dir.filePath(QStringLiteral("after.tlp"));
    for (const auto& cycle : cycles) {
        SCOPED_TRACE(cycle.what);
        const int before = count(*m_editor);
        ASSERT_TRUE(m_editor->Document().Report()->Save(saved));
        // The window has handed out all but a few indices.
        m_editor->TablCtl(0)->setTag(QStringLiteral("32760"));
        selectOriginals();
        run(QStringLiteral("COPY"));
        m_dialogs.calls.clear();
        for (int step = 0; step < 8; ++step) {
            if (cycle.fromOriginals)
                selectOriginals();
            for (const char* command : cycle.commands) {
                SCOPED_TRACE(command);
                run(QLatin1String(command));
                expectEveryControlShown(*m_editor);
            }
            ASSERT_EQ(count(*m_editor), before) << step;
            if (::testing::Test::HasFailure())
                break;
        }
        EXPECT_TRUE(m_dialogs.calls.empty()) << m_dialogs.calls.front().args.value(0).toString().toStdString();
        // Each cycle leaves the report as it was (a cut and paste renames
        // nothing: the names are free again).
        for (const QString& name : originals)
            EXPECT_TRUE(m_editor->Document().Report()->Controls()->Item(name)) << name.toStdString();
        ASSERT_TRUE(m_editor->Document().Report()->Save(again));
        if (cycle.fromOriginals)
            continue;
        QFile one(saved);
        QFile two(again);
        ASSERT_TRUE(one.open(QIODevice::ReadOnly) && two.open(QIODevice::ReadOnly));
        EXPECT_EQ(one.readAll(), two.readAll());
    }
}

// Where a report would hold more controls than a window can show, the
// paste, the insert or the drop is refused as a whole with a message
// naming the bound in the user's language, and the report and its history
// stay as they were.
TEST_F(ClipboardTest, MoreControlsThanAWindowShowsAreRefusedSayingSo)
{
    const QList<int> three = threeOfOneBand();
    ASSERT_EQ(three.size(), 3);
    const int band = m_editor->TablCtl(three[0])->SectionType();
    select(*m_editor, three);
    run(QStringLiteral("COPY"));
    const QString ours = QApplication::clipboard()->text();
    ReportDocument& document = m_editor->Document();
    const int before = count(*m_editor);
    const struct {
        const char* what;
        int room; // controls the report may still take
        std::function<void()> add;
        int added; // when there is room
    } cases[] = {
        {"a paste of three with room for two", 2, [&] { setClipboard(ours); run(QStringLiteral("PASTE")); }, 3},
        {"a paste of three with room for three", 3, [&] { setClipboard(ours); run(QStringLiteral("PASTE")); }, 3},
        {"another program's text with no room", 0,
         [&] {
             setClipboard(QStringLiteral("plain"));
             m_editor->Tools().Selection().SelectControls(false, -1);
             m_editor->Tools().Selection().SelectSectionBand(false, band);
             run(QStringLiteral("PASTE"));
         },
         1},
        {"an insert of two with room for one", 1,
         [&] {
             ReportDocument::NewControl label;
             label.type = 100;
             document.InsertControls(band, {label, label});
         },
         2},
        {"a drop with no room", 0,
         [&] {
             ReportDocument::DroppedControl drop;
             drop.band = band;
             drop.type = 100;
             drop.text = QStringLiteral("dropped");
             document.DropControl(drop, [](double twips, int) { return qint32(twips); });
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(count(*m_editor), before);
        document.SetControlLimit(before + c.room);
        document.InitNewUndoGroup();
        const bool couldUndo = document.CanUndo();
        m_dialogs.calls.clear();
        c.add();
        const auto boxes = m_dialogs.callsOf(QStringLiteral("MessageBox"));
        if (c.added <= c.room) {
            EXPECT_EQ(count(*m_editor), before + c.added);
            EXPECT_TRUE(boxes.empty());
            expectEveryControlShown(*m_editor);
            run(QStringLiteral("UNDO"));
            continue;
        }
        EXPECT_EQ(count(*m_editor), before);
        EXPECT_EQ(document.CanUndo(), couldUndo);
        ASSERT_EQ(boxes.size(), 1u);
        const QString message = boxes.front().args.value(0).toString();
        EXPECT_EQ(message, foundation::ResText(QStringLiteral("idErrTooManyControls")).arg(before + c.room));
        expectEveryControlShown(*m_editor);
    }
    document.SetControlLimit(ReportDocument::MaxControls);
    EXPECT_EQ(document.ControlLimit(), 32766);
}

// The paints a widget gets.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// A paste paints the design view for its controls and, as the undo before
// freed their places, for their drawing order, and no more: the status line
// that names the selection in the same turn waits for that repaint (an
// undo, a click on the band and the paste key may come in together).
TEST_F(ClipboardTest, APasteInTheTurnOfItsBandPaintsTheDesignViewTwiceAtMost)
{
    const QList<int> three = threeOfOneBand();
    ASSERT_EQ(three.size(), 3);
    const int band = m_editor->TablCtl(three[0])->SectionType();
    PaintCount layer(DesignControlLayer::of(m_editor->TablCtl(three[0])->parentWidget()));
    select(*m_editor, three);
    run(QStringLiteral("COPY"));
    run(QStringLiteral("PASTE"));
    settle();
    ASSERT_FALSE(m_main->StatusText().isEmpty()) << "the status line names a pasted control";
    for (int round = 0; round < 2; ++round) {
        run(QStringLiteral("UNDO"));
        m_editor->Tools().Selection().SelectSectionBand(false, band);
        layer.paints = 0;
        run(QStringLiteral("PASTE"));
        settle();
        ASSERT_EQ(selected(*m_editor).size(), 3);
        EXPECT_GT(layer.paints, 0) << round;
        EXPECT_LE(layer.paints, 2) << round;
    }
}

} // namespace
