/*
 * Builds and drives the splash window. The constructor creates hidden labels for FillAboutTexts,
 * loads the picture of the application's language, sizes the window to that picture and centres
 * it. It also installs an application-wide event filter that hides the splash whenever another
 * modal window is shown. Painting draws the picture with a one-pixel grey outline. A mouse press
 * only hides the window, while Ctrl+F4 closes it, and the close deletes it because of
 * WA_DeleteOnClose.
 */
#include "editor/shell/frmSplash.h"

#include "common/vb/Units.h"
#include "editor/shell/AboutTexts.h"
#include "editor/shell/Application.h"
#include "editor/shell/Resources.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // Any close deletes the widget, so neither Ctrl+F4 nor the application's close leaves a hidden
    // splash behind.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setFocusPolicy(Qt::StrongFocus);

    // The texts are in the picture; the labels stay hidden.
    for (int index = 0; index < 2; ++index) {
        auto* description = new QLabel(this);
        description->setObjectName(QStringLiteral("labDescription"));
        description->setProperty("Index", index);
        description->hide();
    }
    auto* version = new QLabel(this);
    version->setObjectName(QStringLiteral("labVersion"));
    version->hide();
    shell::FillAboutTexts(this);

    m_picture = shell::LoadResPicture(Application::Language(), QStringLiteral("JPG"));
    // Without a picture the window is 7500 x 4500 twips. With one it takes the picture's
    // device-independent size, so a 1000 x 600 pixmap with a device pixel ratio of 2 gives a 500 x
    // 300 window.
    const QSize size = m_picture.isNull() ? vb::twipsToPixels(QSize(7500, 4500))
                                          : m_picture.deviceIndependentSize().toSize();
    setFixedSize(size);
    // Centres the window on the primary screen's available area. With no screen the window keeps
    // its position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // A box the start shows (a library it cannot read) would wait behind
    // the splash, which stays on top and takes no click while the box is up.
    qApp->installEventFilter(this);
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event)
{
    // Only shows of other widgets count, and only while the splash is visible. The widget must be
    // a top-level modal window, so children and non-modal windows pass.
    if (event->type() == QEvent::Show && watched != this && isVisible()) {
        const auto* window = qobject_cast<QWidget*>(watched);
        if (window && window->isWindow() && window->isModal())
            hide();
    }
    // The event is never consumed, so the modal window still shows after the splash hides.
    return QWidget::eventFilter(watched, event);
}

void frmSplash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_picture.isNull())
        painter.drawPixmap(rect(), m_picture);
    // The single fixed border.
    painter.setPen(QColor(0x80, 0x80, 0x80));
    // Shrinking by one pixel keeps the right and bottom edges of the outline inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void frmSplash::mousePressEvent(QMouseEvent*)
{
    hide();
    // Handles pending events at once, so the hide and the repaint beneath take effect before the
    // press handler returns.
    QCoreApplication::processEvents();
}

void frmSplash::keyReleaseEvent(QKeyEvent* event)
{
    // Only Shift, Ctrl and Alt are kept, so Ctrl+F4 still closes with Meta or the keypad flag
    // held, but Ctrl+Shift+F4 does not.
    const Qt::KeyboardModifiers shift = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_F4 && shift == Qt::ControlModifier)
        close();
    else
        QWidget::keyReleaseEvent(event);
}
