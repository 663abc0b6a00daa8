// The window run: the checked reports of the list, converted with the
// fields' inputs; progress in the progress text; Esc ends it between
// reports.

#include "converter/frmMain.h"

#include "common/controls/zcXPButton.h"
#include "common/utility/UtilityInput.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/Variant.h"
#include "converter/Globals.h"
#include "converter/Run.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>

namespace converter {

namespace {

constexpr int kEscReleaseLimitMs = 30000;

const QString kRule = QString(80, QLatin1Char('-'));

} // namespace

QString frmMain::accessVersion() const
{
    const QVariant version = m_cboAccVer->currentData();
    if (m_cboAccVer->currentIndex() < 0 || !version.isValid())
        throw vb::Error(381, QStringLiteral("Invalid property array index"), QStringLiteral("frmMain"));
    return QString::number(version.toInt());
}

void frmMain::RunConversion()
{
    // One run at a time: a click during a run that pumps events does nothing.
    if (m_running)
        return;
    // Nor beside a run of the automation class in this process: both would
    // convert into the same files.
    if (RunsGoing() > 0) {
        AddMsg(converter::LoadLangString(1400));
        return;
    }
    m_running = true;
    RunGuard going;
    // Starting again does nothing until the run has ended: the button says so.
    m_cmdOK->setEnabled(false);
    RunAccess access;
    bool busy = false;
    // A run that ended on an error, or left a report unwritten, does not
    // end saying it finished.
    bool failed = false;
    // A blank user name is Access's default user.
    const QString user = UtilityGlobal::IsBlank(m_txtField[2]) ? QStringLiteral("Admin") : m_txtField[2]->text();
    const auto inputs = [this, &user] {
        return RunInputs{m_txtField[0]->text(), m_txtField[1]->text(), user, m_txtField[3]->text(),
                         m_txtField[4]->text()};
    };
    try {
        const QString version = accessVersion();
        if (converter::CheckAccessInstalled(version)) {
            UtilityGlobal::SetBusyPointer(this, true);
            busy = true;
            setCancelButton(false);
            const converter::AccessCommand command = converter::AccessCommandFor(
                version, m_txtField[0]->text(), m_txtField[1]->text(), user);
            StartAccess(access, command, version, inputs());
            msaccess::AccessApplication& app = access.attached->Application();
            app.DoCmd().Hourglass(true);
            m_txtMessage->clear();
            AddMsg(converter::LoadLangString(2000));
            AddMsg(kRule);
            NoteSourceReports(*this, app);

            bool firstReport = true;
            Start::ConversionRun run;
            for (int i = 0; i < m_lboReports->count(); ++i) {
                // Paint the progress and take the keys between reports.
                QCoreApplication::processEvents();
                if (StopRequested())
                    break;
                const QListWidgetItem* item = m_lboReports->item(i);
                if (item && item->checkState() == Qt::Checked)
                    ConvertOneReport(*this, run, app, item->text(), firstReport, inputs());
            }
            app.DoCmd().Echo(true);
            app.DoCmd().Hourglass(false);
            if (const QStringList failures = run.Failures(); !failures.isEmpty()) {
                AddMsg(converter::LoadLangString(2400).arg(failures.join(QStringLiteral("; "))));
                failed = true;
            }
        }
    } catch (const vb::Error& error) {
        AddMsg(error.description());
        failed = true;
    } catch (const std::bad_alloc&) {
        AddMsg(vb::Error::standardDescription(7));
        failed = true;
    } catch (const std::exception& error) {
        AddMsg(QString::fromLocal8Bit(error.what()));
        failed = true;
    }
    access.Quit();

    AddMsg(kRule);
    const bool aborted = StopRequested();
    AddMsg(converter::LoadLangString(aborted ? 800 : failed ? 7600 : 900));
    if (aborted) {
        const QDeadlineTimer limit(kEscReleaseLimitMs);
        while (UtilityGlobal::IsKeyDown(UtilityGlobal::vkEscape) && !limit.hasExpired())
            UtilityGlobal::WaitMilliseconds(10, true);
        UtilityGlobal::WaitMilliseconds(500, true);
    }
    if (!m_chkConvAll->isChecked()) {
        m_selectAllInProgress = true;
        setAllChecks(false);
        m_selectAllInProgress = false;
    }
    if (busy)
        UtilityGlobal::SetBusyPointer(this, false);
    setCancelButton(true);
    m_running = false;
    UpdateStartState();
    if (m_closeAfterRun)
        close();
}

} // namespace converter
