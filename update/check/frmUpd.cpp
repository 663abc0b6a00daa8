/*
 * Builds the modal update offer at a fixed layout in twips and turns the answer into Result.
 * cmdYes sets 6 and cmdNo sets 7 before closing with done(), so exec() returns the same number. A
 * bare Esc goes through cmdNo. A left-button release on labAuto toggles chkAuto, as a click on the
 * box would.
 */
#include "update/check/frmUpd.h"

#include "update/check/UpdatePictures.h"
#include "common/utility/UtilityWindows.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// The client area: the outer size of 6900 x 3780 twips less the frame.
constexpr int ClientWidthTwips = 6810;
constexpr int ClientHeightTwips = 3660;

} // namespace

frmUpd::frmUpd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUpd"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(UpdateFont(8.25));
    SetUpdateBackground(this, ClientWidthTwips, ClientHeightTwips);

    const UpdateHeading heading = AddUpdateHeading(this);
    txtBorder = heading.border;
    Picture1 = heading.picture;
    labName = heading.name;
    labDescription = heading.description;
    // The version labels share two rows: labLocalVersion and labLocal sit at y 1740, and
    // labRemoteVersion and labRemote at y 2040. In each row the right-aligned value overlaps the
    // right part of its caption's span.
    labLocalVersion = TwipsLabel(this, 1140, 1740, 1335, 210);
    labLocal = TwipsLabel(this, 2220, 1740, 1095, 210);
    labLocal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labRemoteVersion = TwipsLabel(this, 1140, 2040, 1335, 240);
    labRemote = TwipsLabel(this, 2220, 2040, 1095, 240);
    labRemote->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // labRemoteNew has exactly labRemote's geometry and alignment, so its red text lies over
    // labRemote's. It lets mouse events through, draws no background of its own, and raise() keeps
    // it above its siblings.
    labRemoteNew = TwipsLabel(this, 2220, 2040, 1095, 240);
    labRemoteNew->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labRemoteNew->setAttribute(Qt::WA_TransparentForMouseEvents);
    labRemoteNew->setStyleSheet(QStringLiteral("color: rgb(224, 64, 64); background: transparent;"));
    labRemoteNew->raise();

    cmdYes = new QPushButton(this);
    UtilityGlobal::PlaceTwips(cmdYes, 1110, 2520, 1815, 405);
    cmdYes->setDefault(true);
    cmdNo = new QPushButton(this);
    UtilityGlobal::PlaceTwips(cmdNo, 3000, 2520, 1815, 405);
    chkAuto = new QCheckBox(this);
    UtilityGlobal::PlaceTwips(chkAuto, 1140, 3330, 195, 195);
    // The check box's indicator needs a few pixels more than its twips.
    chkAuto->resize(chkAuto->sizeHint().expandedTo(chkAuto->size()));
    labAuto = TwipsLabel(this, 1440, 3330, 5325, 255);
    labAuto->installEventFilter(this);

    // Result is set before done(), so it is already in place when exec() returns the same value.
    connect(cmdYes, &QPushButton::clicked, this, [this] {
        Result = 6;
        hide();
        done(6);
    });
    connect(cmdNo, &QPushButton::clicked, this, [this] {
        Result = 7;
        hide();
        done(7);
    });
}

void frmUpd::keyPressEvent(QKeyEvent* event)
{
    // Only Esc without modifiers counts as the answer no. Every other key, including Esc with a
    // modifier, goes to QDialog's handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdNo->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool frmUpd::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the release on the label. Events on any other watched object, and
    // other events on the label, pass on to QDialog.
    if (watched == labAuto && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        chkAuto->toggle();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
