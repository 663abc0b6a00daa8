// The update notice: the update-check object made at load checks when the
// option "autoupdate" is on (and again whenever the option is switched
// on); an update found is offered through the library's dialog, and the
// window closes when its installation was started.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityErrors.h"
#include "common/utility/UtilityText.h"
#include "editor/shell/Application.h"
#include "editor/foundation/EditorLog.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/foundation/UiTexts.h"
#include "editor/sidepanel/SidePanel.h"

namespace {

std::function<UpdateCheck*(QObject*)>& updateCheckerFactory()
{
    static std::function<UpdateCheck*(QObject*)> factory;
    return factory;
}

} // namespace

void frmMainFrame::SetUpdateCheckerFactory(std::function<UpdateCheck*(QObject* parent)> factory)
{
    updateCheckerFactory() = std::move(factory);
}

void frmMainFrame::createUpdateCheck()
{
    if (!updateCheckerFactory())
        return;
    m_oUpd = updateCheckerFactory()(this);
    if (!m_oUpd)
        return;
    // The library speaks German until told otherwise; its failure texts
    // reach the log, so it learns the user's language before any check.
    m_oUpd->setLanguage(ApplicationOf(m_session).Language());
    connect(m_oUpd, &UpdateCheck::UpdateFound, this, &frmMainFrame::m_oUpd_UpdateFound);
    connect(m_oUpd, &UpdateCheck::Error, this, &frmMainFrame::m_oUpd_Error);
    const bool autoUpdate = ApplicationOf(m_session).Options().AutoUpdate;
    m_oUpd->setAutoUpdate(autoUpdate);
    if (!autoUpdate)
        return;
    // An installation without an update server (as shipped) has nothing to
    // ask: a note in the log, no error.
    if (!m_oUpd->hasServer()) {
        foundation::WriteLog(QStringLiteral("No automatic update check: no update server is set (%1)")
                              .arg(m_oUpd->serverSettingName()));
        return;
    }
    m_oUpd->check(&m_appInfo);
}

void frmMainFrame::CheckForUpdate()
{
    if (!m_oUpd || m_offeringUpdate)
        return;
    // The user asked for the check: without a server, the user learns why
    // nothing is checked and where the server is set.
    if (!m_oUpd->hasServer()) {
        QString text = foundation::ResText(QStringLiteral("idMsgNoUpdateServer"));
        if (text.isEmpty())
            text = QStringLiteral("No update server is configured, so no update check can be made. The server is set "
                                  "in the setting '%s'.");
        UtilityGlobal::ShowMessageBox(UtilityGlobal::FormatText(text, QStringList{m_oUpd->serverSettingName()}),
                                      UtilityGlobal::mbOKOnly | UtilityGlobal::mbInformation,
                                      foundation::ProgramFileDescription());
        return;
    }
    // The dialog shows the user's choice as it is now.
    m_oUpd->setAutoUpdate(ApplicationOf(m_session).Options().AutoUpdate);
    m_oUpd->check(&m_appInfo);
}

void frmMainFrame::m_oUpd_UpdateFound(const QString&)
{
    if (!m_oUpd || m_offeringUpdate)
        return;
    Application& app = ApplicationOf(m_session);
    bool started = false;
    {
        m_offeringUpdate = true;
        struct Offered {
            bool& flag;
            ~Offered() { flag = false; }
        } offered{m_offeringUpdate};
        m_oUpd->setLanguage(app.Language());
        m_oUpd->setAutoUpdate(app.Options().AutoUpdate);
        started = m_oUpd->run(false);
        // The dialog's check box becomes the option.
        app.SetOption(QStringLiteral("AutoUpdate"), m_oUpd->autoUpdate());
    }
    if (started)
        close(); // the close request asks to save; a Cancel keeps the editor
    else
        m_sidePanel->ApplyPanelPages();
}

void frmMainFrame::m_oUpd_Error(const QString& errormsg)
{
    UtilityGlobal::LogError(-1, errormsg, QStringLiteral("AutoUpdate"), 0);
}
