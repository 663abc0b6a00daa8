/*
 * Runs the update installer's window. Start reads the switches, creates an update object and
 * connects its signals. It then either waits while the program named by /exe runs or fetches the
 * setup at once. While waiting, a one-second timer and the Retry button list the processes again
 * and start the download once none match. The download's signals drive the progress bar and end
 * the window: an error is shown, and a finished setup is opened when a digest was given or
 * otherwise shown in its folder.
 */
#include "update/installer/frmMain.h"

#include "common/hiresicon/HiresIcon.h"
#include "common/profiles/Profiles.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityFiles.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/Format.h"
#include "update/check/UpdatePictures.h"
#include "update/check/UpdateTexts.h"
#include "update/check/UpdateVersion.h"
#include "update/check/update.h"
#include "update/installer/InstallerServices.h"
#include "update/installer/ProcessInfo.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// The client area: the outer size of 6945 x 3840 twips less the frame.
constexpr int ClientWidthTwips = 6855;
constexpr int ClientHeightTwips = 3600;

// Thousands grouped as the user's language groups them.
QString grouped(qint32 number, qint16 language)
{
    // Language 1 picks the German locale for Germany; any other value picks English for the United
    // States.
    return vb::Format(number, QStringLiteral("#,##0"),
                      QLocale(language == 1 ? QLocale::German : QLocale::English,
                              language == 1 ? QLocale::Germany : QLocale::UnitedStates));
}

} // namespace

frmMain::frmMain(ProcessSource& processes, InstallerServices& services, QWidget* parent)
    : QWidget(parent), m_processInfo(std::make_unique<ProcessInfo>(processes)), m_services(services)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(UpdateFont(8.25));
    SetUpdateBackground(this, ClientWidthTwips, ClientHeightTwips);

    const UpdateHeading heading = AddUpdateHeading(this);
    txtBorder = heading.border;
    picIconBack = heading.picture;
    labName = heading.name;
    labDescription = heading.description;
    labRemotelVersion = TwipsLabel(this, 1140, 1920, 915, 330);
    labRemote = TwipsLabel(this, 2100, 1920, 1335, 330);
    labProgress = TwipsLabel(this, 3780, 1920, 2625, 210);
    labProgress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    progbar = new QProgressBar(this);
    UtilityGlobal::PlaceTwips(progbar, 1110, 2190, 5325, 375);
    progbar->setTextVisible(false);
    // The running notice covers the progress bar's rectangle while the installer waits; hiding it
    // shows the bar again.
    picRunning = new QWidget(this);
    UtilityGlobal::PlaceTwips(picRunning, 1110, 2190, 5325, 375);
    picRunning->setAutoFillBackground(true);
    QPalette white = picRunning->palette();
    white.setColor(QPalette::Window, Qt::white);
    picRunning->setPalette(white);
    picRunning->hide();
    labRunning = TwipsLabel(picRunning, 0, 60, 5265, 270);
    labRunning->setAlignment(Qt::AlignCenter);
    labRunning->setFont(UpdateFont(8.25, true));
    labRunning->setStyleSheet(QStringLiteral("color: rgb(224, 32, 32); background: transparent;"));

    cmdCancel = new QPushButton(this);
    UtilityGlobal::PlaceTwips(cmdCancel, 2700, 3000, 1815, 405);
    cmdRetry = new QPushButton(this);
    // Retry shares Cancel's rectangle and replaces it while the installer waits. It is raised
    // whenever shown so it lies above Cancel.
    UtilityGlobal::PlaceTwips(cmdRetry, 2700, 3000, 1815, 405);
    cmdRetry->hide();

    // Each one-second tick lists the processes again in onBlink, so the wait can end without a
    // click.
    timBlink.setInterval(1000);
    connect(&timBlink, &QTimer::timeout, this, &frmMain::onBlink);
    connect(cmdRetry, &QPushButton::clicked, this, &frmMain::onRetry);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMain::onCancel);
}

frmMain::~frmMain() = default;

qint16 InstallerLanguage()
{
    if (!Profiles::HasSwitch(QStringLiteral("/lang")))
        return 1;
    const double value = ReadOutsideNumber(Profiles::GetSwitchValue(QStringLiteral("/lang")));
    // The range is checked before rounding, and NaN fails the check, so both give 0. nearbyint
    // rounds in the current mode, by default to the nearest value with ties to even, so 2.5 gives
    // 2.
    return std::abs(value) <= 32767 ? static_cast<qint16>(std::nearbyint(value)) : 0;
}

bool frmMain::Start(const QString& commandLine)
{
    HiresIcon::SetWindowIcons(this, QStringLiteral("A00"));
    // When the command line does not parse, the window closes before any switch is read.
    if (!Profiles::ParseCommandLine(commandLine)) {
        unload();
        return false;
    }
    m_app = Profiles::GetSwitchValue(QStringLiteral("/app"));
    labName->setText(m_app);
    labDescription->setText(Profiles::GetSwitchValue(QStringLiteral("/desc")));
    labRemote->setText(Profiles::GetSwitchValue(QStringLiteral("/version")));
    m_waitPattern = Profiles::GetSwitchValue(QStringLiteral("/exe"));
    m_url = Profiles::GetSwitchValue(QStringLiteral("/url"));
    m_sha256 = Profiles::GetSwitchValue(QStringLiteral("/sha256"));
    // ProcessInfo gets the language before the first process count, so a listing failure's message
    // box already uses it.
    m_language = InstallerLanguage();
    m_processInfo->setLanguage(m_language);

    // Each Start gets a new update object. Only the signals of loadFile are connected, because no
    // check is run here.
    m_upd = std::make_unique<::update>();
    m_upd->setLanguage(m_language);
    connect(m_upd.get(), &::update::StartDownload, this, &frmMain::onStartDownload);
    connect(m_upd.get(), &::update::Progress, this, &frmMain::onProgress);
    connect(m_upd.get(), &::update::Finish, this, &frmMain::onFinish);
    connect(m_upd.get(), &::update::Error, this, &frmMain::onError);

    const bool german = m_language == 1;
    setWindowTitle(german ? QStringLiteral("Installiere Programmupdate ...")
                          : QStringLiteral("Installing application update ..."));
    labRemotelVersion->setText(german ? QStringLiteral("Installiere:") : QStringLiteral("Installing:"));
    cmdCancel->setText(german ? QStringLiteral("Abbrechen") : QStringLiteral("Abort"));
    cmdRetry->setText(german ? QStringLiteral("Wiederholen") : QStringLiteral("Repeat"));

    // While the program runs, the download is held back: the notice covers the bar, blinking
    // starts and Retry takes Cancel's place. Start still returns true.
    if (programRuns()) {
        labRunning->setText(m_waitPattern
                            + (german ? QStringLiteral(" läuft noch. Bitte beenden!")
                                      : QStringLiteral(" is already running. Please close application!")));
        labRunning->show();
        picRunning->show();
        timBlink.start();
        cmdRetry->show();
        cmdRetry->raise();
        return true;
    }
    startDownload();
    return true;
}

bool frmMain::programRuns()
{
    // With refresh set to true, each call lists the processes again, so a program that has closed
    // is noticed. A failed listing counts 1 and keeps the wait going.
    return m_processInfo->CountProcesses(m_waitPattern, true) >= 1;
}

void frmMain::startDownload()
{
    timBlink.stop();
    picRunning->hide();
    cmdRetry->hide();
    // The digest must be set before loadFile, because it applies to the next loadFile. An empty
    // /sha256 means no digest.
    m_upd->setExpectedSha256(m_sha256);
    m_upd->loadFile(m_url);
}

void frmMain::onBlink()
{
    // A hidden notice means the download has already started, so a leftover tick only stops the
    // timer.
    if (picRunning->isHidden()) {
        timBlink.stop();
        return;
    }
    if (!programRuns()) {
        startDownload();
        return;
    }
    // Toggling the label on each tick makes the notice blink once per second.
    labRunning->setVisible(labRunning->isHidden());
}

void frmMain::onRetry()
{
    if (!programRuns()) {
        startDownload();
        return;
    }
    // When the program still runs, Retry is shown and raised again so it stays above Cancel.
    cmdRetry->show();
    cmdRetry->raise();
}

void frmMain::onCancel()
{
    // Before a successful Start there is no update object, so Cancel does nothing.
    if (!m_upd)
        return;
    // abort ends the transfer without signals, so no Error or Finish arrives after the window
    // unloads.
    m_upd->abort();
    unload();
}

void frmMain::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape acts as Retry only while the wait shows that button; otherwise it is consumed
        // here and never reaches QWidget.
        if (!cmdRetry->isHidden())
            cmdRetry->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmMain::onStartDownload()
{
    // A range of 0..100 at value 0 shows an empty bar until the first Progress sets the real
    // total.
    progbar->setRange(0, 100);
    progbar->setValue(0);
}

void frmMain::onProgress(qint32 complete, qint32 current)
{
    // The bar shows the quantity the label names: the unpacking that follows
    // a download counts anew against its own total, and more than announced
    // fills the bar.
    if (complete > 0) {
        progbar->setMaximum(complete);
        // For example, complete 2000 and current 2500 set maximum 2000 and value 2000, a full bar,
        // while the label shows both numbers as given.
        progbar->setValue(std::clamp(current, 0, complete));
    } else {
        // A total of 0 or less leaves the maximum as it was.
        progbar->setValue(current);
    }
    labProgress->setText(grouped(current, m_language) + QStringLiteral(" / ") + grouped(complete, m_language));
    // repaint draws the label at once instead of at the next pass of the event loop.
    labProgress->repaint();
}

void frmMain::onError(const QString& errormsg)
{
    const QString text = (m_language == 1 ? QStringLiteral("Fehler beim Programmupdate von '")
                                          : QStringLiteral("Error at updating application '"))
                         + m_app + QStringLiteral("':\r\n\r\n")
                         // The transfer's one fixed text is told in the user's language.
                         + (errormsg == QLatin1String("Connection timeout") ? UpdateText("Connection timeout", m_language)
                                                                            : errormsg);
    // The box's title is the update's name from /app, as labName shows it.
    UtilityGlobal::ShowMessageBox(text, UtilityGlobal::mbOKOnly + UtilityGlobal::mbExclamation, labName->text());
    unload();
}

void frmMain::onFinish(const QString& tempfile)
{
    UtilityGlobal::PathParts parts;
    // If SplitPath rejects the path, nothing is opened, but the window still unloads.
    if (UtilityGlobal::SplitPath(tempfile, parts)) {
        if (!m_sha256.isEmpty()) {
            // The digest matched: the setup is the one the server named.
            m_services.openFile(parts.FullPath);
        } else {
            const QString text =
                m_language == 1
                    ? QStringLiteral("Das Programmupdate wurde heruntergeladen, konnte aber nicht geprüft werden. "
                                     "Es wird deshalb nicht gestartet.\r\n\r\nDatei: %1\r\nOrdner: %2\r\n\r\n"
                                     "Bitte prüfen Sie die Datei, bevor Sie sie öffnen.")
                    : QStringLiteral("The application update was downloaded but could not be verified, "
                                     "so it is not started.\r\n\r\nFile: %1\r\nFolder: %2\r\n\r\n"
                                     "Please check the file before you open it.");
            // The file name is rebuilt from its parts: base "setup" with extension "exe" gives
            // "setup.exe", and an empty extension gives the base without a dot.
            UtilityGlobal::ShowMessageBox(text.arg(parts.BaseName + (parts.Extension.isEmpty() ? QString() : "." + parts.Extension),
                                                   parts.Folder),
                                          UtilityGlobal::mbOKOnly + UtilityGlobal::mbInformation, m_app);
            m_services.showFolder(parts.Folder);
        }
    }
    unload();
}

void frmMain::unload()
{
    m_unloaded = true;
    timBlink.stop();
    close();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // A close from the title bar also marks the window unloaded and stops the timer, as unload
    // does, so no tick lists processes after the window is gone.
    m_unloaded = true;
    timBlink.stop();
    QWidget::closeEvent(event);
}
