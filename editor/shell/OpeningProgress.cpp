#include "editor/shell/OpeningProgress.h"

#include "common/utility/UtilityText.h"
#include "editor/foundation/EditorLog.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/foundation/UiTexts.h"
#include "editor/session/EditorSession.h"
#include "editor/shell/Application.h"
#include "editor/shell/MainWindowStartup.h"

#include <QApplication>
#include <QProgressDialog>
#include <QWidget>

namespace {

// A batch of this many files shows its progress, with a Cancel.
constexpr qsizetype ProgressFromFiles = 2;

} // namespace

OpeningProgress::OpeningProgress(Application& app, qsizetype count) : m_app(app), m_count(count) {}

OpeningProgress::~OpeningProgress()
{
    delete m_dialog.data();
}

bool OpeningProgress::Next(qsizetype index, const QString& fileName)
{
    if (m_cancelled)
        return false;
    if (m_count < ProgressFromFiles)
        return true;
    if (!m_dialog) {
        // Before the first copy's first file there is no window yet; a
        // window made without the application's start stands in.
        MainWindowStartup* main = m_app.MainWindow();
        QWidget* owner = main && main->Window() ? main->Window() : QApplication::activeWindow();
        if (!owner)
            return true;
        m_dialog = new QProgressDialog(owner);
        m_dialog->setObjectName(QStringLiteral("OpeningProgress"));
        m_dialog->setWindowTitle(foundation::ProgramFileDescription());
        m_dialog->setCancelButtonText(foundation::ResText(QStringLiteral("idLinkCancel")));
        m_dialog->setRange(0, int(std::min<qsizetype>(m_count, INT_MAX)));
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setWindowModality(Qt::WindowModal);
        // A window of its own: the main window may be disabled while it
        // opens files, and the Cancel must still take its click.
        m_dialog->setEnabled(true);
        m_dialog->show();
    }
    m_dialog->setLabelText(UtilityGlobal::FormatText(foundation::ResText(QStringLiteral("idMsgOpeningReports")),
                                                     QStringList{QString::number(index + 1), QString::number(m_count), fileName}));
    m_dialog->setValue(int(std::min<qsizetype>(index, INT_MAX)));
    // The Cancel button's click and Escape.
    QCoreApplication::processEvents();
    if (!m_dialog || !m_dialog->wasCanceled()) {
        // No cancel is heard after the last file: the window goes before
        // the batch's messages show.
        if (index + 1 >= m_count)
            delete m_dialog.data();
        return true;
    }
    m_cancelled = true;
    foundation::WriteLog(QStringLiteral("Opening of %1 reports cancelled after %2; not opened: %3")
                          .arg(m_count)
                          .arg(index)
                          .arg(EditorLog::Shortened(fileName, 1024)));
    delete m_dialog.data();
    m_app.EndCancelledBatch();
    return false;
}
