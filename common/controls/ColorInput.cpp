/*
 * Builds a colour field from three parts in one row: a swatch, a frameless line edit and a drop
 * button. It keeps m_color in step with the text. Typed text reaches textChanged, which parses it
 * with ParseColor. m_color and the swatch change only when the text names a colour or is blank.
 * SetColor writes the hex form while the edit's signals are blocked. eventFilter catches the
 * edit's key and focus events and raises them again as the control's own signals.
 */
#include "common/controls/ColorInput.h"

#include "common/controls/KeyCodes.h"
#include "common/vb/Colors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace {

// The square in front of the text, painted in the current colour.
class ColorSwatch : public QWidget {
public:
    ColorSwatch(const ColorInput* owner, QWidget* parent) : QWidget(parent), m_owner(owner)
    {
        setFixedWidth(18);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The box sits 3 pixels inside each edge. With no colour (-1) only its outline is drawn,
        // so an empty field shows a hollow square.
        const QRect box = rect().adjusted(3, 3, -3, -3);
        if (m_owner->Color() != -1)
            painter.fillRect(box, vb::oleToColor(m_owner->Color(), palette()));
        painter.setPen(palette().color(QPalette::WindowText));
        // Shrunk by one pixel on the right and bottom, because drawRect with a 1-pixel pen covers
        // one pixel past the rectangle's width and height.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }

private:
    const ColorInput* m_owner;
};

} // namespace

ColorInput::ColorInput(QWidget* parent) : QWidget(parent)
{
    // Opaque over whatever it lies on (a grid cell).
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The swatch reads Color on every paint. It must exist before SetColor, at the end of the
    // constructor, calls m_swatch->update().
    m_swatch = new ColorSwatch(this, this);
    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    m_edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_edit->setMinimumHeight(0);
    m_drop = new QToolButton(this);
    m_drop->setArrowType(Qt::DownArrow);
    m_drop->setFocusPolicy(Qt::NoFocus);
    m_drop->setAutoRaise(true);
    // The input fits a grid row: its parts take the height they are given.
    m_drop->setMinimumSize(0, 0);
    m_drop->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    m_drop->setFixedWidth(16);
    layout->addWidget(m_swatch);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_drop);
    // Focus given to the control goes to the text, and eventFilter below watches the text's keys
    // and focus.
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    // textEdited fires only for user typing, so SetText and SetColor raise no Change. textChanged
    // fires for every change and keeps m_color current.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString&) { emit Change(); });
    connect(m_edit, &QLineEdit::textChanged, this, &ColorInput::textChanged);
    connect(m_drop, &QToolButton::clicked, this, [this] { emit DropDownClick(); });
    // The field starts at colour 0, shown as "&H00000000&".
    SetColor(0);
}

std::optional<qint32> ColorInput::ParseColor(const QString& text)
{
    QString value = text.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Only the seven-character form is accepted here. Any other text starting with "#" falls
    // through to the decimal parse, which refuses it.
    if (value.startsWith(QLatin1Char('#')) && value.size() == 7) {
        const QColor color(value);
        if (color.isValid())
            return vb::colorToOle(color);
        return std::nullopt;
    }
    // A trailing "&" is dropped before parsing, so "&HFF&" and "&HFF" both read "FF" as 255. A
    // value wider than 32 bits, or one isKnownColor refuses, is no colour.
    if (value.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        if (value.endsWith(QLatin1Char('&')))
            value.chop(1);
        const quint64 number = value.mid(2).toULongLong(&ok, 16);
        if (!ok || number > 0xFFFFFFFFull || !vb::isKnownColor(qint64(number)))
            return std::nullopt;
        // The unsigned value is reinterpreted as signed: 0x8000000F becomes -2147483633.
        return qint32(quint32(number));
    }
    // -1 and other numbers that are no colour would paint black.
    const qint64 number = value.toLongLong(&ok);
    if (!ok || !vb::isKnownColor(number))
        return std::nullopt;
    // Only the low 32 bits are kept, so "-2147483633" gives the same qint32 as "&H8000000F&".
    return qint32(quint32(quint64(number) & 0xFFFFFFFFull));
}

QString ColorInput::FormatColor(qint32 oleColor)
{
    // The value is written as unsigned, upper-case hex padded to eight digits: 255 gives
    // "&H000000FF&".
    return QStringLiteral("&H%1&").arg(QString::number(quint32(oleColor), 16).toUpper().rightJustified(8, QLatin1Char('0')));
}

qint32 ColorInput::Color() const
{
    return m_color;
}

bool ColorInput::HoldsColor() const
{
    // Reads the text again rather than m_color, because m_color keeps the last valid colour while
    // the text names none.
    return ParseColor(m_edit->text()).has_value();
}

void ColorInput::SetColor(qint32 oleColor)
{
    m_color = oleColor;
    // Blocked so that the formatted text is not sent back through textChanged.
    const QSignalBlocker block(m_edit);
    // -1 shows as an empty field, which textChanged would in turn read back as -1.
    m_edit->setText(oleColor == -1 ? QString() : FormatColor(oleColor));
    m_swatch->update();
}

void ColorInput::textChanged(const QString& text)
{
    // Text that names no colour and is not blank leaves m_color at the last valid value, so a
    // half-typed value does not repaint the swatch.
    if (const auto color = ParseColor(text)) {
        m_color = *color;
        m_swatch->update();
    } else if (text.trimmed().isEmpty()) {
        m_color = -1;
        m_swatch->update();
    }
}

QString ColorInput::Text() const
{
    return m_edit->text();
}

void ColorInput::SetText(const QString& text)
{
    m_edit->setText(text);
    // Parsing again is harmless: the same text always sets the same m_color.
    textChanged(text);
}

int ColorInput::SelStart() const
{
    // With a selection this is the selection's start; otherwise it is the caret.
    return m_edit->hasSelectedText() ? m_edit->selectionStart() : m_edit->cursorPosition();
}

void ColorInput::SetSelStart(int position)
{
    m_edit->setCursorPosition(position);
}

int ColorInput::SelLength() const
{
    return int(m_edit->selectedText().size());
}

void ColorInput::SetSelLength(int length)
{
    // Selects from SelStart, so SetSelStart must come first to select at a new place.
    m_edit->setSelection(SelStart(), length);
}

void ColorInput::SetFont(const QFont& font)
{
    setFont(font);
    m_edit->setFont(font);
}

bool ColorInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // When DeliverKeyEvents returns true, the key is consumed and never reaches the text.
            if (Controls::DeliverKeyEvents(key, [this](int& code, int shift) { emit KeyDown(code, shift); },
                                           [this](int& ascii) { emit KeyPress(ascii); }))
                return true;
            break;
        }
        case QEvent::FocusIn:
            // ControlFocusChange decides whether this focus change counts for the control. Only
            // then are GotFocus and LostFocus raised.
            if (Controls::ControlFocusChange(static_cast<QFocusEvent*>(event)))
                emit GotFocus();
            break;
        case QEvent::FocusOut:
            if (Controls::ControlFocusChange(static_cast<QFocusEvent*>(event)))
                emit LostFocus();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
