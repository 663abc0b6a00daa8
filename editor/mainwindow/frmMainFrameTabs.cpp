// The report tabs above the designer area: one per open report, keyed "R"
// and the report's "ReportID". A tab the user chooses brings its report
// window to the front; tabs selected here follow the windows and move none
// (the window being opened or closed decides which one comes forward). The
// strip shows while it holds tabs (and the user wants it).

#include "editor/mainwindow/frmMainFrame.h"

#include "common/engine/Report.h"
#include "common/vb/ResumeNext.h"
#include "editor/document/frmReportEditor.h"
#include "editor/mainwindow/MainFrameReportHost.h"

#include <QSignalBlocker>
#include <QTabBar>

namespace {

QString tabKey(qint32 reportId)
{
    return QStringLiteral("R%1").arg(reportId);
}

} // namespace

int frmMainFrame::ReportTabIndex(qint32 reportId) const
{
    const QString key = tabKey(reportId);
    for (int i = 0; i < m_tbsReports->count(); ++i)
        if (m_tbsReports->tabData(i).toString() == key)
            return i;
    return -1;
}

void frmMainFrame::InsertReportTab(engine::Report* report)
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.InsertReportTab"));
    if (!report)
        return;
    goOn([&] {
        const QSignalBlocker quiet(m_tbsReports);
        const int index = m_tbsReports->addTab(report->GetProperty(QStringLiteral("Name")).toString());
        m_tbsReports->setTabData(index, tabKey(report->ReportID()));
        m_tbsReports->setTabToolTip(index, report->FileName());
        m_tbsReports->setCurrentIndex(index);
    });
    goOn([&] { UpdateTabStrip(m_tbsReports->count() > 0); });
}

void frmMainFrame::RemoveReportTab(qint32 reportId)
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.RemoveReportTab"));
    goOn([&] {
        const int index = reportId != 0 ? ReportTabIndex(reportId) : -1;
        if (index < 0)
            return;
        const QSignalBlocker quiet(m_tbsReports);
        // The tab that followed takes the place, else the one before it.
        const int count = m_tbsReports->count();
        const int next = index + 1 < count ? index : index - 1;
        m_tbsReports->removeTab(index);
        if (next >= 0)
            m_tbsReports->setCurrentIndex(next);
    });
    goOn([&] { UpdateTabStrip(m_tbsReports->count() > 0); });
}

void frmMainFrame::SetReportTabCaption(qint32 reportId, const QString& text)
{
    const int index = ReportTabIndex(reportId);
    if (index >= 0)
        m_tbsReports->setTabText(index, text);
}

void frmMainFrame::SetReportTabToolTip(qint32 reportId, const QString& text)
{
    const int index = ReportTabIndex(reportId);
    if (index >= 0)
        m_tbsReports->setTabToolTip(index, text);
}

void frmMainFrame::SelectActiveReportTab()
{
    frmReportEditor* editor = activeEditor();
    if (!editor || !editor->oReport())
        return;
    const int index = ReportTabIndex(editor->oReport()->ReportID());
    if (index >= 0 && index != m_tbsReports->currentIndex()) {
        const QSignalBlocker quiet(m_tbsReports);
        m_tbsReports->setCurrentIndex(index);
    }
}

void frmMainFrame::reportTabChosen(int index)
{
    // The key without its "R" is the report's number; the tab of the active
    // window changes nothing.
    bool isNumber = false;
    const qint32 reportId = m_tbsReports->tabData(index).toString().mid(1).toInt(&isNumber);
    if (index < 0 || !isNumber)
        return;
    frmReportEditor* active = activeEditor();
    for (frmReportEditor* editor : reportWindows()) {
        if (editor == active || !editor->oReport() || editor->oReport()->ReportID() != reportId)
            continue;
        editor->ShowReportWindow();
        return;
    }
}
