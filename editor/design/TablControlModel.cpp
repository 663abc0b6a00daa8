// State and properties of the report control.

#include "TablControl.h"

#include "editor/design/DesignControlLayer.h"

#include "common/vb/Units.h"

#include <QFileInfo>

#include <cmath>
#include <optional>
#include <utility>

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

engine::ReportControl* TablControl::letTarget()
{
    if (m_engine && !m_ownControl)
        return nullptr;
    if (!m_ownControl) {
        // Made holding what the control answered until now, in the font it
        // drew: a let changes the one value it names.
        auto own = engine::ReportControl::detached(m_look.type);
        const QFont& font = m_Items.text.font;
        for (const auto& [name, value] : std::initializer_list<std::pair<QString, QVariant>>{
                 {QStringLiteral("BackStyle"), m_look.backStyle},
                 {QStringLiteral("BackColor"), 0},
                 {QStringLiteral("BorderWidth"), m_look.borderWidth},
                 {QStringLiteral("SpecialEffect"), m_look.specialEffect},
                 {QStringLiteral("Shape"), m_Items.border.shape},
                 {QStringLiteral("FontName"), font.family()},
                 {QStringLiteral("FontSize"), font.pointSizeF()},
                 {QStringLiteral("FontBold"), font.bold()},
                 {QStringLiteral("FontItalic"), font.italic()},
                 {QStringLiteral("FontUnderline"), font.underline()},
             })
            own->SetProperty(name, value);
        m_ownControl = std::move(own);
        m_engine = m_ownControl.get();
    }
    return m_ownControl.get();
}

bool TablControl::let(const QString& name, const QVariant& value)
{
    engine::ReportControl* own = letTarget();
    if (!own)
        return false;
    own->SetProperty(name, value);
    takeOwn();
    return true;
}

void TablControl::takeOwn()
{
    // As a load from a report's control: what changed of the shown control
    // is repainted once, at the end.
    const bool held = m_SuspendDraw;
    std::optional<std::pair<TablControlItems::Items, TablControlItems::Look>> shownBefore;
    if (!held && isVisible())
        shownBefore.emplace(m_Items, m_look);
    m_SuspendDraw = true;
    takeType(m_ownControl->controlType());
    takeLook(m_ownControl.get());
    m_SuspendDraw = held;
    if (held)
        return;
    placeItems();
    if (shownBefore && (!(m_Items == shownBefore->first) || !(m_look == shownBefore->second)))
        updateInView();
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
    // A type the engine does not know is refused; the control keeps its own.
    let(QStringLiteral("ControlType"), value);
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
    engine::ReportControl* own = letTarget();
    if (!own)
        return;
    // Style 0 is a thin frame.
    if (value == 0)
        own->SetProperty(QStringLiteral("BorderWidth"), 1);
    let(QStringLiteral("BorderStyle"), value);
}

void TablControl::setBackStyle(qint32 value) { let(QStringLiteral("BackStyle"), value); }
void TablControl::setSpecialEffect(qint32 value) { let(QStringLiteral("SpecialEffect"), value); }
void TablControl::setBorderWidth(qint16 value) { let(QStringLiteral("BorderWidth"), value); }
void TablControl::setForeColor(qint32 value) { let(QStringLiteral("ForeColor"), value); }
void TablControl::setFlipHorizontal(bool value) { let(QStringLiteral("FlipHorizontal"), value); }
void TablControl::setFlipVertical(bool value) { let(QStringLiteral("FlipVertical"), value); }
void TablControl::setPictureAlignment(qint32 value) { let(QStringLiteral("PictureAlignment"), value); }
void TablControl::setBackColor(qint32 value) { let(QStringLiteral("BackColor"), value); }
void TablControl::setBorderColor(qint32 value) { let(QStringLiteral("BorderColor"), value); }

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

void TablControl::setAlignment(qint32 value) { let(QStringLiteral("Alignment"), value); }

namespace {

// The engine property a control of the type shows as its text, as it
// shows it; empty for a type whose text is made of more.
QString textProperty(qint32 type)
{
    switch (type) {
    case ControlTypeLabel:
    case ControlTypeOptionButton:
    case ControlTypeCheckBox: return QStringLiteral("Caption");
    case ControlTypeTextBox: return QStringLiteral("ValueSource");
    default: return QString();
    }
}

} // namespace

void TablControl::setText(const QString& value)
{
    if (m_ownControl || !m_engine) {
        if (const QString property = textProperty(m_look.type); !property.isEmpty()) {
            let(property, value);
            return;
        }
    }
    // A text typed for a report's control (or of a type that shows more
    // than it) is shown until the engine control's values are taken again.
    m_Items.text.caption = value;
    m_Items.text.alignment = labelAlignment(Alignment(), value, m_Items.text.alignment);
    updateInView();
}

void TablControl::setPicture(const QString& value)
{
    if (value.isEmpty() || !QFileInfo(value).isFile())
        return;
    let(QStringLiteral("Picture"), value);
}

void TablControl::setSizeMode(qint32 value) { let(QStringLiteral("SizeMode"), value); }
void TablControl::setShape(qint16 value) { let(QStringLiteral("Shape"), value); }

void TablControl::setSourceDoc(const QString& value) { m_SourceDoc = value; }

void TablControl::setFont(const QFont& font)
{
    engine::ReportControl* own = letTarget();
    if (!own)
        return;
    own->SetProperty(QStringLiteral("FontBold"), font.bold());
    own->SetProperty(QStringLiteral("FontItalic"), font.italic());
    own->SetProperty(QStringLiteral("FontUnderline"), font.underline());
    own->SetProperty(QStringLiteral("FontSize"), font.pointSizeF());
    // An empty name is no font: the text keeps the one it has.
    if (!font.family().trimmed().isEmpty())
        own->SetProperty(QStringLiteral("FontName"), font.family());
    takeOwn();
}

void TablControl::setFontName(const QString& value)
{
    // An empty name is no font: the text keeps the one it has.
    if (!value.trimmed().isEmpty())
        let(QStringLiteral("FontName"), value);
}

void TablControl::setFontBold(bool value) { let(QStringLiteral("FontBold"), value); }
void TablControl::setFontItalic(bool value) { let(QStringLiteral("FontItalic"), value); }
void TablControl::setFontUnderline(bool value) { let(QStringLiteral("FontUnderline"), value); }

vb::Currency TablControl::FontSize() const
{
    // Through the font's single-precision size, as the label reports it.
    return vb::Currency::fromDouble(double(float(Font().pointSizeF())));
}

void TablControl::setFontSize(vb::Currency value)
{
    if (const double points = value.toDouble(); points > 0)
        let(QStringLiteral("FontSize"), points);
}

void TablControl::setSlantUp(bool value)
{
    const bool before = m_look.slantUp;
    if (m_ownControl || !m_engine) {
        let(QStringLiteral("SlantUp"), value);
        // The end handles move to the new direction.
        if (m_look.slantUp != before && m_HandlesShown)
            ShowSelection(true);
        return;
    }
    // A drag turns a line over before the report's control takes it: the
    // control shows the turn until that control announces its own.
    if (value == before)
        return;
    m_look.slantUp = value;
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
