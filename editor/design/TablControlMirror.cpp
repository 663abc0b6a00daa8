// Mirroring the engine control: loading the whole state from it, or only
// its place and size.

#include "TablControl.h"

#include "TablControlPicture.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/vb/ResumeNext.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QWidget>

#include <optional>
#include <utility>

using namespace TablControlTypes;
using namespace TablControlItems;

namespace {

constexpr int errObjectNotSet = 91;
const QString BarcodeSampleText = QStringLiteral("12345");

// A table property by its attribute, the lower-case name, as GetProperty
// reads it but without the lookup by name: a load reads some twenty of
// them per control.
QVariant read(const engine::ReportControl* control, std::string_view attribute)
{
    return control->tableProperty(attribute);
}

using BarcodeLook = std::pair<int, qint64>; // the barcode's type and colour

// Read as the engine reads them when it draws.
BarcodeLook barcodeLook(const engine::ReportControl* control)
{
    return {read(control, "barcodetype").toInt(),
            read(control, "forecolor").toLongLong()};
}

// The sample the engine draws for the control; an empty picture when it
// cannot draw one (it has said why). The engine draws it from the barcode's
// type and colour alone, so the barcodes of a report share a few samples.
QImage engineBarcodeSample(const engine::ReportControl* control, const BarcodeLook& look)
{
    static QHash<BarcodeLook, QImage> drawn;
    if (const auto known = drawn.constFind(look); known != drawn.constEnd())
        return *known;
    // The engine draws on a scratch surface the way the main window's hidden
    // picture box offers it: window background, a fixed-pitch font.
    QWidget scratch;
    scratch.setAttribute(Qt::WA_DontShowOnScreen);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(9.75);
    scratch.setFont(font);
    QImage picture;
    if (!control->DrawBarcode(&scratch, BarcodeSampleText, picture) || picture.isNull())
        return QImage();
    if (drawn.size() >= 64) // a report of many colours keeps the memory small
        drawn.clear();
    drawn.insert(look, picture);
    return picture;
}

// The one copy of an equal font that the controls share: each control's
// own copy of its font would hold a font of its own on the heap, though a
// report uses few fonts. The copy given last is compared first: a control
// applied again still holds it, and that compare needs no hashing.
struct SharedFonts {
    QSet<QFont> kept;
    std::optional<QFont> last;
};

SharedFonts& fonts()
{
    static SharedFonts* shared = [] {
        // Let go with the application, whose font cache the fonts hold on to.
        qAddPostRoutine([] {
            fonts().kept.clear();
            fonts().last.reset();
        });
        return new SharedFonts;
    }();
    return *shared;
}

QFont sharedFont(const QFont& font)
{
    SharedFonts& fonts = ::fonts();
    if (fonts.last && *fonts.last == font)
        return *fonts.last;
    if (const auto known = fonts.kept.constFind(font); known != fonts.kept.constEnd()) {
        fonts.last = *known;
        return *known;
    }
    if (fonts.kept.size() >= 256) // a report of many fonts keeps the memory small
        fonts.kept.clear();
    fonts.kept.insert(font);
    fonts.last = font;
    return font;
}

} // namespace

void TablControl::ApplyProperties(const engine::ReportControl* control, qint32 addTop)
{
    // A load sets some thirty values: what it changed of the shown control
    // is repainted once, at its end. One shown only by the load has had its
    // place repainted as it showed.
    std::optional<std::pair<TablControlItems::Items, TablControlItems::Look>> shownBefore;
    if (isVisible())
        shownBefore.emplace(m_Items, m_look);
    m_SuspendDraw = true;
    m_repaintHeld = true;
    try {
        if (!control)
            throw vb::Error(errObjectNotSet);
        applyPropertiesSteps(control, addTop);
    } catch (const vb::Error& error) {
        const QString source = QStringLiteral("TablControl.ApplyProperties");
        if (DesignControlListener* heard = listener())
            heard->controlRuntimeError(*this, error.number(), error.description(), source);
        Q_EMIT RuntimeError(error.number(), error.description(), source);
        // Drawing goes on with what was loaded, so the control never stays
        // blank after a failed load.
    }
    m_SuspendDraw = false;
    m_repaintHeld = false;
    placeItems();
    if (shownBefore && isVisible() && (!(m_Items == shownBefore->first) || !(m_look == shownBefore->second)))
        updateInView();
}

void TablControl::applyPropertiesSteps(const engine::ReportControl* control, qint32 addTop)
{
    // The control shows this engine control from now on; its own engine
    // control, and what the designer learnt of another one before, go.
    if (control != m_engine) {
        m_ownControl.reset();
        m_SourceDoc.clear();
    }
    m_engine = control;
    setTag(control->name());
    if (addTop != -1)
        m_SectionTop = addTop;
    // The type first: a page break places itself by it.
    takeType(control->controlType());
    setControlLeft(vb::CSng(read(control, "left")));
    setControlTop(vb::CSng(read(control, "top")) + m_SectionTop);
    setControlWidth(vb::CSng(read(control, "width")));
    setControlHeight(vb::CSng(read(control, "height")));
    takeLook(control);
    if (typeShowsPicture(control->controlType()))
        vb::ResumeNext(QStringLiteral("TablControl.ApplyProperties"))([&] { setVisible(vb::CBool(read(control, "visibleineditor"))); });
    else
        setVisible(vb::CBool(read(control, "visibleineditor")));
}

namespace {

// The text's font: the control's own, or the report's family when the
// control names none.
QFont fontOf(const engine::ReportControl* control)
{
    QFont font = TablControlItems::Items::designDefaults().text.font;
    const QString name = vb::CStr(read(control, "fontname"));
    QString family = name;
    if (name.trimmed().isEmpty()) {
        const engine::Report* report = control->Parent();
        if (!report)
            throw vb::Error(errObjectNotSet);
        family = vb::CStr(report->GetProperty(QStringLiteral("FontName")));
    }
    if (!family.trimmed().isEmpty())
        font.setFamily(family);
    font.setBold(vb::CBool(read(control, "fontbold")) || vb::CLng(read(control, "fontweight")) >= engine::BoldWeight);
    font.setItalic(vb::CBool(read(control, "fontitalic")));
    if (const double points = vb::CCur(read(control, "fontsize")).toDouble(); points > 0)
        font.setPointSizeF(points);
    font.setUnderline(vb::CBool(read(control, "fontunderline")));
    return sharedFont(font);
}

// What the control's label shows of the engine control.
QString captionOf(const engine::ReportControl* control)
{
    switch (control->controlType()) {
    case ControlTypeLabel:
    case ControlTypeOptionButton:
    case ControlTypeCheckBox: return vb::CStr(read(control, "caption"));
    case ControlTypeTextBox: return vb::CStr(read(control, "valuesource"));
    case ControlTypeSubReport:
        return control->name() + QStringLiteral("\r\n[") + vb::CStr(read(control, "sourceobject")) + QStringLiteral("]");
    case ControlTypeBarcode: return QStringLiteral("Barcode\r\n") + vb::CStr(read(control, "valuesource"));
    default: return QString();
    }
}

constexpr bool typeHasAlignment(int type)
{
    return type == ControlTypeLabel || type == ControlTypeOptionButton || type == ControlTypeCheckBox ||
           type == ControlTypeTextBox || type == ControlTypeRichText;
}

constexpr bool typeHasForeColor(int type) { return typeHasAlignment(type); }

constexpr bool typeReadsFlips(int type) { return type == ControlTypeImage || type == ControlTypeObjectFrame; }

int lineStyleOf(qint32 borderStyle)
{
    switch (borderStyle) {
    case 2:
    case 3: return LineDash;
    case 4:
    case 5: return LineDot;
    case 6: return LineDashDot;
    case 7: return LineDashDotDot;
    default: return LineSolid;
    }
}

} // namespace

void TablControl::takeLook(const engine::ReportControl* control)
{
    const vb::ResumeNext goOn(QStringLiteral("TablControl.ApplyProperties"));
    const TablControlItems::Items& defaults = TablControlItems::Items::designDefaults();
    const qint32 type = control->controlType();

    TablControlItems::Look look;
    look.type = type;
    look.backStyle = vb::CLng(read(control, "backstyle"));
    look.borderWidth = vb::CInt(read(control, "borderwidth"));
    look.specialEffect = vb::CLng(read(control, "specialeffect"));
    if (typeIsCheck(type))
        look.checkedChar = vb::CStr(read(control, "checkedchar"));
    if (type == ControlTypeLine)
        look.slantUp = vb::CBool(read(control, "slantup"));
    if (typeKeepsSizeMode(type))
        look.sizeMode = vb::CLng(read(control, "sizemode"));
    if (typeReadsFlips(type)) {
        goOn([&] { look.flipHorizontal = vb::CBool(read(control, "fliphorizontal")); });
        goOn([&] { look.flipVertical = vb::CBool(read(control, "flipvertical")); });
        goOn([&] {
            const qint32 alignment = vb::CLng(read(control, "picturealignment"));
            look.pictureAlignment = typeKeepsPictureAlignment(type) ? alignment : 0;
        });
    }

    auto& frame = m_Items.border;
    frame.shape = type == ControlTypeRectangle ? vb::CInt(read(control, "shape")) : defaults.border.shape;
    frame.visible = typeShowsFrame(type);
    frame.backColor = type == ControlTypeSubReport ? qint32(White) : vb::CLng(read(control, "backcolor"));
    frame.backStyle = look.backStyle;
    const qint32 borderStyle = vb::CLng(read(control, "borderstyle"));
    const qint32 borderColour = vb::CLng(read(control, "bordercolor"));
    // Style 0 is a thin dark-grey frame; the line keeps the border colour.
    frame.borderColor = borderStyle == 0 ? qint32(DarkGrey) : borderColour;
    frame.lineStyle = lineStyleOf(borderStyle);
    frame.borderWidth = look.borderWidth <= 0 ? 1 : look.borderWidth;
    m_Items.shadow = defaults.shadow;

    auto& line = m_Items.line;
    line.visible = type == ControlTypeLine;
    line.borderColor = borderColour;
    line.lineStyle = frame.lineStyle;
    line.borderWidth = frame.borderWidth;

    auto& text = m_Items.text;
    text.visible = typeShowsText(type);
    text.enabled = !typeGreysText(type);
    text.checkGlyph = false;
    text.font = typeCarriesFont(type) ? fontOf(control) : defaults.text.font;
    text.caption = captionOf(control);
    text.foreColor = typeHasForeColor(type) ? vb::CLng(read(control, "forecolor")) : defaults.text.foreColor;
    text.alignment = typeHasAlignment(type)
                         ? labelAlignment(vb::CLng(read(control, "alignment")), text.caption, defaults.text.alignment)
                         : defaults.text.alignment;

    m_Items.picture.visible = typeShowsPicture(type);
    m_Items.picture.stretch = look.sizeMode != 0;
    m_Items.pageBreak.setVisible(type == ControlTypePageBreak);
    m_look = look;

    // A control of its own is given its picture (setImage).
    if (control == m_ownControl.get())
        return;
    switch (type) {
    case ControlTypeImage:
    case ControlTypeObjectFrame:
    case ControlTypeRichText: goOn([&] { setImage(control->Image()); }); break;
    case ControlTypeBarcode: goOn([&] { showBarcodeSample(control); }); break;
    default: setImage(QImage()); break;
    }
}

// --- What the control answers of its engine control ----------------------------

namespace {

qint32 intOf(const engine::ReportControl* control, std::string_view attribute)
{
    return vb::CLng(control->tableValue(attribute));
}

} // namespace

qint32 TablControl::BorderStyle() const { return m_engine ? intOf(m_engine, "borderstyle") : 0; }
qint32 TablControl::BackStyle() const { return m_look.backStyle; }
qint32 TablControl::SpecialEffect() const { return m_look.specialEffect; }
qint16 TablControl::BorderWidth() const { return m_look.borderWidth; }
qint32 TablControl::ForeColor() const
{
    if (!m_engine)
        return 0;
    return typeHasForeColor(m_engine->controlType()) ? intOf(m_engine, "forecolor") : 0;
}
bool TablControl::FlipHorizontal() const { return m_look.flipHorizontal; }
bool TablControl::FlipVertical() const { return m_look.flipVertical; }
qint32 TablControl::PictureAlignment() const { return m_look.pictureAlignment; }
qint32 TablControl::BackColor() const
{
    if (!m_engine)
        return 0;
    // A sub-report always shows a white page.
    return m_engine->controlType() == ControlTypeSubReport ? qint32(White) : intOf(m_engine, "backcolor");
}
qint32 TablControl::BorderColor() const { return m_engine ? intOf(m_engine, "bordercolor") : 0; }
qint32 TablControl::Alignment() const
{
    if (!m_engine)
        return 0;
    return typeHasAlignment(m_engine->controlType()) ? intOf(m_engine, "alignment") : 0;
}
QString TablControl::Picture() const
{
    if (!m_engine)
        return QString();
    return m_engine->controlType() == ControlTypeImage ? vb::CStr(m_engine->tableValue("picture")) : QString();
}
qint32 TablControl::SizeMode() const { return m_look.sizeMode; }
qint16 TablControl::Shape() const
{
    if (!m_engine)
        return 0;
    return m_engine->controlType() == ControlTypeRectangle ? qint16(intOf(m_engine, "shape")) : 0;
}
QFont TablControl::Font() const
{
    // The label draws the engine control's font, but a check box's glyph
    // in a symbol font of its own.
    if (m_engine && typeIsCheck(m_look.type)) {
        try {
            return fontOf(m_engine);
        } catch (const vb::Error&) {
        }
    }
    return m_Items.text.font;
}
QString TablControl::CheckedChar() const { return m_engine ? vb::CStr(m_engine->tableValue("checkedchar")) : QString(); }
double TablControl::EngineTop() const { return m_engine ? vb::CSng(m_engine->tableValue("top")) : 0.0; }

void TablControl::showBarcodeSample(const engine::ReportControl* control)
{
    // Any change but one of the type or colour keeps the picture shown.
    const BarcodeLook look = barcodeLook(control);
    if (m_BarcodeDrawnFor == look && !m_Image.isNull())
        return;
    const QImage sample = engineBarcodeSample(control, look);
    if (sample.isNull()) {
        // Drawn again at the next load, so the engine tells its reason again.
        setImage(TablControlPicture::placeholderBarcode(BarcodeSampleText));
        return;
    }
    setImage(sample);
    m_BarcodeDrawnFor = look;
}

void TablControl::TakeGeometry(const engine::ReportControl* control)
{
    if (!control)
        return;
    // Read by attribute (no lookup by name): a move of a thousand controls
    // echoes here once per control. The control takes its new place once.
    const GeometryHold hold(*this);
    setControlLeft(vb::CSng(control->tableValue("left")));
    setControlTop(vb::CSng(control->tableValue("top")) + m_SectionTop);
    setControlWidth(vb::CSng(control->tableValue("width")));
    setControlHeight(vb::CSng(control->tableValue("height")));
    // An embedded picture is decoded for the control's size: a control made
    // larger shows it finer.
    if ((m_look.type == ControlTypeImage || m_look.type == ControlTypeObjectFrame) && !control->picture().isNull())
        if (const QImage shown = control->Image(); shown.cacheKey() != m_Image.cacheKey())
            setImage(shown);
}
