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
    std::optional<TablControlItems::Items> shownBefore;
    if (isVisible())
        shownBefore = m_Items;
    const qint32 effectBefore = m_SpecialEffect;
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
    if (shownBefore && isVisible() && (!(m_Items == *shownBefore) || m_SpecialEffect != effectBefore))
        updateInView();
}

void TablControl::applyPropertiesSteps(const engine::ReportControl* control, qint32 addTop)
{
    const vb::ResumeNext goOn(QStringLiteral("TablControl.ApplyProperties"));
    setControlType(control->controlType());
    const qint32 type = m_ControlType;
    setTag(control->name());
    if (addTop != -1)
        m_SectionTop = addTop;
    m_SectionType = control->sectionType();
    m_EngineTop = vb::CSng(read(control, "top"));
    setControlLeft(vb::CSng(read(control, "left")));
    setControlTop(m_EngineTop + m_SectionTop);
    setControlWidth(vb::CSng(read(control, "width")));
    setControlHeight(vb::CSng(read(control, "height")));

    // Border colour first: BorderStyle 0 then ends with its dark-grey frame.
    setBackColor(vb::CLng(read(control, "backcolor")));
    setBackStyle(vb::CLng(read(control, "backstyle")));
    setBorderColor(vb::CLng(read(control, "bordercolor")));
    setBorderStyle(vb::CLng(read(control, "borderstyle")));
    setBorderWidth(vb::CInt(read(control, "borderwidth")));
    setSpecialEffect(vb::CLng(read(control, "specialeffect")));

    if (typeCarriesFont(type)) {
        const QString fontName = vb::CStr(read(control, "fontname"));
        setFontName(fontName);
        setFontBold(vb::CBool(read(control, "fontbold"))
                    || vb::CLng(read(control, "fontweight")) >= engine::BoldWeight);
        setFontItalic(vb::CBool(read(control, "fontitalic")));
        setFontSize(vb::CCur(read(control, "fontsize")));
        setFontUnderline(vb::CBool(read(control, "fontunderline")));
        // A control without a usable font of its own shows the report's.
        if (fontName != FontName()) {
            const engine::Report* report = control->Parent();
            if (!report)
                throw vb::Error(errObjectNotSet);
            setFontName(vb::CStr(report->GetProperty(QStringLiteral("FontName"))));
        }
        m_Items.text.font = sharedFont(m_Items.text.font);
    }
    m_CheckedChar = vb::CStr(read(control, "checkedchar"));

    switch (type) {
    case ControlTypeLabel:
    case ControlTypeOptionButton:
    case ControlTypeCheckBox:
        setAlignment(vb::CLng(read(control, "alignment")));
        setText(vb::CStr(read(control, "caption")));
        setForeColor(vb::CLng(read(control, "forecolor")));
        break;
    case ControlTypeRectangle: setShape(vb::CInt(read(control, "shape"))); break;
    case ControlTypeLine: setSlantUp(vb::CBool(read(control, "slantup"))); break;
    case ControlTypeTextBox:
        setAlignment(vb::CLng(read(control, "alignment")));
        setForeColor(vb::CLng(read(control, "forecolor")));
        setText(vb::CStr(read(control, "valuesource")));
        break;
    case ControlTypeImage:
        goOn([&] { setImage(control->Image()); });
        goOn([&] { setPicture(vb::CStr(read(control, "picture"))); });
        goOn([&] { setSizeMode(vb::CLng(read(control, "sizemode"))); });
        goOn([&] { setFlipHorizontal(vb::CBool(read(control, "fliphorizontal"))); });
        goOn([&] { setFlipVertical(vb::CBool(read(control, "flipvertical"))); });
        goOn([&] { setPictureAlignment(vb::CLng(read(control, "picturealignment"))); });
        break;
    case ControlTypeSubReport:
        setText(control->name() + QStringLiteral("\r\n[") +
                vb::CStr(read(control, "sourceobject")) +
                QStringLiteral("]"));
        break;
    case ControlTypeObjectFrame:
        setSizeMode(vb::CLng(read(control, "sizemode")));
        goOn([&] { setImage(control->Image()); });
        goOn([&] { setFlipHorizontal(vb::CBool(read(control, "fliphorizontal"))); });
        goOn([&] { setFlipVertical(vb::CBool(read(control, "flipvertical"))); });
        goOn([&] { setPictureAlignment(vb::CLng(read(control, "picturealignment"))); });
        break;
    case ControlTypeBarcode:
        setSizeMode(vb::CLng(read(control, "sizemode")));
        setText(QStringLiteral("Barcode\r\n") + vb::CStr(read(control, "valuesource")));
        goOn([&] { showBarcodeSample(control); });
        break;
    case ControlTypeRichText:
        setAlignment(vb::CLng(read(control, "alignment")));
        setForeColor(vb::CLng(read(control, "forecolor")));
        goOn([&] { setImage(control->Image()); });
        break;
    default: break;
    }

    if (typeShowsPicture(type))
        goOn([&] { setVisible(vb::CBool(read(control, "visibleineditor"))); });
    else
        setVisible(vb::CBool(read(control, "visibleineditor")));
}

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
    m_EngineTop = vb::CSng(control->tableValue("top"));
    setControlLeft(vb::CSng(control->tableValue("left")));
    setControlTop(m_EngineTop + m_SectionTop);
    setControlWidth(vb::CSng(control->tableValue("width")));
    setControlHeight(vb::CSng(control->tableValue("height")));
    // An embedded picture is decoded for the control's size: a control made
    // larger shows it finer.
    if ((m_ControlType == ControlTypeImage || m_ControlType == ControlTypeObjectFrame) && !control->picture().isNull())
        if (const QImage shown = control->Image(); shown.cacheKey() != m_Image.cacheKey())
            setImage(shown);
}
