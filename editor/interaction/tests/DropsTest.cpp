// Drops on the design surface: data from other programs through the drag
// events of an offscreen window, fields and library objects dragged out of
// side-panel lists.

#include "DropsFixture.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/engine/ReportXml.h"
#include "common/testsupport/TestSupport.h"
#include "common/vb/Units.h"
#include "editor/design/SectionControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/document/UndoStore.h"
#include "editor/interaction/ArrangeCommands.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/DropHandler.h"
#include "editor/interaction/ObjectLibrary.h"
#include "editor/interaction/SidePanelDrag.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <memory>

namespace {

// Wraps a string as plain-text drag data. The caller owns the result and passes only the raw
// pointer into the drag events.
std::unique_ptr<QMimeData> text(const QString& value)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(value);
    return data;
}

// Builds a drag that offers URLs only. Each path is one URL, and the URL order is the argument
// order.
std::unique_ptr<QMimeData> files(const QStringList& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << (path.contains(QLatin1String("://")) ? QUrl(path) : QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

// A picture of width x height pixels at 96 dpi.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // 3780 dots per metre is 96.01 dpi (96 / 0.0254 = 3779.5). One pixel is then 1440 / 96 = 15
    // twips, and the picture tests below rely on that scale.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

// Each kind of foreign data is dragged over one point of band 12 and dropped there, once without
// and once with Shift. The test checks that the drag-over and the drop give the same acceptance
// and action, and that a drop that is not refused makes one control of the expected type.
TEST(Drops, DataFromOtherProgramsByFormatAndShift)
{
    const struct {
        const char* name;
        std::function<std::unique_ptr<QMimeData>()> data;
        int type; // 0: refused
        // Set for file drops, which answer Copy even with Shift held.
        bool copyAlways;
    } cases[] = {
        {"text", [] { return text("Hallo"); }, 100, false},
        {"text with RTF",
         [] {
             auto d = text("Hallo");
             d->setData("text/rtf", "{\\rtf1 Hallo}");
             return d;
         },
         161, false},
        {"PNG",
         [] {
             auto d = std::make_unique<QMimeData>();
             d->setImageData(picture(20, 10));
             return d;
         },
         103, false},
        {"SVG alone",
         [] {
             auto d = std::make_unique<QMimeData>();
             d->setData("image/svg+xml", "<svg xmlns='http://www.w3.org/2000/svg'/>");
             return d;
         },
         0, false},
        {"one .tlz", [] { return files({"/tmp/a/Bericht.tlz"}); }, 112, true},
        {"one .TLP", [] { return files({"/tmp/a/BERICHT.TLP"}); }, 112, true},
        {"one .pdf", [] { return files({"/tmp/a/Anhang.pdf"}); }, 114, true},
        {"two files", [] { return files({"/tmp/a/x.tlp", "/tmp/a/y.pdf"}); }, 0, false},
        {"a remote URL", [] { return files({"https://example.com/r.tlp"}); }, 0, false},
        {"nothing usable",
         [] {
             auto d = std::make_unique<QMimeData>();
             d->setData("application/x-other", "x");
             return d;
         },
         0, false},
    };
    for (const auto& c : cases) {
        for (const bool shift : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (shift ? " with Shift" : ""));
            Drops d;
            const auto data = c.data();
            const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
            // The action is Ignore for refused data, Move for Shift unless the case copies always,
            // and Copy otherwise. For example, "text" with Shift expects Move, but "one .tlz" with
            // Shift still expects Copy.
            const Qt::DropAction expected = !c.type                  ? Qt::IgnoreAction
                                            : (shift && !c.copyAlways) ? Qt::MoveAction
                                                                       : Qt::CopyAction;
            // One point serves both the drag-over and the drop, so their answers can be compared.
            const QPoint p = d.at(12, 600, 300);
            const DragAnswer over = d.over(p, data.get(), modifiers);
            EXPECT_EQ(over.accepted, c.type != 0);
            EXPECT_EQ(over.action, expected);
            const DragAnswer dropped = d.send(QEvent::Drop, p, data.get(), modifiers);
            EXPECT_EQ(dropped.accepted, c.type != 0);
            EXPECT_EQ(dropped.action, expected);
            const int made = d.made();
            // A refused drop must leave no new control behind.
            if (!c.type) {
                EXPECT_EQ(made, 0);
                continue;
            }
            ASSERT_NE(made, 0);
            EXPECT_EQ(d.prop(made, "ControlType"), c.type);
            // The control belongs to band 12, the band the drop point was taken from.
            EXPECT_EQ(d.engineControl(made)->sectionType(), 12);
        }
    }
}

TEST(Drops, WhatTheDroppedDataSets)
{
    Drops d;
    // Both band flags are switched off first, so the CanGrow and CanShrink values checked below
    // come from the drop and not from the band.
    d.section(12)->SetProperty("CanGrow", false, true);
    d.section(12)->SetProperty("CanShrink", false, false);
    const int reportWidth = d.editor->Document().Report()->ReportWidth();

    auto label = text("Hallo");
    d.drop(d.at(12, 600, 300), label.get());
    int c = d.made();
    EXPECT_EQ(d.engineControl(c)->GetProperty("Caption").toString(), "Hallo");
    EXPECT_EQ(d.prop(c, "Left"), 600);
    EXPECT_EQ(d.prop(c, "Top"), 300);
    // 1134 and 283 are 2 cm and 0.5 cm in twips (1440 / 2.54 × 2 = 1133.9 and 1440 / 2.54 / 2 =
    // 283.5, each rounded).
    EXPECT_EQ(d.prop(c, "Width"), 1134);
    EXPECT_EQ(d.prop(c, "Height"), 283);

    for (const auto& [data, type, source] :
         {std::tuple{text("Fett"), 161, "ValueSource"}, std::tuple{files({"/tmp/a/Sub.tlz"}), 112, "SourceObject"}}) {
        SCOPED_TRACE(type);
        // This case offers RTF under "application/rtf", while the first test used "text/rtf". Both
        // must give type 161.
        if (type == 161)
            data->setData("application/rtf", "{\\rtf1 {\\b Fett}}");
        // The upper bound is taken again before each drop, so the control checked is the one this
        // drop made and not the label above.
        d.before = d.editor->TablCtlUBound();
        d.drop(d.at(12, 1500, 450), data.get());
        c = d.made();
        ASSERT_NE(c, 0);
        EXPECT_EQ(d.prop(c, "Left"), 1500);
        // Rich text and sub-report drops run from the drop point to the report's right edge, here
        // reportWidth − 1500.
        EXPECT_EQ(d.prop(c, "Width"), reportWidth - 1500);
        EXPECT_EQ(d.prop(c, "Height"), 1134);
        EXPECT_TRUE(d.engineControl(c)->GetProperty("CanGrow").toBool());
        EXPECT_FALSE(d.engineControl(c)->GetProperty("CanShrink").toBool());
        // The RTF source is stored in ValueSource and the file path in SourceObject, each as it
        // was dragged.
        EXPECT_EQ(d.engineControl(c)->GetProperty(source).toString(),
                  type == 161 ? QString("{\\rtf1 {\\b Fett}}") : QString("/tmp/a/Sub.tlz"));
    }
}

// A label dropped at 1005, 405 is checked both without and with align-to-grid. Without the grid,
// position and default size are only rounded to whole twips. With the grid, each value must equal
// GridPosition of the raw twips in its direction.
TEST(Drops, ALabelSnapsOnlyWithAlignToGrid)
{
    for (const bool grid : {false, true}) {
        SCOPED_TRACE(grid);
        Drops d;
        d.setAlignToGrid(grid);
        auto data = text("Hallo");
        d.drop(d.at(12, 1005, 405), data.get());
        const int c = d.made();
        ASSERT_NE(c, 0);
        const auto expect = [&](double twips, int direction) {
            return grid ? d.editor->Tools().Arrange().GridPosition(twips, direction, true)
                        : qint32(std::nearbyint(twips));
        };
        EXPECT_EQ(d.prop(c, "Left"), expect(1005, 0));
        EXPECT_EQ(d.prop(c, "Top"), expect(405, 1));
        EXPECT_EQ(d.prop(c, "Width"), expect(1440 / 2.54 * 2, 0));
        EXPECT_EQ(d.prop(c, "Height"), expect(1440 / 2.54 / 2, 1));
        // With the grid on, the left must really move off 1005. Without this check, a grid that
        // happened to hit 1005 would let the test pass untested.
        if (grid) {
            EXPECT_NE(d.prop(c, "Left"), 1005);
        }
    }
}

TEST(Drops, APictureEndsAtTheReportsEdgeKeepingItsShape)
{
    Drops d;
    // A 10 cm picture dropped 15 cm from the left of a 20 cm report.
    const int reportWidth = int(std::nearbyint(20 * 1440 / 2.54));
    d.editor->Document().Report()->SetProperty("ReportWidth", reportWidth);
    auto data = std::make_unique<QMimeData>();
    data->setImageData(picture(378, 200)); // 5670 x 3000 twips
    d.drop(d.at(12, 15 * 1440 / 2.54, 0), data.get());
    const int c = d.made();
    ASSERT_NE(c, 0);
    const int left = d.prop(c, "Left");
    EXPECT_NEAR(left, 15 * 1440 / 2.54, 15);
    // The width is cut to reportWidth − left, here about 11339 − 8504 = 2835 twips (5 cm).
    EXPECT_EQ(left + d.prop(c, "Width"), reportWidth);
    EXPECT_NEAR(d.prop(c, "Width"), 5 * 1440 / 2.54, 15);
    // The height shrinks by the same ratio to keep the shape: 3000 × 2835 / 5670 = 1500.
    EXPECT_EQ(d.prop(c, "Height"), int(std::nearbyint(3000.0 * (reportWidth - left) / 5670)));
    EXPECT_EQ(d.prop(c, "SizeMode"), 2);
    // Only the frame is scaled. The stored image keeps its own pixels.
    EXPECT_EQ(d.engineControl(c)->Image().size(), QSize(378, 200));
}

// A file that is not a report is dropped and makes type 114. The frame takes the picture's size:
// 40 × 20 pixels at 15 twips per pixel gives 600 × 300 twips.
TEST(Drops, AnObjectFrameTakesTheSizeOfTheDocumentsPicture)
{
    Drops d;
    const QString path = d.dir.filePath("Foto.png");
    ASSERT_TRUE(picture(40, 20).save(path));
    auto data = files({path});
    d.drop(d.at(12, 300, 150), data.get());
    const int c = d.made();
    ASSERT_NE(c, 0);
    EXPECT_EQ(d.prop(c, "ControlType"), 114);
    // Beside the report, the document is kept relative to its folder.
    const QString kept = d.engineControl(c)->GetProperty("SourceDocument").toString();
    EXPECT_EQ(kept, QStringLiteral("Foto.png"));
    // The stored relative name must resolve back to the full path that was dropped.
    EXPECT_EQ(d.editor->Document().Report()->ResolvePath(kept), path);
    EXPECT_EQ(d.prop(c, "Width"), 600);
    EXPECT_EQ(d.prop(c, "Height"), 300);
}

// A caption change is made as its own undo step before the drop. Afterwards only the new control
// may be selected, and a single undo must remove the drop while keeping the earlier caption.
TEST(Drops, TheDropAloneIsSelectedAndOneUndoTakesOnlyItAway)
{
    Drops d;
    const int first = d.add(12, 100, 100, 100, 1000, 300);
    const int second = d.add(12, 100, 100, 600, 1000, 300);
    d.control(first)->setSelected(true);
    // A new undo group is started so that the caption change cannot merge with the drop. If it
    // did, the one undo below would also undo "Vorher".
    d.editor->InitNewUndoGroup();
    d.editor->Document().SetControlProps("Caption", true, d.engineControl(first)->name(), "Vorher");
    d.before = d.editor->TablCtlUBound();
    auto data = text("Neu");
    d.drop(d.at(12, 3000, 300), data.get());
    const int c = d.made();
    ASSERT_NE(c, 0);
    EXPECT_EQ(d.selected(), QList<int>{c});
    EXPECT_EQ(d.editor->LastSelectedControl(), c);
    EXPECT_EQ(d.controlCount(), 3);
    d.editor->Document().RunUndoAction(UndoActionUndo);
    EXPECT_EQ(d.controlCount(), 2);
    EXPECT_EQ(d.engineControl(first)->GetProperty("Caption").toString(), "Vorher");
    // The second control is not inspected. It only raises the expected count to 2 before the drop
    // and 3 after it.
    Q_UNUSED(second);
}

// A point below the last band hits the report view itself, not a band. Drag-over and drop there
// must be forwarded to the host's DesignerDragOver and DesignerDragDrop, and no control may be
// made.
TEST(Drops, TheEmptySurfaceGoesToTheMainWindow)
{
    Drops d;
    auto data = files({"/tmp/a/Bericht.tlp"});
    // Below the last band, on the report view's own surface.
    const SectionControl* last = d.editor->TablSectionCtrl(24);
    const QPoint below = d.editor->picReport()->mapTo(d.editor, QPoint(50, last->geometry().bottom() + 20));
    // This guards the premise: if the point hit a band, the test would check the wrong path.
    ASSERT_EQ(d.editor->childAt(below), d.editor->picReport());
    d.over(below, data.get());
    d.send(QEvent::Drop, below, data.get());
    EXPECT_TRUE(d.host.called("DesignerDragOver"));
    EXPECT_TRUE(d.host.called("DesignerDragDrop"));
    EXPECT_EQ(d.made(), 0);
}

// Dragged data that counts how often its file list is read, as a drag from
// another program reads it from that program each time.
class CountedFileList : public QMimeData {
public:
    explicit CountedFileList(int count, const QString& folder)
    {
        QList<QUrl> urls;
        urls.reserve(count);
        for (int i = 0; i < count; ++i)
            urls << QUrl::fromLocalFile(QStringLiteral("%1/Datei%2.png").arg(folder).arg(i));
        setUrls(urls);
    }
    // mutable because retrieveData is const, and each read has to be counted from inside it.
    mutable int reads = 0;

protected:
    // Only reads of the URL list are counted. Every format is still served by the base class, so
    // the drag data behaves as usual.
    QVariant retrieveData(const QString& format, QMetaType type) const override
    {
        if (format == QLatin1String("text/uri-list"))
            ++reads;
        return QMimeData::retrieveData(format, type);
    }
};

// Entering a drag must read the file list at least once. The 50 moves after it must read it no
// more times, both for one file (Copy) and for 200,000 files (Ignore). The CPU time is printed for
// comparison only and is not asserted.
TEST(Drops, ADragReadsItsFileListOncePerEntryNotAtEveryMove)
{
    Drops d;
    const struct {
        const char* name;
        int files;
        Qt::DropAction answer;
    } cases[] = {
        {"one file", 1, Qt::CopyAction},
        {"200,000 files", 200000, Qt::IgnoreAction},
    };
    const QPoint p = d.at(12, 600, 150);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountedFileList data(c.files, d.dir.path());
        d.send(QEvent::DragEnter, p, &data);
        const int entered = data.reads;
        EXPECT_GE(entered, 1);
        const qint64 start = testsupport::threadCpuMilliseconds();
        constexpr int moves = 50;
        for (int i = 0; i < moves; ++i)
            EXPECT_EQ(d.send(QEvent::DragMove, p + QPoint(i % 7, i % 5), &data).action, c.answer) << i;
        const qint64 spent = testsupport::threadCpuMilliseconds() - start;
        std::cout << c.name << ": " << moves << " moves, " << data.reads - entered << " reads of the list, " << spent
                  << " ms thread CPU\n";
        EXPECT_EQ(data.reads, entered);
        // The drag is left before the next case, so that case starts a fresh drag on the same
        // fixture.
        d.leave(p);
    }
}

// One QMimeData object is reused. A one-file drag is answered with Copy; then the same object, now
// holding two files, enters again. The new entry must read the list again and answer Ignore, as
// two files are refused.
TEST(Drops, ANewDragWithTheSameDataIsReadAnew)
{
    // Some window systems hand every drag from another program over in the
    // same data object: what one drag offered must not answer the next.
    Drops d;
    const QPoint body = d.at(12, 600, 150);
    QWidget* header = nullptr;
    // The band's caption widget is found by class name. If several match, the last one found is
    // used.
    for (QWidget* child : d.editor->TablSectionCtrl(12)->findChildren<QWidget*>())
        if (QByteArray(child->metaObject()->className()) == "SectionHeaderSurface")
            header = child;
    ASSERT_TRUE(header);
    const QPoint onHeader = header->mapTo(d.editor, header->rect().center());
    QMimeData data;
    const QString one = d.dir.filePath(QStringLiteral("Foto.png"));
    const QList<QUrl> two{QUrl::fromLocalFile(one), QUrl::fromLocalFile(d.dir.filePath(QStringLiteral("b.png")))};
    const struct {
        const char* name;
        QPoint enteredAt; // where the second drag enters the band
    } cases[] = {{"entering the band", body}, {"entering over its caption", onHeader}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first drag ends away from the program, with no leave seen.
        data.setUrls({QUrl::fromLocalFile(one)});
        // No leave is sent between the two drags, as the existing comment describes for a drag
        // that ends outside the program.
        d.send(QEvent::DragEnter, body, &data);
        EXPECT_EQ(d.send(QEvent::DragMove, body, &data).action, Qt::CopyAction);
        data.setUrls(two);
        d.send(QEvent::DragEnter, c.enteredAt, &data);
        // The move is sent over the band body even when the second drag entered over the caption.
        // The answer must still come from the new list.
        EXPECT_EQ(d.send(QEvent::DragMove, body, &data).action, Qt::IgnoreAction);
        d.leave(body);
    }
}

// A drop on a control placed in band 0 must make the new control in band 0 and must not reach the
// host's DesignerDragDrop.
TEST(Drops, ADropOnADesignControlGoesToItsBand)
{
    Drops d;
    const int c = d.add(0, 100, 300, 300, 3000, 600);
    auto data = text("Oben");
    d.drop(d.on(c, 1500, 300), data.get());
    const int made = d.made();
    ASSERT_NE(made, 0);
    EXPECT_EQ(d.engineControl(made)->sectionType(), 0);
    EXPECT_EQ(d.prop(made, "Left"), 1800);
    EXPECT_EQ(d.prop(made, "Top"), 600);
    EXPECT_FALSE(d.host.called("DesignerDragDrop"));
}

// --- Drags out of the side panel ------------------------------------------------

TEST(PanelDrops, FieldsStackByTheHorizontalGridStep)
{
    PanelDrops d;
    d.options.GridX = 57;
    d.options.GridY = 113;
    for (const char* field : {"Kunde", "Ort", "Umsatz", "Datum"})
        new QTreeWidgetItem(&d.fields, {field});
    // "Datum" stays unselected, so exactly three controls are expected.
    for (int i : {0, 1, 2})
        d.fields.topLevelItem(i)->setSelected(true);
    SectionControl* band = d.editor->TablSectionCtrl(12);
    const int heightBefore = band->SectionHeight();
    // The fields fit the band: redo must give it back its height, not
    // only the room its controls need.
    auto data = d.from(&d.fields);
    EXPECT_TRUE(d.over(d.at(12, 510, 300), data.get()).accepted);
    // An accepted field drag shows icon 205. The refused drag in the last test shows 215.
    EXPECT_EQ(d.editor->Tools().Drops().DragIcon(), 205);
    d.send(QEvent::Drop, d.at(12, 510, 300), data.get());
    const QList<int> made = d.madeAll();
    ASSERT_EQ(made.size(), 3);
    QStringList sources;
    for (int i = 0; i < 3; ++i) {
        sources << d.engineControl(made[i])->GetProperty("ValueSource").toString();
        EXPECT_EQ(d.prop(made[i], "Left"), 510);
        if (i == 0)
            EXPECT_EQ(d.prop(made[i], "Top"), 300);
        else
            EXPECT_EQ(d.prop(made[i], "Top"), d.prop(made[i - 1], "Top") + d.prop(made[i - 1], "Height") + 57);
    }
    EXPECT_EQ(sources, QStringList({"Kunde", "Ort", "Umsatz"}));
    EXPECT_EQ(d.selected(), made);
    // The dropped fields are deselected in the list once they are placed.
    EXPECT_TRUE(d.fields.selectedItems().isEmpty());
    const int grown = band->SectionHeight();
    EXPECT_EQ(grown, heightBefore);
    std::vector<std::vector<int>> places;
    for (int index : made)
        places.push_back({d.prop(index, "Left"), d.prop(index, "Top"), d.prop(index, "Width"), d.prop(index, "Height")});

    d.editor->Document().RunUndoAction(UndoActionUndo);
    EXPECT_EQ(d.controlCount(), 0);
    EXPECT_EQ(band->SectionHeight(), heightBefore);
    d.editor->Document().RunUndoAction(UndoActionRedo);
    ASSERT_EQ(d.controlCount(), 3);
    EXPECT_EQ(band->SectionHeight(), grown);
    std::vector<std::vector<int>> redone;
    // After redo the controls are collected by scanning every index. Sorting them by top matches
    // the order of places, because the first drop made them with increasing tops.
    for (int i = 1; i <= d.editor->TablCtlUBound(); ++i)
        if (d.editor->TablCtl(i))
            redone.push_back({d.prop(i, "Left"), d.prop(i, "Top"), d.prop(i, "Width"), d.prop(i, "Height")});
    std::sort(redone.begin(), redone.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
    EXPECT_EQ(redone, places);
}

// Kopf has two entries placed 3000 apart horizontally and 500 apart vertically. In Einzeln,
// "Breit" is 3000 wide and "Zu breit" is 9500 wide, wider than the 9000 edge the tests use.
const QByteArray Library = R"(<collection>
  <folder name="Kopf">
    <entry name="Titel" controltype="100" sectiontype="1" left="1000" top="200" width="3000" height="400" caption="Titel" fontsize="14.5"/>
    <entry name="Strich" controltype="102" left="4000" top="700" width="2000" height="0"/>
  </folder>
  <folder name="Einzeln">
    <entry name="Breit" controltype="100" left="0" top="0" width="3000" height="300"/>
    <entry name="Zu breit" controltype="101" left="0" top="0" width="9500" height="300"/>
  </folder>
</collection>)";

TEST(PanelDrops, ALibraryFolderKeepsItsLayoutAndMovesLeftAsAWhole)
{
    PanelDrops d;
    d.useLibrary(Library);
    d.choose("Kopf");
    auto data = d.from(&d.library);
    d.drop(d.at(12, 5010, 105), data.get());
    const QList<int> made = d.madeAll();
    ASSERT_EQ(made.size(), 2);
    // The line would end at 5010 + 3000 + 2000 = 10010 > 9000: the group
    // moves 1010 to the left.
    EXPECT_EQ(d.prop(made[0], "Left"), 4000);
    EXPECT_EQ(d.prop(made[1], "Left"), 7000);
    // The vertical offset from the library (700 − 200) stays as 105 to 605.
    EXPECT_EQ(d.prop(made[0], "Top"), 105);
    EXPECT_EQ(d.prop(made[1], "Top"), 605);
    EXPECT_EQ(d.name(made[0]), "Titel");
    EXPECT_EQ(d.engineControl(made[0])->GetProperty("Caption").toString(), "Titel");
    EXPECT_DOUBLE_EQ(d.engineControl(made[0])->GetProperty("FontSize").toDouble(), 14.5);
    EXPECT_EQ(d.selected(), made);
    d.editor->Document().RunUndoAction(UndoActionUndo);
    EXPECT_EQ(d.controlCount(), 0);
}

// "Breit" at 2010 fits and keeps its left. At 8010 it would end at 11010, so it moves to 9000 −
// 3000 = 6000. "Zu breit" at 9500 is wider than 9000 and goes to 0.
TEST(PanelDrops, ASingleEntryEndsAtTheReportsEdgeOrAtZero)
{
    const struct {
        const char* entry;
        int x;
        int left;
    } cases[] = {{"Breit", 2010, 2010}, {"Breit", 8010, 6000}, {"Zu breit", 3000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry + std::to_string(c.x));
        PanelDrops d;
        d.useLibrary(Library);
        d.choose("Einzeln", c.entry);
        auto data = d.from(&d.library);
        d.drop(d.at(12, c.x, 0), data.get());
        const QList<int> made = d.madeAll();
        ASSERT_EQ(made.size(), 1);
        EXPECT_EQ(d.prop(made[0], "Left"), c.left);
    }
}

TEST(PanelDrops, ATakenNameIsReplacedAndAFreeOneKept)
{
    PanelDrops d;
    const int taken = d.add(12, 100, 0, 0, 500, 300);
    // An existing control takes the name "Titel" first, so the library's "Titel" entry must get
    // another, non-empty name. "Strich" is still free and keeps its name.
    d.editor->Document().SetControlProps("Name", true, d.name(taken), "Titel");
    ASSERT_EQ(d.name(taken), "Titel");
    d.before = d.editor->TablCtlUBound();
    d.useLibrary(Library);
    d.choose("Kopf");
    auto data = d.from(&d.library);
    d.drop(d.at(12, 0, 0), data.get());
    const QList<int> made = d.madeAll();
    ASSERT_EQ(made.size(), 2);
    EXPECT_NE(d.name(made[0]), "Titel");
    EXPECT_FALSE(d.name(made[0]).isEmpty());
    EXPECT_EQ(d.name(made[1]), "Strich");
}

TEST(PanelDrops, PicturesOfImageAndObjectFrameEntriesComeThroughXmlImage)
{
    // The picture is stored in the entry as base64 PNG text, just as a library file would hold it.
    const QString image = QString::fromLatin1(engine::imageToPng(picture(30, 15)).toBase64());
    for (const int type : {103, 114, 100}) {
        SCOPED_TRACE(type);
        PanelDrops d;
        d.useLibrary(QStringLiteral("<collection><folder name='B'><entry name='Bild' controltype='%1' left='0' top='0' "
                                    "width='900' height='450' image='%2'/></folder></collection>")
                         .arg(type)
                         .arg(image)
                         .toUtf8());
        d.choose("B", "Bild");
        auto data = d.from(&d.library);
        d.drop(d.at(12, 0, 0), data.get());
        const QList<int> made = d.madeAll();
        ASSERT_EQ(made.size(), 1);
        // Types 103 and 114 receive the picture in XMLImage, decoded back to 30 × 15 pixels. Type
        // 100 must leave XMLImage empty.
        EXPECT_EQ(d.engineControl(made[0])->GetProperty("XMLImage").toString().isEmpty(), type == 100);
        if (type != 100) {
            EXPECT_EQ(d.engineControl(made[0])->Image().size(), QSize(30, 15));
        }
    }
}

// Folder and entry names contain a single quote, double quote, bracket and backslash. Each entry's
// caption is "folder|entry", so the control that gets made shows which entry was really found.
TEST(PanelDrops, NamesWithQuotesBracketsAndBackslashesFindOnlyThemselves)
{
    const QStringList names = {"a'b", "a\"b", "a]b", "a\\b", "a"};
    QString xml = "<collection>";
    for (const QString& folder : names) {
        // toHtmlEscaped does not escape single quotes, and the attributes are single-quoted, so
        // apostrophes are replaced by hand.
        xml += QStringLiteral("<folder name='%1'>").arg(folder.toHtmlEscaped().replace("'", "&apos;"));
        for (const QString& entry : names)
            xml += QStringLiteral("<entry name='%1' controltype='100' left='0' top='0' width='500' height='200' caption='%2'/>")
                       .arg(entry.toHtmlEscaped().replace("'", "&apos;"), (folder + "|" + entry).toHtmlEscaped().replace("'", "&apos;"));
        xml += "</folder>";
    }
    xml += "<folder name='b'><entry name='c' controltype='100' left='0' top='0' width='500' height='200'/></folder>";
    xml += "</collection>";
    for (const QString& folder : names) {
        // Within each folder, only the double-quote and backslash entries are tried one at a time.
        for (const QString& entry : QStringList{names[1], names[3]}) {
            SCOPED_TRACE((folder + "|" + entry).toStdString());
            PanelDrops d;
            d.useLibrary(xml.toUtf8());
            d.choose(folder, entry);
            auto data = d.from(&d.library);
            d.drop(d.at(12, 0, 0), data.get());
            const QList<int> made = d.madeAll();
            ASSERT_EQ(made.size(), 1);
            EXPECT_EQ(d.engineControl(made[0])->GetProperty("Caption").toString(), folder + "|" + entry);
        }
        SCOPED_TRACE(folder.toStdString());
        PanelDrops d;
        d.useLibrary(xml.toUtf8());
        d.choose(folder);
        auto data = d.from(&d.library);
        d.drop(d.at(12, 0, 0), data.get());
        // Choosing the whole folder must make one control for each of its five entries, no more.
        EXPECT_EQ(d.madeAll().size(), names.size());
    }
}

// The other tree is registered as a side-panel drag source but is neither the field list nor the
// library. Its drag must be refused with icon 215, make nothing and leave nothing to undo.
TEST(PanelDrops, ADragOfAnyOtherWidgetChangesNothing)
{
    PanelDrops d;
    QTreeWidget other;
    interaction::RegisterSidePanelDragSource(&other);
    new QTreeWidgetItem(&d.fields, {"Kunde"});
    // A field is selected, so the refusal cannot come from an empty selection.
    d.fields.topLevelItem(0)->setSelected(true);
    auto data = d.from(&other);
    const QPoint p = d.at(12, 500, 500);
    EXPECT_FALSE(d.over(p, data.get()).accepted);
    EXPECT_EQ(d.editor->Tools().Drops().DragIcon(), 215);
    EXPECT_FALSE(d.send(QEvent::Drop, p, data.get()).accepted);
    EXPECT_EQ(d.controlCount(), 0);
    EXPECT_FALSE(d.editor->Document().CanUndo());
}

} // namespace
