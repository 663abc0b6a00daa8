// Aligning and sizing the selection against its reference control, sizing
// to text, and the reference control's read-out on the main window.

#include "DesignerFixture.h"

#include "editor/design/TablControlTypes.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportSection.h"
#include "common/engine/ReportControl.h"
#include "common/utility/UtilityInput.h"
#include "editor/design/SectionControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/interaction/ArrangeCommands.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"

#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace TablControlTypes;

// Tests the arrange commands on a designer fixture. The Align and Size cases place controls in
// several bands, select them with a chosen reference control, run one command, and compare each
// control's engine Left, Top, Width and Height as a Box. They then check the new undo group and
// that one Undo restores the boxes while an earlier section-height step stays. SizeOneControl is
// tested directly for sizing to text and for the report-width limit. ShowPositionAndSize is tested
// for the host's position and size strings under German and English locales.
struct Box {
    int left, top, width, height;
    bool operator==(const Box&) const = default;
};

// Found by gtest through argument lookup, so failing Box comparisons print as (left, top, width,
// height).
void PrintTo(const Box& b, std::ostream* os)
{
    *os << "(" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ")";
}

// The helpers read the engine's properties, so each check sees what the report holds rather than
// the design control's geometry.
struct Arrange : DesignerFixture {
    Box box(int index) const
    {
        const engine::ReportControl* c = engineControl(index);
        return {c->GetProperty("Left").toInt(), c->GetProperty("Top").toInt(), c->GetProperty("Width").toInt(),
                c->GetProperty("Height").toInt()};
    }
    // Selects exactly these controls, with the reference given (-1 none).
    void select(const QList<int>& indices, int reference)
    {
        editor->Tools().Selection().SelectControls(false, -1);
        for (int i : indices)
            control(i)->setSelected(true);
        // The reference is set after the selection is rebuilt; it is the control the Align and
        // Size commands measure against.
        editor->SetLastSelectedControl(qint16(reference));
    }
    int sectionHeight(int band) const
    {
        return editor->Document().Report()->Sections()->Item(band)->GetProperty("Height", false).toInt();
    }
    // The record count tells how many property writes the last command made.
    int recordsOfCurrentGroup()
    {
        return editor->Document().Undo().RecordCount(editor->Document().Undo().CurrentGroup());
    }
};

// --- Align ---------------------------------------------------------------------------

// The reference r in the detail band, x in the report header, y in the
// detail band; z is not selected.
struct AlignScene : Arrange {
    // Declared before the add calls that read them, because members are initialised in declaration
    // order.
    const Box rBox{1200, 300, 1500, 600}, xBox{3000, 900, 1000, 400}, yBox{4000, 150, 2000, 200}, zBox{5000, 600, 800, 300};
    int r = add(12, ControlTypeLabel, rBox.left, rBox.top, rBox.width, rBox.height);
    int x = add(0, ControlTypeLabel, xBox.left, xBox.top, xBox.width, xBox.height);
    int y = add(12, ControlTypeLabel, yBox.left, yBox.top, yBox.width, yBox.height);
    // z sits in band 24, whose height each case changes as a separate undo step before the
    // command.
    int z = add(24, ControlTypeLabel, zBox.left, zBox.top, zBox.width, zBox.height);
    void selectAll() { select({r, x, y}, r); }
};

TEST(Align, EachModeAcrossTwoBands)
{
    // Worked values: the right edge of r is 1200 + 1500 = 2700, so x gets Left 2700 - 1000 = 1700.
    // The bottom of r is 300 + 600 = 900, so x gets Top 900 - 400 = 500. Modes 0 to 3 change one
    // property each of x and y, giving 2 records. The grid case changes both properties of both,
    // giving 4 records.
    struct Case {
        const char* name;
        int mode;
        bool alt;
        QPoint x, y; // Left and Top expected
        int records;
    } cases[] = {
        {"left edges", 0, false, {1200, 900}, {1200, 150}, 2},
        {"tops, relative to each band", 1, false, {3000, 300}, {4000, 300}, 2},
        {"right edges", 2, false, {2700 - 1000, 900}, {2700 - 2000, 150}, 2},
        {"bottoms, relative to each band", 3, false, {3000, 900 - 400}, {4000, 900 - 200}, 2},
        // 3000 twips are 5.29 cm: 5.3 cm; 900 twips 1.59 cm: 1.6 cm;
        // 4000 7.06 cm: 7.1 cm; 150 0.26 cm: 0.3 cm.
        {"positions to the grid though the report does not snap", 4, false, {3005, 907}, {4025, 170}, 4},
        {"no grid while Alt is held", 4, true, {3000, 900}, {4000, 150}, 0},
    };
    for (const Case& c : cases) {
        AlignScene f;
        frmReportEditor& e = *f.editor;
        f.selectAll();
        // Holding Alt across the command is what keeps mode 4 off the grid; the key is released
        // right after.
        if (c.alt)
            QTest::keyPress(&e, Qt::Key_Alt);
        // A prior undo step, so the Undo below can be shown to take back only the command's group.
        e.SetSectionProps(24, QStringLiteral("Height"), 1600); // an earlier step
        const qint16 group = e.Document().Undo().CurrentGroup();
        e.Tools().Arrange().AlignControls(c.mode);
        if (c.alt)
            QTest::keyRelease(&e, Qt::Key_Alt);
        EXPECT_EQ(f.box(f.x), (Box{c.x.x(), c.x.y(), f.xBox.width, f.xBox.height})) << c.name;
        EXPECT_EQ(f.box(f.y), (Box{c.y.x(), c.y.y(), f.yBox.width, f.yBox.height})) << c.name;
        EXPECT_EQ(f.box(f.r), f.rBox) << c.name << ": the reference stays";
        EXPECT_EQ(f.box(f.z), f.zBox) << c.name << ": an unselected control stays";
        // x stays in band 0, and its design control's top is that band's top plus the new relative
        // top.
        EXPECT_EQ(f.engineControl(f.x)->GetProperty("SectionType").toInt(), 0) << c.name;
        EXPECT_EQ(f.control(f.x)->RelativeTop(), c.x.y()) << c.name << ": the design control follows";
        EXPECT_EQ(f.control(f.x)->ControlTop(), e.TablSectionCtrl(0)->ExternalTopOfSection() + c.x.y()) << c.name;
        // The Alt case changes nothing, so its undo group is not checked.
        if (c.records == 0)
            continue;
        EXPECT_EQ(e.Document().Undo().CurrentGroup(), group + 1) << c.name << ": one undo group";
        EXPECT_EQ(f.recordsOfCurrentGroup(), c.records) << c.name;
        e.Document().RunUndoAction(UndoActionUndo);
        EXPECT_EQ(f.box(f.x), f.xBox) << c.name << ": one Undo takes it all back";
        EXPECT_EQ(f.box(f.y), f.yBox) << c.name;
        EXPECT_EQ(f.sectionHeight(24), 1600) << c.name << ": the earlier step stays";
        e.Document().RunUndoAction(UndoActionRedo);
        EXPECT_EQ(f.box(f.y).left, c.y.x()) << c.name;
        EXPECT_EQ(f.box(f.y).top, c.y.y()) << c.name;
    }
}

TEST(Align, OneSelectedControlOrNoReferenceDoesNothing)
{
    struct Case {
        const char* name;
        bool onlyReference; // else all three selected without a reference
    } cases[] = {{"the reference alone", true}, {"no reference", false}};
    for (const Case& c : cases) {
        for (int mode = 0; mode <= 4; ++mode) {
            AlignScene f;
            frmReportEditor& e = *f.editor;
            if (c.onlyReference)
                f.select({f.r}, f.r);
            else
                f.select({f.r, f.x, f.y}, -1);
            const qint16 group = e.Document().Undo().CurrentGroup();
            const bool couldUndo = e.Document().CanUndo();
            e.Tools().Arrange().AlignControls(mode);
            // std::max(mode, 2) runs SizeControls with 2, 2, 2, 3 and 4 over the loop.
            e.Tools().Arrange().SizeControls(std::max(mode, 2));
            EXPECT_EQ(f.box(f.r), f.rBox) << c.name << " " << mode;
            EXPECT_EQ(f.box(f.x), f.xBox) << c.name << " " << mode;
            EXPECT_EQ(f.box(f.y), f.yBox) << c.name << " " << mode;
            EXPECT_EQ(e.Document().CanUndo(), couldUndo) << c.name << " " << mode << ": nothing to undo";
            // With the reference alone only CanUndo is compared; the group number is compared only
            // when there is no reference.
            if (!c.onlyReference) {
                EXPECT_EQ(e.Document().Undo().CurrentGroup(), group) << c.name << " " << mode << ": no group opened";
            }
        }
    }
}

// --- Size ----------------------------------------------------------------------------

// The reference r is 1500 x 600 twips; the report is 9000 twips wide.
TEST(Size, LinesAndTheReportWidth)
{
    struct Subject {
        const char* name;
        int band, type;
        Box box;
        std::map<int, QSize> expected; // by mode: width, height
    };
    const Subject subjects[] = {
        {"a vertical line 3 px wide keeps its width", 12, ControlTypeLine, {3000, 150, 45, 900},
         {{2, {45, 900}}, {3, {45, 600}}, {4, {45, 600}}}},
        {"a horizontal line 3 px high keeps its height", 0, ControlTypeLine, {3000, 150, 2000, 45},
         {{2, {1500, 45}}, {3, {2000, 45}}, {4, {1500, 45}}}},
        {"a line 4 px wide takes the width", 12, ControlTypeLine, {4500, 150, 60, 900},
         {{2, {1500, 900}}, {3, {60, 600}}, {4, {1500, 600}}}},
        {"a box in another band", 24, ControlTypeRectangle, {600, 300, 500, 200},
         {{2, {1500, 200}}, {3, {500, 600}}, {4, {1500, 600}}}},
        {"a box near the right edge ends at the report width", 12, ControlTypeRectangle, {8000, 600, 500, 200},
         {{2, {1000, 200}}, {3, {500, 600}}, {4, {1000, 600}}}},
        {"a box past the right edge is narrowed in every mode", 12, ControlTypeRectangle, {8500, 900, 1000, 200},
         {{2, {500, 200}}, {3, {500, 600}}, {4, {500, 600}}}},
    };
    for (int mode : {2, 3, 4}) {
        Arrange f;
        frmReportEditor& e = *f.editor;
        const int r = f.add(12, ControlTypeLabel, 1200, 300, 1500, 600);
        QList<int> indices{r};
        for (const Subject& s : subjects)
            indices << f.add(s.band, s.type, s.box.left, s.box.top, s.box.width, s.box.height);
        // Stops this mode if a control did not land as the table says, since every expectation
        // starts from those boxes.
        for (size_t k = 0; k < std::size(subjects); ++k)
            ASSERT_EQ(f.box(indices[qsizetype(k) + 1]), subjects[k].box) << subjects[k].name << ": as placed";
        f.select(indices, r);
        e.SetSectionProps(24, QStringLiteral("Height"), 1600); // an earlier step
        const qint16 group = e.Document().Undo().CurrentGroup();
        e.Tools().Arrange().SizeControls(mode);
        EXPECT_EQ(e.Document().Undo().CurrentGroup(), group + 1) << mode << ": one undo group";
        for (size_t k = 0; k < std::size(subjects); ++k) {
            const Subject& s = subjects[k];
            const QSize want = s.expected.at(mode);
            EXPECT_EQ(f.box(indices[qsizetype(k) + 1]), (Box{s.box.left, s.box.top, want.width(), want.height()}))
                << s.name << ", mode " << mode;
        }
        // The reference keeps its own box.
        EXPECT_EQ(f.box(r), (Box{1200, 300, 1500, 600})) << mode;
        EXPECT_FALSE(e.picForm()->isHidden()) << mode << ": the surface shows again";
        e.Document().RunUndoAction(UndoActionUndo);
        for (size_t k = 0; k < std::size(subjects); ++k)
            EXPECT_EQ(f.box(indices[qsizetype(k) + 1]), subjects[k].box) << subjects[k].name << ", mode " << mode << ": undone";
        // Shows that the Undo took back only the sizing group.
        EXPECT_EQ(f.sectionHeight(24), 1600) << mode << ": the earlier step stays";
    }
}

// The text extent in whole pixels of the screen (96 dpi) for the font.
QSize screenExtent(const QFont& font, const QString& text)
{
    // A 1x1 image at 3780 dots per metre (3780 * 0.0254 ≈ 96 dpi) makes the metrics independent of
    // the test machine's screen.
    QImage screen(1, 1, QImage::Format_ARGB32);
    screen.setDotsPerMeterX(3780);
    screen.setDotsPerMeterY(3780);
    const QFontMetrics metrics(font, &screen);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

TEST(Size, ToText)
{
    struct Case {
        const char* name;
        int type;
        QString text;
        int fontSize;
        int left;
        bool changesWidth, changesHeight;
    } cases[] = {
        {"an empty label", ControlTypeLabel, QString(), 8, 600, false, false},
        {"a label", ControlTypeLabel, QStringLiteral("Total amount"), 8, 600, true, true},
        {"a label in a large font", ControlTypeLabel, QStringLiteral("Total amount"), 20, 600, true, true},
        {"an empty text box", ControlTypeTextBox, QString(), 8, 600, false, false},
        {"a text box keeps its width", ControlTypeTextBox, QStringLiteral("=[Amount] * 2"), 12, 600, false, true},
        {"a label near the right edge ends at the report width", ControlTypeLabel, QStringLiteral("A rather long caption here"), 14,
         8000, true, true},
    };
    for (const Case& c : cases) {
        Arrange f;
        engine::ReportControl* engineControl = f.editor->Document().Report()->AddControl(12, c.type);
        engineControl->SetProperty("Left", c.left);
        engineControl->SetProperty("Top", 300);
        engineControl->SetProperty("Width", 700);
        engineControl->SetProperty("Height", 1000);
        engineControl->SetProperty("FontSize", c.fontSize);
        // Labels hold their text in Caption and other types in ValueSource; the next assert checks
        // that the design control shows it.
        engineControl->SetProperty(c.type == ControlTypeLabel ? "Caption" : "ValueSource", c.text);
        TablControl* control = f.editor->CreateDesignControl(engineControl);
        ASSERT_EQ(control->Text(), c.text) << c.name;
        const QSize extent = screenExtent(control->Font(), c.text);
        ASSERT_EQ(control->Font().pointSize(), c.fontSize) << c.name;

        // Seeded with values no measurement gives, so the last check proves SizeOneControl
        // overwrote both with the text's extent.
        std::array<qint32, 2> buffer{1234, 5678};
        // A fresh group is opened so the record count below holds only this sizing.
        f.editor->InitNewUndoGroup();
        f.editor->Tools().Arrange().SizeOneControl(control, 1, buffer);
        const Box now = f.box(control->Index());
        // The text width plus 4 px at 15 twips per pixel, capped by the 9000 report width. For
        // example, text 80 px wide at Left 600 gives (80 + 4) * 15 = 1260, and at Left 8000 the
        // width can be no more than 1000.
        const int width = std::min((extent.width() + 4) * 15, 9000 - c.left);
        EXPECT_EQ(now.width, c.changesWidth ? width : 700) << c.name;
        // The height is the line height plus 2 px, at the same 15 twips per pixel.
        EXPECT_EQ(now.height, c.changesHeight ? (extent.height() + 2) * 15 : 1000) << c.name;
        EXPECT_EQ(now.left, c.left) << c.name;
        // One record per changed property: an empty control changes neither, and a text box
        // changes only its height.
        EXPECT_EQ(f.recordsOfCurrentGroup(), int(c.changesWidth) + int(c.changesHeight)) << c.name;
        EXPECT_EQ(buffer, (std::array<qint32, 2>{extent.width(), extent.height()})) << c.name << ": the measured size";
    }
}

TEST(Size, EveryModeNarrowsAControlPastTheReportWidth)
{
    // The reference size equals the control's own, so only the width cut from 8500 + 1000 to end
    // at 9000 changes, leaving 500 and one record.
    for (int mode : {1, 2, 3, 4}) {
        Arrange f;
        const int i = f.add(12, ControlTypeRectangle, 8500, 900, 1000, 200);
        std::array<qint32, 2> reference{1000, 200}; // its own size: nothing else changes
        f.editor->InitNewUndoGroup();
        f.editor->Tools().Arrange().SizeOneControl(f.control(i), mode, reference);
        EXPECT_EQ(f.box(i), (Box{8500, 900, 500, 200})) << mode;
        EXPECT_EQ(f.recordsOfCurrentGroup(), 1) << mode;
    }
}

// --- Read-out --------------------------------------------------------------------------

TEST(PositionReadout, WithAndWithoutAReferenceInTwoLocales)
{
    struct Case {
        const char* name;
        QLocale locale;
        int selection; // 0 none, 1 both with b the reference, 2 both without a reference
        QString position, size;
        int reference;
    };
    const QLocale german(QLocale::German, QLocale::Germany), english(QLocale::English, QLocale::UnitedStates);
    // a: 600, 300, 1500 x 600 twips = 1.06, 0.53, 2.65 x 1.06 cm; b: 3000,
    // 900, 2000 x 850 = 5.29, 1.59, 3.53 x 1.50 cm.
    const Case cases[] = {
        {"German, the reference", german, 1, "5,29 x 1,59", "3,53 x 1,50", 2},
        {"German, no reference: the first selected", german, 2, "1,06 x 0,53", "2,65 x 1,06", 1},
        {"German, nothing selected", german, 0, "", "", -1},
        {"English, the reference", english, 1, "5.29 x 1.59", "3.53 x 1.50", 2},
        {"English, no reference: the first selected", english, 2, "1.06 x 0.53", "2.65 x 1.06", 1},
        {"English, nothing selected", english, 0, "", "", -1},
    };
    // A default-constructed QLocale holds the current default, which is restored right after the
    // command so later cases see it.
    const QLocale previous;
    for (const Case& c : cases) {
        Arrange f;
        const int a = f.add(12, ControlTypeLabel, 600, 300, 1500, 600);
        const int b = f.add(0, ControlTypeLabel, 3000, 900, 2000, 850);
        if (c.selection == 1)
            f.select({a, b}, b);
        else if (c.selection == 2)
            f.select({a, b}, -1);
        else
            f.select({}, -1);
        // Seeded as "stale" so the empty expectations prove the command cleared both strings.
        f.host.position = f.host.size = QStringLiteral("stale");
        QLocale::setDefault(c.locale);
        f.editor->Tools().Arrange().ShowPositionAndSize();
        QLocale::setDefault(previous);
        EXPECT_EQ(f.host.position, c.position) << c.name;
        EXPECT_EQ(f.host.size, c.size) << c.name;
        // With no reference, the first selected control a becomes the reference; with nothing
        // selected it stays -1.
        const int reference = c.reference == 1 ? a : c.reference == 2 ? b : -1;
        EXPECT_EQ(f.editor->LastSelectedControl(), reference) << c.name;
    }
}

} // namespace
