/*
 * Scale turns the ruler's size in millimetres into ticks, and each paint converts them to pixels,
 * draws the lines and only the numbers near the repainted area, then inverts the mark over them.
 * MarkRuler and ClearRuler repaint only the old and new mark areas. Number layouts are cached per
 * text until the font changes, and mouse events are re-emitted in millimetres.
 */
#include "editor/design/Ruler.h"

#include "common/vb/Colors.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignControlSettings.h"
#include "editor/design/DesignInput.h"
#include "editor/design/DesignPainting.h"
#include "editor/foundation/SharedRoutines.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kTickStep = 2.5;
constexpr qint32 kBackDefault = qint32(vb::vbWindowBackground);
constexpr qint32 kForeDefault = qint32(vb::vbButtonText);
constexpr double kNumberGapHorizontal = 0.3; // mm right of a centimetre line
constexpr double kNumberGapVertical = 0.5;   // mm from the right edge

// The kind comes from the value rounded halves-to-even, so among steps of 2.5 only multiples of 5
// and 10 qualify: 12.5 rounds to 12 and 7.5 to 8, both quarter ticks; 15 is a half tick; 20 is a
// full line numbered 2, and -10 one numbered -1.
Ruler::Tick tickAt(double value, double position, double fullLength, bool edge)
{
    if (edge)
        return {Ruler::Tick::Edge, position, fullLength, {}};
    const double rounded = vb::roundHalfEven(value);
    if (std::fmod(rounded, 10.0) == 0.0)
        return {Ruler::Tick::Centimetre, position, fullLength,
                QLocale().toString(qint64(std::floor(value / 10.0)))};
    if (std::fmod(rounded, 5.0) == 0.0)
        return {Ruler::Tick::Half, position, fullLength / 1.5, {}};
    return {Ruler::Tick::Quarter, position, fullLength / 3.0, {}};
}

} // namespace

Ruler::Ruler(QWidget* parent) : QWidget(parent), m_backColor(kBackDefault), m_foreColor(kForeDefault)
{
    QFont small("Small Fonts");
    small.setPointSizeF(6);
    setFont(small);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // the designer follows the mouse over the ruler
}

double Ruler::ScaleWidth() const { return vb::twipsToMillimetres(vb::pixelsToTwips(width())); }
double Ruler::ScaleHeight() const { return vb::twipsToMillimetres(vb::pixelsToTwips(height())); }

void Ruler::SetHorizontal(bool value)
{
    // An unchanged orientation neither signals nor repaints; the colour setters signal even for
    // the same value.
    if (value == m_horizontal)
        return;
    m_horizontal = value;
    emit PropertyChanged("Horizontal");
    Paint();
}

void Ruler::SetBackColor(qint32 value)
{
    m_backColor = value;
    update();
    emit PropertyChanged("BackColor");
}

void Ruler::SetForeColor(qint32 value)
{
    m_foreColor = value;
    update();
    emit PropertyChanged("ForeColor");
}

void Ruler::ReadProperties(const DesignControlSettings& bag)
{
    m_backColor = vb::CLng(bag.ReadProperty("BackColor", kBackDefault));
    m_foreColor = vb::CLng(bag.ReadProperty("ForeColor", kForeDefault));
    m_horizontal = bag.ReadProperty("Horizontal", false).toBool();
    update();
}

void Ruler::WriteProperties(DesignControlSettings& bag) const
{
    bag.WriteProperty("BackColor", m_backColor, kBackDefault);
    bag.WriteProperty("ForeColor", m_foreColor, kForeDefault);
    bag.WriteProperty("Horizontal", m_horizontal, false);
}

// Where SnapIfNear reports a pair and leaves both at 10, the pair becomes 9 and 11, which with
// right exclusive inverts pixels 9 and 10.
Ruler::MarkRectangle Ruler::Widen(MarkRectangle r)
{
    if (foundation::SnapIfNear(r.left, r.right, 2)) {
        r.left -= 1;
        r.right += 1;
    }
    if (foundation::SnapIfNear(r.top, r.bottom, 2)) {
        r.top -= 1;
        r.bottom += 1;
    }
    return r;
}

QRect Ruler::markArea() const
{
    if (!m_marked)
        return QRect();
    // Right and bottom are exclusive: {10, 0, 20, 5} gives corners (10, 0) and (19, 4), 10 by 5
    // pixels; a pair in reverse order gives an invalid rectangle, shown as none.
    const QRect r(QPoint(m_markRect.left, m_markRect.top), QPoint(m_markRect.right - 1, m_markRect.bottom - 1));
    return r.isValid() ? r : QRect();
}

void Ruler::markChanged(const QRect& before)
{
    const QRect after = markArea();
    if (after == before)
        return;
    update(before);
    update(after);
}

void Ruler::MarkRuler(qint32 X1, qint32 Y1, qint32 X2, qint32 Y2)
{
    const QRect before = markArea();
    m_markRect = Widen({X1, Y1, X2, Y2});
    m_marked = true;
    markChanged(before);
}

void Ruler::ClearRuler()
{
    // The end of a gesture clears every ruler: one without a mark stays.
    if (!m_marked)
        return;
    const QRect before = markArea();
    m_marked = false;
    markChanged(before);
}

void Ruler::MoveRuler(float millimetres)
{
    // The offset is stored negated: MoveRuler(12) puts value 0 at x = -12, so report position 12
    // lies at the left edge.
    m_scrollOffset = -millimetres;
    Paint();
}

void Ruler::Paint() { update(); }

QList<Ruler::Tick> Ruler::Scale(bool horizontal, double widthMm, double heightMm, double offsetMm)
{
    QList<Tick> ticks;
    if (horizontal) {
        // The values whose place (value + offset) lies on the ruler; the
        // report's origin and the right edge get edge lines.
        const qint64 first = qint64(std::ceil(-offsetMm / kTickStep - 1e-9));
        for (qint64 k = first;; ++k) {
            const double value = double(k) * kTickStep;
            const double x = value + offsetMm;
            if (x > widthMm)
                break;
            // The report's origin and a tick landing exactly on the width are drawn full length
            // without a number.
            const bool edge = value == 0.0 || x == widthMm;
            ticks.append(tickAt(value, x, heightMm, edge));
        }
        ticks.append({Tick::Edge, widthMm, heightMm, {}});
    } else {
        // A vertical scale is not scrolled: it starts at 0 and its ticks run across the width.
        for (qint64 k = 0;; ++k) {
            const double y = double(k) * kTickStep;
            if (y > heightMm)
                break;
            ticks.append(tickAt(y, y, widthMm, y == 0.0 || y == heightMm));
        }
        ticks.append({Tick::Edge, heightMm, widthMm, {}});
    }
    return ticks;
}

void Ruler::paintEvent(QPaintEvent* event)
{
    // Only the ticks and numbers the repaint reaches: a mark that comes or
    // goes repaints its own part of the ruler.
    const QRect bounds = event->rect();
    QPainter p(this);
    p.fillRect(bounds, vb::oleToColor(m_backColor));
    if (width() > 0 && height() > 0) {
        const QColor fore = vb::oleToColor(m_foreColor);
        p.setPen(QPen(fore, 0));
        p.setFont(font());
        const QFontMetrics metrics(font());
        // The widest a character's pixels may reach.
        const int slack = metrics.maxWidth();
        const double w = ScaleWidth(), h = ScaleHeight();
        for (const Tick& tick : Scale(m_horizontal, w, h, m_scrollOffset)) {
            // A line of `across` pixels covers 0 to across - 1, so one rounding to 0 pixels is not
            // drawn.
            const int along = vb::twipsToPixels(vb::millimetresToTwips(tick.position));
            const int across = vb::twipsToPixels(vb::millimetresToTwips(tick.length));
            if (across > 0) {
                if (m_horizontal)
                    DesignPainting::DrawHairline(p, QPoint(along, 0), QPoint(along, across - 1), fore);
                else
                    DesignPainting::DrawHairline(p, QPoint(0, along), QPoint(across - 1, along), fore);
            }
            if (tick.number.isEmpty())
                continue;
            if (m_horizontal) {
                const int left = vb::twipsToPixels(vb::millimetresToTwips(tick.position + kNumberGapHorizontal));
                // The number starts 0.3 mm right of its line and is skipped when it starts more
                // than one widest character past the area, or ends, bounded by one widest
                // character per character plus one, before it.
                if (left - slack > bounds.right() || left + slack * (tick.number.size() + 1) < bounds.left())
                    continue;
                // Put down by its top: its baseline lies its ascent below.
                p.drawStaticText(QPoint(left, height() - metrics.descent() - metrics.ascent()),
                                 number(tick.number, metrics).text);
            } else {
                // The number's top sits on its tick; it is skipped when it starts over a line
                // height below the area or over two above it.
                if (along - metrics.height() > bounds.bottom() || along + 2 * metrics.height() < bounds.top())
                    continue;
                const int right = vb::twipsToPixels(vb::millimetresToTwips(w - kNumberGapVertical));
                const Number& n = number(tick.number, metrics);
                p.drawStaticText(QPoint(right - n.advance, along), n.text);
            }
        }
    }
    if (const QRect r = markArea(); !r.isEmpty()) {
        // NotDestination ignores the fill colour and inverts each pixel beneath, ticks and numbers
        // included, within the repainted area.
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.fillRect(r, Qt::black);
    }
}

const Ruler::Number& Ruler::number(const QString& text, const QFontMetrics& metrics)
{
    // Each distinct text is laid out once with the widget's font, its advance taken from the
    // metrics paintEvent passes in.
    auto it = m_numbers.find(text);
    if (it == m_numbers.end()) {
        Number made{QStaticText(text), metrics.horizontalAdvance(text)};
        made.text.setTextFormat(Qt::PlainText);
        made.text.prepare(QTransform(), font());
        it = m_numbers.insert(text, made);
    }
    return *it;
}

void Ruler::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        m_numbers.clear();
    QWidget::changeEvent(event);
}

void Ruler::mousePressEvent(QMouseEvent* event)
{
    // Press and release report the one button that changed, a move every button held; positions
    // leave out the scroll offset.
    emit MouseDown(DesignInput::ButtonCode(event->button()), DesignInput::ShiftCode(event->modifiers()),
                   float(vb::twipsToMillimetres(vb::pixelsToTwips(event->position().x()))),
                   float(vb::twipsToMillimetres(vb::pixelsToTwips(event->position().y()))));
}

void Ruler::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMove(DesignInput::ButtonCode(event->buttons()), DesignInput::ShiftCode(event->modifiers()),
                   float(vb::twipsToMillimetres(vb::pixelsToTwips(event->position().x()))),
                   float(vb::twipsToMillimetres(vb::pixelsToTwips(event->position().y()))));
}

void Ruler::mouseReleaseEvent(QMouseEvent* event)
{
    emit MouseUp(DesignInput::ButtonCode(event->button()), DesignInput::ShiftCode(event->modifiers()),
                 float(vb::twipsToMillimetres(vb::pixelsToTwips(event->position().x()))),
                 float(vb::twipsToMillimetres(vb::pixelsToTwips(event->position().y()))));
}
