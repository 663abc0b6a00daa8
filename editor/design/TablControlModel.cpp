// State and properties of the report control.

#include "TablControl.h"

#include "editor/design/DesignControlLayer.h"

#include "common/vb/Units.h"

#include <QFileInfo>

#include <cmath>

using namespace TablControlTypes;
using namespace TablControlItems;

TablControl::TablControl(QWidget* container)
    : m_container(container), m_Items(Items::designDefaults())
{
    attachToLayer();
    syncGeometry();
}

TablControl::~TablControl()
{
    CaptionLayouts::release(m_captionLayout);
    detachFromLayer();
}

void TablControl::setHideContent(bool value)
{
    if (value == m_HideContent)
        return;
    m_HideContent = value;
    // A rich text's picture, drawn by the engine for the old size, goes.
    if (value && m_ControlType == ControlTypeRichText)
        setImage(QImage());
    Redraw();
}

void TablControl::setImage(const QImage& image)
{
    // A reload hands the same picture again: the copy drawn of it stays.
    if (image.cacheKey() != m_Image.cacheKey()) {
        m_Image = image;
        m_BarcodeDrawnFor.reset();
        m_Items.picture.image = image;
        m_PictureCopiedFrom.reset();
    }
    Redraw();
}

void TablControl::setControlType(qint32 value)
{
    if (value == m_ControlType)
        return;
    m_ControlType = value;
    m_Items.border.visible = typeShowsFrame(value);
    m_Items.text.visible = typeShowsText(value);
    m_Items.text.enabled = !typeGreysText(value);
    m_Items.line.visible = value == ControlTypeLine;
    m_Items.picture.visible = typeShowsPicture(value);
    // A selected control that became a line shows the handles of a line's
    // place; Selected let decides again at the next change of the selection.
    for (int i = 1; i <= 6; ++i)
        m_Items.handles[size_t(i)].visible = m_HandlesShown && value == ControlTypeLine;
    m_Items.pageBreak.setVisible(value == ControlTypePageBreak);
    computeHandleMargin();
    Redraw();
}

void TablControl::computeHandleMargin()
{
    m_HandleMargin = m_ControlType == ControlTypePageBreak
                         ? 0.0
                         : std::floor((m_Items.handles[1].rect.width() - vb::TwipsPerPixel) / 2.0);
}

void TablControl::setBorderStyle(qint32 value)
{
    auto& frame = m_Items.border;
    switch (value) {
    case 0:
        frame.lineStyle = LineSolid;
        setBorderWidth(1);
        frame.borderColor = DarkGrey;
        break;
    case 1: frame.lineStyle = LineSolid; break;
    case 2:
    case 3: frame.lineStyle = LineDash; break;
    case 4:
    case 5: frame.lineStyle = LineDot; break;
    case 6: frame.lineStyle = LineDashDot; break;
    case 7: frame.lineStyle = LineDashDotDot; break;
    default: break;
    }
    m_Items.line.lineStyle = frame.lineStyle;
    m_BorderStyle = value;
    Redraw();
}

void TablControl::setBackStyle(qint32 value)
{
    m_Items.border.backStyle = value;
    m_BackStyle = value;
    updateInView();
}

void TablControl::setSpecialEffect(qint32 value)
{
    m_SpecialEffect = value;
}

void TablControl::setBorderWidth(qint16 value)
{
    m_Items.border.borderWidth = value <= 0 ? 1 : value;
    m_Items.line.borderWidth = m_Items.border.borderWidth;
    m_BorderWidth = value;
    updateInView();
}

void TablControl::setForeColor(qint32 value)
{
    m_Items.text.foreColor = value;
    m_ForeColor = value;
    updateInView();
}

void TablControl::setFlipHorizontal(bool value)
{
    m_FlipHorizontal = value;
    Redraw();
}

void TablControl::setFlipVertical(bool value)
{
    m_FlipVertical = value;
    Redraw();
}

void TablControl::setPictureAlignment(qint32 value)
{
    m_PictureAlignment = typeKeepsPictureAlignment(m_ControlType) ? value : 0;
    Redraw();
}

void TablControl::setBackColor(qint32 value)
{
    // A sub-report always shows a white page.
    const qint32 colour = m_ControlType == ControlTypeSubReport ? qint32(White) : value;
    m_Items.border.backColor = colour;
    m_BackColor = colour;
    updateInView();
}

void TablControl::setBorderColor(qint32 value)
{
    m_Items.border.borderColor = value;
    m_Items.line.borderColor = value;
    m_BorderColor = value;
    updateInView();
}

namespace {

bool captionIsNumber(const QString& caption)
{
    // A text that starts with a letter or with "=" (a field or an
    // expression, as most are) is no number in any language; the full
    // reading through the locale is slow, and a report loads thousands.
    for (const QChar c : caption) {
        if (c.isSpace())
            continue;
        if (c.isLetter() || c == u'=')
            return false;
        break;
    }
    return vb::parseNumber(caption).has_value();
}

} // namespace

void TablControl::applyAlignment()
{
    switch (m_Alignment) {
    case 0:
        m_Items.text.alignment = captionIsNumber(m_Items.text.caption) ? AlignRight : AlignLeft;
        break;
    case 1: m_Items.text.alignment = AlignLeft; break;
    case 2:
    case 4: m_Items.text.alignment = AlignCenter; break;
    case 3: m_Items.text.alignment = AlignRight; break;
    default: break;
    }
    updateInView();
}

void TablControl::setAlignment(qint32 value)
{
    m_Alignment = value;
    applyAlignment();
}

void TablControl::setText(const QString& value)
{
    m_Items.text.caption = value;
    // General alignment follows the text: numbers go right.
    applyAlignment();
}

void TablControl::setPicture(const QString& value)
{
    if (value.isEmpty() || !QFileInfo(value).isFile())
        return;
    m_Picture = value;
    Redraw();
}

void TablControl::setSizeMode(qint32 value)
{
    if (typeKeepsSizeMode(m_ControlType)) {
        m_Items.picture.stretch = value != 0;
        m_SizeMode = value;
        Redraw();
    }
}

void TablControl::setShape(qint16 value)
{
    m_Items.border.shape = value;
    updateInView();
}

void TablControl::setSourceDoc(const QString& value)
{
    if (value == m_SourceDoc)
        return;
    m_SourceDoc = value;
}

void TablControl::setFont(const QFont& font)
{
    m_Items.text.font = font;
    updateInView();
}

void TablControl::setFontName(const QString& value)
{
    // An empty name is no font: the text keeps the one it has.
    if (value.trimmed().isEmpty())
        return;
    m_Items.text.font.setFamily(value);
    updateInView();
}

void TablControl::setFontBold(bool value)
{
    m_Items.text.font.setBold(value);
    updateInView();
}

void TablControl::setFontItalic(bool value)
{
    m_Items.text.font.setItalic(value);
    updateInView();
}

void TablControl::setFontUnderline(bool value)
{
    m_Items.text.font.setUnderline(value);
    updateInView();
}

vb::Currency TablControl::FontSize() const
{
    // Through the font's single-precision size, as the label reports it.
    return vb::Currency::fromDouble(double(float(m_Items.text.font.pointSizeF())));
}

void TablControl::setFontSize(vb::Currency value)
{
    const double points = value.toDouble();
    if (points <= 0)
        return;
    m_Items.text.font.setPointSizeF(points);
    updateInView();
}

void TablControl::setSlantUp(bool value)
{
    if (value == m_SlantUp)
        return;
    m_SlantUp = value;
    // The end handles move to the new direction.
    if (m_HandlesShown)
        ShowSelection(true);
    Redraw();
}

void TablControl::setMarkPointBorder(qint32 value)
{
    if (value == m_MarkPointBorder)
        return;
    m_MarkPointBorder = value;
    for (auto& handle : m_Items.handles)
        handle.border = value;
    updateInView();
}

void TablControl::setMarkPointBack(qint32 value)
{
    if (value == m_MarkPointBack)
        return;
    m_MarkPointBack = value;
    for (auto& handle : m_Items.handles)
        handle.fill = value;
    updateInView();
}
