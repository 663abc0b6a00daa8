// The recent-files list in the File menu: the active report's file moves
// to the front of the stored list, and the submenu shows the list as read.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/controls/cZCMenuBar.h"
#include "common/engine/Report.h"
#include "common/utility/UtilityFiles.h"
#include "common/vb/ResumeNext.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/shell/Application.h"

namespace {

constexpr int RecentSlots = 20;
// Entries below this index get the digit as their access key.
constexpr int AccessKeyEntries = 9;

} // namespace

void frmMainFrame::UpdateRecentFilesMenu()
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.UpdateRecentFilesMenu"));
    if (!m_mnuMain)
        return;
    QStringList files;
    goOn([&] { files = ApplicationOf(m_session).GetRecentFiles(); });
    goOn([&] {
        frmReportEditor* editor = activeEditor();
        const QString active =
            editor && editor->Document().Report() ? editor->Document().Report()->FileName() : QString();
        QStringList stored{active};
        // Another name of the active report's file leaves the list too.
        for (const QString& file : std::as_const(files))
            if (!UtilityGlobal::SameFile(file, active))
                stored.append(file);
        ApplicationOf(m_session).SetRecentFiles(stored);
    });
    const bool any = !files.isEmpty();
    goOn([&] { m_mnuMain->Item(QStringLiteral("FILE|RECENT_SEP")).SetVisible(any); });
    goOn([&] { m_mnuMain->Item(QStringLiteral("FILE|RECENT")).SetVisible(any); });
    for (int i = 0; i < RecentSlots; ++i)
        goOn([&] {
            MenuItem& item = m_mnuMain->Item(QStringLiteral("FILE|RECENT|RECENT_") + QString::number(i));
            if (i >= files.size()) {
                item.SetVisible(false);
                return;
            }
            const QString prefix = i < AccessKeyEntries ? QStringLiteral("&") : QString();
            item.SetCaption(prefix + QString::number(i + 1) + QStringLiteral(". ") + files.at(i));
            item.SetTag(files.at(i));
            item.SetVisible(true);
        });
}
