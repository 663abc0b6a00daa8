#include "status/frmStatus.h"

#include "common/richtext/RichTextBox.h"
#include "common/utility/UtilityDialogs.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "status/Status.h"
#include "status/StatusTextLayout.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QHideEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QScrollBar>
#include <QTimer>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// Space kept free to the right of the wrapped text.
constexpr int kRightMarginGapTwips = 120;
constexpr int kFallbackMaxLines = 20;
constexpr int kErrFileAccess = 75;
constexpr int kFrameMs = 40;

const QString& source()
{
    static const QString name = QStringLiteral("frmStatus");
    return name;
}

} // namespace

frmStatus::frmStatus(QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , m_picInnerFrame(new QWidget(this))
    , m_rtfStatus(new richtext::RichTextBox(m_picInnerFrame))
    , m_mnuStatus(new QMenu(QStringLiteral("PopupStatus"), this))
    , m_thaw(new QTimer(this))
{
    m_thaw->setSingleShot(true);
    m_thaw->setInterval(kFrameMs);
    connect(m_thaw, &QTimer::timeout, this, [this] {
        m_rtfStatus->setUpdatesEnabled(true);
        m_sincePaint.start();
    });
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QString::fromLatin1(DefaultCaption));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    m_picInnerFrame->setObjectName(QStringLiteral("picInnerFrame"));
    m_rtfStatus->setObjectName(QStringLiteral("rtfStatus"));
    m_rtfStatus->setFont(QFont(QStringLiteral("Tahoma"), 8));
    m_rtfStatus->SetLocked(true);
    // A log keeps no undo history: it would grow with every line.
    m_rtfStatus->document()->setUndoRedoEnabled(false);
    // The oldest lines go at every line once the limit is reached: a layout
    // of stacked paragraphs moves the rest instead of placing them anew.
    m_rtfStatus->document()->setDocumentLayout(new StatusTextLayout(m_rtfStatus->document()));
    // Created hidden: lines that come before the window shows are laid out
    // when it shows.
    textLayout()->SetDeferred(true);
    m_rtfStatus->SetAutoVerbMenu(false);
    m_rtfStatus->editor()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_rtfStatus->setGeometry(0, 0, vb::twipsToPixels(2655), vb::twipsToPixels(2295));
    m_picInnerFrame->installEventFilter(this);
    m_rtfStatus->editor()->installEventFilter(this);
    connect(m_rtfStatus, &richtext::RichTextBox::MouseDown, this,
            [this](int button, int, int, int) { rtfStatus_MouseDown(button); });
    buildMenu();
    // The end of the program unloads the window as a close from the system.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &frmStatus::Unload);
    resize(vb::twipsToPixels(DesignWidthTwips), vb::twipsToPixels(DesignHeightTwips));
    m_picInnerFrame->setGeometry(rect());
}

void frmStatus::buildMenu()
{
    auto entry = [this](QMenu* menu, const QString& caption, bool checkable = false) {
        QAction* action = menu->addAction(caption);
        action->setCheckable(checkable);
        return action;
    };
    mnuStatusClear = entry(m_mnuStatus, QStringLiteral("&Anzeige löschen"));
    auto* limits = new QMenu(QStringLiteral("Zeilen&beschränkung"), m_mnuStatus);
    mnuMaxLineS = m_mnuStatus->addMenu(limits);
    static constexpr std::pair<int, const char*> kLimits[] = {
        {0, "&Keine"}, {1, "-"},  {5, "5"},   {10, "10"}, {15, "15"}, {20, "20"}, {25, "25"}, {26, "-"},
        {30, "30"},    {40, "40"}, {50, "50"}, {60, "60"}, {70, "70"}, {80, "80"}, {90, "90"}, {100, "100"},
    };
    for (const auto& [index, caption] : kLimits) {
        QAction* action = nullptr;
        if (QLatin1String(caption) == QLatin1String("-")) {
            action = limits->addSeparator();
            action->setCheckable(true);
        } else {
            action = entry(limits, QString::fromLatin1(caption), true);
            connect(action, &QAction::triggered, this, [this, index = index] { emit SetMaxLines(qint16(index)); });
        }
        m_mnuMaxLine.emplace_back(index, action);
    }
    m_mnuStatus->addSeparator();
    mnuStatusWrap = entry(m_mnuStatus, QStringLiteral("&Zeilenumbruch"), true);
    mnuStatusWrap->setChecked(true);
    mnuStatusAutoEnd = entry(m_mnuStatus, QStringLiteral("Automatisch zum E&nde"), true);
    mnuStatusTimeStamp = entry(m_mnuStatus, QStringLiteral("Zeit&stempel"), true);
    m_mnuStatus->addSeparator();
    mnuStatusGotoStart = entry(m_mnuStatus, QStringLiteral("Zum An&fang"));
    mnuStatusGotoEnd = entry(m_mnuStatus, QStringLiteral("Zum &Ende"));
    m_mnuStatus->addSeparator();
    mnuStatusSaveAs = entry(m_mnuStatus, QStringLiteral("&Speichern unter..."));

    // The check marks change only in UpdateMenuChecks, before the menu opens.
    for (QAction* a : {mnuStatusWrap, mnuStatusAutoEnd, mnuStatusTimeStamp})
        connect(a, &QAction::triggered, a, [a](bool) { a->setChecked(!a->isChecked()); });
    for (const auto& [index, action] : m_mnuMaxLine)
        connect(action, &QAction::triggered, action, [a = action](bool) { a->setChecked(!a->isChecked()); });

    connect(mnuStatusClear, &QAction::triggered, this, &frmStatus::Clear);
    connect(mnuStatusWrap, &QAction::triggered, this, &frmStatus::WordWrapChanged);
    connect(mnuStatusAutoEnd, &QAction::triggered, this, &frmStatus::AutoEndChanged);
    connect(mnuStatusTimeStamp, &QAction::triggered, this, &frmStatus::TimeStampChanged);
    connect(mnuStatusGotoStart, &QAction::triggered, this, &frmStatus::mnuStatusGotoStart_Click);
    connect(mnuStatusGotoEnd, &QAction::triggered, this, &frmStatus::mnuStatusGotoEnd_Click);
    connect(mnuStatusSaveAs, &QAction::triggered, this, &frmStatus::mnuStatusSaveAs_Click);
}

QAction* frmStatus::mnuMaxLineAt(int index) const
{
    for (const auto& [i, action] : m_mnuMaxLine)
        if (i == index)
            return action;
    return nullptr;
}

void frmStatus::FreezePainting()
{
    m_rtfStatus->setUpdatesEnabled(false);
}

void frmStatus::ThawPainting()
{
    if (m_thaw->isActive())
        return;
    if (m_sincePaint.isValid() && m_sincePaint.elapsed() < kFrameMs) {
        m_thaw->start();
        return;
    }
    m_rtfStatus->setUpdatesEnabled(true);
    m_sincePaint.start();
}

StatusTextLayout* frmStatus::textLayout() const
{
    return static_cast<StatusTextLayout*>(m_rtfStatus->document()->documentLayout());
}

qint32 frmStatus::WrapMarginTwips() const
{
    const QTextEdit& edit = *m_rtfStatus->editor();
    const int chrome = 2 * edit.frameWidth() + edit.verticalScrollBar()->sizeHint().width();
    return vb::pixelsToTwipsInt(m_rtfStatus->width() - chrome) - kRightMarginGapTwips;
}

void frmStatus::UpdateMenuChecks()
{
    const vb::ResumeNext goOn(QStringLiteral("frmStatus.UpdateMenuChecks"));
    Status* status = nullptr;
    goOn([&] { emit GetObject(status); });
    if (!status)
        return;
    bool matched = false;
    for (const auto& [index, action] : m_mnuMaxLine) {
        const bool match = index == status->MaxLines();
        action->setChecked(match);
        matched = matched || match;
    }
    if (!matched) {
        goOn([&] { status->SetMaxLines(kFallbackMaxLines); });
        goOn([&] { mnuMaxLineAt(kFallbackMaxLines)->setChecked(true); });
    }
    goOn([&] { mnuStatusWrap->setChecked(status->WordWrap()); });
    goOn([&] { mnuStatusAutoEnd->setChecked(status->AutoEnd()); });
    goOn([&] { mnuStatusTimeStamp->setChecked(status->TimeStamp()); });
}

void frmStatus::rtfStatus_MouseDown(int button)
{
    if (button != 2)
        return;
    const vb::ResumeNext goOn(QStringLiteral("frmStatus.rtfStatus_MouseDown"));
    goOn([&] { m_rtfStatus->setFocus(Qt::MouseFocusReason); });
    goOn([&] { UpdateMenuChecks(); });
    goOn([&] { m_mnuStatus->popup(QCursor::pos()); });
}

void frmStatus::mnuStatusGotoStart_Click()
{
    m_rtfStatus->SetSelStart(0);
    m_rtfStatus->SetSelLength(0);
}

void frmStatus::mnuStatusGotoEnd_Click()
{
    m_rtfStatus->SetSelStart(int(m_rtfStatus->Text().size()));
}

void frmStatus::mnuStatusSaveAs_Click()
{
    try {
        QString fileName;
        if (!UtilityGlobal::FileDialog(QStringLiteral("RTF-Datei|*.rtf"), QStringLiteral("Statusmeldungen speichern unter"),
                                       fileName, 2, this, QString(), false))
            return;
        QString error;
        if (!m_rtfStatus->SaveFile(fileName, &error))
            throw vb::Error(kErrFileAccess, error, source() + QStringLiteral(".SaveAs"));
    } catch (const std::exception&) {
        const vb::Error e = vb::caughtError(std::current_exception());
        UtilityGlobal::ShowError(e.number(), e.description(), e.source());
    }
}

void frmStatus::raiseSavePos()
{
    const vb::ResumeNext goOn(source() + QStringLiteral(".SavePos"));
    goOn([&] { emit SavePos(); });
}

void frmStatus::finishUnload()
{
    m_loaded = false;
    hide();
    m_rtfStatus->SetTextRTF(QStringLiteral("{}"));
    emit Unloaded();
}

void frmStatus::Unload()
{
    if (!m_loaded)
        return;
    raiseSavePos();
    finishUnload();
}

void frmStatus::Load()
{
    m_loaded = true;
}

void frmStatus::PlaceOuter(const QRect& outer)
{
    // A window's position is that of its frame already.
    move(outer.topLeft());
    m_placedOuter = outer;
    m_placedFrame = QSize(-1, -1);
    m_placedInner = QRect();
    m_placedShown = isVisible();
    fitPlacedOuter();
}

bool frmStatus::placedByProgram() const
{
    // Its size stays, and so does its inner corner when the frame becomes
    // known or its outer corner when it is taken to another owner; a
    // program that places it gives it another.
    return !m_placedShown && m_placedInner.isValid()
        && (size() != m_placedInner.size()
            || (pos() != m_placedOuter->topLeft() && geometry().topLeft() != m_placedInner.topLeft()));
}

void frmStatus::fitPlacedOuter()
{
    if (!m_placedOuter)
        return;
    // A program that moved or sized the window itself before it showed
    // keeps its own rectangle.
    if (placedByProgram()) {
        m_placedOuter.reset();
        return;
    }
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QSize frame = outer.size() - inner.size();
    if (frame == m_placedFrame)
        return;
    m_placedFrame = frame;
    if (frame.isNull())
        resize(m_placedOuter->size());
    else // placed by its inner rectangle, the window stays where it was put
        setGeometry(QRect(m_placedOuter->topLeft() + (inner.topLeft() - outer.topLeft()), m_placedOuter->size() - frame));
    m_placedInner = geometry();
}

void frmStatus::closeEvent(QCloseEvent* event)
{
    if (!m_loaded) {
        event->accept();
        return;
    }
    raiseSavePos();
    // At the end of the program the window unloads; any other request to
    // close it (close box, system menu, its shortcut) only hides it.
    if (QCoreApplication::closingDown()) {
        event->accept();
        finishUnload();
        return;
    }
    event->ignore();
    hide();
}

void frmStatus::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_picInnerFrame->setGeometry(rect());
    fitPlacedOuter();
}

// The system frames a window as it shows it, and tells of the frame by
// moving or sizing the window.
void frmStatus::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    fitPlacedOuter();
}

void frmStatus::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Lines came while the window was hidden: it shows the caret's line, as
    // it would have scrolled with them.
    if (textLayout()->SetDeferred(false))
        m_rtfStatus->editor()->ensureCursorVisible();
    fitPlacedOuter();
    m_placedShown = m_placedOuter.has_value();
}

// Shown, the window had its frame: its rectangle is its own from now on.
void frmStatus::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    textLayout()->SetDeferred(true);
    if (m_placedShown && !event->spontaneous())
        m_placedOuter.reset();
}

void frmStatus::keyPressEvent(QKeyEvent* event)
{
    // A key the box passes on was announced by the filter already.
    if (event != m_announcedKey) {
        emit SetFocus();
        if (passToOwner(*event))
            return;
    }
    QWidget::keyPressEvent(event);
}

bool frmStatus::passToOwner(const QKeyEvent& event)
{
    // Shortcuts (copying the status text, selecting it) stay here.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    QWidget* owner = parentWidget();
    QWidget* control = owner ? owner->focusWidget() : nullptr;
    if (!control || control->window() == this)
        return false;
    QKeyEvent copy(event.type(), event.key(), event.modifiers(), event.nativeScanCode(), event.nativeVirtualKey(),
                   event.nativeModifiers(), event.text(), event.isAutoRepeat(), event.count());
    QCoreApplication::sendEvent(control, &copy);
    return true;
}

bool frmStatus::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picInnerFrame && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        m_rtfStatus->setGeometry(0, 0, size.width(), size.height());
        emit Resize(WrapMarginTwips());
    } else if (watched == m_rtfStatus->editor() && event->type() == QEvent::KeyPress) {
        // Keys pressed in the box reach the window first; with an owner,
        // the key goes on to its control, as the focus does.
        m_announcedKey = event;
        emit SetFocus();
        if (passToOwner(*static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
