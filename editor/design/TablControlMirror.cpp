// Mirroring the engine control: loading the whole state from it, or only
// its place and size.

#include "TablControl.h"

#include "TablControlPicture.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/vb/ResumeNext.h"

#include <QHash>

#include <utility>

using namespace TablControlTypes;

namespace {

constexpr int errObjectNotSet = 91;
const QString BarcodeSampleText = QStringLiteral("12345");

// Names are literals: a load reads some twenty of them per control.
QVariant read(const engine::ReportControl* control, const QString& name)
{
    return control->GetProperty(name);
}

using BarcodeLook = std::pair<int, qint64>; // the barcode's type and colour

// Read as the engine reads them when it draws.
BarcodeLook barcodeLook(const engine::ReportControl* control)
{
    return {read(control, QStringLiteral("BarcodeType")).toInt(),
            read(control, QStringLiteral("ForeColor")).toLongLong()};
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

} // namespace

void TablControl::ApplyProperties(const engine::ReportControl* control, qint32 addTop)
{
    m_SuspendDraw = true;
    try {
        if (!control)
            throw vb::Error(errObjectNotSet);
        applyPropertiesSteps(control, addTop);
    } catch (const vb::Error& error) {
        Q_EMIT RuntimeError(error.number(), error.description(), QStringLiteral("TablControl.ApplyProperties"));
        // Drawing goes on with what was loaded, so the control never stays
        // blank after a failed load.
    }
    m_SuspendDraw = false;
    Redraw();
}

void TablControl::applyPropertiesSteps(const engine::ReportControl* control, qint32 addTop)
{
    const vb::ResumeNext goOn(QStringLiteral("TablControl.ApplyProperties"));
    setControlType(vb::CInt(read(control, QStringLiteral("ControlType"))));
    const qint32 type = m_ControlType;
    m_Tag = vb::CStr(read(control, QStringLiteral("Name")));
    if (addTop != -1)
        m_SectionTop = addTop;
    m_SectionType = vb::CLng(read(control, QStringLiteral("SectionType")));
    m_EngineTop = vb::CSng(read(control, QStringLiteral("Top")));
    setControlLeft(vb::CSng(read(control, QStringLiteral("Left"))));
    setControlTop(m_EngineTop + m_SectionTop);
    setControlWidth(vb::CSng(read(control, QStringLiteral("Width"))));
    setControlHeight(vb::CSng(read(control, QStringLiteral("Height"))));

    // Border colour first: BorderStyle 0 then ends with its dark-grey frame.
    setBackColor(vb::CLng(read(control, QStringLiteral("BackColor"))));
    setBackStyle(vb::CLng(read(control, QStringLiteral("BackStyle"))));
    setBorderColor(vb::CLng(read(control, QStringLiteral("BorderColor"))));
    setBorderStyle(vb::CLng(read(control, QStringLiteral("BorderStyle"))));
    setBorderWidth(vb::CInt(read(control, QStringLiteral("BorderWidth"))));
    setSpecialEffect(vb::CLng(read(control, QStringLiteral("SpecialEffect"))));

    if (typeCarriesFont(type)) {
        const QString fontName = vb::CStr(read(control, QStringLiteral("FontName")));
        setFontName(fontName);
        setFontBold(vb::CBool(read(control, QStringLiteral("FontBold")))
                    || vb::CLng(read(control, QStringLiteral("FontWeight"))) >= engine::BoldWeight);
        setFontItalic(vb::CBool(read(control, QStringLiteral("FontItalic"))));
        setFontSize(vb::CCur(read(control, QStringLiteral("FontSize"))));
        setFontUnderline(vb::CBool(read(control, QStringLiteral("FontUnderline"))));
        // A control without a usable font of its own shows the report's.
        if (fontName != FontName()) {
            const engine::Report* report = control->Parent();
            if (!report)
                throw vb::Error(errObjectNotSet);
            setFontName(vb::CStr(report->GetProperty(QStringLiteral("FontName"))));
        }
    }
    m_CheckedChar = vb::CStr(read(control, QStringLiteral("CheckedChar")));

    switch (type) {
    case ControlTypeLabel:
    case ControlTypeOptionButton:
    case ControlTypeCheckBox:
        setAlignment(vb::CLng(read(control, QStringLiteral("Alignment"))));
        setText(vb::CStr(read(control, QStringLiteral("Caption"))));
        setForeColor(vb::CLng(read(control, QStringLiteral("ForeColor"))));
        break;
    case ControlTypeRectangle: setShape(vb::CInt(read(control, QStringLiteral("Shape")))); break;
    case ControlTypeLine: setSlantUp(vb::CBool(read(control, QStringLiteral("SlantUp")))); break;
    case ControlTypeTextBox:
        setAlignment(vb::CLng(read(control, QStringLiteral("Alignment"))));
        setForeColor(vb::CLng(read(control, QStringLiteral("ForeColor"))));
        setText(vb::CStr(read(control, QStringLiteral("ValueSource"))));
        break;
    case ControlTypeImage:
        goOn([&] { setImage(control->Image()); });
        goOn([&] { setPicture(vb::CStr(read(control, QStringLiteral("Picture")))); });
        goOn([&] { setSizeMode(vb::CLng(read(control, QStringLiteral("SizeMode")))); });
        goOn([&] { setFlipHorizontal(vb::CBool(read(control, QStringLiteral("FlipHorizontal")))); });
        goOn([&] { setFlipVertical(vb::CBool(read(control, QStringLiteral("FlipVertical")))); });
        goOn([&] { setPictureAlignment(vb::CLng(read(control, QStringLiteral("PictureAlignment")))); });
        break;
    case ControlTypeSubReport:
        setText(vb::CStr(read(control, QStringLiteral("Name"))) + QStringLiteral("\r\n[") +
                vb::CStr(read(control, QStringLiteral("SourceObject"))) +
                QStringLiteral("]"));
        break;
    case ControlTypeObjectFrame:
        setSizeMode(vb::CLng(read(control, QStringLiteral("SizeMode"))));
        goOn([&] { setImage(control->Image()); });
        goOn([&] { setFlipHorizontal(vb::CBool(read(control, QStringLiteral("FlipHorizontal")))); });
        goOn([&] { setFlipVertical(vb::CBool(read(control, QStringLiteral("FlipVertical")))); });
        goOn([&] { setPictureAlignment(vb::CLng(read(control, QStringLiteral("PictureAlignment")))); });
        break;
    case ControlTypeBarcode:
        setSizeMode(vb::CLng(read(control, QStringLiteral("SizeMode"))));
        setText(QStringLiteral("Barcode\r\n") + vb::CStr(read(control, QStringLiteral("ValueSource"))));
        goOn([&] { showBarcodeSample(control); });
        break;
    case ControlTypeRichText:
        setAlignment(vb::CLng(read(control, QStringLiteral("Alignment"))));
        setForeColor(vb::CLng(read(control, QStringLiteral("ForeColor"))));
        goOn([&] { setImage(control->Image()); });
        break;
    default: break;
    }

    if (typeShowsPicture(type))
        goOn([&] { setVisible(vb::CBool(read(control, QStringLiteral("VisibleInEditor")))); });
    else
        setVisible(vb::CBool(read(control, QStringLiteral("VisibleInEditor"))));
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
    m_EngineTop = vb::CSng(control->tableProperty("top"));
    setControlLeft(vb::CSng(control->tableProperty("left")));
    setControlTop(m_EngineTop + m_SectionTop);
    setControlWidth(vb::CSng(control->tableProperty("width")));
    setControlHeight(vb::CSng(control->tableProperty("height")));
    // An embedded picture is decoded for the control's size: a control made
    // larger shows it finer.
    if ((m_ControlType == ControlTypeImage || m_ControlType == ControlTypeObjectFrame) && !control->picture().isNull())
        if (const QImage shown = control->Image(); shown.cacheKey() != m_Image.cacheKey())
            setImage(shown);
}
