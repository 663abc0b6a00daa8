// The keys of the designer window, seen before its children: arrow keys
// move or size the selection on the surface and write it to the report at
// the key release, Delete and the paging keys, the shortcut filter that
// lets the main window's accelerators run first, typed characters handed
// to the property grid, the what's-this mode.

#include "editor/interaction/KeyboardController.h"

#include "common/controls/zcResize.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignInput.h"
#include "editor/design/TablControl.h"
#include "editor/design/TablControlTypes.h"
#include "editor/document/ReportDocument.h"
#include "editor/interaction/DesignerServices.h"
#include "editor/properties/SelectionModel.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/DesignerWindow.h"
#include "editor/interaction/InPlaceEditor.h"
#include "editor/interaction/DrawingHidden.h"
#include "editor/interaction/EditingRules.h"
#include "editor/interaction/HandlerFilter.h"
#include "editor/foundation/EditorOptions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWhatsThis>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

using namespace TablControlTypes;

namespace interaction {

namespace {

enum Key : int { KeyTab = 9, KeyPageUp = 33, KeyPageDown = 34, KeyDelete = 46, KeyC = 67, KeyJ = 74, KeyK = 75,
                 KeyV = 86, KeyX = 88, KeyY = 89, KeyF1 = 112, KeyF5 = 116 };
constexpr int ShiftBit = DesignInput::vbShiftMask;
constexpr int CtrlBit = DesignInput::vbCtrlMask;
constexpr int AltBit = DesignInput::vbAltMask;

bool isArrow(int key)
{
    return key >= interaction::KeyLeft && key <= interaction::KeyDown;
}

// A key that changes the report: Delete, the arrows (moving and sizing),
// and any key with Ctrl (cut, paste, undo and the other commands).
bool editsTheReport(int key, int shift)
{
    if (key == 0 || key == DesignInput::KeyCode(Qt::Key_Shift) || key == DesignInput::KeyCode(Qt::Key_Control) ||
        key == DesignInput::KeyCode(Qt::Key_Alt))
        return false;
    return key == KeyDelete || isArrow(key) || (shift & CtrlBit) != 0;
}

} // namespace

void KeyboardController::installKeyPreview()
{
    // The window's key preview: key events of its widgets, before they get them.
    qApp->installEventFilter(new HandlerFilter(m_tools.Context(), [this](QObject* watched, QEvent* event) {
        const QEvent::Type type = event->type();
        if (type == QEvent::ShortcutOverride)
            return heldShortcut(watched, event);
        return (type == QEvent::KeyPress || type == QEvent::KeyRelease) && keyEvent(watched, event);
    }));
    // Key moves never stay unwritten when the focus leaves the window.
    QObject::connect(qApp, &QApplication::focusChanged, m_tools.Context(), [this](QWidget* old, QWidget* now) {
        if (m_keyMovesPending && insideWindow(old) && !insideWindow(now))
            CommitKeyMoves();
    });
}

bool KeyboardController::insideWindow(const QObject* object) const
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    QWidget* window = m_window.ReportWindow();
    return widget && (widget == window || window->isAncestorOf(widget));
}

bool KeyboardController::inPlaceEditShown() const
{
    return m_tools.InPlace().txtInput()->isVisible();
}

bool KeyboardController::keyEvent(QObject* watched, QEvent* event)
{
    if (!insideWindow(watched) || m_window.IsUnloaded())
        return false;
    // Once per key: where it is delivered first, not again on its way up.
    const QWidget* focus = QApplication::focusWidget();
    if (watched != focus && !(watched == m_window.ReportWindow() && !insideWindow(focus)))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    int keyCode = DesignInput::KeyCode(key->key());
    int shift = DesignInput::ShiftCode(key->modifiers());
    if (holdDuringGesture(event->type() == QEvent::KeyPress, keyCode, shift, key->isAutoRepeat()))
        return true;
    if (event->type() == QEvent::KeyRelease) {
        // The platform's auto-repeat ends each repetition with a release.
        if (key->isAutoRepeat())
            return false;
        Form_KeyUp(keyCode, shift);
        // A release the window acted on (it may have moved the focus) goes
        // no further.
        return keyCode == 0;
    }
    const bool designView = !m_window.PreviewVisible() && !inPlaceEditShown();
    const int pressed = keyCode;
    Form_KeyDown(keyCode, shift);
    if (keyCode == 0 && pressed != 0)
        return true;
    if (designView && (isArrow(pressed) || pressed == KeyDelete || pressed == KeyPageUp || pressed == KeyPageDown))
        return true;
    if (key->text().size() == 1) {
        int ascii = key->text().at(0).unicode();
        Form_KeyPress(ascii);
        if (ascii == 0)
            return true;
    }
    return false;
}

// --- Keys during a mouse gesture ----------------------------------------------------------

bool KeyboardController::heldShortcut(QObject* watched, QEvent* event)
{
    // The main window's accelerators would edit the report under the drag:
    // the key comes here as a key press instead, and waits with the others
    // (only the keys the window handles itself run at the release).
    if (!m_tools.Pointer().leftButtonDown || !insideWindow(watched) || m_window.IsUnloaded())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!editsTheReport(DesignInput::KeyCode(key->key()), DesignInput::ShiftCode(key->modifiers())))
        return false;
    event->accept();
    return true;
}

bool KeyboardController::holdDuringGesture(bool press, int keyCode, int shift, bool autoRepeat)
{
    if (press && m_tools.Pointer().leftButtonDown && editsTheReport(keyCode, shift)) {
        // A key that edits while the button is down would change what the
        // drag is about to write: it waits for the release. Its repeats
        // are one key.
        if (!autoRepeat || m_heldKey.code != keyCode)
            m_heldKey = HeldKey{keyCode, shift, false};
        return true;
    }
    if (!press && m_heldKey.code != 0 && keyCode == m_heldKey.code) {
        if (!autoRepeat)
            m_heldKey.released = true;
        return true;
    }
    return false;
}

void KeyboardController::RunHeldKey()
{
    const HeldKey held = std::exchange(m_heldKey, HeldKey{});
    if (held.code == 0 || m_window.IsUnloaded())
        return;
    int keyCode = held.code;
    int shift = held.shift;
    Form_KeyDown(keyCode, shift);
    if (held.released) {
        keyCode = held.code;
        shift = held.shift;
        Form_KeyUp(keyCode, shift);
    }
}

// --- Press --------------------------------------------------------------------------------

void KeyboardController::Form_KeyDown(int& KeyCode, int& Shift)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.Form_KeyDown"));
    // The mode begins once the key that asks for it has been delivered.
    if (KeyCode == KeyF1 && Shift == ShiftBit)
        goOn([this] { QTimer::singleShot(0, m_window.ReportWindow(), [] { QWhatsThis::enterWhatsThisMode(); }); });
    if (m_window.PreviewVisible()) {
        goOn([&] { ShortcutFilter(KeyCode, Shift); });
    } else if (!inPlaceEditShown()) {
        if (KeyCode == KeyDelete && Shift == 0)
            goOn([&] { m_window.Services().DeleteSelection(); });
        else if (KeyCode == KeyPageUp && Shift == 0)
            goOn([&] { m_window.Resizer()->SetValueVert(m_window.Resizer()->ValueVert() - m_window.Resizer()->LargeChangeVert()); });
        else if (KeyCode == KeyPageDown && Shift == 0)
            goOn([&] { m_window.Resizer()->SetValueVert(m_window.Resizer()->ValueVert() + m_window.Resizer()->LargeChangeVert()); });
        else if (isArrow(KeyCode))
            goOn([&] { moveByKey(KeyCode, Shift); });
        else
            goOn([&] { ShortcutFilter(KeyCode, Shift); });
    }
    m_lastKeyDown = qint16(KeyCode);
}

void KeyboardController::moveByKey(int KeyCode, int Shift)
{
    const EditorOptions& options = m_window.Services().Options();
    const bool horizontal = KeyCode == interaction::KeyLeft || KeyCode == interaction::KeyRight;
    const double step = double(vb::CLng((Shift & AltBit) ? double(vb::TwipsPerPixel)
                                                          : double(horizontal ? options.GridX : options.GridY)));
    const bool sizeMode = (Shift & ShiftBit) != 0;
    const double reportWidth = m_window.Document().Report() ? m_window.Document().Report()->ReportWidth() : 0;
    std::vector<TablControl*> selected;
    for (int i = 1; i <= m_window.TablCtlUBound(); ++i) {
        TablControl* control = m_window.TablCtl(i);
        if (!control || !control->Selected())
            continue;
        const interaction::KeyStepControl place{control->ControlLeft(), control->RelativeTop(), control->ControlWidth(),
                                                control->ControlHeight()};
        if (interaction::KeyStepRefused(place, KeyCode, sizeMode, step, reportWidth))
            return;
        selected.push_back(control);
    }
    if (selected.empty())
        return;
    const DrawingHidden hidden(m_window, true);
    if (!std::exchange(m_keyMovesPending, true))
        m_pendingMoves = {};
    const double sign = KeyCode == interaction::KeyLeft || KeyCode == interaction::KeyUp ? -1 : 1;
    std::optional<double>& size = horizontal ? m_pendingMoves.width : m_pendingMoves.height;
    if (sizeMode)
        size = size.value_or(0) + sign * step;
    else
        (horizontal ? m_pendingMoves.left : m_pendingMoves.top) = true;
    for (TablControl* control : selected) {
        control->setHideContent(true);
        if (horizontal) {
            if (sizeMode)
                control->setControlWidth(control->ControlWidth() + sign * step);
            else
                control->setControlLeft(control->ControlLeft() + sign * step);
        } else if (sizeMode) {
            control->setControlHeight(control->ControlHeight() + sign * step);
        } else {
            control->setControlTop(control->ControlTop() + sign * step);
        }
    }
}

void KeyboardController::ShortcutFilter(int& KeyCode, int& Shift)
{
    const bool clipboardKey = Shift == CtrlBit &&
        (KeyCode == KeyC || KeyCode == KeyV || KeyCode == KeyY || KeyCode == KeyX || KeyCode == KeyJ || KeyCode == KeyK);
    const bool deleteKey = KeyCode == KeyDelete && Shift == 0;
    if (!clipboardKey && !deleteKey)
        return;
    m_window.Services().SetCommandHandled(false);
    if (m_window.Services().CommandHandled())
        return;
    if (deleteKey)
        m_window.Services().DeleteSelection();
    KeyCode = 0;
    Shift = 0;
}

// --- Typed characters ----------------------------------------------------------------------

void KeyboardController::Form_KeyPress(int& KeyAscii)
{
    if (inPlaceEditShown() || m_window.PreviewVisible())
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.Form_KeyPress"));
    goOn([&] {
        int typed = KeyAscii;
        if (m_window.Services().Views().Grid.PropertyGridKeyPress(typed))
            KeyAscii = 0;
    });
}

// --- Release ---------------------------------------------------------------------------------

void KeyboardController::Form_KeyUp(int& KeyCode, int& Shift)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.Form_KeyUp"));
    const bool matches = KeyCode == m_lastKeyDown && KeyCode != 0;
    const bool designView = !m_window.PreviewVisible() && !inPlaceEditShown();
    // Any other release writes key moves still pending (a modifier or a
    // second key pressed while an arrow was held).
    if (!(matches && designView && isArrow(KeyCode)))
        goOn([&] { CommitKeyMoves(); });
    if (!matches)
        return;
    if (m_window.PreviewVisible()) {
        if (KeyCode == KeyF5 && Shift == 0) {
            m_window.KeyUp(KeyCode, Shift);
            KeyCode = 0;
        }
        return;
    }
    if (inPlaceEditShown())
        return;
    if (KeyCode == KeyF5 && Shift == CtrlBit)
        goOn([&] { m_window.ToggleLayoutView(); });
    else if (isArrow(KeyCode))
        goOn([&] { writeKeyMoves(); });
    else
        return;
    KeyCode = 0;
}

void KeyboardController::CommitKeyMoves()
{
    if (m_keyMovesPending)
        writeKeyMoves();
}

void KeyboardController::writeKeyMoves()
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.KeyMoves"));
    goOn([&] { m_window.InitNewUndoGroup(); });
    // Refused steps moved nothing: the report keeps what it holds.
    const bool moved = std::exchange(m_keyMovesPending, false);
    const ReportDocument::Operation operation(m_window.Document());
    // The keys moved the design controls; the document writes where they
    // are, all in one go, and then fits each band they lie in once (band
    // by band after each control weighed every control of the band again).
    std::vector<ReportDocument::ControlGeometry> geometries;
    std::vector<TablControl*> written;
    std::set<qint32> bands;
    for (int i = 1; i <= m_window.TablCtlUBound(); ++i) {
        TablControl* control = m_window.TablCtl(i);
        if (!moved || !control || !control->Selected())
            continue;
        // Only what the keys changed is written. A size is the stored one
        // and the keys' steps: a page break draws a frame of its own size.
        ReportDocument::ControlGeometry geometry{control->Tag(), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
        if (m_pendingMoves.left)
            geometry.left = control->ControlLeft();
        if (m_pendingMoves.top)
            geometry.top = control->RelativeTop();
        const engine::ReportControl* stored = m_window.EngineControlOf(control);
        const auto sized = [&](const char* name, double shown, double steps) {
            return stored ? std::max(0.0, vb::CDbl(stored->GetProperty(QLatin1String(name))) + steps) : shown;
        };
        if (m_pendingMoves.width)
            geometry.width = sized("Width", control->ControlWidth(), *m_pendingMoves.width);
        if (m_pendingMoves.height)
            geometry.height = sized("Height", control->ControlHeight(), *m_pendingMoves.height);
        geometries.push_back(std::move(geometry));
        written.push_back(control);
        bands.insert(control->SectionType());
    }
    // Given up for want of undo, the controls are back where the report
    // keeps them and no band is fitted.
    bool placed = false;
    if (!geometries.empty())
        goOn([&] { placed = m_window.Document().SetControlsGeometry(geometries); });
    for (const qint32 band : bands)
        if (placed)
            goOn([&] { m_window.CheckSize(qint16(band), false); });
    for (TablControl* control : written)
        goOn([&] { control->setHideContent(false); });
    // What moved, the document tells; with nothing moved the grid shows the
    // selection as it is.
}

} // namespace interaction
