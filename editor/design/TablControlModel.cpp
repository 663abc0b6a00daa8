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

TablControl::OwnValues& TablControl::own()
{
    if (!m_own)
        m_own = std::make_unique<OwnValues>();
    return *m_own;
}

void TablControl::setHideContent(bool value)
{
    if (value == m_HideContent)
        return;
    m_HideContent = value;
    // A rich text's picture, drawn by the engine for the old size, goes.
    if (value && m_look.type == ControlTypeRichText)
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
    if (letsOwn())
        takeType(value);
}

void TablControl::takeType(qint32 value)
{
    if (value == m_look.type)
        return;
    m_look.type = value;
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
    m_HandleMargin = m_look.type == ControlTypePageBreak
                         ? 0.0
                         : std::floor((m_Items.handles[1].rect.width() - vb::TwipsPerPixel) / 2.0);
}

void TablControl::setBorderStyle(qint32 value)
{
    if (!letsOwn())
        return;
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
    own().borderStyle = value;
    Redraw();
}

void TablControl::setBackStyle(qint32 value)
{
    if (!letsOwn())
        return;
    m_Items.border.backStyle = value;
    m_look.backStyle = value;
    updateInView();
}

void TablControl::setSpecialEffect(qint32 value)
{
    if (letsOwn())
        m_look.specialEffect = value;
}

void TablControl::setBorderWidth(qint16 value)
{
    if (!letsOwn())
        return;
    m_Items.border.borderWidth = value <= 0 ? 1 : value;
    m_Items.line.borderWidth = m_Items.border.borderWidth;
    m_look.borderWidth = value;
    updateInView();
}

void TablControl::setForeColor(qint32 value)
{
    if (!letsOwn())
        return;
    m_Items.text.foreColor = value;
    own().foreColor = value;
    updateInView();
}

void TablControl::setFlipHorizontal(bool value)
{
    if (!letsOwn())
        return;
    m_look.flipHorizontal = value;
    Redraw();
}

void TablControl::setFlipVertical(bool value)
{
    if (!letsOwn())
        return;
    m_look.flipVertical = value;
    Redraw();
}

void TablControl::setPictureAlignment(qint32 value)
{
    if (!letsOwn())
        return;
    m_look.pictureAlignment = typeKeepsPictureAlignment(m_look.type) ? value : 0;
    Redraw();
}

void TablControl::setBackColor(qint32 value)
{
    if (!letsOwn())
        return;
    // A sub-report always shows a white page.
    const qint32 colour = m_look.type == ControlTypeSubReport ? qint32(White) : value;
    m_Items.border.backColor = colour;
    own().backColor = colour;
    updateInView();
}

void TablControl::setBorderColor(qint32 value)
{
    if (!letsOwn())
        return;
    m_Items.border.borderColor = value;
    m_Items.line.borderColor = value;
    own().borderColor = value;
    updateInView();
}

bool TablControlItems::captionIsNumber(const QString& caption)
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

int TablControlItems::labelAlignment(qint32 alignment, const QString& caption, int otherwise)
{
    switch (alignment) {
    // General alignment follows the text: numbers go right.
    case 0: return captionIsNumber(caption) ? AlignRight : AlignLeft;
    case 1: return AlignLeft;
    case 2:
    case 4: return AlignCenter;
    case 3: return AlignRight;
    default: return otherwise;
    }
}

void TablControl::applyAlignment()
{
    m_Items.text.alignment = labelAlignment(own().alignment, m_Items.text.caption, m_Items.text.alignment);
    updateInView();
}

void TablControl::setAlignment(qint32 value)
{
    if (!letsOwn())
        return;
    own().alignment = value;
    applyAlignment();
}

void TablControl::setText(const QString& value)
{
    m_Items.text.caption = value;
    // One that shows an engine control shows a text typed for it until the
    // engine control takes it or the typing is given up.
    if (!letsOwn()) {
        m_Items.text.alignment = labelAlignment(Alignment(), value, m_Items.text.alignment);
        updateInView();
        return;
    }
    // General alignment follows the text: numbers go right.
    applyAlignment();
}

void TablControl::setPicture(const QString& value)
{
    if (!letsOwn() || value.isEmpty() || !QFileInfo(value).isFile())
        return;
    own().picture = value;
    Redraw();
}

void TablControl::setSizeMode(qint32 value)
{
    if (letsOwn() && typeKeepsSizeMode(m_look.type)) {
        m_Items.picture.stretch = value != 0;
        m_look.sizeMode = value;
        Redraw();
    }
}

void TablControl::setShape(qint16 value)
{
    if (!letsOwn())
        return;
    m_Items.border.shape = value;
    updateInView();
}

void TablControl::setSourceDoc(const QString& value)
{
    if (value == SourceDoc())
        return;
    own().sourceDoc = value;
}

void TablControl::setFont(const QFont& font)
{
    if (!letsOwn())
        return;
    m_Items.text.font = font;
    updateInView();
}

void TablControl::setFontName(const QString& value)
{
    // An empty name is no font: the text keeps the one it has.
    if (!letsOwn() || value.trimmed().isEmpty())
        return;
    m_Items.text.font.setFamily(value);
    updateInView();
}

void TablControl::setFontBold(bool value)
{
    if (!letsOwn())
        return;
    m_Items.text.font.setBold(value);
    updateInView();
}

void TablControl::setFontItalic(bool value)
{
    if (!letsOwn())
        return;
    m_Items.text.font.setItalic(value);
    updateInView();
}

void TablControl::setFontUnderline(bool value)
{
    if (!letsOwn())
        return;
    m_Items.text.font.setUnderline(value);
    updateInView();
}

vb::Currency TablControl::FontSize() const
{
    // Through the font's single-precision size, as the label reports it.
    return vb::Currency::fromDouble(double(float(Font().pointSizeF())));
}

void TablControl::setFontSize(vb::Currency value)
{
    const double points = value.toDouble();
    if (!letsOwn() || points <= 0)
        return;
    m_Items.text.font.setPointSizeF(points);
    updateInView();
}

void TablControl::setSlantUp(bool value)
{
    // A drag turns a line over before the engine control takes it: the
    // control shows the turn until the engine control announces its own.
    if (value == m_look.slantUp)
        return;
    m_look.slantUp = value;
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
