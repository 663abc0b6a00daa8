// The status bar (panel 1 the program's text, 2-4 the lock and insert
// states, 5 the date) and the busy indicator: nested busy phases share one
// 500 ms timer, and the busy pointer shows only once the outermost phase
// has lasted that long.

#include "editor/mainwindow/frmMainFrame.h"
#include "editor/foundation/UiTexts.h"

#include "common/controls/ShownText.h"
#include "common/controls/zcToolbar.h"
#include "common/utility/UtilityWindows.h"
#include "editor/design/DesignTimer.h"
#include "editor/design/TablControl.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/interaction/PressGate.h"
#include "editor/document/ReportSelection.h"
#include "editor/catalog/PropertyCatalog.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QTimer>

namespace {

struct KeyStates {
    bool numLock = true;
    bool capsLock = false;
    bool insert = false;
};

KeyStates& keyStates()
{
    static KeyStates states;
    return states;
}

} // namespace

QString frmMainFrame::StatusText() const
{
    return StatusPanel(1)->text();
}

void frmMainFrame::SetStatusText(const QString& text)
{
    // One line: a caption of many lines would make the bar, and with it the
    // window, as tall as its text. A long text is cut before the bar elides
    // it on every paint.
    QString line = Controls::ShownText(text);
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar breakChar : {QChar(u'\n'), QChar(u'\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
        line.replace(breakChar, QLatin1Char(' '));
    const QString shown = StatusText();
    if (line == shown)
        return;
    m_previousStatusText = shown;
    StatusPanel(1)->setText(line);
    if (m_statusPaintedLater)
        statusBar()->update();
    else
        statusBar()->repaint();
}

void frmMainFrame::RestoreStatusText()
{
    // A copy: the setter overwrites the remembered text it is given.
    const QString previous = m_previousStatusText;
    SetStatusText(previous);
}

void frmMainFrame::ShowPassingStatusText(const QString& text)
{
    SetStatusText(text);
    m_passingStatusText = StatusText();
}

void frmMainFrame::DropPassingStatusText()
{
    const bool shown = !m_passingStatusText.isEmpty() && StatusText() == m_passingStatusText;
    m_passingStatusText.clear();
    if (!shown)
        return;
    // The bar shows again what it shows for the selection: its line as it
    // stood, then worked out anew.
    SetStatusText(m_selectionStatusText);
    ShowSelectionStatus();
}

QString frmMainFrame::shownSelection() const
{
    frmReportEditor* editor = activeEditor();
    if (!editor)
        return QString();
    // The window and the state of its selection (every change of the
    // selection, a rename of a selected control among them, counts anew),
    // and the control clicked last.
    const ReportSelection& selection = editor->Document().Selection();
    return QStringLiteral("%1|%2|%3|%4").arg(quintptr(editor)).arg(selection.Revision()).arg(selection.Band()).arg(selection.Reference());
}

void frmMainFrame::ShowSelectionStatus()
{
    frmReportEditor* editor = activeEditor();
    if (!editor) {
        SetStatusText(QString());
        return;
    }
    // One control selected names it. Of several, the one clicked last takes
    // over a name shown by the selection before; a message of another kind
    // stays. With none (a band, the report, or the control gone) a name
    // shown by a selection goes; a message of another kind stays.
    const int count = editor->SelCount();
    const qint16 reference = editor->LastSelectedControl();
    if (count > 1 && (reference == -1 || StatusText() != m_selectionStatusText))
        return;
    const TablControl* control = count == 0 ? nullptr : editor->TablCtl(count == 1 ? editor->FirstSelectedControl() : reference);
    if (!control) {
        if (!m_selectionStatusText.isEmpty() && StatusText() == m_selectionStatusText)
            SetStatusText(QString());
        m_selectionStatusText.clear();
        return;
    }
    const qint32 type = control->ControlType();
    QString text;
    switch (type) {
    case 100: // label
    case 109: // text box
        text = control->Text();
        break;
    case 112: // sub-report
        text = control->Text().replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        break;
    case 103: // image
        text = control->Picture();
        break;
    case 114: // object frame
        text = control->SourceDoc();
        break;
    case 101: // rectangle
    case 102: // line
    case 118: // page break
    case -1:
        text = catalog::GetCatalogAttribute(QStringLiteral("proplist"), QStringLiteral("ctltype_%1").arg(type), QStringLiteral("desc"))
            + QStringLiteral(" \"") + control->Tag() + QLatin1Char('"');
        break;
    default:
        break;
    }
    SetStatusText(text);
    m_selectionStatusText = StatusText();
}

void frmMainFrame::SetHourglassTimer(std::unique_ptr<DesignTimer> timer)
{
    if (m_timHourglass)
        m_timHourglass->Stop();
    m_timHourglass = std::move(timer);
    m_timHourglass->SetInterval(500);
    m_timHourglass->SetTimeout([this] { hourglassFired(); });
}

void frmMainFrame::SetBusy(bool busy)
{
    if (busy) {
        if (m_busyDepth++ == 0)
            m_timHourglass->Start();
        return;
    }
    // An end without a begin changes nothing: the depth never goes below 0.
    if (m_busyDepth == 0)
        return;
    if (--m_busyDepth == 0) {
        m_timHourglass->Stop();
        // The pointer is counted application-wide: only a pointer this phase
        // showed is taken back, so another holder keeps its own.
        if (m_busyPointerShown) {
            m_busyPointerShown = false;
            UtilityGlobal::SetBusyPointer(this, false);
        }
    }
}

void frmMainFrame::hourglassFired()
{
    m_timHourglass->Stop();
    if (m_busyDepth == 0 || m_busyPointerShown)
        return;
    m_busyPointerShown = true;
    UtilityGlobal::SetBusyPointer(this, true);
    // The busy work lets messages through; give the pointer a chance to show.
    for (int i = 0; i < 100; ++i)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmMainFrame::captionLockPanels()
{
    StatusPanel(2)->setText(foundation::ResText(QStringLiteral("idStatusNum")));
    StatusPanel(3)->setText(foundation::ResText(QStringLiteral("idStatusCaps")));
    StatusPanel(4)->setText(foundation::ResText(QStringLiteral("idStatusInsert")));
}

void frmMainFrame::updateLockPanels()
{
    const KeyStates& states = keyStates();
    const auto show = [](QLabel* panel, bool on) {
        QPalette p = panel->palette();
        p.setColor(QPalette::WindowText,
                   on ? QApplication::palette().color(QPalette::WindowText)
                      : QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
        panel->setPalette(p);
    };
    show(StatusPanel(2), states.numLock);
    show(StatusPanel(3), states.capsLock);
    show(StatusPanel(4), states.insert);
    StatusPanel(5)->setText(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
}

bool frmMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (helpEvent(watched, event))
        return true;
    if (event->type() == QEvent::KeyPress) {
        // The lock keys toggle their panels as the keyboard toggles them.
        KeyStates& states = keyStates();
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_NumLock: states.numLock = !states.numLock; break;
        case Qt::Key_CapsLock: states.capsLock = !states.capsLock; break;
        case Qt::Key_Insert: states.insert = !states.insert; break;
        default: return QMainWindow::eventFilter(watched, event);
        }
        updateLockPanels();
    }
    if (m_pressGate->Filter(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}
