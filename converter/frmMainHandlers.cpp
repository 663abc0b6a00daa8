// The converter window's handlers: the report list, the start state, the
// browse buttons, the check marks and the PARTNER login.

#include "converter/frmMain.h"

#include "common/access/Dao.h"
#include "common/controls/zcXPButton.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityFiles.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/Like.h"
#include "converter/Globals.h"
#include "converter/Run.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace converter {

namespace {

// The indices of m_txtField; browseClicked takes the same number as the index of its m_cmdBrowse
// button.
enum Field { fSource = 0, fSystemDb = 1, fUser = 2, fPassword = 3, fTarget = 4 };

// Value names read under the converter's key in HKEY_LOCAL_MACHINE by PartnerUser and
// PartnerPassword.
const QString kPartnerUserValue = QStringLiteral("PartnerUser");
const QString kPartnerPasswordValue = QStringLiteral("PartnerPassword");

bool blank(const QLineEdit* field)
{
    return UtilityGlobal::IsBlank(field);
}

// An export file in the "reports" folder of an export tree stands for the tree.
QString sourceOfChosenFile(const QString& path)
{
    // For example "/x/tree/reports/A.bas" gives "/x/tree". The suffix and folder name are compared
    // case-insensitively, and cdUp runs only once both match. Any other path, or a reports folder
    // that has no parent, comes back unchanged.
    const QFileInfo file(path);
    QDir folder = file.dir();
    if (file.suffix().compare(QLatin1String("bas"), Qt::CaseInsensitive) == 0
        && folder.dirName().compare(QLatin1String("reports"), Qt::CaseInsensitive) == 0 && folder.cdUp())
        return folder.path();
    return path;
}

} // namespace

// For example "qryKunden" and "ABCWAS1" are hidden, while "QryKunden" and "ABWAS" are shown.
bool PartnerHidesReport(const QString& name)
{
    return vb::Like(name, QStringLiteral("qry*")) || vb::Like(name, QStringLiteral("???WAS*"));
}

QString PartnerUser()
{
    // Gives an empty string when the value is absent.
    return UtilityGlobal::ReadRegistryString(UtilityGlobal::HKEY_LOCAL_MACHINE, converter::GetRegistryKey(),
                                             kPartnerUserValue, QString());
}

QString PartnerPassword()
{
    return UtilityGlobal::ReadRegistryString(UtilityGlobal::HKEY_LOCAL_MACHINE, converter::GetRegistryKey(),
                                             kPartnerPasswordValue, QString());
}

void frmMain::RefreshReportList()
{
    const auto warn = [this](const QString& text) {
        UtilityGlobal::ShowMessageBox(text, UtilityGlobal::mbExclamation | UtilityGlobal::mbOKOnly, windowTitle());
    };
    // An empty source stops the listing, but the workgroup and target checks below still run and
    // warn.
    bool stop = m_txtField[fSource]->text().isEmpty();
    // A source that is there but no source to open is told for what it is
    // rather than as a database the engine failed on, as a run answers it.
    const int refused = SourceDatabaseRefusal(m_txtField[fSource]->text());
    // A nonzero refusal is the message id to show. Otherwise 5400 is shown for a nonempty source
    // that does not exist, and an empty source warns of nothing.
    if (refused || (!stop && !SourceDatabaseExists(m_txtField[fSource]->text()))) {
        warn(converter::LoadLangString(refused ? refused : 5400).arg(m_txtField[fSource]->text()));
        m_txtField[fSource]->clear();
        stop = true;
    }
    if (!m_txtField[fSystemDb]->text().isEmpty() && !UtilityGlobal::FileExists(m_txtField[fSystemDb]->text())) {
        warn(converter::LoadLangString(5500).arg(m_txtField[fSystemDb]->text()));
        m_txtField[fSystemDb]->clear();
        stop = true;
    }
    if (!m_txtField[fTarget]->text().isEmpty() && !UtilityGlobal::FolderExists(m_txtField[fTarget]->text())) {
        warn(converter::LoadLangString(5600).arg(m_txtField[fTarget]->text()));
        // A missing target is replaced by the program's folder rather than cleared.
        m_txtField[fTarget]->setText(QCoreApplication::applicationDirPath());
        stop = true;
    }
    // The list follows the source alone; a missing target only keeps Start off.
    m_listedSource = m_txtField[fSource]->text();
    if (stop)
        return;

    UtilityGlobal::SetBusyPointer(this, true);
    // Cleared before the open, so a source that fails to open leaves the list empty.
    m_lboReports->clear();
    dao::DBEngine engine;
    try {
        if (!m_txtField[fSystemDb]->text().isEmpty())
            engine.SystemDB = m_txtField[fSystemDb]->text();
        auto workspace = engine.CreateWorkspace(QStringLiteral("#TLPWORKSPACE#"), m_txtField[fUser]->text(),
                                                m_txtField[fPassword]->text(), 2);
        auto database = workspace->OpenDatabase(m_txtField[fSource]->text(), false, true);
        // Painting stays off while the items are added. The catch turns it back on, so a failure
        // cannot leave the list frozen.
        m_lboReports->setUpdatesEnabled(false);
        const dao::DocumentList documents = database->Containers(QStringLiteral("Reports")).Documents;
        // A folder without a single export is no database of reports: the
        // user learns why the list stays empty.
        if (SourceHoldsNoExports(m_txtField[fSource]->text(), documents.Count()))
            warn(converter::LoadLangString(11000).arg(m_txtField[fSource]->text()));
        for (int i = 0; i < documents.Count(); ++i) {
            const QString name = documents(i).Name;
            // The PARTNER filter is applied only here, when the list is read.
            if (m_chkPARTNER->isChecked() && PartnerHidesReport(name))
                continue;
            auto* item = new QListWidgetItem(name);
            item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setCheckState(Qt::Unchecked);
            // Holds the list's signals while each item is added, so no check handler runs for the
            // new items.
            const QSignalBlocker quiet(m_lboReports);
            m_lboReports->addItem(item);
        }
        m_lboReports->setUpdatesEnabled(true);
        database->Close();
    } catch (const vb::Error& error) {
        m_lboReports->setUpdatesEnabled(true);
        // The engine's own error texts are collected and passed along with the error.
        if (isVisible()) {
            QStringList daoErrors;
            for (int i = 0; i < engine.Errors().Count(); ++i)
                daoErrors << engine.Errors()(i).Description;
            converter::ShowUnexpectedError(error.number(), error.description(), error.source(), daoErrors);
        }
    }
    UtilityGlobal::SetBusyPointer(this, false);
    // Applies chkConvAll's state to the fresh items and recomputes the start state.
    selectAllClicked();
}

void frmMain::UpdateStartState()
{
    const auto anyChecked = [this] {
        for (int i = 0; i < m_lboReports->count(); ++i) {
            if (m_lboReports->item(i)->checkState() == Qt::Checked)
                return true;
        }
        return false;
    };
    // The first failing check sets the status message id, so order matters. For example, an empty
    // source with an empty user shows only 100.
    int id = 0;
    if (blank(m_txtField[fSource]))
        id = 100;
    else if (m_txtField[fUser]->text().trimmed().isEmpty()) // blanks are no name
        id = 200;
    else if (m_lboReports->count() == 0)
        id = 300;
    else if (!anyChecked())
        id = 400;
    else if (!blank(m_txtField[fSystemDb]) && !UtilityGlobal::FileExists(m_txtField[fSystemDb]->text()))
        id = 500;
    else if (!UtilityGlobal::FolderExists(m_txtField[fTarget]->text()))
        id = 600;
    else if (!SourceDatabaseExists(m_txtField[fSource]->text()))
        id = SourceDatabaseIsLinkLoop(m_txtField[fSource]->text()) ? 10600 : 700;
    // Even with every input valid, Start stays off while a run is going.
    m_cmdOK->setEnabled(id == 0 && !m_running);
    m_statusPanel->setText(id == 0 ? QString() : converter::LoadLangString(id));
}

void frmMain::sourceEdited()
{
    // After a refresh that cleared the source, m_listedSource holds that cleared text, so retyping
    // the same bad path reads again.
    if (m_txtField[fSource]->text() != m_listedSource)
        RefreshReportList();
}

void frmMain::browseClicked(int index)
{
    try {
        // The button's Tag is a message id. Its text is split at ';' into a description, a file
        // pattern and a third part passed to FileDialog; a missing part reads as empty.
        const QStringList parts =
            converter::LoadLangString(m_cmdBrowse[index]->property("Tag").toInt()).split(QLatin1Char(';'));
        const QString description = parts.value(0);
        if (index == fSource || index == fSystemDb) {
            QString pattern = parts.value(1);
            // The source may also be picked as an export file, which sourceOfChosenFile maps back
            // to its tree.
            if (index == fSource)
                pattern += QStringLiteral(";*.bas;*.report;*.txt");
            const QString current = m_txtField[index]->text();
            // The dialog opens in the folder of the current file, or with no folder when the field
            // is empty.
            const QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
            QString chosen;
            if (UtilityGlobal::FileDialog(description + QLatin1Char('|') + pattern, parts.value(2), chosen, 0,
                                          nullptr, folder, true))
                m_txtField[index]->setText(index == fSource ? sourceOfChosenFile(chosen) : chosen);
        } else if (index == fTarget) {
            const QString chosen = UtilityGlobal::BrowseForFolder(m_txtField[fTarget]->text(), description);
            if (!chosen.isEmpty())
                m_txtField[fTarget]->setText(chosen);
        }
    } catch (const std::exception&) {
        // a dialog that fails leaves the field as it was
    }
    // Runs after every browse, including a cancelled or failed dialog.
    RefreshReportList();
}

void frmMain::fieldChanged(int index)
{
    // The password's text shows nowhere, its tooltip included.
    if (index != fPassword)
        m_txtField[index]->setToolTip(m_txtField[index]->text());
    UpdateStartState();
}

void frmMain::reportChecked(QListWidgetItem*)
{
    // setAllChecks changes every item, and each change would otherwise recount the whole list
    // here.
    if (m_selectAllInProgress)
        return;
    // Marks that chkConvAll is being set from the items, so selectAllClicked does not push that
    // state back onto every item.
    m_listCheckInProgress = true;
    int checked = 0;
    for (int i = 0; i < m_lboReports->count(); ++i)
        checked += m_lboReports->item(i)->checkState() == Qt::Checked ? 1 : 0;
    // An empty list counts 0 of 0 and so checks chkConvAll.
    m_chkConvAll->setChecked(checked == m_lboReports->count());
    m_listCheckInProgress = false;
    UpdateStartState();
}

void frmMain::setAllChecks(bool checked)
{
    m_lboReports->setUpdatesEnabled(false);
    for (int i = 0; i < m_lboReports->count(); ++i)
        m_lboReports->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_lboReports->setUpdatesEnabled(true);
}

void frmMain::selectAllClicked()
{
    // Ignored both while it is already running and while reportChecked is syncing chkConvAll.
    if (m_selectAllInProgress || m_listCheckInProgress)
        return;
    m_selectAllInProgress = true;
    setAllChecks(m_chkConvAll->isChecked());
    // Only check marks are kept; no row stays selected or current.
    m_lboReports->clearSelection();
    m_lboReports->setCurrentRow(-1);
    UpdateStartState();
    m_selectAllInProgress = false;
}

void frmMain::partnerClicked()
{
    const bool partner = m_chkPARTNER->isChecked();
    for (int i : {fUser, fPassword}) {
        m_txtField[i]->setEnabled(!partner);
        m_labField[i]->setEnabled(!partner);
    }
    // PARTNER fills the login from the machine settings and locks both fields. Turning it off
    // clears only the password; the user name stays. The report list is not read again here.
    if (partner) {
        m_txtField[fUser]->setText(PartnerUser());
        m_txtField[fPassword]->setText(PartnerPassword());
    } else {
        m_txtField[fPassword]->clear();
    }
    UpdateStartState();
}

} // namespace converter
