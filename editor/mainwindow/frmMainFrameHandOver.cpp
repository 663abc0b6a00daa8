// Reports handed over by a second start of the editor: the hand-over box
// queues them, timOpenReport opens them a moment later.

#include "editor/mainwindow/frmMainFrame.h"

#include "editor/shell/Application.h"
#include "editor/shell/EditorLog.h"

#include <QLineEdit>
#include <QTimer>

void frmMainFrame::takeHandOver(const QString& text)
{
    const QString marker = QString::fromLatin1(OpenReportMarker);
    if (text == marker)
        return;
    if (!m_handOverQueue.isEmpty() && m_handOverQueue.contains(text)) {
        m_txtOpenReport->setText(marker);
        return;
    }
    Globals::WriteLog(QStringLiteral("Hand-over received: ") + text);
    QString files = text;
    m_handOverPreview = files.startsWith(QLatin1Char('>'));
    if (m_handOverPreview)
        files.remove(0, 1);
    m_handOverQueue = m_handOverQueue.isEmpty() ? files : m_handOverQueue + QLatin1Char('|') + files;
    m_timOpenReport->start();
    m_txtOpenReport->setText(marker);
}

void frmMainFrame::openHandedOverReports()
{
    m_timOpenReport->stop();
    setEnabled(false);
    // Opening runs the event loop: entries that arrive meanwhile are taken
    // in the next round.
    while (!m_handOverQueue.isEmpty()) {
        const QStringList entries = m_handOverQueue.split(QLatin1Char('|'));
        m_handOverQueue.clear();
        if (Application* app = TheApplicationIfAny())
            app->OpenHandedOverReports(entries, m_handOverPreview);
    }
    setEnabled(true);
    if (isMinimized())
        showNormal();
}
