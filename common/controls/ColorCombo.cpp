/*
 * Builds the floating colour list: a grid of palette swatch buttons, an optional list of system
 * colours, and an "Other colour…" button. Every way to a choice runs through Choose, which emits
 * ColorSelected and then closes through CloseList. Keys reach handleKey either through
 * keyPressEvent or, while the list is open, through an application-wide event filter that DropDown
 * installs and hideEvent removes. handleKey moves m_marked over keyColors() and shows it through
 * markColor. CloseUp comes from hideEvent, except while the list has stepped aside for the colour
 * dialog, when CloseList emits it instead.
 */
#include "common/controls/ColorCombo.h"

#include "common/vb/Colors.h"
#include "common/vb/GermanTexts.h"

#include <QApplication>
#include <QColorDialog>
#include <QMouseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Width of the swatch grid and the step of Up and Down in handleKey; the 40 palette colours make
// five rows.
constexpr int PaletteColumns = 8;

// A system colour paired with its untranslated name, which retranslate passes to tr.
struct NamedSystemColor {
    quint32 color;
    const char* name;
};

// The system colours a colour property is most often set to; the names are
// translated when shown.
const NamedSystemColor systemColors[] = {
    {vb::vbButtonFace, "Button face"},       {vb::vbButtonText, "Button text"},
    {vb::vbWindowBackground, "Window"},      {vb::vbWindowText, "Window text"},
    {vb::vbHighlight, "Highlight"},          {vb::vbHighlightText, "Highlight text"},
    {vb::vbGrayText, "Grey text"},           {vb::vbInfoBackground, "Tooltip"},
    {vb::vbInfoText, "Tooltip text"},        {vb::vbButtonShadow, "Button shadow"},
    {vb::vb3DHighlight, "3D highlight"},     {vb::vbApplicationWorkspace, "Application workspace"},
};

// Keyed by the English source strings of systemColors and the button text; retranslate registers
// them with vb::addGermanTexts.
const vb::GermanText germanNames[] = {
    {"Button face", "Schaltflächenhintergrund"},
    {"Button text", "Schaltflächentext"},
    {"Window", "Fensterhintergrund"},
    {"Window text", "Fenstertext"},
    {"Highlight", "Markierung"},
    {"Highlight text", "Markierter Text"},
    {"Grey text", "Abgeblendeter Text"},
    {"Tooltip", "QuickInfo"},
    {"Tooltip text", "QuickInfo-Text"},
    {"Button shadow", "Schaltflächenschatten"},
    {"3D highlight", "3D-Hervorhebung"},
    {"Application workspace", "Anwendungsarbeitsbereich"},
    {"Other colour…", "Weitere Farbe…"},
};

// A 14×14 square filled with the colour as vb::oleToColor resolves it against the given palette,
// with a dark grey border on its outermost pixels (the rectangle spans 0 to 13).
QIcon swatchIcon(qint32 color, const QPalette& palette)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(vb::oleToColor(color, palette));
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.drawRect(0, 0, 13, 13);
    return QIcon(pixmap);
}

} // namespace

const QList<qint32>& ColorCombo::PaletteColors()
{
    // Built once, on the first call. The RGB texts are turned into OLE colours so that they
    // compare directly with the colour given to DropDown and with keyColors().
    static const QList<qint32> colors = [] {
        // Five rows of eight: greys, full colours, and three lighter and
        // darker shades, as a colour list of an office program has them.
        const char* const rgb[] = {
            "#000000", "#404040", "#808080", "#a0a0a0", "#c0c0c0", "#d8d8d8", "#ececec", "#ffffff",
            "#ff0000", "#ff8000", "#ffff00", "#00ff00", "#00ffff", "#0000ff", "#8000ff", "#ff00ff",
            "#800000", "#804000", "#808000", "#008000", "#008080", "#000080", "#400080", "#800080",
            "#ffc0c0", "#ffe0c0", "#ffffc0", "#c0ffc0", "#c0ffff", "#c0c0ff", "#e0c0ff", "#ffc0ff",
            "#c04040", "#c08040", "#c0c040", "#40c040", "#40c0c0", "#4040c0", "#8040c0", "#c040c0",
        };
        QList<qint32> list;
        for (const char* rgbText : rgb)
            list.append(vb::colorToOle(QColor(QLatin1String(rgbText))));
        return list;
    }();
    return colors;
}

// The tool window flags, WindowDoesNotAcceptFocus and WA_ShowWithoutActivating keep the focus on
// the control that opened the list.
ColorCombo::ColorCombo(QWidget* parent)
    : QFrame(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("ColorCombo"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    m_grid = new QGridLayout;
    m_grid->setSpacing(2);
    const QList<qint32>& colors = PaletteColors();
    for (int i = 0; i < colors.size(); ++i) {
        auto* swatch = new QToolButton(this);
        // markColor finds the swatches again by these names ("color0" to "color39"), so they must
        // stay in step with the palette index.
        swatch->setObjectName(QStringLiteral("color%1").arg(i));
        swatch->setAutoRaise(true);
        swatch->setCheckable(true);
        swatch->setFocusPolicy(Qt::NoFocus);
        swatch->setIcon(swatchIcon(colors.at(i), palette()));
        swatch->setToolTip(vb::oleToColor(colors.at(i)).name());
        const qint32 color = colors.at(i);
        connect(swatch, &QToolButton::clicked, this, [this, color] { Choose(color); });
        m_grid->addWidget(swatch, i / PaletteColumns, i % PaletteColumns);
    }
    layout->addLayout(m_grid);
    m_systemList = new QListWidget(this);
    m_systemList->setObjectName(QStringLiteral("lstSystemColors"));
    for (const NamedSystemColor& entry : systemColors) {
        // The text stays empty until retranslate sets it. Qt::UserRole holds the colour that
        // keyColors and the click handlers read.
        auto* item = new QListWidgetItem(swatchIcon(qint32(entry.color), palette()), QString());
        item->setData(Qt::UserRole, qint32(entry.color));
        m_systemList->addItem(item);
    }
    m_systemList->setMaximumHeight(120);
    m_systemList->setFocusPolicy(Qt::NoFocus);
    connect(m_systemList, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { Choose(item->data(Qt::UserRole).toInt()); });
    connect(m_systemList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Choose(item->data(Qt::UserRole).toInt()); });
    layout->addWidget(m_systemList);
    m_other = new QPushButton(this);
    m_other->setFocusPolicy(Qt::NoFocus);
    m_other->setObjectName(QStringLiteral("cmdOther"));
    connect(m_other, &QPushButton::clicked, this, [this] {
        const qint32 start = m_color;
        // The list steps aside while the dialog is open: it stays on top of
        // every window and would take the dialog's first click for itself.
        // It closes up once the dialog is answered.
        m_steppedAside = true;
        hide();
        std::optional<qint32> chosen;
        if (m_colorDialog) {
            chosen = m_colorDialog(start, this);
        } else {
            const QColor color = QColorDialog::getColor(vb::oleToColor(start), parentWidget());
            if (color.isValid())
                chosen = vb::colorToOle(color);
        }
        // A cancelled dialog goes to CloseList. Because the list is already hidden and stepped
        // aside, CloseList emits CloseUp itself; a choice reaches the same path through Choose.
        if (chosen)
            Choose(*chosen);
        else
            CloseList();
    });
    layout->addWidget(m_other);
    // Runs last, because it needs the system list items and the button to exist.
    retranslate();
}

std::span<const vb::GermanText> ColorCombo::germanTexts()
{
    return germanNames;
}

void ColorCombo::retranslate()
{
    vb::addGermanTexts(germanNames);
    // Bounded by both counts, so a row never indexes past systemColors.
    for (int row = 0; row < m_systemList->count() && row < int(std::size(systemColors)); ++row)
        m_systemList->item(row)->setText(tr(systemColors[row].name));
    m_other->setText(tr("Other colour…"));
}

void ColorCombo::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

QList<qint32> ColorCombo::keyColors() const
{
    QList<qint32> colors = PaletteColors();
    // isHidden reflects the setVisible(flag) of DropDown even while the frame itself is hidden,
    // where isVisible would report false.
    if (!m_systemList->isHidden())
        for (int row = 0; row < m_systemList->count(); ++row)
            colors.append(m_systemList->item(row)->data(Qt::UserRole).toInt());
    return colors;
}

qint32 ColorCombo::MarkedColor() const
{
    const QList<qint32> colors = keyColors();
    // Falls back to the start colour when nothing is marked, for example when that colour is in
    // neither list.
    return (m_marked >= 0 && m_marked < colors.size()) ? colors.at(m_marked) : m_color;
}

void ColorCombo::markColor(qint32 color)
{
    // indexOf gives -1 for a colour that is not listed; then no swatch is checked and no system
    // row is current. With 40 palette colours, m_marked 42 becomes system row 2.
    m_marked = int(keyColors().indexOf(color));
    const QList<qint32>& colors = PaletteColors();
    for (int i = 0; i < colors.size(); ++i)
        if (auto* swatch = findChild<QToolButton*>(QStringLiteral("color%1").arg(i)))
            swatch->setChecked(i == m_marked);
    m_systemList->clearSelection();
    m_systemList->setCurrentRow(-1);
    const int systemRow = m_marked - int(colors.size());
    if (systemRow >= 0 && systemRow < m_systemList->count())
        m_systemList->setCurrentRow(systemRow);
}

bool ColorCombo::handleKey(int key)
{
    // Worked case with 40 palette colours and 12 system colours shown (count 52): Down from 35
    // goes to 40, the first system colour; with the system list hidden it stays at 35. Up from 40
    // goes to 39, and Up from 3 stays at 3.
    const int count = int(keyColors().size());
    const int palette = int(PaletteColors().size());
    int marked = m_marked;
    switch (key) {
    case Qt::Key_Escape:
        CloseList();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Choose(MarkedColor());
        return true;
    case Qt::Key_Left:
        marked = marked < 0 ? 0 : marked - 1;
        break;
    case Qt::Key_Right:
        marked = marked < 0 ? 0 : marked + 1;
        break;
    case Qt::Key_Up:
        // Up a palette row; in the system colours up one entry.
        if (marked < 0)
            marked = 0;
        else if (marked < palette)
            marked = marked >= PaletteColumns ? marked - PaletteColumns : marked;
        else
            marked -= 1;
        break;
    case Qt::Key_Down:
        // Down a palette row, from the last row into the system colours.
        if (marked < 0)
            marked = 0;
        else if (marked + PaletteColumns < palette)
            marked += PaletteColumns;
        else
            marked = marked < palette ? (count > palette ? palette : marked) : marked + 1;
        break;
    case Qt::Key_Home:
        marked = 0;
        break;
    case Qt::Key_End:
        marked = count - 1;
        break;
    default:
        return false;
    }
    // The clamp holds the index in range, so Left at 0 or Right at the last colour stays put.
    markColor(keyColors().value(std::clamp(marked, 0, count - 1)));
    return true;
}

void ColorCombo::DropDown(QWidget* owner, qint32 color, QWidget* alignTo, bool flag, const QString& name, int left)
{
    Q_UNUSED(owner);
    // Clears any stepping aside left over from an earlier dialog, so hideEvent emits CloseUp
    // normally again.
    m_steppedAside = false;
    m_color = color;
    m_name = name;
    // Set before markColor and adjustSize, so that the key order and the size include or leave out
    // the system colours.
    m_systemList->setVisible(flag);
    markColor(color);
    adjustSize();
    QPoint at;
    if (alignTo) {
        // A negative left means the left edge of alignTo; the list opens just below its bottom.
        at = alignTo->mapToGlobal(QPoint(left >= 0 ? left : 0, alignTo->height()));
    } else if (owner) {
        at = owner->mapToGlobal(QPoint(0, 0));
    }
    move(at);
    show();
    raise();
    // Installed after show; hideEvent removes it on every hide.
    qApp->installEventFilter(this);
}

void ColorCombo::Choose(qint32 color)
{
    // Keeps a ColorSelected handler that calls Choose from emitting a second, nested selection.
    if (m_choosing)
        return;
    m_choosing = true;
    m_color = color;
    // A copy, because the signal takes the name by non-const reference; a slot that changes it
    // leaves m_name alone.
    QString name = m_name;
    emit ColorSelected(color, name);
    m_choosing = false;
    CloseList();
}

void ColorCombo::CloseList()
{
    if (isVisible()) {
        hide(); // hideEvent raises CloseUp
    } else if (m_steppedAside) {
        m_steppedAside = false;
        emit CloseUp();
    }
}

void ColorCombo::hideEvent(QHideEvent* event)
{
    // Removed on every hide, stepping aside included, so keys pressed in the colour dialog do not
    // reach handleKey.
    qApp->removeEventFilter(this);
    QFrame::hideEvent(event);
    if (!m_steppedAside)
        emit CloseUp();
}

void ColorCombo::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(event->key()))
        return;
    QFrame::keyPressEvent(event);
}

bool ColorCombo::eventFilter(QObject* watched, QEvent* event)
{
    // Acts only while the list is open and only for widgets; everything else passes through
    // untouched.
    if (!isVisible() || !watched->isWidgetType())
        return QFrame::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
        // The keys of whichever control has the focus work the open list.
        if (widget->window() != this && handleKey(static_cast<QKeyEvent*>(event)->key()))
            return true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press elsewhere closes the list and still does its own work.
        if (widget->window() != this)
            CloseList();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}
