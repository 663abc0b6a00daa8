// The keys of the designer window, seen before its children: arrow keys
// move or size the selection on the surface and write it to the report at
// the key release, Delete and the paging keys, the shortcut filter that
// lets the main window's accelerators run first, typed characters handed
// to the property grid, the what's-this mode.

#include "editor/document/frmReportEditor.h"

#include "common/controls/zcResize.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignInput.h"
#include "editor/design/TablControl.h"
#include "editor/design/TablControlTypes.h"
#include "editor/document/ReportEditorHost.h"
#include "editor/interaction/DrawingHidden.h"
#include "editor/interaction/EditingRules.h"
#include "editor/shell/EditorOptions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWhatsThis>

#include <utility>

using namespace TablControlTypes;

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

// The window's key preview: key events of its widgets, before they get them.
class KeyPreview : public QObject {
public:
    KeyPreview(frmReportEditor* editor, std::function<bool(QObject*, QEvent*)> handler)
        : QObject(editor), m_handler(std::move(handler))
    {
        qApp->installEventFilter(this);
    }
    ~KeyPreview() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        return m_handler(watched, event);
    }

private:
    std::function<bool(QObject*, QEvent*)> m_handler;
};

} // namespace

void frmReportEditor::installKeyPreview()
{
    m_keyFilter = new KeyPreview(this, [this](QObject* watched, QEvent* event) { return keyEvent(watched, event); });
    // Key moves never stay unwritten when the focus leaves the window.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inside = [this](const QWidget* w) { return w && (w == this || isAncestorOf(w)); };
        if (m_keyMovesPending && inside(old) && !inside(now))
            CommitKeyMoves();
    });
}

bool frmReportEditor::keyEvent(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || m_unloaded || (widget != this && !isAncestorOf(widget)))
        return false;
    // Once per key: where it is delivered first, not again on its way up.
    const QWidget* focus = QApplication::focusWidget();
    if (widget != focus && !(widget == this && (!focus || !isAncestorOf(focus))))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    int keyCode = DesignInput::KeyCode(key->key());
    int shift = DesignInput::ShiftCode(key->modifiers());
    if (event->type() == QEvent::KeyRelease) {
        // The platform's auto-repeat ends each repetition with a release.
        if (key->isAutoRepeat())
            return false;
        Form_KeyUp(keyCode, shift);
        // A release the window acted on (it may have moved the focus) goes
        // no further.
        return keyCode == 0;
    }
    const bool designView = !PreviewVisible() && !m_txtInput->isVisible();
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

// --- Press --------------------------------------------------------------------------------

void frmReportEditor::Form_KeyDown(int& KeyCode, int& Shift)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.Form_KeyDown"));
    // The mode begins once the key that asks for it has been delivered.
    if (KeyCode == KeyF1 && Shift == ShiftBit)
        goOn([this] { QTimer::singleShot(0, this, [] { QWhatsThis::enterWhatsThisMode(); }); });
    if (PreviewVisible()) {
        goOn([&] { ShortcutFilter(KeyCode, Shift); });
    } else if (!m_txtInput->isVisible()) {
        if (KeyCode == KeyDelete && Shift == 0)
            goOn([&] { m_host->DeleteSelection(); });
        else if (KeyCode == KeyPageUp && Shift == 0)
            goOn([&] { m_zcResize->SetValueVert(m_zcResize->ValueVert() - m_zcResize->LargeChangeVert()); });
        else if (KeyCode == KeyPageDown && Shift == 0)
            goOn([&] { m_zcResize->SetValueVert(m_zcResize->ValueVert() + m_zcResize->LargeChangeVert()); });
        else if (isArrow(KeyCode))
            goOn([&] { moveByKey(KeyCode, Shift); });
        else
            goOn([&] { ShortcutFilter(KeyCode, Shift); });
    }
    m_lastKeyDown = qint16(KeyCode);
}

void frmReportEditor::moveByKey(int KeyCode, int Shift)
{
    const EditorOptions& options = m_host->Options();
    const bool horizontal = KeyCode == interaction::KeyLeft || KeyCode == interaction::KeyRight;
    const double step = double(vb::CLng((Shift & AltBit) ? double(vb::TwipsPerPixel)
                                                          : double(horizontal ? options.GridX : options.GridY)));
    const bool sizeMode = (Shift & ShiftBit) != 0;
    const double reportWidth = oReport() ? oReport()->ReportWidth() : 0;
    std::vector<TablControl*> selected;
    for (size_t i = 1; i < m_tablCtl.size(); ++i) {
        TablControl* control = m_tablCtl[i];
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
    const DrawingHidden hidden(*this, true);
    m_keyMovesPending = true;
    const double sign = KeyCode == interaction::KeyLeft || KeyCode == interaction::KeyUp ? -1 : 1;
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

void frmReportEditor::ShortcutFilter(int& KeyCode, int& Shift)
{
    const bool clipboardKey = Shift == CtrlBit &&
        (KeyCode == KeyC || KeyCode == KeyV || KeyCode == KeyY || KeyCode == KeyX || KeyCode == KeyJ || KeyCode == KeyK);
    const bool deleteKey = KeyCode == KeyDelete && Shift == 0;
    if (!clipboardKey && !deleteKey)
        return;
    m_host->SetCommandHandled(false);
    if (m_host->CommandHandled())
        return;
    if (deleteKey)
        m_host->DeleteSelection();
    KeyCode = 0;
    Shift = 0;
}

// --- Typed characters ----------------------------------------------------------------------

void frmReportEditor::Form_KeyPress(int& KeyAscii)
{
    if (m_txtInput->isVisible() || PreviewVisible())
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.Form_KeyPress"));
    goOn([&] {
        int typed = KeyAscii;
        if (m_host->PropertyGridKeyPress(typed))
            KeyAscii = 0;
    });
}

// --- Release ---------------------------------------------------------------------------------

void frmReportEditor::Form_KeyUp(int& KeyCode, int& Shift)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.Form_KeyUp"));
    const bool matches = KeyCode == m_lastKeyDown && KeyCode != 0;
    const bool designView = !PreviewVisible() && !m_txtInput->isVisible();
    // Any other release writes key moves still pending (a modifier or a
    // second key pressed while an arrow was held).
    if (!(matches && designView && isArrow(KeyCode)))
        goOn([&] { CommitKeyMoves(); });
    if (!matches)
        return;
    if (PreviewVisible()) {
        if (KeyCode == KeyF5 && Shift == 0) {
            KeyUp(KeyCode, Shift);
            KeyCode = 0;
        }
        return;
    }
    if (m_txtInput->isVisible())
        return;
    if (KeyCode == KeyTab && (Shift & CtrlBit))
        goOn([&] { m_host->RefreshProperties(false, -1); });
    else if (KeyCode == KeyF5 && Shift == CtrlBit)
        goOn([&] { ToggleLayoutView(); });
    else if (isArrow(KeyCode))
        goOn([&] { writeKeyMoves(); });
    else
        return;
    KeyCode = 0;
}

void frmReportEditor::CommitKeyMoves()
{
    if (m_keyMovesPending)
        writeKeyMoves();
}

void frmReportEditor::writeKeyMoves()
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.KeyMoves"));
    goOn([&] { InitNewUndoGroup(); });
    // Refused steps moved nothing: the report keeps what it holds.
    const bool moved = std::exchange(m_keyMovesPending, false);
    const ReportDocument::Operation operation(m_document);
    for (size_t i = 1; i < m_tablCtl.size(); ++i) {
        TablControl* control = m_tablCtl[i];
        if (!moved || !control || !control->Selected())
            continue;
        // The keys moved the design control; the document writes where it is.
        const ReportDocument::ControlGeometry geometry{control->Tag(), control->ControlLeft(), control->RelativeTop(),
                                                       control->ControlWidth(), control->ControlHeight()};
        goOn([&] { m_document.SetControlsGeometry({geometry}); });
        goOn([&] { CheckSize(qint16(control->SectionType()), false); });
        goOn([&] { control->setHideContent(false); });
    }
    // What moved, the document tells; with nothing moved the grid is asked
    // to show the selection as it is.
    if (!moved)
        goOn([&] { m_host->RefreshProperties(false, -1); });
}
