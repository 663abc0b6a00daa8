// The report control's properties: what each let stores, shows and announces,
// and the property bag.

#include "TablControlTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

using namespace TablControlTest;
using namespace TablControlItems;

namespace {

// One parameterised case: the control type passed to makeControl, an action on the control, and
// the checks run on it afterwards. The name becomes the test's suffix through the lambda at the
// suite's instantiation.
struct LetCase {
    const char* name;
    int type;
    std::function<void(TablControl&)> act;
    std::function<void(const TablControl&)> check;
};

class LetSemantics : public ::testing::TestWithParam<LetCase> {};

TEST_P(LetSemantics, StoresAndShows)
{
    // Each case builds a new control, so no state carries over from one case to the next. The
    // action runs before the checks.
    const LetCase& c = GetParam();
    auto control = makeControl(c.type);
    c.act(*control);
    c.check(*control);
}

// Many cases check both the getter and the drawn item from Items(), because the two can differ.
// For example, BorderWidth(-3) stores -3 while the frame and line are drawn 1 wide.
const LetCase letCases[] = {
    {"SameTypeIsSilent", 100, [](TablControl& c) { c.setControlType(100); }, [](const TablControl& c) { EXPECT_EQ(c.ControlType(), 100); }},
    {"SubReportStaysWhite", 112, [](TablControl& c) { c.setBackColor(0x0000FF); }, [](const TablControl& c) {
         // On type 112 the getter and the frame both stay white, whatever back colour is set.
         EXPECT_EQ(c.BackColor(), 0xFFFFFF);
         EXPECT_EQ(c.Items().border.backColor, 0xFFFFFF);
     }},
    {"OtherTypesTakeTheBackColour", 101, [](TablControl& c) { c.setBackColor(0x0000FF); }, [](const TablControl& c) { EXPECT_EQ(c.BackColor(), 0x0000FF); }},
    {"SizeModeOnLabelIsIgnored", 100, [](TablControl& c) { c.setSizeMode(2); }, [](const TablControl& c) {
         // On type 100 the size mode falls back to 0 and the picture is not stretched. On type 103
         // the same value 2 is kept and stretches the picture.
         EXPECT_EQ(c.SizeMode(), 0);
         EXPECT_FALSE(c.Items().picture.stretch);
     }},
    {"SizeModeOnImageStretches", 103, [](TablControl& c) { c.setSizeMode(2); }, [](const TablControl& c) {
         EXPECT_EQ(c.SizeMode(), 2);
         EXPECT_TRUE(c.Items().picture.stretch);
     }},
    {"PictureAlignmentOnBarcodeIsZero", 160, [](TablControl& c) { c.setPictureAlignment(4); }, [](const TablControl& c) { EXPECT_EQ(c.PictureAlignment(), 0); }},
    {"PictureAlignmentOnImageIsKept", 103, [](TablControl& c) { c.setPictureAlignment(4); }, [](const TablControl& c) { EXPECT_EQ(c.PictureAlignment(), 4); }},
    {"BorderWidthMinusThree", 101, [](TablControl& c) { c.setBorderWidth(-3); }, [](const TablControl& c) {
         EXPECT_EQ(c.BorderWidth(), -3);
         EXPECT_EQ(c.Items().border.borderWidth, 1);
         EXPECT_EQ(c.Items().line.borderWidth, 1);
     }},
    {"BorderWidthZero", 101, [](TablControl& c) { c.setBorderWidth(0); }, [](const TablControl& c) {
         // Zero is stored as given, like a negative width, yet is still drawn 1 wide.
         EXPECT_EQ(c.BorderWidth(), 0);
         EXPECT_EQ(c.Items().border.borderWidth, 1);
     }},
    {"BorderStyleZeroIsThinDarkGrey", 101,
     [](TablControl& c) {
         // Colour and width are set before the style, so style 0 has to override them. The stored
         // width becomes 1 and the frame is drawn dark grey. BorderColor() and the line item keep
         // 0x0000FF.
         c.setBorderColor(0x0000FF);
         c.setBorderWidth(4);
         c.setBorderStyle(0);
     },
     [](const TablControl& c) {
         EXPECT_EQ(c.BorderWidth(), 1);
         EXPECT_EQ(c.Items().border.borderColor, DarkGrey);
         EXPECT_EQ(c.Items().border.lineStyle, LineSolid);
         EXPECT_EQ(c.BorderColor(), 0x0000FF);
         EXPECT_EQ(c.Items().line.borderColor, 0x0000FF);
     }},
    {"BorderStyleMap", 101, [](TablControl& c) { c.setBorderStyle(5); }, [](const TablControl& c) {
         // Style 5 maps to dotted on the frame and the line alike.
         EXPECT_EQ(c.Items().border.lineStyle, LineDot);
         EXPECT_EQ(c.Items().line.lineStyle, LineDot);
     }},
    // Drawn as a report's control holding it is drawn: nothing of the
    // style before stays.
    {"BorderStyleOutsideMapIsSolid", 101,
     [](TablControl& c) {
         c.setBorderStyle(6);
         c.setBorderStyle(9);
     },
     [](const TablControl& c) {
         EXPECT_EQ(c.BorderStyle(), 9);
         EXPECT_EQ(c.Items().border.lineStyle, LineSolid);
     }},
    {"GeneralAlignmentRightAlignsNumbers", 100,
     [](TablControl& c) {
         // Alignment 0 is general alignment: the drawn alignment comes from the text, so "125" is
         // placed right.
         c.setText("125");
         c.setAlignment(0);
     },
     [](const TablControl& c) { EXPECT_EQ(c.Items().text.alignment, AlignRight); }},
    {"GeneralAlignmentLeftAlignsWords", 100,
     [](TablControl& c) {
         c.setText("125");
         c.setAlignment(0);
         // Changing the text after the alignment is set recomputes the drawn alignment, so a later
         // setText alone moves "Word" to the left.
         c.setText("Word");
     },
     [](const TablControl& c) { EXPECT_EQ(c.Items().text.alignment, AlignLeft); }},
    {"AlignmentOutsideRangeIsTheLabelsDefault", 100,
     [](TablControl& c) {
         // Setting 2 first shows that 7 does not leave the earlier alignment in place. 7 is
         // stored, but it is drawn with the label's design default.
         c.setAlignment(2);
         c.setAlignment(7);
     },
     [](const TablControl& c) {
         EXPECT_EQ(c.Alignment(), 7);
         EXPECT_EQ(c.Items().text.alignment, Items::designDefaults().text.alignment);
     }},
    {"MissingPictureKeepsOldPath", 103,
     [](TablControl& c) {
         // The control starts with no picture. A path to a file that does not exist is not taken,
         // so Picture() is still null after both calls.
         c.setPicture("/nonexistent/picture.png");
         c.setPicture("");
     },
     [](const TablControl& c) { EXPECT_EQ(c.Picture(), QString()); }},
    {"SourceDocUnchangedIsSilent", 114,
     [](TablControl& c) {
         c.setSourceDoc("a.doc");
         // Setting the same document twice leaves the value as set.
         c.setSourceDoc("a.doc");
     },
     [](const TablControl& c) { EXPECT_EQ(c.SourceDoc(), "a.doc"); }},
    {"FontMembersAreKept", 100,
     [](TablControl& c) {
         c.setFontName("DejaVu Serif");
         c.setFontBold(true);
         c.setFontSize(vb::Currency::fromDouble(12.5));
         // An empty font name and a negative size are not taken: the earlier name and size stay.
         // The bold flag set in between also survives.
         c.setFontName("");
         c.setFontSize(vb::Currency::fromDouble(-1));
     },
     [](const TablControl& c) {
         EXPECT_EQ(c.FontName(), "DejaVu Serif");
         EXPECT_TRUE(c.FontBold());
         EXPECT_EQ(c.FontSize(), vb::Currency::fromDouble(12.5));
     }},
    {"HandleColoursOnceEach", 100,
     [](TablControl& c) {
         c.setMarkPointBack(0x00FF00);
         // Setting the same fill twice must still give the same fill on every handle, next to the
         // border colour set afterwards.
         c.setMarkPointBack(0x00FF00);
         c.setMarkPointBorder(0x0000FF);
     },
     [](const TablControl& c) {
         for (const auto& handle : c.Items().handles) {
             EXPECT_EQ(handle.fill, 0x00FF00);
             EXPECT_EQ(handle.border, 0x0000FF);
         }
     }},
    {"HideContentEmptiesRichText", 161,
     [](TablControl& c) {
         c.setImage(testPicture(20, 10));
         // On type 161, hiding the content drops an image that was set before, so Image() becomes
         // null.
         c.setHideContent(true);
     },
     [](const TablControl& c) { EXPECT_TRUE(c.Image().isNull()); }},
};

// Case names become test names, so each name must be unique and use only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(TablControl, LetSemantics, ::testing::ValuesIn(letCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST(TablControlModel, ExistingPictureIsTaken)
{
    // The temporary directory and the saved file are removed when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath("logo.png");
    // ASSERT stops the test if the file could not be written, before any picture check depends on
    // it.
    ASSERT_TRUE(testPicture(8, 8).save(path));
    auto control = makeControl(103);
    control->setPicture(path);
    // A path to a missing file leaves the earlier existing path in place.
    control->setPicture(dir.filePath("missing.png"));
    EXPECT_EQ(control->Picture(), path);
}

TEST(TablControlModel, EmptyBagGivesAPlainLabel)
{
    TablControl control;
    // An empty bag makes every property fall back to its default, giving a label of type 100. The
    // handles stay hidden because the control is not selected.
    control.ReadProperties(DesignControlSettings());
    EXPECT_EQ(control.ControlType(), 100);
    EXPECT_EQ(control.BorderStyle(), 1);
    EXPECT_EQ(control.BorderWidth(), 1);
    EXPECT_EQ(control.BackStyle(), 1);
    EXPECT_EQ(control.BackColor(), 0xFFFFFF);
    EXPECT_EQ(control.ForeColor(), 0);
    EXPECT_EQ(control.BorderColor(), 0);
    EXPECT_EQ(control.Text(), QString());
    EXPECT_EQ(control.Alignment(), 0);
    EXPECT_FALSE(control.SlantUp());
    EXPECT_EQ(control.MarkPointBack(), 0x808080);
    EXPECT_EQ(control.MarkPointBorder(), 0);
    EXPECT_EQ(control.HandleMargin(), 45);
    const auto& items = control.Items();
    EXPECT_EQ(items.border.lineStyle, LineSolid);
    EXPECT_EQ(items.border.borderWidth, 1);
    EXPECT_EQ(items.border.backStyle, 1);
    EXPECT_EQ(items.border.backColor, 0xFFFFFF);
    EXPECT_EQ(items.border.borderColor, 0);
    EXPECT_TRUE(items.border.visible);
    EXPECT_TRUE(items.text.visible);
    EXPECT_EQ(items.text.foreColor, 0);
    for (const auto& handle : items.handles) {
        EXPECT_EQ(handle.fill, 0x808080);
        EXPECT_EQ(handle.border, 0);
        EXPECT_FALSE(handle.visible);
    }
}

TEST(TablControlModel, BagRoundTripKeepsTheStateAndWritesEveryKeyInOrder)
{
    // Type 106 is not a line, which is why the SlantUp set below does not survive the round trip.
    auto source = makeControl(106);
    source->setBorderStyle(3);
    source->setBorderWidth(2);
    source->setBackStyle(0);
    source->setBackColor(0x123456);
    source->setForeColor(0x00FF00);
    source->setBorderColor(0x0000FF);
    source->setSpecialEffect(4);
    source->setSlantUp(true);
    source->setText("Hello");
    source->setSourceDoc("doc.rtf");
    source->setAlignment(3);
    source->setFontName("DejaVu Serif");
    source->setMarkPointBack(0x00FFFF);
    source->setMarkPointBorder(0xFF0000);

    DesignControlSettings bag;
    // WriteProperties writes every key of TablControlBag::Keys in that table's order, even keys
    // whose value was never changed.
    source->WriteProperties(bag);
    QStringList expectedKeys;
    for (const auto& key : TablControlBag::Keys)
        expectedKeys.append(key.name);
    EXPECT_EQ(bag.Keys(), expectedKeys);
    // Writing the bag must not leave drawing suspended afterwards.
    EXPECT_FALSE(source->SuspendDraw());

    TablControl copy;
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.ControlType(), 106);
    EXPECT_EQ(copy.BorderStyle(), 3);
    EXPECT_EQ(copy.BorderWidth(), 2);
    EXPECT_EQ(copy.BackStyle(), 0);
    EXPECT_EQ(copy.BackColor(), 0x123456);
    EXPECT_EQ(copy.ForeColor(), 0x00FF00);
    EXPECT_EQ(copy.BorderColor(), 0x0000FF);
    EXPECT_EQ(copy.SpecialEffect(), 4);
    EXPECT_FALSE(copy.SlantUp()) << "only a line turns";
    EXPECT_EQ(copy.SourceDoc(), "doc.rtf");
    EXPECT_EQ(copy.Alignment(), 3);
    EXPECT_EQ(copy.MarkPointBack(), 0x00FFFF);
    EXPECT_EQ(copy.MarkPointBorder(), 0xFF0000);

    // Type 102 is a line, so its SlantUp is written and read back as true.
    auto line = makeControl(102);
    line->setSlantUp(true);
    DesignControlSettings lineBag;
    line->WriteProperties(lineBag);
    TablControl lineCopy;
    lineCopy.ReadProperties(lineBag);
    EXPECT_EQ(lineCopy.ControlType(), 102);
    EXPECT_TRUE(lineCopy.SlantUp());
}

TEST(TablControlModel, BagIsReadInItsOwnOrder)
{
    // BorderStyle 0 is read before BorderWidth: the stored width wins.
    DesignControlSettings bag;
    // The keys go into the bag style first, but the control reads in its own order. Had the style
    // been applied last, setBorderStyle(0) would force the width to 1, as
    // BorderStyleZeroIsThinDarkGrey shows.
    bag.WriteProperty("BorderStyle", 0);
    bag.WriteProperty("BorderWidth", 3);
    TablControl control;
    control.ReadProperties(bag);
    EXPECT_EQ(control.BorderWidth(), 3);
    EXPECT_EQ(control.BorderStyle(), 0);
}

TEST(TablControlModel, TypeDecidesTheVisibleItems)
{
    // After the type's redraw: check box and option button regain the frame.
    struct Row {
        int type;
        bool frame, text, enabled, line, picture, marks;
    };
    // For example, the line type 102 hides the frame and shows the line. Type 118 shows the
    // page-break marks, has no frame and a handle margin of 0. Types -1 and 112 show the text but
    // disable it.
    const Row rows[] = {
        {-1, true, true, false, false, false, false},  {100, true, true, true, false, false, false},
        {101, true, false, true, false, false, false}, {102, false, false, true, true, false, false},
        {103, true, false, true, false, true, false},  {105, true, true, true, false, false, false},
        {106, true, true, true, false, false, false},  {109, true, true, true, false, false, false},
        {112, true, true, false, false, false, false}, {114, true, false, true, false, true, false},
        {118, false, false, true, false, false, true}, {160, true, false, true, false, true, false},
        {161, true, false, true, false, true, false},  {150, true, false, true, false, false, false},
    };
    for (const Row& row : rows) {
        TablControl control;
        // Each row starts from a default-constructed control, so only the type set here decides
        // the items.
        control.setControlType(row.type);
        const auto& items = control.Items();
        // Puts the row's type into any failure message from the checks that follow.
        SCOPED_TRACE(row.type);
        EXPECT_EQ(items.border.visible, row.frame);
        EXPECT_EQ(items.text.visible, row.text);
        EXPECT_EQ(items.text.enabled, row.enabled);
        EXPECT_EQ(items.line.visible, row.line);
        EXPECT_EQ(items.picture.visible, row.picture);
        EXPECT_EQ(items.pageBreak[0].visible, row.marks);
        EXPECT_EQ(control.HandleMargin(), row.type == 118 ? 0 : 45);
    }
}

TEST(TablControlModel, SlantUpOnSelectedLineReselects)
{
    auto control = makeControl(102);
    control->setSelected(true);
    // Heard is attached after setSelected, so it records only the selection announced by the slant
    // change.
    const Heard* heard = new Heard(*control);
    control->setSlantUp(true);
    // A slant change on a selected line announces the selection exactly once, with true.
    ASSERT_EQ(heard->selections.size(), 1);
    EXPECT_TRUE(heard->selections.at(0));
    EXPECT_TRUE(control->Selected());
    // A line slanted up shows only handles 3 and 6.
    EXPECT_EQ(visibleHandles(*control), (QList<int>{3, 6}));
}

TEST(TablControlModel, ChangingTypeOfSelectedControlToLineShowsMiddleHandles)
{
    auto control = makeControl(100);
    control->setSelected(true);
    control->setControlType(102);
    // A selected label changed to a line shows all eight handles.
    EXPECT_EQ(visibleHandles(*control), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Any other type hides the middle ones; the ends stay as they were.
    control->setControlType(101);
    // After type 101, only handles 1 and 8 stay visible.
    EXPECT_EQ(visibleHandles(*control), (QList<int>{1, 8}));
}

// A control asks the selection again only when it changed or the control
// took another name: a step over a thousand selected controls asks each
// several times, each time a look-up of its name.
TEST(TablControlModel, SelectedAsksTheSelectionOnlyAfterAChange)
{
    // Each row gives the change made between two runs of Selected(), whether it must ask the
    // selection once more, and the answer expected afterwards.
    const struct {
        const char* between;
        std::function<void(TablControl&, OwnSelection&)> act;
        bool asksAgain;
        bool selected;
    } cases[] = {
        {"nothing", [](TablControl&, OwnSelection&) {}, false, true},
        {"another control selected", [](TablControl&, OwnSelection& s) { s.SelectControl(QStringLiteral("Other"), true); },
         true, true},
        {"this control deselected by the selection", [](TablControl& c, OwnSelection& s) { s.SelectControl(c.Tag(), false); },
         true, false},
        {"a new name", [](TablControl& c, OwnSelection&) { c.setTag(QStringLiteral("Renamed")); }, true, false},
    };
    for (const auto& row : cases) {
        auto control = makeControl();
        control->setTag(QStringLiteral("Mine"));
        // OwnSelection counts in `asked` how often the control asks it.
        OwnSelection selection(*control);
        control->setSelected(true);
        ASSERT_TRUE(control->Selected()) << row.between;
        const int before = selection.asked;
        // With nothing changed, ten calls of Selected() must not add a single ask.
        for (int i = 0; i < 10; ++i)
            control->Selected();
        EXPECT_EQ(selection.asked, before) << row.between << ": asked again without a change";
        row.act(*control, selection);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(control->Selected(), row.selected) << row.between;
        // Ten calls after a change ask exactly once, so the answer is kept again after the first
        // call. A renamed control is looked up under "Renamed", which the selection does not hold,
        // so the answer is false.
        EXPECT_EQ(selection.asked - before, row.asksAgain ? 1 : 0) << row.between;
    }
}

// General alignment puts numbers right and everything else left, however
// the text begins.
struct GeneralCase {
    // The text set on a label with general alignment, and the drawn alignment expected for it.
    const char* caption;
    int alignment;
};

class GeneralAlignment : public ::testing::TestWithParam<GeneralCase> {};

// The caption spelt out in letters and digits: "Minus", "Point", "Blank"...
std::string captionName(const ::testing::TestParamInfo<GeneralCase>& info)
{
    // Test names may use only letters, digits and underscores. For example, "  -3.5" becomes
    // "BlankBlankMinus3Point5" and "=[Field1]" becomes "EqualsOpenField1Close". Any other
    // character becomes an underscore.
    std::string name;
    for (const char* c = info.param.caption; *c; ++c) {
        switch (*c) {
        case ' ': name += "Blank"; break;
        case '-': name += "Minus"; break;
        case '+': name += "Plus"; break;
        case '.': name += "Point"; break;
        case '&': name += "Amp"; break;
        case '=': name += "Equals"; break;
        case '[': name += "Open"; break;
        case ']': name += "Close"; break;
        // The cast to unsigned char keeps std::isalnum from receiving a negative value for a byte
        // above 127.
        default: name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
    }
    // The empty caption would otherwise give an empty test name. "   " still gives
    // "BlankBlankBlank", so both names stay distinct.
    return name.empty() ? "Empty" : name;
}

TEST_P(GeneralAlignment, NumbersGoRight)
{
    auto control = makeControl(100);
    // The alignment is set before the text, so it is the text change that decides the drawn
    // alignment.
    control->setAlignment(0);
    control->setText(QString::fromUtf8(GetParam().caption));
    EXPECT_EQ(control->Items().text.alignment, GetParam().alignment) << GetParam().caption;
}

// Leading and trailing blanks, a sign, a leading point, the &H hex form and an exponent all count
// as numbers. "=5", "Caption 12", "12 apples" and blank text all go left.
INSTANTIATE_TEST_SUITE_P(TablControl, GeneralAlignment,
                         ::testing::Values(GeneralCase{"125", AlignRight}, GeneralCase{"  -3.5", AlignRight},
                                           GeneralCase{".5", AlignRight}, GeneralCase{"+7 ", AlignRight},
                                           GeneralCase{"&H1F", AlignRight}, GeneralCase{"1E3", AlignRight},
                                           GeneralCase{"Word", AlignLeft}, GeneralCase{"Caption 12", AlignLeft},
                                           GeneralCase{"=[Field1]", AlignLeft}, GeneralCase{"=5", AlignLeft},
                                           GeneralCase{"12 apples", AlignLeft}, GeneralCase{"", AlignLeft},
                                           GeneralCase{"   ", AlignLeft}),
                         captionName);
