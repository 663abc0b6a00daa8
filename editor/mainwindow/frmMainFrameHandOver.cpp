// Reports handed over by a second start of the editor: the hand-over box
// queues them, timOpenReport opens them a moment later.

#include "editor/mainwindow/frmMainFrame.h"

#include "editor/shell/Application.h"
#include "editor/shell/EditorLog.h"
#include "editor/shell/Start.h"

#include <QFileInfo>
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
        // Only existing regular files are opened; an empty entry opens
        // nothing, as at a start without a file. The batch ends with the last
        // file that opens, so its busy pointer and status text go with it.
        QStringList files;
        for (const QString& fileName : entries) {
            if (fileName.isEmpty())
                continue;
            if (!QFileInfo(fileName).isFile()) {
                Globals::WriteLog(QStringLiteral("Handed-over file not found: ") + fileName);
                continue;
            }
            files.append(fileName);
        }
        for (qsizetype i = 0; i < files.size(); ++i) {
            BatchOpening = i < files.size() - 1;
            QString fileName = files.at(i);
            if (Application* app = TheApplicationIfAny())
                app->OpenReport(fileName, false, m_handOverPreview, nullptr);
        }
        BatchOpening = false;
    }
    setEnabled(true);
    if (isMinimized())
        showNormal();
}
