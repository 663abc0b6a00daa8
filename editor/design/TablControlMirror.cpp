// Mirroring the engine control: loading the whole state from it, or only
// its place and size.

#include "TablControl.h"

#include "TablControlPicture.h"

#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/vb/ResumeNext.h"

using namespace TablControlTypes;

namespace {

constexpr int errObjectNotSet = 91;

QVariant read(const engine::ReportControl* control, const char* name)
{
    return control->GetProperty(QString::fromLatin1(name));
}

QImage barcodeSample(const engine::ReportControl* control)
{
    // The engine draws on a scratch surface the way the main window's hidden
    // picture box offers it: window background, a fixed-pitch font.
    QWidget scratch;
    scratch.setAttribute(Qt::WA_DontShowOnScreen);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(9.75);
    scratch.setFont(font);
    const QString sample = QStringLiteral("12345");
    QImage picture;
    if (control->DrawBarcode(&scratch, sample, picture) && !picture.isNull())
        return picture;
    return TablControlPicture::placeholderBarcode(sample);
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
    setControlType(vb::CInt(read(control, "ControlType")));
    const qint32 type = m_ControlType;
    m_Tag = vb::CStr(read(control, "Name"));
    if (addTop != -1)
        m_SectionTop = addTop;
    m_SectionType = vb::CLng(read(control, "SectionType"));
    m_EngineTop = vb::CSng(read(control, "Top"));
    setControlLeft(vb::CSng(read(control, "Left")));
    setControlTop(m_EngineTop + m_SectionTop);
    setControlWidth(vb::CSng(read(control, "Width")));
    setControlHeight(vb::CSng(read(control, "Height")));

    // Border colour first: BorderStyle 0 then ends with its dark-grey frame.
    setBackColor(vb::CLng(read(control, "BackColor")));
    setBackStyle(vb::CLng(read(control, "BackStyle")));
    setBorderColor(vb::CLng(read(control, "BorderColor")));
    setBorderStyle(vb::CLng(read(control, "BorderStyle")));
    setBorderWidth(vb::CInt(read(control, "BorderWidth")));
    setSpecialEffect(vb::CLng(read(control, "SpecialEffect")));

    if (typeCarriesFont(type)) {
        const QString fontName = vb::CStr(read(control, "FontName"));
        setFontName(fontName);
        setFontBold(vb::CBool(read(control, "FontBold")));
        setFontItalic(vb::CBool(read(control, "FontItalic")));
        setFontSize(vb::CCur(read(control, "FontSize")));
        setFontUnderline(vb::CBool(read(control, "FontUnderline")));
        // A control without a usable font of its own shows the report's.
        if (fontName != FontName()) {
            const engine::Report* report = control->Parent();
            if (!report)
                throw vb::Error(errObjectNotSet);
            setFontName(vb::CStr(report->GetProperty(QStringLiteral("FontName"))));
        }
    }
    m_CheckedChar = vb::CStr(read(control, "CheckedChar"));

    switch (type) {
    case ControlTypeLabel:
    case ControlTypeOptionButton:
    case ControlTypeCheckBox:
        setAlignment(vb::CLng(read(control, "Alignment")));
        setText(vb::CStr(read(control, "Caption")));
        setForeColor(vb::CLng(read(control, "ForeColor")));
        break;
    case ControlTypeRectangle: setShape(vb::CInt(read(control, "Shape"))); break;
    case ControlTypeLine: setSlantUp(vb::CBool(read(control, "SlantUp"))); break;
    case ControlTypeTextBox:
        setAlignment(vb::CLng(read(control, "Alignment")));
        setForeColor(vb::CLng(read(control, "ForeColor")));
        setText(vb::CStr(read(control, "ValueSource")));
        break;
    case ControlTypeImage:
        goOn([&] { setImage(control->Image()); });
        goOn([&] { setPicture(vb::CStr(read(control, "Picture"))); });
        goOn([&] { setSizeMode(vb::CLng(read(control, "SizeMode"))); });
        goOn([&] { setFlipHorizontal(vb::CBool(read(control, "FlipHorizontal"))); });
        goOn([&] { setFlipVertical(vb::CBool(read(control, "FlipVertical"))); });
        goOn([&] { setPictureAlignment(vb::CLng(read(control, "PictureAlignment"))); });
        break;
    case ControlTypeSubReport:
        setText(vb::CStr(read(control, "Name")) + QStringLiteral("\r\n[") + vb::CStr(read(control, "SourceObject")) +
                QStringLiteral("]"));
        break;
    case ControlTypeObjectFrame:
        setSizeMode(vb::CLng(read(control, "SizeMode")));
        goOn([&] { setImage(control->Image()); });
        goOn([&] { setFlipHorizontal(vb::CBool(read(control, "FlipHorizontal"))); });
        goOn([&] { setFlipVertical(vb::CBool(read(control, "FlipVertical"))); });
        goOn([&] { setPictureAlignment(vb::CLng(read(control, "PictureAlignment"))); });
        break;
    case ControlTypeBarcode:
        setSizeMode(vb::CLng(read(control, "SizeMode")));
        setText(QStringLiteral("Barcode\r\n") + vb::CStr(read(control, "ValueSource")));
        goOn([&] { setImage(barcodeSample(control)); });
        break;
    case ControlTypeRichText:
        setAlignment(vb::CLng(read(control, "Alignment")));
        setForeColor(vb::CLng(read(control, "ForeColor")));
        goOn([&] { setImage(control->Image()); });
        break;
    default: break;
    }

    if (typeShowsPicture(type))
        goOn([&] { setVisible(vb::CBool(read(control, "VisibleInEditor"))); });
    else
        setVisible(vb::CBool(read(control, "VisibleInEditor")));
}

void TablControl::TakeGeometry(const engine::ReportControl* control)
{
    if (!control)
        return;
    m_EngineTop = vb::CSng(read(control, "Top"));
    setControlLeft(vb::CSng(read(control, "Left")));
    setControlTop(m_EngineTop + m_SectionTop);
    setControlWidth(vb::CSng(read(control, "Width")));
    setControlHeight(vb::CSng(read(control, "Height")));
}
