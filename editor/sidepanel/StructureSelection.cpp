/*
 * Builds the toolbar selector from a picture, a frameless text box, a switchable drop-arrow button
 * and a hidden structure tree, all placed in twips converted to pixels. The button's click shows
 * the tree with the key of the object on display. A pick in the tree copies its picture and
 * description into the selector (picked), re-emits the matching select signal and hides the tree.
 * The tree's Closed unsets the button and starts the one-shot just-closed timer, so the press that
 * closed the tree does not reopen it. In the text box, Enter runs LookUpText and Esc restores
 * m_shownName, the name last set by SetSelection or a pick.
 */
#include "editor/sidepanel/StructureSelection.h"

#include "common/controls/KeyCodes.h"
#include "common/controls/zcXPButton.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportSection.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignTimer.h"
#include "editor/design/TablControl.h"
#include "editor/catalog/PropertyCatalog.h"
#include "editor/session/ReportWindowInterface.h"
#include "editor/properties/TablProperties.h"
#include "editor/sidepanel/StructureControl.h"
#include "editor/sidepanel/StructureWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <exception>
#include <optional>

namespace {

// Places and sizes of the parts, twips.
constexpr int IconLeft = 60, IconTop = 30, IconSize = 240;
// Fixed design positions; layoutParts later moves the button to the right edge and stretches the
// text box up to it.
constexpr int InputLeft = 375, InputTop = 60, InputWidth = 1770, InputHeight = 210;
constexpr int ButtonLeft = 2460, ButtonWidth = 255, ButtonHeight = 240;
constexpr int TreeTop = 285, TreeWidth = 2460, TreeHeight = 5355;
constexpr int SelectorWidth = 2940, SelectorHeight = 270;

QFont defaultFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    return font;
}

} // namespace

StructureSelection::StructureSelection(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ctlStruct"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setFocusPolicy(Qt::ClickFocus);
    setFont(defaultFont());
    // The minimum size keeps the selector from shrinking below its design size of 2940 by 270
    // twips.
    resize(vb::twipsToPixels(SelectorWidth), vb::twipsToPixels(SelectorHeight));
    setMinimumSize(vb::twipsToPixels(SelectorWidth), vb::twipsToPixels(SelectorHeight));

    m_imgIcon = new QLabel(this);
    m_imgIcon->setObjectName(QStringLiteral("imgIcon"));
    m_imgIcon->setGeometry(vb::twipsToPixels(QRect(IconLeft, IconTop, IconSize, IconSize)));
    m_imgIcon->installEventFilter(this);

    // The box shows this text until the first SetSelection or pick replaces it.
    m_txtInput = new QLineEdit(QStringLiteral("Bericht"), this);
    m_txtInput->setObjectName(QStringLiteral("txtInput"));
    m_txtInput->setFrame(false);
    m_txtInput->setGeometry(vb::twipsToPixels(QRect(InputLeft, InputTop, InputWidth, InputHeight)));
    m_txtInput->installEventFilter(this);
    // Every change emits Change, whether the user typed it or code set it.
    connect(m_txtInput, &QLineEdit::textChanged, this, [this] { emit Change(); });

    m_cmdOpen = new zcXPButton(this);
    m_cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    m_cmdOpen->SetButtonStyle(zcXPButton::DropArrow);
    // A switchable button keeps its pressed state, which cmdOpen_Click reads through Value().
    m_cmdOpen->SetSwitchable(true);
    // A click on the button leaves the keyboard focus where it was.
    m_cmdOpen->setFocusPolicy(Qt::NoFocus);
    m_cmdOpen->setGeometry(vb::twipsToPixels(QRect(ButtonLeft, 0, ButtonWidth, ButtonHeight)));
    connect(m_cmdOpen, &QToolButton::clicked, this, &StructureSelection::cmdOpen_Click);

    m_ctlStruct = new StructureControl(this);
    m_ctlStruct->setObjectName(QStringLiteral("ctlStruct"));
    m_ctlStruct->setGeometry(vb::twipsToPixels(QRect(0, TreeTop, TreeWidth, TreeHeight)));
    m_ctlStruct->hide();
    // The timer starts here so that the button click arriving from the same mouse press is ignored
    // for 100 ms.
    connect(m_ctlStruct, &StructureControl::Closed, this, [this] {
        m_cmdOpen->SetValue(false);
        m_timJustClosed->Start();
        emit Closed();
    });
    connect(m_ctlStruct, &StructureControl::SelectReport, this, [this] {
        // picked runs before the signal, so listeners already find the new text and picture; the
        // tree is hidden only after they have run.
        picked();
        emit SelectReport();
        m_ctlStruct->Hide();
    });
    connect(m_ctlStruct, &StructureControl::SelectControl, this, [this](const QString& name) {
        picked();
        emit SelectControl(name);
        m_ctlStruct->Hide();
    });
    connect(m_ctlStruct, &StructureControl::SelectGroup, this, [this](qint16 group) {
        picked();
        emit SelectGroup(group);
        m_ctlStruct->Hide();
    });
    connect(m_ctlStruct, &StructureControl::SelectSection, this, [this](qint32 type) {
        picked();
        emit SelectSection(type);
        m_ctlStruct->Hide();
    });
    // The default timer; SetJustClosedTimer can replace it with another DesignTimer.
    SetJustClosedTimer(std::make_unique<QtDesignTimer>());
    // Stretches the parts to the widget's real size, which may differ from the design size.
    layoutParts();
}

// While the tree is still a child, QWidget's destructor deletes it; only a tree reparented
// elsewhere is deleted here.
StructureSelection::~StructureSelection()
{
    // The drop-down may live in another window while it is open.
    if (m_ctlStruct && m_ctlStruct->parentWidget() != this)
        delete m_ctlStruct;
}

void StructureSelection::SetWindowSource(std::function<StructureWindow*()> source)
{
    // The selector keeps its own copy of the source because activeWindow uses it, and the tree
    // receives the moved original.
    m_windowSource = source;
    m_ctlStruct->SetWindowSource(std::move(source));
}

void StructureSelection::SetJustClosedTimer(std::unique_ptr<DesignTimer> timer)
{
    m_timJustClosed = std::move(timer);
    m_timJustClosed->SetInterval(100);
    // The callback holds the raw timer pointer; it stays valid because the timer and its callback
    // are destroyed together.
    DesignTimer* self = m_timJustClosed.get();
    // One shot: the timer switches itself off.
    m_timJustClosed->SetTimeout([self] { self->Stop(); });
}

QSize StructureSelection::sizeHint() const
{
    return QSize(vb::twipsToPixels(SelectorWidth), vb::twipsToPixels(SelectorHeight));
}

quintptr StructureSelection::hWnd() const
{
    // An identity value for this selector: its object address, not a native window handle.
    return reinterpret_cast<quintptr>(this);
}

QString StructureSelection::Text() const
{
    return m_txtInput->text();
}

void StructureSelection::SetText(const QString& text)
{
    m_txtInput->setText(text);
}

QPixmap StructureSelection::Picture() const
{
    return m_imgIcon->pixmap();
}

void StructureSelection::ListenTo(TablProperties& model)
{
    connect(&model, &TablProperties::SelectionChanged, this, [this](const SelectionShown& shown) {
        // A notice that carries no window leaves the display unchanged.
        vb::ResumeNext(QStringLiteral("frmMainFrame.ctlStruct_Selection"))([&] {
            if (shown.Window)
                SetSelection(StructureItemOf(*shown.Window, shown.Count));
        });
    });
}

void StructureSelection::SetSelection(const StructureItem& item)
{
    showSelection(item);
    // The name is taken after showSelection has set the box, so Esc returns to exactly what was
    // shown.
    m_shownName = m_txtInput->text();
}

void StructureSelection::showSelection(const StructureItem& item)
{
    // The key is cleared first, so the no-window and empty-item case ends with an empty key, text
    // and picture.
    m_currentKey.clear();
    if (!activeWindow() || (!item.Section && !item.Control && !item.Window)) {
        m_txtInput->setText(QString());
        m_imgIcon->setPixmap(QPixmap());
        return;
    }
    // A section wins over a control, and a control wins over the window.
    if (engine::ReportSection* section = item.Section) {
        m_txtInput->setText(section->GetProperty(QStringLiteral("Name"), false).toString());
        m_imgIcon->setPixmap(m_ctlStruct->GetImage(QStringLiteral("SECTION")));
        // The key is "S" followed by the section type; for type 3 it becomes "S3".
        m_currentKey = QStringLiteral("S%1").arg(vb::CLng(section->GetProperty(QStringLiteral("SectionType"), false)));
    } else if (TablControl* control = item.Control) {
        // Always the picture of a control shown in the editor.
        m_txtInput->setText(control->Tag());
        // The picture key is "C" followed by the control type, and the node key is the control's
        // Tag.
        m_imgIcon->setPixmap(m_ctlStruct->GetImage(QStringLiteral("C%1").arg(control->ControlType())));
        m_currentKey = control->Tag();
    } else {
        m_txtInput->setText(catalog::GetCatalogAttribute(QStringLiteral("proplist"), QStringLiteral("report"), QStringLiteral("desc")));
        m_imgIcon->setPixmap(m_ctlStruct->GetImage(QStringLiteral("REPORT")));
        m_currentKey = QStringLiteral("REPORT");
    }
}

int StructureSelection::SelStart() const
{
    // Without a selection, the cursor position serves as the start.
    return m_txtInput->hasSelectedText() ? m_txtInput->selectionStart() : m_txtInput->cursorPosition();
}

void StructureSelection::SetSelStart(int start)
{
    m_txtInput->setCursorPosition(start);
}

int StructureSelection::SelLength() const
{
    return m_txtInput->selectedText().size();
}

void StructureSelection::SetSelLength(int length)
{
    // The selection starts at the current SelStart and covers the given length from there.
    m_txtInput->setSelection(SelStart(), length);
}

QFont StructureSelection::Font() const
{
    return m_txtInput->font();
}

void StructureSelection::SetFont(const QFont& font)
{
    m_txtInput->setFont(font);
}

void StructureSelection::SetEnabled(bool enabled)
{
    setEnabled(enabled);
    m_txtInput->setEnabled(enabled);
    m_cmdOpen->setEnabled(enabled);
    // SetSelection(nullptr) also empties m_shownName, so a later Esc restores an empty box.
    if (!enabled)
        SetSelection(nullptr);
}

void StructureSelection::ReadProperties(const QHash<QString, QVariant>& bag)
{
    // Font precedence: the stored font, then the parent's font, then the selector's own font.
    SetFont(bag.contains(QStringLiteral("Font")) ? bag.value(QStringLiteral("Font")).value<QFont>()
                                                 : (parentWidget() ? parentWidget()->font() : font()));
    // A bag without "Enabled" enables the selector.
    SetEnabled(bag.value(QStringLiteral("Enabled"), true).toBool());
}

QHash<QString, QVariant> StructureSelection::WriteProperties() const
{
    return {{QStringLiteral("Font"), Font()}, {QStringLiteral("Enabled"), Enabled()}};
}

void StructureSelection::cmdOpen_Click()
{
    // The button has already toggled, so a click that released it opens nothing.
    if (!m_cmdOpen->Value())
        return;
    if (m_timJustClosed->IsActive()) {
        // The press that closed the drop-down comes back as this click.
        m_cmdOpen->SetValue(false);
        return;
    }
    // The tree takes the selector's current width and a fixed height of 5355 twips.
    m_ctlStruct->resize(width(), vb::twipsToPixels(TreeHeight));
    m_ctlStruct->Show(window(), this, false, 0, m_currentKey);
}

void StructureSelection::picked()
{
    // The tree's current node supplies the picture and the description, and that description
    // becomes the name Esc restores.
    m_imgIcon->setPixmap(m_ctlStruct->CurrentImage());
    m_txtInput->setText(m_ctlStruct->CurrentDesc());
    m_shownName = m_txtInput->text();
}

void StructureSelection::LookUpText()
{
    const QString text = m_txtInput->text();
    engine::Report* report = nullptr;
    if (StructureWindow* window = activeWindow())
        report = window->StructureReport();
    // The look-up is done first; what it found is told outside of it.
    bool control = false;
    std::optional<qint32> band;
    // A failing look-up counts as no control found, and so does a missing report.
    try {
        control = report && report->Controls()->Item(text);
    } catch (const std::exception&) {
    }
    if (!control) {
        try {
            // An empty text names nothing, not a band without a name.
            if (report && !text.isEmpty()) {
                for (engine::ReportSection* section : *report->Sections()) {
                    // Names are compared after lowering case, so "Detail" matches "detail"; the
                    // first matching band wins.
                    if (section->GetProperty(QStringLiteral("Name"), false).toString().toLower() == text.toLower()) {
                        band = vb::CLng(section->GetProperty(QStringLiteral("SectionType"), false));
                        break;
                    }
                }
            }
        } catch (const std::exception&) {
        }
    }
    // Neither a control nor a band, nor a missing window, yields SelectReport, so Enter always
    // selects something.
    if (control)
        emit SelectControl(text);
    else if (band)
        emit SelectSection(*band);
    else
        emit SelectReport();
    // The grid takes the focus only when a property model has been set.
    if (m_properties)
        m_properties->FocusCurrentProp();
}

bool StructureSelection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtInput) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                LookUpText();
                // Returning true keeps the line edit from also handling Enter or Esc.
                return true;
            }
            // What was typed or pasted is given up: nothing is looked up.
            if (key->key() == Qt::Key_Escape) {
                m_txtInput->setText(m_shownName);
                emit Abandoned();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            // On entering the box, the whole text is selected, so typing replaces it.
            m_txtInput->selectAll();
        }
    } else if (watched == m_imgIcon) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A click on the picture moves the focus to the box with its text selected, and the
            // label itself receives nothing.
            m_txtInput->setFocus(Qt::MouseFocusReason);
            m_txtInput->selectAll();
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            // A double click acts as a press of the button, so the just-closed guard in
            // cmdOpen_Click still applies.
            m_cmdOpen->SetValue(true);
            cmdOpen_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StructureSelection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void StructureSelection::layoutParts()
{
    const int buttonWidth = m_cmdOpen->width();
    m_cmdOpen->setGeometry(width() - buttonWidth, 0, buttonWidth, height());
    const int inputLeft = m_txtInput->x();
    // Both parts are centred vertically; at a height of 20 px, a box 14 px high sits at y 3.
    m_txtInput->setGeometry(inputLeft, (height() - m_txtInput->height()) / 2, m_cmdOpen->x() - inputLeft, m_txtInput->height());
    m_imgIcon->move(m_imgIcon->x(), (height() - m_imgIcon->height()) / 2);
}

void StructureSelection::keyPressEvent(QKeyEvent* event)
{
    Controls::DeliverKeyEvents(
        event,
        [this](int& keyCode, int shift) {
            int s = shift;
            // Shift is passed as a copy, so handlers can change the key code but not the shift
            // bits.
            emit KeyDown(keyCode, s);
        },
        [this](int& keyAscii) { emit KeyPress(keyAscii); });
}

void StructureSelection::keyReleaseEvent(QKeyEvent* event)
{
    int keyCode = Controls::VirtualKey(event);
    int shift = Controls::ShiftBits(event->modifiers());
    // Keys without a virtual key code raise no KeyUp.
    if (keyCode != 0)
        emit KeyUp(keyCode, shift);
}

void StructureSelection::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a plain left click on the selector's own background sends the focus to the text box.
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier)
        m_txtInput->setFocus(Qt::MouseFocusReason);
    QWidget::mouseReleaseEvent(event);
}
