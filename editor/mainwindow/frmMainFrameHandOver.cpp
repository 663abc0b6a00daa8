// Reports handed over by a second start of the editor: the shell's
// per-user socket sets the hand-over box, the box queues the paths, and
// timOpenReport opens them a moment later, so the sender is released at
// once.

#include "editor/mainwindow/frmMainFrame.h"

#include "editor/shell/Application.h"
#include "editor/foundation/EditorLog.h"

#include <QLineEdit>
#include <QTimer>

void frmMainFrame::takeHandOver(const QString& text)
{
    const QString marker = QString::fromLatin1(OpenReportMarker);
    if (text == marker)
        return;
    // Its start tells where it came from; each name is logged again with
    // what became of it.
    constexpr qsizetype ReceivedShown = 1024;
    foundation::WriteLog(QStringLiteral("Hand-over received: ") + EditorLog::Shortened(text, ReceivedShown));
    if (m_handOverQueue.Take(text) > 0)
        m_timOpenReport->start();
    // Back to the marker, so the next hand-over finds the box.
    m_txtOpenReport->setText(marker);
}

void frmMainFrame::openHandedOverReports()
{
    m_timOpenReport->stop();
    setEnabled(false);
    // However the opening ends, the window takes commands again.
    struct EnableAgain {
        frmMainFrame* window;
        ~EnableAgain() { window->setEnabled(true); }
    } enableAgain{this};
    // Opening runs the event loop: hand-overs that arrive meanwhile are
    // opened by the next pass.
    while (!m_handOverQueue.IsEmpty()) {
        QList<Application::ReportToOpen> reports;
        for (const HandOverQueue::Entry& entry : m_handOverQueue.TakeAll())
            reports.append({entry.path, false, entry.showPreview});
        Application* app = ServingApplication(m_session);
        if (app && !app->OpenReports(reports)) {
            // Cancelled: what was handed over meanwhile is not opened either.
            if (const qsizetype dropped = m_handOverQueue.TakeAll().size(); dropped > 0)
                foundation::WriteLog(QStringLiteral("Hand-over of %1 more reports dropped with the cancelled opening").arg(dropped));
            break;
        }
    }
    if (isVisible() && isMinimized())
        showNormal();
}
