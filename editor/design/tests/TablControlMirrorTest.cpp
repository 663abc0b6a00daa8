// Loading a report control from its engine control and writing its geometry
// back.

#include "TablControlTestSupport.h"
#include "common/vb/Units.h"

#include "editor/design/TablControlGlyphs.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportPicture.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace TablControlTest;

namespace {

constexpr qint32 BandTop = 1000;

class Mirror : public ::testing::Test {
protected:
    void SetUp() override
    {
        report = engine::ReportEngine::instance()->OpenReport();
        ASSERT_NE(report, nullptr);
        // The design control gets its index before it reads its settings; every other TablControl
        // built in this file follows the same order.
        design = std::make_unique<TablControl>();
        design->setIndex(7);
        design->ReadProperties(DesignControlSettings());
    }
    void TearDown() override
    {
        // The design control is destroyed before the report is closed, so it never outlives the
        // engine control that EngineControl() may point to. The report check covers a SetUp whose
        // assertion stopped before a report existed.
        design.reset();
        if (report)
            engine::ReportEngine::instance()->CloseReport(report);
    }

    // Creates a control in the detail section and gives it fixed geometry and styling that
    // MirrorEachType checks back: Left 600, Top 300, Width 2000, Height 400, plus fixed colours
    // and border values. A failed AddControl is only recorded, not fatal, so callers still get the
    // pointer back.
    engine::ReportControl* add(int type, const QString& name)
    {
        engine::ReportControl* control = report->AddControl(engine::SectionDetail, type, name);
        EXPECT_NE(control, nullptr);
        set(control, "Left", 600);
        set(control, "Top", 300);
        set(control, "Width", 2000);
        set(control, "Height", 400);
        set(control, "BackColor", 0x00CCFF);
        set(control, "BackStyle", 0);
        set(control, "BorderColor", 0x0000FF);
        set(control, "BorderStyle", 2);
        set(control, "BorderWidth", 2);
        set(control, "SpecialEffect", 4);
        return control;
    }
    // Unlike the bare SetProperty calls in the cases, this records a test failure naming the
    // property whenever the engine rejects a write.
    static void set(engine::ReportControl* control, const char* name, const QVariant& value)
    {
        EXPECT_TRUE(control->SetProperty(QString::fromLatin1(name), value)) << name;
    }

    engine::Report* report = nullptr;
    std::unique_ptr<TablControl> design;
};

// One control type to mirror. The name is both the engine control's name and the test's name.
// Setup runs after add() has written the common properties, and check runs after the common
// expectations.
struct TypeCase {
    const char* name;
    int type;
    // Writes the type's own properties into the engine control before it is loaded.
    std::function<void(engine::ReportControl*)> setup;
    // Checks what only this type shows, against the loaded design control.
    std::function<void(const TablControl&)> check;
};

class MirrorEachType : public Mirror, public ::testing::WithParamInterface<TypeCase> {};

// Loads one engine control of each type and checks that the common geometry and styling arrive
// unchanged, with no runtime error raised while loading.
TEST_P(MirrorEachType, SetsEveryMirroredProperty)
{
    const TypeCase& c = GetParam();
    engine::ReportControl* control = add(c.type, QString::fromLatin1(c.name));
    c.setup(control);
    // The spy is attached before loading so any error raised inside ApplyProperties is counted.
    QSignalSpy errors(design.get(), &TablControl::RuntimeError);
    design->ApplyProperties(control, BandTop);
    EXPECT_EQ(errors.count(), 0);

    EXPECT_EQ(design->ControlType(), c.type);
    // Loading only reads from the engine control; the index property stays 0 even though the
    // design control's index is 7.
    EXPECT_EQ(control->GetProperty("EditControlIndex").toInt(), 0) << "the design control only reads the report";
    EXPECT_EQ(design->Tag(), QString::fromLatin1(c.name));
    EXPECT_EQ(design->SectionType(), engine::SectionDetail);
    EXPECT_EQ(design->SectionTop(), BandTop);
    EXPECT_EQ(design->EngineTop(), 300);
    // A page break is left out of the geometry checks because its size does not follow the box;
    // Break1 expects 435 by 75 instead of 2000 by 400.
    if (c.type != engine::ControlTypePageBreak) {
        EXPECT_EQ(design->ControlLeft(), 600);
        // The engine Top is relative to the band, so the design top adds BandTop: 1000 + 300 =
        // 1300.
        EXPECT_EQ(design->ControlTop(), BandTop + 300);
        EXPECT_EQ(design->ControlWidth(), 2000);
        EXPECT_EQ(design->ControlHeight(), 400);
    }
    // Only the type compared with ControlTypeSubReport reports a white back colour; every other
    // type keeps the 0x00CCFF that add() wrote.
    EXPECT_EQ(design->BackColor(), c.type == engine::ControlTypeSubReport ? 0xFFFFFF : 0x00CCFF);
    EXPECT_EQ(design->BackStyle(), 0);
    EXPECT_EQ(design->BorderColor(), 0x0000FF);
    EXPECT_EQ(design->BorderStyle(), 2);
    EXPECT_EQ(design->BorderWidth(), 2);
    EXPECT_EQ(design->SpecialEffect(), 4);
    EXPECT_TRUE(design->Visible() || design->isHidden() == false);
    // Drawing is suspended while properties load and must be resumed once ApplyProperties returns.
    EXPECT_FALSE(design->SuspendDraw());
    c.check(*design);
}

// The integers are engine control type codes, compared unchanged with ControlType().
const TypeCase typeCases[] = {
    {"Label1", 100,
     [](engine::ReportControl* c) {
         c->SetProperty("FontName", "DejaVu Serif");
         c->SetProperty("FontBold", true);
         c->SetProperty("FontItalic", true);
         c->SetProperty("FontSize", 12);
         c->SetProperty("FontUnderline", true);
         c->SetProperty("Alignment", 3);
         c->SetProperty("Caption", "Total");
         c->SetProperty("ForeColor", 0x008000);
     },
     [](const TablControl& d) {
         EXPECT_EQ(d.FontName(), "DejaVu Serif");
         EXPECT_TRUE(d.FontBold());
         EXPECT_TRUE(d.FontItalic());
         EXPECT_TRUE(d.FontUnderline());
         EXPECT_EQ(d.FontSize(), vb::Currency::fromDouble(12));
         EXPECT_EQ(d.Alignment(), 3);
         EXPECT_EQ(d.Text(), "Total");
         EXPECT_EQ(d.ForeColor(), 0x008000);
         // The caption area starts 60 in from the left and top of the 2000 by 400 box and reaches
         // its far edges: 60 + 1940 = 2000 and 60 + 340 = 400.
         EXPECT_EQ(d.Items().text.rect, QRect(60, 60, 1940, 340));
     }},
    {"Text1", 109,
     [](engine::ReportControl* c) {
         c->SetProperty("FontName", "DejaVu Sans");
         c->SetProperty("ValueSource", "=[Amount]");
         c->SetProperty("ForeColor", 0x800000);
     },
     [](const TablControl& d) {
         EXPECT_EQ(d.Text(), "=[Amount]");
         EXPECT_EQ(d.ForeColor(), 0x800000);
         // No Alignment is written here, so a text box with the default alignment lays its text
         // out to the left.
         EXPECT_EQ(d.Items().text.alignment, TablControlItems::AlignLeft);
     }},
    {"Check1", 106,
     [](engine::ReportControl* c) {
         c->SetProperty("FontName", "DejaVu Sans");
         c->SetProperty("FontSize", 14);
         c->SetProperty("Caption", "Paid");
         c->SetProperty("CheckedChar", QString(QChar(0xFE)));
     },
     [](const TablControl& d) {
         EXPECT_EQ(d.CheckedChar(), QString(QChar(0xFE)));
         // The shown text is not the stored CheckedChar; the design control maps it to another
         // character, while CheckedChar() still answers the stored one.
         EXPECT_EQ(d.Text(), QString(QChar(0x2611)));
         EXPECT_EQ(d.Items().text.alignment, TablControlItems::AlignCenter);
         EXPECT_EQ(d.Items().text.font.pointSizeF(), 14);
         // The glyph's rectangle must lie inside the text area, share its top edge and be centred
         // across it to within 15 units.
         const QRect glyph = d.GlyphRect();
         const QRect text = d.Items().text.rect;
         EXPECT_FALSE(glyph.isEmpty());
         EXPECT_TRUE(text.contains(glyph));
         EXPECT_EQ(glyph.top(), text.top());
         EXPECT_LE(std::abs(glyph.center().x() - text.center().x()), 15);
     }},
    {"Option1", 105,
     [](engine::ReportControl* c) {
         c->SetProperty("FontName", "DejaVu Sans");
         c->SetProperty("CheckedChar", QString(QChar(0xA4)));
     },
     [](const TablControl& d) { EXPECT_EQ(d.Text(), QString(QChar(0x25C9))); }},
    {"Box1", 101, [](engine::ReportControl* c) { c->SetProperty("Shape", 4); },
     [](const TablControl& d) { EXPECT_EQ(d.Shape(), 4); }},
    {"Line1", 102, [](engine::ReportControl* c) { c->SetProperty("SlantUp", true); },
     [](const TablControl& d) {
         EXPECT_TRUE(d.SlantUp());
         // With SlantUp the line's start point sits at the right end and the top: x 2045 for a box
         // 2000 wide, y 45.
         EXPECT_EQ(d.Items().line.from, QPoint(2045, 45));
     }},
    {"Image1", 103,
     [](engine::ReportControl* c) {
         c->SetImage(testPicture(60, 30));
         c->SetProperty("SizeMode", 1);
         c->SetProperty("FlipHorizontal", true);
         c->SetProperty("FlipVertical", true);
         c->SetProperty("PictureAlignment", 3);
     },
     [](const TablControl& d) {
         EXPECT_FALSE(d.Image().isNull());
         EXPECT_EQ(d.SizeMode(), 1);
         EXPECT_TRUE(d.FlipHorizontal());
         EXPECT_TRUE(d.FlipVertical());
         EXPECT_EQ(d.PictureAlignment(), 3);
         // An image handed over with SetImage is shown through Image(), while Picture() stays
         // empty.
         EXPECT_EQ(d.Picture(), QString());
     }},
    {"Sub1", 112, [](engine::ReportControl* c) { c->SetProperty("SourceObject", "orders.tlp"); },
     [](const TablControl& d) {
         // A sub-report shows its own name, a CRLF, and its SourceObject in brackets.
         EXPECT_EQ(d.Text(), "Sub1\r\n[orders.tlp]");
         // The drawn background is opaque (backStyle 1) even though BackStyle() still answers the
         // 0 that add() wrote.
         EXPECT_EQ(d.Items().border.backStyle, 1);
     }},
    {"Frame1", 114,
     [](engine::ReportControl* c) {
         c->SetImage(testPicture(60, 30));
         c->SetProperty("SizeMode", 2);
         c->SetProperty("FlipHorizontal", true);
         c->SetProperty("PictureAlignment", 1);
     },
     [](const TablControl& d) {
         EXPECT_FALSE(d.Image().isNull());
         EXPECT_EQ(d.SizeMode(), 2);
         EXPECT_TRUE(d.FlipHorizontal());
         EXPECT_EQ(d.PictureAlignment(), 1);
     }},
    {"Code1", 160,
     [](engine::ReportControl* c) {
         c->SetProperty("SizeMode", 1);
         c->SetProperty("ValueSource", "=[Sku]");
     },
     [](const TablControl& d) {
         EXPECT_EQ(d.SizeMode(), 1);
         // A barcode shows a fixed word, a CRLF and its ValueSource, and gets a generated picture
         // even though no image was set.
         EXPECT_EQ(d.Text(), "Barcode\r\n=[Sku]");
         EXPECT_FALSE(d.Image().isNull());
     }},
    {"Rich1", 161,
     [](engine::ReportControl* c) {
         c->SetImage(testPicture(60, 30));
         c->SetProperty("Alignment", 2);
         c->SetProperty("ForeColor", 0x0000FF);
     },
     [](const TablControl& d) {
         EXPECT_EQ(d.Alignment(), 2);
         EXPECT_EQ(d.ForeColor(), 0x0000FF);
         EXPECT_FALSE(d.Image().isNull());
     }},
    {"Break1", 118, [](engine::ReportControl*) {},
     [](const TablControl& d) {
         // The page break answers a fixed 435 by 75 rather than the 2000 by 400 written into the
         // engine control.
         EXPECT_EQ(d.Width(), 435);
         EXPECT_EQ(d.Height(), 75);
     }},
};

// Each test is named after its case, so the case names must be unique and usable as test names.
INSTANTIATE_TEST_SUITE_P(TablControl, MirrorEachType, ::testing::ValuesIn(typeCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST_F(Mirror, EmptyFontNameTakesTheReportsFont)
{
    // The report's font is set before the control is loaded, so it is the one an empty control
    // font falls back to.
    report->SetProperty("FontName", "DejaVu Sans Mono");
    engine::ReportControl* control = add(100, "Label1");
    control->SetProperty("FontName", "");
    design->ApplyProperties(control, BandTop);
    EXPECT_EQ(design->FontName(), "DejaVu Sans Mono");
}

// A picture 4000 by 2500 pixels of blocks of `block` pixels, each block one
// of a few colours, as the base64 text of its PNG file.
QString blocksPictureText(int block, QImage& whole)
{
    // The colour of each block is (x / block + 3 * (y / block)) % 5. For example, with block 3 the
    // pixel (7, 4) gives 2 + 3 = 5, which is 0, so it takes the first colour. Neighbouring blocks
    // across and down therefore differ.
    static const QRgb colours[] = {qRgb(200, 30, 30), qRgb(30, 160, 40), qRgb(20, 40, 200), qRgb(240, 220, 30), qRgb(20, 20, 20)};
    whole = QImage(4000, 2500, QImage::Format_RGB32);
    for (int y = 0; y < whole.height(); ++y) {
        // Format_RGB32 stores one QRgb per pixel, so a scan line can be written as an array of
        // QRgb.
        auto* line = reinterpret_cast<QRgb*>(whole.scanLine(y));
        for (int x = 0; x < whole.width(); ++x)
            line[x] = colours[(x / block + 3 * (y / block)) % 5];
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A failed PNG encode is recorded, but the function still returns the (empty) text.
    EXPECT_TRUE(whole.save(&buffer, "PNG"));
    // Base64 output uses only ASCII, so reading it as Latin-1 keeps it unchanged.
    return QString::fromLatin1(png.toBase64());
}

// Share of the pixels that differ clearly between two pictures of one size.
double clearlyDifferent(const QImage& a, const QImage& b)
{
    // Pictures of different sizes, or a null one, count as wholly different (1), which fails any
    // threshold below 1.
    if (a.size() != b.size() || a.isNull())
        return 1;
    qint64 clearly = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // A pixel counts only when its summed channel distance is over 96. For example,
            // (200,30,30) against (30,160,40) gives 170 + 130 + 10 = 310, so it counts; small
            // resampling shifts do not.
            clearly += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 96 ? 1 : 0;
        }
    // The pixel count is taken in 64 bits before dividing, giving a share between 0 and 1.
    return double(clearly) / (qint64(a.width()) * a.height());
}

// The engine keeps a large picture decoded at the size its box shows it; the
// design view shows it as it showed the whole picture, clipped, stretched or
// zoomed, and again once the control is made larger.
TEST_F(Mirror, ALargePictureLooksAsTheWholePictureDid)
{
    // Clip cases use 3-pixel blocks so that any offset in a one-to-one view changes most pixels.
    // Stretch and zoom use 200-pixel blocks so that scaling only blurs block edges.
    const struct {
        const char* name;
        int sizeMode;
        int alignment;
        int block;
    } cases[] = {{"clip, top left", 0, 0, 3},  {"clip, centred", 0, 2, 3}, {"clip, bottom right", 0, 4, 3},
                 {"stretch", 1, 2, 200},       {"zoom", 2, 2, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage whole;
        const QString text = blocksPictureText(c.block, whole);
        // The name encodes mode and alignment (clip, bottom right gives Bild4; zoom gives Bild22),
        // which keeps each control's name unique within the report.
        engine::ReportControl* control = add(engine::ControlTypeImage, QStringLiteral("Bild%1").arg(c.sizeMode * 10 + c.alignment));
        set(control, "SizeMode", c.sizeMode);
        set(control, "PictureAlignment", c.alignment);
        set(control, "XMLImage", text);
        // The engine holds a copy decoded for the 2000 by 400 box, narrower than the 4000-pixel
        // original.
        EXPECT_LT(control->Image().width(), 2000) << "decoded for its box, not whole";
        design->ApplyProperties(control, BandTop);
        // The reference loads the same engine control but is then given the whole original
        // picture. Its drawing is what the design control, holding only the engine's reduced copy,
        // must match.
        TablControl reference;
        reference.setIndex(8);
        reference.ReadProperties(DesignControlSettings());
        reference.ApplyProperties(control, BandTop);
        reference.setImage(whole);
        for (const bool larger : {false, true}) {
            SCOPED_TRACE(larger ? "made larger" : "as drawn");
            // The second pass enlarges the box to 6000 by 3000. Both controls take only the new
            // geometry, and the reference is handed the whole picture again afterwards.
            if (larger) {
                set(control, "Width", 6000);
                set(control, "Height", 3000);
                design->TakeGeometry(control);
                reference.TakeGeometry(control);
                reference.setImage(whole);
            }
            const auto& shown = design->Items().picture;
            const auto& expected = reference.Items().picture;
            EXPECT_EQ(shown.rect, expected.rect);
            ASSERT_EQ(shown.image.size(), expected.image.size());
            // Fewer than 3% of the pixels may differ clearly between the design view and the
            // reference.
            EXPECT_LT(clearlyDifferent(shown.image, expected.image), 0.03);
        }
    }
}

// A band top of -1 reuses the band top from the previous load, while any other value replaces it.
TEST_F(Mirror, MinusOneKeepsTheBandTop)
{
    engine::ReportControl* control = add(100, "Label1");
    design->ApplyProperties(control, BandTop);
    control->SetProperty("Top", 500);
    design->ApplyProperties(control, -1);
    // The earlier load stored BandTop, so the new engine Top gives 1000 + 500 = 1500.
    EXPECT_EQ(design->ControlTop(), BandTop + 500);
    design->ApplyProperties(control, 3000);
    // An explicit band top replaces the stored one: 3000 + 500 = 3500.
    EXPECT_EQ(design->ControlTop(), 3000 + 500);
}

TEST_F(Mirror, HiddenInTheEditorIsLoadedButHidden)
{
    QWidget container;
    // The design control is placed in a real widget and shown, so Visible() answers for a control
    // that was visible before loading.
    design->setContainer(&container);
    design->show();
    engine::ReportControl* control = add(100, "Label1");
    control->SetProperty("Caption", "Secret");
    control->SetProperty("VisibleInEditor", false);
    design->ApplyProperties(control, BandTop);
    // VisibleInEditor false hides the control, yet its caption is still loaded.
    EXPECT_FALSE(design->Visible());
    EXPECT_EQ(design->Text(), "Secret");
    // A move keeps it hidden.
    design->SavePos();
    design->ChangePosAndSize(150, 150, 0, 0);
    EXPECT_FALSE(design->Visible());
    EXPECT_EQ(design->ControlLeft(), 750);
    design->setContainer(nullptr); // the fixture owns it, not the container
}

TEST_F(Mirror, AFailedStepIsReportedAndTheControlDrawsAgain)
{
    engine::ReportControl* control = add(100, "Label1");
    // A property whose value cannot be converted makes one loading step fail with a type mismatch.
    control->SetProperty("!left", "left of centre");
    QSignalSpy errors(design.get(), &TablControl::RuntimeError);
    // This border width is set before loading so the test can show that the later step writing the
    // engine's width 2 never ran.
    design->setBorderWidth(3);
    design->ApplyProperties(control, BandTop);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toInt(), vb::errTypeMismatch);
    // The third signal argument names where the error came from; the first carries the error
    // number.
    EXPECT_EQ(errors.at(0).at(2).toString(), "TablControl.ApplyProperties");
    EXPECT_FALSE(design->SuspendDraw());
    // Steps after the failure did not run; the redraw did.
    EXPECT_EQ(design->BorderWidth(), 3);
    // The content inset follows the border width still in force, so the redraw after the failure
    // used 3.
    EXPECT_EQ(design->Items().inset, 3);
    // The Tag step runs before the failing step, so the name was already taken.
    EXPECT_EQ(design->Tag(), "Label1");
}

TEST_F(Mirror, NoEngineControlIsReported)
{
    QSignalSpy errors(design.get(), &TablControl::RuntimeError);
    design->ApplyProperties(nullptr, BandTop);
    ASSERT_EQ(errors.count(), 1);
    // Without an engine control the first signal argument carries error number 91, and drawing is
    // still resumed.
    EXPECT_EQ(errors.at(0).at(0).toInt(), 91);
    EXPECT_FALSE(design->SuspendDraw());
}

TEST_F(Mirror, GlyphFollowsTheFontSize)
{
    engine::ReportControl* small = add(106, "Small");
    engine::ReportControl* large = add(106, "Large");
    for (auto* c : {small, large}) {
        c->SetProperty("FontName", "DejaVu Sans");
        c->SetProperty("CheckedChar", QString(QChar(0xFE)));
    }
    small->SetProperty("FontSize", 8);
    large->SetProperty("FontSize", 16);
    design->ApplyProperties(small, BandTop);
    const QRect smallGlyph = design->GlyphRect();
    // A second design control loads the large box so that both glyph sizes can be measured side by
    // side.
    TablControl other;
    other.ReadProperties(DesignControlSettings());
    other.ApplyProperties(large, BandTop);
    const QRect largeGlyph = other.GlyphRect();
    EXPECT_GT(smallGlyph.height(), 0);
    // Doubling the font size from 8 to 16 should roughly double the glyph height, within 0.25 of a
    // ratio of 2.
    EXPECT_NEAR(double(largeGlyph.height()) / smallGlyph.height(), 2.0, 0.25);
    // The checked character is drawn in the symbol font family, not in the DejaVu Sans font that
    // was written.
    EXPECT_EQ(other.Items().text.font.family(), TablControlGlyphs::SymbolFontFamily());
}

TEST_F(Mirror, TakeGeometryReadsPlaceAndSizeAndWritesNothing)
{
    // A null engine control is ignored without raising an error.
    design->TakeGeometry(nullptr); // nothing happens
    engine::ReportControl* control = add(101, "Box1");
    design->ApplyProperties(control, BandTop);
    // The drawn items are copied before the engine control changes, so the back colour can be
    // compared afterwards.
    const TablControlItems::Items shown = design->Items();
    control->SetProperty("BackColor", 0x123456);
    control->SetProperty("Left", 900);
    control->SetProperty("Top", 450);
    control->SetProperty("Width", 1200);
    control->SetProperty("Height", 330);
    // The engine control's serialised state is captured so that the test can prove TakeGeometry
    // writes nothing back.
    const QString stored = control->GetProperty("XMLStream").toString();
    design->TakeGeometry(control);
    EXPECT_EQ(design->ControlLeft(), 900);
    EXPECT_EQ(design->ControlTop(), BandTop + 450);
    EXPECT_EQ(design->ControlWidth(), 1200);
    EXPECT_EQ(design->ControlHeight(), 330);
    EXPECT_EQ(design->EngineTop(), 450);
    // The widget stands where the extender says.
    EXPECT_EQ(design->geometry(), QRect(vb::twipsToPixels(design->Left()), vb::twipsToPixels(design->Top()),
                                        vb::twipsToPixels(design->Width()), vb::twipsToPixels(design->Height())));
    EXPECT_EQ(design->Items().border.backColor, shown.border.backColor) << "only place and size are taken";
    EXPECT_EQ(control->GetProperty("XMLStream").toString(), stored);
}

// A reload after a change shows what a control loaded fresh from the same
// engine control shows: a picture kept from before is never stale.
struct ReloadCase {
    const char* name;
    int type;
    std::function<void(engine::ReportControl*)> change;
    // True when the change should leave the shown picture identical, and unredrawn, after the
    // reload.
    bool keepsPicture; // the change leaves the shown picture as it was
};

class ReloadAfterChange : public Mirror, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadAfterChange, ShowsWhatAFreshLoadShows)
{
    const ReloadCase& c = GetParam();
    engine::ReportControl* control = add(c.type, QStringLiteral("Pictured"));
    // Black text and no special effect give every case the same starting look before its change.
    control->SetProperty("ForeColor", 0x000000);
    control->SetProperty("SpecialEffect", 0);
    // Barcodes get no image because their picture is generated; every other type needs a set image
    // to show a picture.
    if (c.type != engine::ControlTypeBarcode)
        control->SetImage(testPicture(60, 30));
    design->ApplyProperties(control, BandTop);
    const QImage before = design->Items().picture.image;
    ASSERT_FALSE(before.isNull());

    c.change(control);
    // -1 keeps the band top from the first load, so this reload and the fresh load at BandTop use
    // the same position.
    design->ApplyProperties(control, -1);
    TablControl fresh;
    fresh.setIndex(8);
    fresh.ReadProperties(DesignControlSettings());
    fresh.ApplyProperties(control, BandTop);

    const QImage shown = design->Items().picture.image;
    EXPECT_EQ(shown, fresh.Items().picture.image);
    EXPECT_EQ(design->Items().picture.rect, fresh.Items().picture.rect);
    // The picture must change exactly when the case says it should.
    EXPECT_EQ(shown == before, c.keepsPicture);
    if (c.keepsPicture) {
        // An equal cacheKey means the very same image data is kept, not merely an image with equal
        // pixels.
        EXPECT_EQ(shown.cacheKey(), before.cacheKey()) << "the unchanged picture is not drawn again";
    }
}

// Font size and ValueSource leave a barcode's picture unchanged, and font size leaves an image's
// unchanged. Colour, barcode type, size, size mode, flip and a new picture each change what is
// shown.
const ReloadCase reloadCases[] = {
    {"BarcodeFontSize", engine::ControlTypeBarcode, [](auto* c) { c->SetProperty("FontSize", 14); }, true},
    {"BarcodeCaption", engine::ControlTypeBarcode, [](auto* c) { c->SetProperty("ValueSource", "=[Other]"); }, true},
    {"BarcodeForeColor", engine::ControlTypeBarcode, [](auto* c) { c->SetProperty("ForeColor", 0x0000FF); }, false},
    {"BarcodeType", engine::ControlTypeBarcode, [](auto* c) { c->SetProperty("BarcodeType", 8); }, false},
    {"BarcodeWidth", engine::ControlTypeBarcode, [](auto* c) { c->SetProperty("Width", 900); }, false},
    {"BarcodeStretched", engine::ControlTypeBarcode, [](auto* c) { c->SetProperty("SizeMode", 1); }, false},
    {"ImageFontSize", engine::ControlTypeImage, [](auto* c) { c->SetProperty("FontSize", 14); }, true},
    {"ImageFlipped", engine::ControlTypeImage, [](auto* c) { c->SetProperty("FlipHorizontal", true); }, false},
    {"ImageZoomed", engine::ControlTypeImage, [](auto* c) { c->SetProperty("SizeMode", 2); }, false},
    {"ImageNewPicture", engine::ControlTypeImage,
     [](auto* c) {
         QImage other = testPicture(60, 30);
         other.fill(Qt::darkGreen);
         c->SetImage(other);
     },
     false},
    {"ImageHeight", engine::ControlTypeImage, [](auto* c) { c->SetProperty("Height", 200); }, false},
};

INSTANTIATE_TEST_SUITE_P(TablControl, ReloadAfterChange, ::testing::ValuesIn(reloadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The design view shows a picture at the size its page prints it, for every
// size mode the engine control may hold (3 zooms as 2 does) and for a
// control that holds none: the part of the box the picture fills agrees.
TEST_F(Mirror, ThePictureFillsTheFrameAsItsPageDrawsIt)
{
    // The box is 1800 by 600, three times as wide as it is tall, while the picture is twice as
    // wide as it is tall.
    const QRect box(0, 0, 1800, 600);
    const QImage picture = testPicture(40, 20); // 600 x 300 twips
    const struct {
        const char* name;
        std::optional<int> sizeMode; // none: the control's default
    } cases[] = {{"default", std::nullopt}, {"clip", 0}, {"stretch", 1}, {"zoom", 2}, {"zoom as 3", 3}};
    // The counter gives each created control its own name.
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ReportControl* control = add(engine::ControlTypeImage, QStringLiteral("Bild%1").arg(++made));
        set(control, "Width", box.width());
        set(control, "Height", box.height());
        set(control, "SpecialEffect", 0);
        set(control, "BorderWidth", 0);
        set(control, "PictureAlignment", 0);
        if (c.sizeMode)
            set(control, "SizeMode", *c.sizeMode);
        control->SetImage(picture);
        design->ApplyProperties(control, BandTop);

        // SizeMode is read back from the engine control, so the default case uses whatever default
        // the control holds.
        const int sizeMode = control->GetProperty(QStringLiteral("SizeMode")).toInt();
        // The engine's target rectangle, clipped to the box, is the part a printed page fills. For
        // zoom, a 2:1 picture in a 3:1 box fills the full height and two thirds of the width.
        const QRectF page = engine::pictureTarget(QRectF(box), QSizeF(control->picture().pixelSize()), sizeMode, 0)
                                .intersected(QRectF(box));
        // The design view keeps its content inset inside the frame.
        const QRect frame = design->Items().border.rect;
        const QRect shown = design->Items().picture.rect;
        // The inset is measured on the left and assumed equal on every side of the frame.
        const int inset = shown.left() - frame.left();
        const QSizeF inner(frame.width() - 2 * inset, frame.height() - 2 * inset);
        ASSERT_GT(inner.width(), 0);
        ASSERT_GT(inner.height(), 0);
        // The shown picture's share of the inner frame must match the page's share of the box to
        // within 0.05 on each axis.
        EXPECT_NEAR(shown.width() / inner.width(), page.width() / box.width(), 0.05);
        EXPECT_NEAR(shown.height() / inner.height(), page.height() / box.height(), 0.05);
    }
}

// A control that shows no report's control (the template, one read from
// its settings) is given its values through its lets; it draws and answers
// them as a control showing a report's control that holds the same values
// does, also where a value is one the type does not use or out of range.
TEST_F(Mirror, AControlOfItsOwnDrawsAndAnswersAsOneShowingAReportsControl)
{
    struct Write {
        const char* property;
        QVariant value;
    };
    struct Case {
        const char* name;
        int type;
        std::vector<Write> writes;
    };
    const Case cases[] = {
        {"a border style it does not know after one it knows", 101, {{"BorderStyle", 6}, {"BorderStyle", 9}}},
        {"a colour given to a thin frame", 101, {{"BorderStyle", 0}, {"BorderColor", 0x0000FF}}},
        {"an alignment out of range after a centred one", 100,
         {{"Caption", QStringLiteral("Text")}, {"Alignment", 2}, {"Alignment", 7}}},
        {"a number aligned by the general alignment", 100, {{"Caption", QStringLiteral("125")}, {"Alignment", 0}}},
        {"a shape on a label", 100, {{"Shape", 2}}},
        {"an oval", 101, {{"Shape", 2}}},
        {"a text colour on a rectangle", 101, {{"ForeColor", 0x0000FF}}},
        {"a sub-report's back colour", 112, {{"BackColor", 0x0000FF}}},
        {"a font", 100, {{"FontName", QStringLiteral("DejaVu Serif")}, {"FontSize", 12.5}, {"FontBold", true}}},
        {"a line turned up", 102, {{"SlantUp", true}, {"BorderWidth", 3}}},
        {"an image's size mode and alignment", 103, {{"SizeMode", 1}, {"PictureAlignment", 4}, {"FlipVertical", true}}},
        {"a size mode on a label", 100, {{"SizeMode", 1}}},
        {"a line of no width", 102, {{"BorderWidth", 0}, {"BorderStyle", 3}}},
    };
    // What the settings give a control that holds none (the template's
    // defaults), written into the report's control as well.
    const Write defaults[] = {
        {"BorderStyle", 1}, {"BackStyle", 1},         {"BackColor", 0xFFFFFF}, {"ForeColor", 0},
        {"BorderColor", 0}, {"BorderWidth", 1},       {"SpecialEffect", 0},    {"Alignment", 0},
        {"FontName", QStringLiteral("DejaVu Sans")},  {"FontSize", 8},
    };
    // Applies one write through the design control's own setter, and fails the test for any
    // property without a matching setter.
    const auto let = [](TablControl& c, const Write& w) {
        const QString name = QString::fromLatin1(w.property);
        if (name == "BorderStyle") c.setBorderStyle(w.value.toInt());
        else if (name == "BorderColor") c.setBorderColor(w.value.toInt());
        else if (name == "BorderWidth") c.setBorderWidth(qint16(w.value.toInt()));
        else if (name == "Alignment") c.setAlignment(w.value.toInt());
        else if (name == "Caption") c.setText(w.value.toString());
        else if (name == "Shape") c.setShape(qint16(w.value.toInt()));
        else if (name == "ForeColor") c.setForeColor(w.value.toInt());
        else if (name == "BackColor") c.setBackColor(w.value.toInt());
        else if (name == "FontName") c.setFontName(w.value.toString());
        else if (name == "FontSize") c.setFontSize(vb::Currency::fromDouble(w.value.toDouble()));
        else if (name == "FontBold") c.setFontBold(w.value.toBool());
        else if (name == "SlantUp") c.setSlantUp(w.value.toBool());
        else if (name == "SizeMode") c.setSizeMode(w.value.toInt());
        else if (name == "PictureAlignment") c.setPictureAlignment(w.value.toInt());
        else if (name == "FlipVertical") c.setFlipVertical(w.value.toBool());
        else ADD_FAILURE() << "no let for " << w.property;
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TablControl own;
        own.setIndex(9);
        own.ReadProperties(DesignControlSettings());
        // The type is set directly, since this control never loads an engine control.
        own.setControlType(c.type);
        engine::ReportControl* control =
            report->AddControl(engine::SectionDetail, c.type, QStringLiteral("Same%1").arg(++number));
        ASSERT_NE(control, nullptr);
        // The defaults go only into the engine control; the own control gets the same values from
        // the settings it read.
        for (const Write& w : defaults)
            set(control, w.property, w.value);
        // Each write reaches both controls in the same order, so a later write overrides an
        // earlier one on both.
        for (const Write& w : c.writes) {
            let(own, w);
            set(control, w.property, w.value);
        }
        // The comparison control loads the engine control that holds the same values, using a
        // different index from the own control.
        TablControl shown;
        shown.setIndex(10);
        shown.ReadProperties(DesignControlSettings());
        shown.ApplyProperties(control, BandTop);
        EXPECT_EQ(own.EngineControl(), nullptr) << "it shows no report's control";

        EXPECT_EQ(own.ControlType(), shown.ControlType());
        EXPECT_EQ(own.BorderStyle(), shown.BorderStyle());
        EXPECT_EQ(own.BorderWidth(), shown.BorderWidth());
        EXPECT_EQ(own.BorderColor(), shown.BorderColor());
        EXPECT_EQ(own.BackStyle(), shown.BackStyle());
        EXPECT_EQ(own.BackColor(), shown.BackColor());
        EXPECT_EQ(own.ForeColor(), shown.ForeColor());
        EXPECT_EQ(own.SpecialEffect(), shown.SpecialEffect());
        EXPECT_EQ(own.Alignment(), shown.Alignment());
        EXPECT_EQ(own.Shape(), shown.Shape());
        EXPECT_EQ(own.SizeMode(), shown.SizeMode());
        EXPECT_EQ(own.PictureAlignment(), shown.PictureAlignment());
        EXPECT_EQ(own.FlipVertical(), shown.FlipVertical());
        EXPECT_EQ(own.SlantUp(), shown.SlantUp());
        // A sub-report shows its name, which only a report's control has.
        if (c.type != engine::ControlTypeSubReport)
            EXPECT_EQ(own.Text(), shown.Text());
        EXPECT_EQ(own.Font(), shown.Font());
        const TablControlItems::Items& a = own.Items();
        const TablControlItems::Items& b = shown.Items();
        EXPECT_EQ(a.border.lineStyle, b.border.lineStyle);
        EXPECT_EQ(a.border.borderColor, b.border.borderColor);
        EXPECT_EQ(a.border.borderWidth, b.border.borderWidth);
        EXPECT_EQ(a.border.backColor, b.border.backColor);
        EXPECT_EQ(a.border.backStyle, b.border.backStyle);
        EXPECT_EQ(a.border.shape, b.border.shape);
        EXPECT_EQ(a.border.visible, b.border.visible);
        EXPECT_EQ(a.line.lineStyle, b.line.lineStyle);
        EXPECT_EQ(a.line.borderColor, b.line.borderColor);
        EXPECT_EQ(a.line.borderWidth, b.line.borderWidth);
        if (c.type != engine::ControlTypeSubReport)
            EXPECT_EQ(a.text.caption, b.text.caption);
        EXPECT_EQ(a.text.alignment, b.text.alignment);
        EXPECT_EQ(a.text.foreColor, b.text.foreColor);
        EXPECT_EQ(a.text.font, b.text.font);
        EXPECT_EQ(a.text.visible, b.text.visible);
        // Only the stretch flag of the picture is compared, because neither control in these cases
        // is given an image.
        EXPECT_EQ(a.picture.stretch, b.picture.stretch);
    }
}

// The document the designer found for an object frame stays with the frame
// while it changes (the status bar names it), and goes when the design
// control shows another engine control.
TEST_F(Mirror, TheDocumentFoundForAFrameStaysUntilAnotherControlIsShown)
{
    engine::ReportControl* frame = add(engine::ControlTypeObjectFrame, QStringLiteral("Frame"));
    engine::ReportControl* other = add(engine::ControlTypeObjectFrame, QStringLiteral("Other"));
    design->ApplyProperties(frame, BandTop);
    // The document is set on the design control after loading, since the engine control does not
    // hold it.
    design->setSourceDoc(QStringLiteral("plan.pdf"));
    set(frame, "Width", 3000);
    // Reloading the same engine control with -1 counts as a change of the frame, not a switch to
    // another control.
    design->ApplyProperties(frame, -1);
    EXPECT_EQ(design->SourceDoc(), QStringLiteral("plan.pdf")) << "a change of the frame keeps it";
    // Loading a different engine control clears the document, leaving SourceDoc() empty.
    design->ApplyProperties(other, -1);
    EXPECT_EQ(design->SourceDoc(), QString()) << "another frame has its own";
}
