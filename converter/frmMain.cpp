// The converter window: its controls, its load, its layout and its close.

#include "converter/frmMain.h"

#include "common/controls/zcXPButton.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/Units.h"
#include "converter/ConverterSettings.h"
#include "converter/Globals.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>
#include <QShortcut>
#include <QStatusBar>

namespace converter {

namespace {

// Shown after the window title as "5.1".
constexpr int kMajorVersion = 5;
constexpr int kMinorVersion = 1;
// Twips. The layout uses at least this width, so a narrower window keeps the report frame and
// buttons where this width would put them.
constexpr int kMinimumWidth = 8500;
constexpr int kStatusBarHeight = 285; // twips, as designed
// The vertical space given back when the partner row is closed.
constexpr int kPartnerRowHeight = 360;
// The tooltips of the "..." buttons, by button index, joined by "|".
constexpr int kBrowseTipsId = 1300;

using UtilityGlobal::PlaceTwips;

// These read widget geometry in twips, so layout arithmetic can use the designed twip values
// directly.
int Left(const QWidget* w) { return vb::pixelsToTwipsInt(w->x()); }
int Top(const QWidget* w) { return vb::pixelsToTwipsInt(w->y()); }
int Width(const QWidget* w) { return vb::pixelsToTwipsInt(w->width()); }
int Height(const QWidget* w) { return vb::pixelsToTwipsInt(w->height()); }

// Each setter skips what a control cannot take (a negative size).
void setLeft(QWidget* w, int twips) { w->move(vb::twipsToPixels(twips), w->y()); }
void setTop(QWidget* w, int twips) { w->move(w->x(), vb::twipsToPixels(twips)); }
// A negative width or height leaves the control as it is; this can happen when the window is
// shorter than the fixed margins.
void setWidth(QWidget* w, int twips)
{
    if (twips >= 0)
        w->resize(vb::twipsToPixels(twips), w->height());
}
void setHeight(QWidget* w, int twips)
{
    if (twips >= 0)
        w->resize(w->width(), vb::twipsToPixels(twips));
}

// Sets the object name, and sets Index and Tag only when they are given, so untagged controls
// carry no Tag property at all.
template <typename T>
T* named(T* w, const char* name, QVariant index = {}, const QString& tag = {})
{
    w->setObjectName(QLatin1String(name));
    if (index.isValid())
        w->setProperty("Index", index);
    if (!tag.isEmpty())
        w->setProperty("Tag", tag);
    return w;
}

zcXPButton* button(QWidget* parent, int style, const QString& text = {})
{
    auto* b = new zcXPButton(parent);
    b->SetButtonStyle(style);
    if (!text.isEmpty())
        b->setText(text);
    return b;
}

} // namespace

frmMain::frmMain(QWidget* parent) : QWidget(parent)
{
    // The controls must exist before Load restores and fills them.
    buildControls();
    Load();
}

frmMain::~frmMain()
{
    // A field that loses the focus as the window goes finishes its editing:
    // nobody is left to read the list.
    for (QLineEdit* field : m_txtField) {
        // Disconnects each field's signals to this window before the fields are destroyed, so that
        // an editingFinished raised by losing focus cannot reach sourceEdited or fieldChanged
        // during teardown.
        if (field)
            disconnect(field, nullptr, this, nullptr);
    }
}

void frmMain::buildControls()
{
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    resize(vb::twipsToPixels(11160), vb::twipsToPixels(6840));

    m_stbMain = named(new QStatusBar(this), "stbMain");
    m_stbMain->setSizeGripEnabled(false);
    m_statusPanel = new QLabel(m_stbMain);
    m_stbMain->addWidget(m_statusPanel, 1);
    // 6555 + 285 = 6840, the designed window height, so the bar starts at the bottom edge.
    PlaceTwips(m_stbMain, 0, 6555, 11160, kStatusBarHeight);
    // A bar whose text grows (a larger font) takes its new height.
    m_stbMain->installEventFilter(this);

    m_fraSettings = named(button(this, zcXPButton::Frame, QStringLiteral("Einstellungen")), "fraSettings");
    PlaceTwips(m_fraSettings, 90, 90, 6375, 3195);

    // These arrays are parallel by index. Label i belongs to field i for 0 to 4, and label 5
    // belongs to the Access version combo box. Field 3 is the password.
    static const char* const designTexts[] = {"Herkunfts&datenbank:", "&Benutzerdatenbank:", "&Anmeldename:",
                                              "&Kennwort:", "&Zielverzeichnis:", "A&ccess Version:"};
    static const char* const fieldTags[] = {"Database", "SystemDB", "User", "~Passwort", "DestinationFolder"};
    static const int labelTops[] = {330, 690, 1545, 1890, 2370, 2760};
    static const int labelLefts[] = {150, 150, 420, 420, 150, 150};
    static const int fieldTops[] = {300, 660, 1500, 1860, 2340};
    for (int i = 0; i < 6; ++i) {
        auto* label = named(new QLabel(QString::fromUtf8(designTexts[i]), m_fraSettings), "labField", i);
        label->setAttribute(Qt::WA_TranslucentBackground);
        // Label 5 is narrower (1575 instead of 1815).
        PlaceTwips(label, labelLefts[i], labelTops[i], i == 5 ? 1575 : 1815, 255);
        label->installEventFilter(this);
        m_labField[i] = label;
    }
    for (int i = 0; i < 5; ++i) {
        auto* field = named(new QLineEdit(m_fraSettings), "txtField", i, QString::fromLatin1(fieldTags[i]));
        PlaceTwips(field, 2070, fieldTops[i], 3885, i == 3 ? 270 : 285);
        field->installEventFilter(this);
        // The index is captured by value, so each field reports its own index.
        connect(field, &QLineEdit::textChanged, this, [this, i] { fieldChanged(i); });
        // The list follows a source the user typed in.
        if (i == 0)
            connect(field, &QLineEdit::editingFinished, this, &frmMain::sourceEdited);
        m_txtField[i] = field;
        // Makes the label's & mnemonic move the focus to its field.
        m_labField[i]->setBuddy(field);
    }
    m_txtField[3]->setEchoMode(QLineEdit::Password);
    // Only fields 0, 1 and 4 get a browse button, so m_cmdBrowse[2] and m_cmdBrowse[3] stay null;
    // later loops check for null because of this.
    for (int i : {0, 1, 4}) {
        auto* browse = named(button(m_fraSettings, zcXPButton::Ellipsis), "cmdBrowse", i,
                             QString::number(i == 0 ? 1000 : i == 1 ? 1100 : 1200));
        PlaceTwips(browse, 5970, fieldTops[i], 255, 285);
        connect(browse, &QAbstractButton::clicked, this, [this, i] { browseClicked(i); });
        m_cmdBrowse[i] = browse;
    }
    m_chkPARTNER = named(button(m_fraSettings, zcXPButton::CheckBox, QStringLiteral("PARTNE&R Anmeldeinformation (AS)")),
                         "chkPARTNER", {}, QStringLiteral("IsPartnerAS"));
    PlaceTwips(m_chkPARTNER, 150, 1140, 3015, 285);
    connect(m_chkPARTNER, &QAbstractButton::clicked, this, &frmMain::partnerClicked);
    m_cboAccVer = named(new QComboBox(m_fraSettings), "cboAccVer", {}, QStringLiteral("AccessVersion"));
    PlaceTwips(m_cboAccVer, 2070, 2700, 3885, 315);
    m_labField[5]->setBuddy(m_cboAccVer);

    m_fraResult = named(button(this, zcXPButton::Frame, QStringLiteral("Fortschrittsanzeige")), "fraResult");
    PlaceTwips(m_fraResult, 90, 3360, 6375, 2595);
    m_txtMessage = named(new QTextEdit(m_fraResult), "txtMessage");
    m_txtMessage->setReadOnly(true);
    // Scrolled by pixels, not by lines: the last line shows whole at the
    // bottom edge whatever the box's height.
    m_txtMessage->setAcceptRichText(false);
    m_txtMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PlaceTwips(m_txtMessage, 120, 240, 6135, 2205);

    m_fraReports = named(button(this, zcXPButton::Frame, QStringLiteral("Berichte")), "fraReports");
    PlaceTwips(m_fraReports, 6570, 90, 4305, 5865);
    m_chkConvAll = named(button(m_fraReports, zcXPButton::CheckBox, QStringLiteral("A&lle Berichte markieren")),
                         "chkConvAll", {}, QStringLiteral("ConvAllReports"));
    PlaceTwips(m_chkConvAll, 90, 210, 2325, 285);
    connect(m_chkConvAll, &QAbstractButton::clicked, this, &frmMain::selectAllClicked);
    // Button 5 belongs to the report list and carries no tag.
    m_cmdBrowse[5] = named(button(m_fraReports, zcXPButton::Ellipsis), "cmdBrowse", 5);
    PlaceTwips(m_cmdBrowse[5], 3960, 210, 255, 285);
    connect(m_cmdBrowse[5], &QAbstractButton::clicked, this, [this] { browseClicked(5); });
    m_lboReports = named(new QListWidget(m_fraReports), "lboReports");
    m_lboReports->setUniformItemSizes(true);
    PlaceTwips(m_lboReports, 90, 540, 4125, 5220);
    connect(m_lboReports, &QListWidget::itemChanged, this, &frmMain::reportChecked);

    m_cmdOK = named(button(this, zcXPButton::PushButton, QStringLiteral("Starten")), "cmdOK");
    PlaceTwips(m_cmdOK, 8310, 6060, 1245, 315);
    connect(m_cmdOK, &QAbstractButton::clicked, this, &frmMain::RunConversion);
    m_cmdQuit = named(button(this, zcXPButton::PushButton, QStringLiteral("Beenden")), "cmdQuit");
    PlaceTwips(m_cmdQuit, 9630, 6060, 1245, 315);
    connect(m_cmdQuit, &QAbstractButton::clicked, this, &QWidget::close);
    // Escape clicks Beenden; setCancelButton turns this shortcut on and off.
    m_cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(m_cancel, &QShortcut::activated, m_cmdQuit, &QAbstractButton::click);
}

void frmMain::Load()
{
    const QString key = converter::GetRegistryKey();
    // Runs in this order: placement, language texts, tooltips, versions, title, saved control
    // values, partner row, report list, select-all state, layout.
    UtilityGlobal::RestoreWindowPlacement(this, QStringLiteral("MainForm"), UtilityGlobal::HKEY_CURRENT_USER, key,
                                          false);
    ApplyLanguageTexts(this);
    // The "..." buttons say in their tooltip what they do.
    const QStringList browseTips = converter::LoadLangString(kBrowseTipsId).split(QLatin1Char('|'));
    for (int i = 0; i < 6; ++i) {
        if (m_cmdBrowse[i])
            m_cmdBrowse[i]->setToolTip(browseTips.value(i));
    }
    FillAccessVersions(m_cboAccVer);
    setWindowTitle(windowTitle() + QStringLiteral(" %1.%2").arg(kMajorVersion).arg(kMinorVersion));
    RestoreTaggedControls(this);
    closePartnerRow();
    RefreshReportList();
    QCoreApplication::processEvents();
    // ConvAllReports equal to 1 checks the box; a missing value reads as 0 and leaves it
    // unchecked.
    m_chkConvAll->setChecked(
        UtilityGlobal::ReadRegistryInteger(UtilityGlobal::HKEY_CURRENT_USER, key, QStringLiteral("ConvAllReports"), 0)
        == 1);
    // Applies the restored check state to the report list.
    selectAllClicked();
    // Lays out after closePartnerRow has moved the frames, so sizes are computed from the closed
    // positions.
    layoutControls();
}

// Moves rows 2 to 4 up by 360 relative to where they are now, so this must run once. Field 2 goes
// from 1500 to 1140, where the hidden check box was, and labels 2 and 3 move left to label 1's
// column.
void frmMain::closePartnerRow()
{
    m_chkPARTNER->setChecked(false);
    m_chkPARTNER->hide();
    setLeft(m_labField[2], Left(m_labField[1]));
    setLeft(m_labField[3], Left(m_labField[1]));
    for (int i : {2, 3, 4}) {
        for (QWidget* w : {static_cast<QWidget*>(m_labField[i]), static_cast<QWidget*>(m_txtField[i]),
                           static_cast<QWidget*>(m_cmdBrowse[i])}) {
            if (w)
                setTop(w, Top(w) - kPartnerRowHeight);
        }
    }
    // The settings frame loses the row's height, and the result frame grows upward by the same
    // amount, so its bottom stays put.
    setHeight(m_fraSettings, Height(m_fraSettings) - kPartnerRowHeight);
    setTop(m_fraResult, Top(m_fraResult) - kPartnerRowHeight);
    setHeight(m_fraResult, Height(m_fraResult) + kPartnerRowHeight);
    setHeight(m_txtMessage, Height(m_txtMessage) + kPartnerRowHeight);
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void frmMain::layoutControls()
{
    const QSize client = UtilityGlobal::GetClientSize(this);
    const int width = std::max(client.width(), kMinimumWidth);
    // The status bar keeps to the bottom edge, as high as its text needs
    // (the designed height cuts the text off in larger fonts).
    m_stbMain->resize(m_stbMain->width(),
                      std::max(vb::twipsToPixels(kStatusBarHeight), m_stbMain->sizeHint().height()));
    // Pins the bar to the bottom of the client area, at the height just set.
    setTop(m_stbMain, client.height() - Height(m_stbMain));
    setWidth(m_stbMain, client.width());

    // The report frame takes its width first, so that the buttons align
    // with its new right edge, not with the one before this resize.
    setWidth(m_fraReports, width - Left(m_fraReports) - 45);
    setWidth(m_lboReports, Width(m_fraReports) - 2 * Left(m_lboReports));
    // The buttons sit 90 above the status bar, and Starten sits 45 left of Beenden.
    setTop(m_cmdQuit, Top(m_stbMain) - Height(m_cmdQuit) - 90);
    setTop(m_cmdOK, Top(m_cmdQuit));
    setLeft(m_cmdQuit, Left(m_fraReports) + Width(m_fraReports) - Width(m_cmdQuit));
    setLeft(m_cmdOK, Left(m_cmdQuit) - Width(m_cmdOK) - 45);
    // The report frame ends 90 above the buttons.
    setHeight(m_fraReports, Top(m_cmdQuit) - Top(m_fraReports) - 90);
    // The result frame's bottom lines up with the report frame's bottom.
    setHeight(m_fraResult, Top(m_fraReports) + Height(m_fraReports) - Top(m_fraResult));
    setHeight(m_txtMessage, Height(m_fraResult) - Top(m_txtMessage) - 120);
    setHeight(m_lboReports, Height(m_fraReports) - Top(m_lboReports) - 120);
    // The combo box is placed 420 below the destination field and its label 60 below the combo's
    // top. With field 4 at 1980 after the partner row closes, that gives 2400 and 2460.
    setTop(m_cboAccVer, Top(m_txtField[4]) + 420);
    setTop(m_labField[5], Top(m_cboAccVer) + 60);
    // Keeps the report browse button flush with the list's right edge.
    setLeft(m_cmdBrowse[5], Left(m_lboReports) + Width(m_lboReports) - Width(m_cmdBrowse[5]));
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        // A run pumps events; the window closes when the run has ended.
        m_closeAfterRun = true;
        event->ignore();
        return;
    }
    UtilityGlobal::SaveWindowPlacement(this, QStringLiteral("MainForm"), UtilityGlobal::HKEY_CURRENT_USER,
                                       converter::GetRegistryKey());
    SaveTaggedControls(this);
    event->accept();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_stbMain && event->type() == QEvent::LayoutRequest) {
        // Its size hint is new only once the bar has handled the request.
        QMetaObject::invokeMethod(this, [this] { layoutControls(); }, Qt::QueuedConnection);
        return QWidget::eventFilter(watched, event);
    }
    // Clicking a label moves the focus to its field, and label 5 moves it to the version combo
    // box.
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 6; ++i) {
            if (watched == m_labField[i])
                UtilityGlobal::SetFocusTo(i < 5 ? static_cast<QWidget*>(m_txtField[i]) : m_cboAccVer);
        }
    } else if (event->type() == QEvent::FocusIn) {
        // A field that gains the focus has its whole text selected.
        if (auto* field = qobject_cast<QLineEdit*>(watched))
            UtilityGlobal::SelectAllText(field, 0, nullptr);
    }
    return QWidget::eventFilter(watched, event);
}

QString frmMain::StatusText() const
{
    return m_statusPanel->text();
}

bool frmMain::QuitIsCancelButton() const
{
    // True while the Escape shortcut is enabled.
    return m_cancel->isEnabled();
}

void frmMain::setCancelButton(bool on)
{
    m_cancel->setEnabled(on);
}

void frmMain::AddMsg(const QString& message)
{
    // Moves the cursor to the end first, so a message is appended even if the user has placed the
    // cursor or selected text elsewhere.
    QTextCursor cursor = m_txtMessage->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_txtMessage->setTextCursor(cursor);
    // Each message is preceded by a line break, so the box starts with an empty line.
    m_txtMessage->insertPlainText(QStringLiteral("\n") + message);
    m_txtMessage->ensureCursorVisible();
}

} // namespace converter
