// The band's members, section sizes and persisted settings.

#include "editor/design/SectionControl.h"
#include "common/vb/Colors.h"

#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignControlSettings.h"
#include "editor/design/DesignHost.h"
#include "editor/design/DesignTimer.h"
#include "editor/design/GridControl.h"
#include "editor/design/SectionControlParts.h"

#include <QApplication>

#include <limits>

namespace {

// Used as the constructor's start value and as the BackColor default in both ReadProperties and
// WriteProperties, so an unchanged back colour reads back as it was.
constexpr qint32 kBackColorDefault = qint32(vb::vbWindowBackground);
// Read and written with the same default, so a stored grid colour always
// reads back as written.
constexpr qint32 kGridColorDefault = qint32(vb::vb3DDKShadow);
// Applied only by InitProperties. A band read from settings that lack GridColor gets
// kGridColorDefault instead, so a new band and a loaded band can start with different grid
// colours.
constexpr qint32 kGridColorNew = qint32(vb::vb3DLight);
// Like kBackColorDefault, these two serve as the constructor's start values and as the read and
// write defaults of the selected colours.
constexpr qint32 kSelectedBarDefault = qint32(vb::vbHighlight);
constexpr qint32 kSelectedTextDefault = qint32(vb::vbHighlightText);

// Twips to whole pixels of an area edge; the stored count stays a Long.
qint32 wholePixels(double value)
{
    // Rounds half to even, so 2.5 gives 2 and 3.5 gives 4.
    const double r = vb::roundHalfEven(value);
    // The rounded value is clamped to the qint32 range before the cast, so an oversized twips
    // value becomes the largest or smallest Long.
    return qint32(qBound(double(std::numeric_limits<qint32>::min()), r, double(std::numeric_limits<qint32>::max())));
}

QFont fontFrom(const QVariant& value, const QFont& fallback)
{
    // The fallback is used whenever the stored value cannot be converted to a QFont.
    return value.canConvert<QFont>() ? value.value<QFont>() : fallback;
}

} // namespace

// m_areaWidth and m_areaHeight start at 0, so the band area has no size until SetSectionWidth and
// SetSectionHeight run.
SectionControl::SectionControl(int index, QWidget* parent)
    : QWidget(parent), m_index(index), m_selectedBarColor(kSelectedBarDefault),
      m_selectedTextColor(kSelectedTextDefault), m_backColor(kBackColorDefault),
      m_barColor(qint32(vb::vbButtonFace)), m_textColor(qint32(vb::vbButtonText))
{
    setObjectName("TablSectionCtrl");
    // The caption starts as the object name; ReadProperties and WriteProperties use objectName()
    // as the Caption default, so this caption is never stored.
    m_caption = objectName();
    m_captionFont = QFont("Tahoma");
    m_captionFont.setPointSizeF(8.25);
    setFocusPolicy(Qt::ClickFocus); // keys reach the band before its parts
    setAcceptDrops(true);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);

    // The header is the caption bar, and the area is placed directly below it at
    // kCaptionBarPixels; the grid is a child of the area, so ArrangeSection sizes it from the
    // area's origin.
    m_header = new SectionHeaderSurface(this);
    m_area = new SectionAreaSurface(this);
    m_area->move(0, kCaptionBarPixels);
    m_grid = new GridControl(m_area);
    m_grid->setObjectName("grdSection");
    m_grid->SetGridSize(5);
    m_grid->SetBorder(true);
    // The grid stays hidden until SetShowGrid(true) runs; SetSectionHeight hides it again for a
    // height of 0.
    m_grid->hide();
    m_grid->lower(); // report controls placed in the area lie above it

    // SetSelected and Flash call the timer without checking it, so a timer is installed here,
    // before any selection change.
    SetFlashTimer(std::make_unique<QtDesignTimer>());
    // The bar takes the colours of its selection state from the start, so
    // that a band never selected looks as it does after a selection ended.
    Refresh();
}

SectionControl::~SectionControl() = default;

void SectionControl::SetFlashTimer(std::unique_ptr<DesignTimer> timer)
{
    // The old timer is stopped before it is replaced, so a pending timeout cannot reach FlashTick
    // through it.
    if (m_flashTimer)
        m_flashTimer->Stop();
    m_flashTimer = std::move(timer);
    if (m_flashTimer)
        m_flashTimer->SetTimeout([this] { FlashTick(); });
}

QWidget* SectionControl::Parent() const
{
    // Returns the host when it is a widget; otherwise it returns the top-level window that
    // contains the band.
    if (auto* window = dynamic_cast<QWidget*>(m_host))
        return window;
    return window();
}

QWidget* SectionControl::SectionArea() const { return m_area; }
QWidget* SectionControl::HeaderSurface() const { return m_header; }

QFont SectionControl::DefaultFont() const
{
    // WriteProperties and ReadProperties use this as the Font default, so the result depends on
    // the parent at the time of the call.
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

void SectionControl::SetBackColor(qint32 value)
{
    // There is no equality check here, so every call repaints the area and emits PropertyChanged,
    // even when the value is unchanged.
    m_backColor = value;
    m_area->update();
    note("BackColor");
}

void SectionControl::SetSelectedBarColor(qint32 value)
{
    if (value == m_selectedBarColor)
        return;
    m_selectedBarColor = value;
    note("SelectedBarColor");
    // Refresh copies this colour to the bar only while the band is selected.
    Refresh();
}

void SectionControl::SetSelectedTextColor(qint32 value)
{
    if (value == m_selectedTextColor)
        return;
    m_selectedTextColor = value;
    note("SelectedTextColor");
    Refresh();
}

void SectionControl::SetGridColor(qint32 value)
{
    // The grid holds the colour itself; the band keeps no copy of it.
    m_grid->SetGridColor(value);
    note("GridColor");
}

qint32 SectionControl::GridColor() const { return m_grid->GridColor(); }

// Top plus Height is a sum of twips rounded to a whole Long, for example 270 + 1500 gives 1770.
qint32 SectionControl::Bottom() const { return wholePixels(Top() + Height()); }

void SectionControl::SetCaption(const QString& value)
{
    if (value == m_caption)
        return;
    m_caption = value;
    // The caption rect is measured from the new text, so it has to be rearranged before the
    // repaint.
    ArrangeCaption(); // the label sizes itself to its text
    update();
    note("Caption");
}

void SectionControl::SetFont(const QFont& font)
{
    m_captionFont = font;
    ArrangeCaption();
    update();
    note("Font");
}

void SectionControl::SetShowGrid(bool value)
{
    if (value == m_showGrid)
        return;
    m_showGrid = value;
    note("ShowGrid");
    // Visibility is set here without looking at the section height. applyCursors then lets the
    // area show the band's pointer while the grid is visible.
    m_grid->setVisible(value);
    applyCursors();
}

float SectionControl::Width() const { return float(vb::pixelsToTwips(width())); }
float SectionControl::Height() const { return float(vb::pixelsToTwips(height())); }
float SectionControl::Top() const { return float(vb::pixelsToTwips(y())); }

void SectionControl::SetWidth(float twips)
{
    try {
        // twipsToPixels throws vb::Error for values out of range, and a negative result is clamped
        // to 0 pixels.
        resize(qMax(0, vb::twipsToPixels(twips)), height());
    } catch (const vb::Error&) {
        return; // a width beyond the screen's range leaves the band as it is
    }
    ArrangeSection();
}

void SectionControl::SetTop(float twips)
{
    try {
        // On a conversion error the band keeps its position.
        move(x(), vb::twipsToPixels(twips));
    } catch (const vb::Error&) {
    }
}

float SectionControl::InternalTopOfSection() const
{
    // Gives one pixel below the area's top edge, that is (18 + 1) pixels in twips while
    // ArrangeSection keeps the area at kCaptionBarPixels.
    return float((m_area->y() + 1) * vb::TwipsPerPixel);
}

float SectionControl::ExternalTopOfSection() const { return Top() + InternalTopOfSection(); }

void SectionControl::SetIsLastSection(bool value)
{
    if (value == m_isLastSection)
        return;
    m_isLastSection = value;
    note("IsLastSection");
}

void SectionControl::SetReset(bool value)
{
    // Reset is only a trigger: false does nothing and the getter always reads false.
    if (!value)
        return;
    ArrangeSection();
    Refresh();
}

void SectionControl::SetRepaint(bool value)
{
    if (value == m_repaint)
        return;
    // While m_repaint is false, both ArrangeSection and Refresh return at once. Turning it back on
    // rearranges and redraws in one pass.
    m_repaint = value;
    ArrangeSection();
    Refresh();
}

qint32 SectionControl::SectionWidth() const
{
    // m_areaWidth holds the section width plus one pixel, so an area 101 pixels wide reports 100
    // pixels in twips.
    return wholePixels(double(vb::TwipsPerPixel) * (m_areaWidth - 1));
}

void SectionControl::SetSectionWidth(qint32 twips)
{
    // A twips value that is not a whole number of pixels is rounded half to even, so the width
    // read back can differ from the one set.
    m_areaWidth = wholePixels(double(twips) / vb::TwipsPerPixel + 1);
    note("SectionWidth");
    ArrangeSection();
}

qint32 SectionControl::SectionHeight() const
{
    return wholePixels(double(vb::TwipsPerPixel) * (m_areaHeight - 2));
}

void SectionControl::SetSectionHeight(qint32 twips)
{
    // A negative height is clamped to 0. That gives an m_areaHeight of 2, for which
    // SectionHeight() reads back 0.
    const qint32 value = qMax(0, twips);
    m_areaHeight = wholePixels(double(value) / vb::TwipsPerPixel + 2);
    note("SectionHeight");
    ArrangeSection();
    // An empty section never shows the grid, even while ShowGrid is set.
    m_grid->setVisible(value != 0 && m_showGrid);
    applyCursors();
}

void SectionControl::SetSelected(bool value)
{
    if (value == m_selected)
        return;
    // Stopping the timer ends any flash, so Refresh below paints the bar in the colours of the new
    // state.
    m_flashTimer->Stop();
    m_selected = value;
    note("Selected");
    // Selection moves the glyph and the caption one pixel right and down, which gives the bar a
    // pressed look.
    ArrangeCaption();
    Refresh();
    emit SelectionChanged(m_selected);
}

// A hidden band never reports itself selected, so WriteProperties stores false for it.
bool SectionControl::Selected() const { return m_selected && !isHidden(); }

void SectionControl::ZOrder(int position)
{
    // Any value other than 0 or 1 is ignored.
    if (position == 0)
        raise();
    else if (position == 1)
        lower();
}

void SectionControl::InitProperties()
{
    // With m_repaint false, the setters called here skip ArrangeSection and Refresh.
    m_repaint = false;
    m_selected = false;
    m_isLastSection = true;
    m_showGrid = false;
    m_moveable = true;
    for (FrameLine& line : m_frame)
        line.visible = true;
    SetGridColor(kGridColorNew);
    m_sectionName.clear();
    m_repaint = true;
}

void SectionControl::ReadProperties(const DesignControlSettings& bag)
{
    // Each setter below then skips its own ArrangeSection and Refresh; a single arrange and
    // refresh runs at the end. SetSelected still stops the timer and emits SelectionChanged.
    m_repaint = false;
    SetSelected(bag.ReadProperty("Selected", false).toBool());
    SetMoveable(bag.ReadProperty("Moveable", true).toBool());
    SetIsLastSection(bag.ReadProperty("IsLastSection", true).toBool());
    SetShowGrid(bag.ReadProperty("ShowGrid", false).toBool());
    SetBackColor(vb::CLng(bag.ReadProperty("BackColor", kBackColorDefault)));
    SetGridColor(vb::CLng(bag.ReadProperty("GridColor", kGridColorDefault)));
    SetSelectedBarColor(vb::CLng(bag.ReadProperty("SelectedBarColor", kSelectedBarDefault)));
    SetSelectedTextColor(vb::CLng(bag.ReadProperty("SelectedTextColor", kSelectedTextDefault)));
    SetFont(fontFrom(bag.ReadProperty("Font"), DefaultFont()));
    // The defaults are the current sizes, so settings without these keys leave the band's size
    // unchanged.
    SetSectionWidth(vb::CLng(bag.ReadProperty("SectionWidth", SectionWidth())));
    SetSectionHeight(vb::CLng(bag.ReadProperty("SectionHeight", SectionHeight())));
    SetCaption(bag.ReadProperty("Caption", objectName()).toString());
    SetSectionName(bag.ReadProperty("SectionName", QString()).toString());
    m_repaint = true;
    ArrangeSection();
    Refresh();
}

void SectionControl::WriteProperties(DesignControlSettings& bag) const
{
    // Selected() rather than m_selected, so a hidden band is stored as not selected.
    bag.WriteProperty("Selected", Selected(), false);
    bag.WriteProperty("Moveable", m_moveable, true);
    bag.WriteProperty("IsLastSection", m_isLastSection, true);
    bag.WriteProperty("ShowGrid", m_showGrid, false);
    bag.WriteProperty("BackColor", m_backColor, kBackColorDefault);
    bag.WriteProperty("GridColor", GridColor(), kGridColorDefault);
    bag.WriteProperty("SelectedBarColor", m_selectedBarColor, kSelectedBarDefault);
    bag.WriteProperty("SelectedTextColor", m_selectedTextColor, kSelectedTextDefault);
    bag.WriteProperty("Font", QVariant::fromValue(m_captionFont), QVariant::fromValue(DefaultFont()));
    // Always stored: a width of 0 left out would read back as the width the
    // reading band happens to have.
    bag.WriteProperty("SectionWidth", SectionWidth());
    bag.WriteProperty("SectionHeight", SectionHeight(), wholePixels(Height()));
    bag.WriteProperty("Caption", m_caption, objectName());
    bag.WriteProperty("SectionName", m_sectionName, QString());
}
