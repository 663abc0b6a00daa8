// The help commands: the about box, the help contents or the help of the
// place under the pointer (F1), the what's-this mode (Shift+F1), and the
// tracking that keeps the help ids of the grid and the design surfaces
// matched to the place under the pointer.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/controls/zcToolbar.h"
#include "common/utility/UtilityInput.h"
#include "editor/mainwindow/ContextHelpTracking.h"
#include "editor/shell/ContextHelp.h"
#include "editor/shell/HelpViewer.h"
#include "editor/shell/frmAbout.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWhatsThis>

namespace {

constexpr char WhatsThisTag[] = "WHATSTHISMODE";

void showHelpId(qint32 id)
{
    if (id > 0)
        HelpViewer::Instance().ShowContext(id);
    else
        HelpViewer::Instance().ShowContents();
}

} // namespace

void frmMainFrame::ShowAboutBox()
{
    SetBusy(true);
    struct NotBusy {
        frmMainFrame* window;
        ~NotBusy() { window->SetBusy(false); }
    } notBusy{this};
    frmAbout about(this);
    about.exec();
}

void frmMainFrame::ShowHelp()
{
    ShowHelpAt(QCursor::pos());
}

void frmMainFrame::ShowHelpAt(const QPoint& pointer)
{
    if (!UtilityGlobal::IsKeyDown(UtilityGlobal::vkF1)) {
        HelpViewer::Instance().ShowContents();
        return;
    }
    // F1 over a shown main toolbar opens that toolbar's page.
    QWidget* under = QApplication::widgetAt(pointer);
    for (zcToolbar* bar : m_tlbMain) {
        if (bar && bar->isVisible() && under && (under == bar || bar->isAncestorOf(under))) {
            showHelpId(bar->WhatsThisHelpID());
            return;
        }
    }
    shell::ShowContextHelp();
}

void frmMainFrame::RunWhatsThisMode()
{
    for (zcToolbar* bar : m_tlbMain)
        if (bar)
            bar->SetTag(QString::fromLatin1(WhatsThisTag));
    m_whatsThisMode = true;
    QWhatsThis::enterWhatsThisMode();
}

void frmMainFrame::whatsThisModeEnded()
{
    m_whatsThisMode = false;
    for (zcToolbar* bar : m_tlbMain)
        if (bar)
            bar->SetTag(QString());
}

std::optional<qint32> frmMainFrame::TrackPointer(QWidget* under, const QPoint& globalPos)
{
    return ContextHelpTracking::TrackPointer(under, globalPos, m_flxProperties);
}

bool frmMainFrame::helpEvent(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        // A move passed on to the parents of its widget is tracked once.
        const auto* move = static_cast<QMouseEvent*>(event);
        const QPoint at = move->globalPosition().toPoint();
        if (!watched->isWidgetType()
            || (move->timestamp() != 0 && at == m_lastTrackedPos && move->timestamp() == m_lastTrackedTime))
            return false;
        m_lastTrackedPos = at;
        m_lastTrackedTime = move->timestamp();
        // The move's receiver is the widget under the pointer, as Qt found
        // it; only while a button holds the mouse for another widget is it
        // looked up anew (a search through every control of a report).
        TrackPointer(move->buttons() == Qt::NoButton ? static_cast<QWidget*>(watched) : QApplication::widgetAt(at), at);
        return false;
    }
    case QEvent::KeyPress: {
        // A dialog keeps the main window's menu out of reach: F1 there runs
        // the menu's help command all the same.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || !watched->isWidgetType())
            return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (window == this || !qobject_cast<QDialog*>(window))
            return false;
        ShowHelp();
        return true;
    }
    case QEvent::QueryWhatsThis:
        // Every place of the editor answers in what's-this mode.
        if (m_whatsThisMode && watched->isWidgetType() && isAncestorOf(static_cast<QWidget*>(watched))) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::WhatsThis: {
        if (!m_whatsThisMode || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // The place clicked, even when no move reached it first.
        auto id = TrackPointer(widget, static_cast<QHelpEvent*>(event)->globalPos());
        if (!id)
            id = ContextHelpTracking::HelpIdOf(widget);
        showHelpId(id.value_or(0));
        event->accept();
        // Left once the click that asked is over.
        QTimer::singleShot(0, this, [] { QWhatsThis::leaveWhatsThisMode(); });
        return true;
    }
    case QEvent::LeaveWhatsThisMode:
        if (m_whatsThisMode)
            whatsThisModeEnded();
        return false;
    default: return false;
    }
}
