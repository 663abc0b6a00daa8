// Files dragged from the desktop onto the main window, or onto a design
// surface that passes its drags on: report files open, other files are
// refused. The program's own drags (items of the side panel) are refused
// over the window's surface with the refusing pointer.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/controls/zcToolbar.h"
#include "common/vb/Units.h"
#include "editor/design/DesignCursors.h"
#include "editor/interaction/DropFormat.h"
#include "editor/mainwindow/ReportDrops.h"
#include "editor/shell/Application.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

Qt::DropAction frmMainFrame::MDIForm_OLEDragOver(const QMimeData* data, bool entering)
{
    const bool accepted = ReportDrops::OffersReports(data, entering);
    // Whatever the data holds, the window comes to the front, so the user
    // sees where the files would go.
    raise();
    activateWindow();
    return accepted ? Qt::CopyAction : Qt::IgnoreAction;
}

Qt::DropAction frmMainFrame::MDIForm_OLEDragDrop(const QMimeData* data)
{
    interaction::ForgetDraggedFiles();
    const QList<Application::ReportToOpen> reports = ReportDrops::DroppedReports(data);
    if (reports.isEmpty())
        return Qt::IgnoreAction;
    if (Application* app = ServingApplication(m_session))
        app->OpenReports(reports);
    return Qt::CopyAction;
}

void frmMainFrame::DragOver(QObject* source, QDragMoveEvent* event)
{
    // The dragged item shows the refusing pointer while it passes over the
    // window; a band that takes it shows its own again.
    if (auto* drag = source ? source->findChild<QDrag*>() : nullptr)
        if (const auto cursor = DesignCursors::LoadCursor(DesignCursors::DragRefuse))
            drag->setDragCursor(cursor->pixmap(), Qt::IgnoreAction);
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

bool frmMainFrame::dragOverWindow(QDragMoveEvent* event, bool entering)
{
    if (zcToolbar::DraggedToolbar(event->mimeData())) {
        if (entering)
            event->acceptProposedAction();
        else
            dragToolbarOver(event);
        return true;
    }
    if (event->mimeData()->hasUrls()) {
        answerFileDrag(event);
        return true;
    }
    if (!event->source())
        return false;
    DragOver(event->source(), event);
    // Entered, so the moves over the window keep arriving.
    if (entering)
        event->accept();
    return true;
}

void frmMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (!dragOverWindow(event, true))
        QMainWindow::dragEnterEvent(event);
}

void frmMainFrame::dragMoveEvent(QDragMoveEvent* event)
{
    if (!dragOverWindow(event, false))
        QMainWindow::dragMoveEvent(event);
}

void frmMainFrame::dropEvent(QDropEvent* event)
{
    if (zcToolbar* bar = zcToolbar::DraggedToolbar(event->mimeData())) {
        event->acceptProposedAction();
        // The position counts from the window's outer corner, as its size does.
        const QPoint inWindow = event->position().toPoint() + (geometry().topLeft() - frameGeometry().topLeft());
        DockDroppedToolbar(bar, inWindow.x() * vb::TwipsPerPixel, inWindow.y() * vb::TwipsPerPixel);
        return;
    }
    if (event->mimeData()->hasUrls()) {
        const Qt::DropAction effect = MDIForm_OLEDragDrop(event->mimeData());
        event->setDropAction(effect);
        event->setAccepted(effect != Qt::IgnoreAction);
        return;
    }
    QMainWindow::dropEvent(event);
}

void frmMainFrame::answerFileDrag(QDragMoveEvent* event)
{
    const Qt::DropAction effect = MDIForm_OLEDragOver(event->mimeData(), event->type() == QEvent::DragEnter);
    event->setDropAction(effect);
    event->setAccepted(effect != Qt::IgnoreAction);
}
