/*
 * Builds the About dialog in code; positions are given in twips, which addLabel and addButton turn
 * into pixels. The logo and the system-information button stay hidden until the load step has
 * filled the texts. The dialog fades in when shown and fades out when closed. The license button
 * opens the license dialog modally. The link label opens its text in the browser when it is a web
 * address. The system-information button starts the program whose path SysInfoProgramPath reads
 * from the registry.
 */
#include "editor/shell/frmAbout.h"

#include "common/utility/UtilityGlobal.h"
#include "common/vb/Colors.h"
#include "common/vb/Units.h"
#include "editor/shell/AboutTexts.h"
#include "editor/shell/Fades.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/foundation/UiTexts.h"
#include "editor/shell/Resources.h"
#include "editor/shell/frmLicense.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace {

QLabel* addLabel(QWidget* parent, const QString& name, const QRect& twips, int index = -1)
{
    // The label is parented to the dialog, which owns it; its geometry is given in twips.
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // The Index property tells apart labels that share a name: both labDescription labels carry
    // one, 0 for the title and 1 for the subtitle.
    if (index >= 0)
        label->setProperty("Index", index);
    label->setGeometry(vb::twipsToPixels(twips));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

QPushButton* addButton(QWidget* parent, const QString& name, const QString& caption, const QRect& twips)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(vb::twipsToPixels(twips));
    return button;
}

} // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(foundation::ResTextOr("idAboutTitle", "Info"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(vb::twipsToPixels(QSize(5670, 4950)));
    // This font applies to the whole dialog; the title, subtitle, link and license button set
    // their own.
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    m_imgLogo = new QLabel(this);
    m_imgLogo->setObjectName(QStringLiteral("imgLogo"));
    m_imgLogo->setGeometry(vb::twipsToPixels(QRect(0, 0, 675, 4950)));
    m_imgLogo->setScaledContents(true);
    m_imgLogo->setPixmap(shell::LoadResPicture(QStringLiteral("LOGO"), QStringLiteral("PNG")));
    // The logo and the system-information button stay hidden until the load step below has run.
    m_imgLogo->hide();

    QLabel* title = addLabel(this, QStringLiteral("labDescription"), QRect(825, 60, 4725, 375), 0);
    title->setFont(QFont(QStringLiteral("Tahoma"), 14));
    addLabel(this, QStringLiteral("labVersion"), QRect(825, 420, 4725, 195))->setAttribute(Qt::WA_TranslucentBackground);
    QLabel* subtitle = addLabel(this, QStringLiteral("labDescription"), QRect(825, 720, 4725, 195), 1);
    QFont bold = font();
    bold.setBold(true);
    subtitle->setFont(bold);
    addLabel(this, QStringLiteral("labCopyright"), QRect(825, 1080, 4725, 2070));

    m_cmdShowLicense = addButton(this, QStringLiteral("cmdShowLicense"),
                                 foundation::ResTextOr("idAboutLicense", "&Lizenzvertrag..."), QRect(4080, 2985, 1425, 255));
    m_cmdShowLicense->setFont(QFont(QStringLiteral("Tahoma"), 7));
    m_cmdShowLicense->setToolTip(foundation::ResTextOr("idAboutLicenseTip", "Lizenzvertrag anzeigen"));

    // Up to the system-information button, so the whole address shows.
    m_labHyperlink = addLabel(this, QStringLiteral("labHyperlink"), QRect(855, 4590, 2010, 195));
    // Kept on one line, unlike the other labels, so the address is not broken.
    m_labHyperlink->setWordWrap(false);
    QFont link = bold;
    link.setUnderline(true);
    m_labHyperlink->setFont(link);
    QPalette linkPalette = m_labHyperlink->palette();
    linkPalette.setColor(QPalette::WindowText, vb::oleToColor(0x008F0000));
    m_labHyperlink->setPalette(linkPalette);
    m_labHyperlink->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so the dialog's eventFilter turns a left-button release on it
    // into opening the link.
    m_labHyperlink->installEventFilter(this);

    m_cmdSysInfo = addButton(this, QStringLiteral("cmdSysInfo"), foundation::ResTextOr("idAboutSysInfo", "&Systeminfo..."),
                             QRect(2895, 4530, 1275, 315));
    m_cmdSysInfo->hide();
    m_cmdOK = addButton(this, QStringLiteral("cmdOK"), QStringLiteral("OK"), QRect(4245, 4530, 1275, 315));
    m_cmdOK->setDefault(true);

    m_timFade = new QTimer(this);
    m_timFade->setObjectName(QStringLiteral("timFade"));
    // showEvent makes the dialog transparent first; FadeIn then runs from this single 20 ms timer,
    // once the show has been handled.
    m_timFade->setInterval(20);
    m_timFade->setSingleShot(true);
    connect(m_timFade, &QTimer::timeout, this, [this] {
        m_timFade->stop();
        shell::FadeIn(this, 6, 10);
    });

    connect(m_cmdShowLicense, &QPushButton::clicked, this, [this] {
        // Shown modally with this dialog as parent, and destroyed when the lambda returns.
        frmLicense license(this);
        license.exec();
    });
    connect(m_cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    // Load.
    shell::PrepareForm(this);
    shell::FillAboutTexts(this);
    m_imgLogo->show();
    m_cmdSysInfo->show();
}

void frmAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Once done has begun closing, a further show neither makes the dialog transparent nor
    // restarts the fade-in.
    if (m_closing)
        return;
    shell::MakeTransparent(this);
    m_timFade->start();
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_labHyperlink && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openHyperlink();
        // Returning true consumes the release, so it does not reach the label.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmAbout::openHyperlink()
{
    // Only a web address goes to the browser; a language text that holds
    // anything else (a program, a file) is never started from here.
    const QString address = m_labHyperlink->text().trimmed();
    if (shell::IsWebAddress(address))
        QDesktopServices::openUrl(QUrl(address));
}

void frmAbout::done(int result)
{
    // Only the first call stops a pending fade-in and fades out; the base class closes the dialog
    // on every call.
    if (!m_closing) {
        m_closing = true;
        m_timFade->stop();
        shell::FadeOut(this, 10, 5);
    }
    QDialog::done(result);
}

void frmAbout::StartSysInfo()
{
    const QString path = shell::SysInfoProgramPath();
    // An empty path and a start that fails both lead to the same message.
    if (path.isEmpty() || !QProcess::startDetached(path, {}))
        UtilityGlobal::ShowMessageBox(
            foundation::ResTextOr("idAboutSysInfoMissing", "Systeminformationen sind momentan nicht verfügbar"),
            UtilityGlobal::mbOKOnly, foundation::ProgramFileDescription());
}

namespace shell {

QString SysInfoProgramPath()
{
    using namespace UtilityGlobal;
    QString path = ReadRegistryString(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                                      QStringLiteral("PATH"), QString());
    // The second registry value is read only when the first is empty.
    if (path.isEmpty())
        path = ReadRegistryString(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                                  QStringLiteral("MSINFO"), QString());
    // A path that is not an existing file is taken as the folder holding the program, and the
    // program's file name is appended. When that file is missing too, the result is empty.
    if (!path.isEmpty() && !FileExists(path)) {
        const QString program = CombinePath(path, QStringLiteral("MSINFO32.EXE"));
        path = FileExists(program) ? program : QString();
    }
    return path;
}

} // namespace shell
