/*
 * Implements the window and control helpers of UtilityWindows.h on Qt widgets. Owner, parent and
 * detach changes all go through reparentInPlace, which keeps the widget at its screen place across
 * setParent. List styles are stored as bits in the "listViewStyle" property and re-applied from
 * it, so each change starts from the last stored state. The busy pointer is a process-wide counter
 * shared by SetBusyPointer and IsBusyPointer.
 */
#include "common/utility/UtilityWindows.h"

#include "common/utility/UtilityResources.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QTreeView>

namespace UtilityGlobal {
namespace {

int& busyCount()
{
    static int count = 0;
    return count;
}

// Reparents a widget while keeping it where it is on the screen.
void reparentInPlace(QWidget* window, QWidget* parent, Qt::WindowFlags flags)
{
    // The place is taken before setParent, because setParent hides the widget and leaves it at a
    // position relative to its new parent.
    const QPoint global = window->isWindow() ? window->pos() : window->mapToGlobal(QPoint(0, 0));
    const bool visible = window->isVisible();
    window->setParent(parent, flags);
    // A child widget is placed in its new parent's coordinates; a window, or any widget without a
    // parent, keeps the global place.
    window->move(parent && !(flags & Qt::Window) ? parent->mapFromGlobal(global) : global);
    if (visible)
        window->show();
}

Qt::WindowFlags windowFlagsOf(const QWidget* window)
{
    Qt::WindowFlags flags = window->windowFlags();
    // Adding Qt::Window keeps a reparented widget a top-level window owned by its parent instead
    // of embedding it as a child.
    return (flags & Qt::Window) ? flags : (flags | Qt::Window);
}

void applyListStyle(QWidget* list, int bits)
{
    auto* view = qobject_cast<QAbstractItemView*>(list);
    if (!view)
        return;
    const bool fullRow = bits & lvsFullRowSelect;
    // Selection behaviour is not set on list views, which show a single column.
    if (!qobject_cast<QListView*>(view))
        view->setSelectionBehavior(fullRow ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    if (auto* tree = qobject_cast<QTreeView*>(view)) {
        tree->setAllColumnsShowFocus(fullRow);
        tree->header()->setSectionsMovable(bits & lvsHeaderDragDrop);
    }
    if (auto* table = qobject_cast<QTableView*>(view)) {
        table->setShowGrid(bits & lvsGridLines);
        table->horizontalHeader()->setSectionsMovable(bits & lvsHeaderDragDrop);
    }
    view->setMouseTracking(bits & lvsHotTracking);
    view->setAttribute(Qt::WA_Hover, bits & lvsHotTracking);
}

} // namespace

void SetOwnerWindow(QWidget* window, QWidget* owner, bool show)
{
    if (!window || window == owner)
        return;
    reparentInPlace(window, owner, windowFlagsOf(window));
    if (show) {
        window->show();
        window->raise();
    }
}

void SetParentWindow(QWidget* window, QWidget* parent)
{
    if (!window || window == parent)
        return;
    if (window->isWindow())
        reparentInPlace(window, parent, windowFlagsOf(window));
    else
        reparentInPlace(window, parent, window->windowFlags() & ~Qt::Window);
}

void DetachWindow(QWidget* window)
{
    if (!window)
        return;
    reparentInPlace(window, nullptr, windowFlagsOf(window));
}

bool SetFocusTo(QWidget* control)
{
    // A control that hands its focus to an inner one (the colour input to
    // its text) takes it as that one does.
    const QWidget* taker = control;
    // Follows the proxy chain to the widget that really takes the focus, since its policy decides
    // whether focus is accepted.
    while (taker && taker->focusProxy())
        taker = taker->focusProxy();
    if (!control || !control->isEnabled() || !control->isVisible() || taker->focusPolicy() == Qt::NoFocus)
        return false;
    control->setFocus(Qt::OtherFocusReason);
    return true;
}

void SelectAllText(QWidget* textBox, int start, QWidget* focusFirst)
{
    if (focusFirst)
        SetFocusTo(focusFirst);
    const int from = qMax(start, 0);
    // A non-editable combo box has no line edit, so every cast below fails and nothing is
    // selected.
    if (auto* combo = qobject_cast<QComboBox*>(textBox))
        textBox = combo->lineEdit();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(textBox)) {
        spin->selectAll();
    } else if (auto* line = qobject_cast<QLineEdit*>(textBox)) {
        line->setSelection(from, int(line->text().size()) - from);
    } else if (auto* text = qobject_cast<QTextEdit*>(textBox)) {
        QTextCursor cursor = text->textCursor();
        // characterCount includes the final paragraph separator, so count - 1 is the last valid
        // position.
        cursor.setPosition(qMin(from, text->document()->characterCount() - 1));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(textBox)) {
        QTextCursor cursor = plain->textCursor();
        cursor.setPosition(qMin(from, plain->document()->characterCount() - 1));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        plain->setTextCursor(cursor);
    }
}

void SetListViewStyle(QWidget* list, int styleBits, bool on)
{
    if (!list)
        return;
    const int current = GetListViewStyle(list);
    // Starts from the stored bits: with current 1 and styleBits 32 on, the result is 33; off with
    // 1 gives 32.
    const int bits = on ? (current | styleBits) : (current & ~styleBits);
    list->setProperty("listViewStyle", bits);
    applyListStyle(list, bits);
}

int GetListViewStyle(const QWidget* list)
{
    return list ? list->property("listViewStyle").toInt() : 0;
}

void AutoSizeColumn(QWidget* list, int column, bool withHeader)
{
    // Columns are 1-based; column 0 or one past the model's last column does nothing.
    const int index = column - 1;
    if (auto* tree = qobject_cast<QTreeView*>(list)) {
        if (index < 0 || !tree->model() || index >= tree->model()->columnCount())
            return;
        tree->resizeColumnToContents(index);
        if (withHeader)
            tree->setColumnWidth(index, qMax(tree->columnWidth(index), tree->header()->sectionSizeHint(index)));
    } else if (auto* table = qobject_cast<QTableView*>(list)) {
        if (index < 0 || !table->model() || index >= table->model()->columnCount())
            return;
        table->resizeColumnToContents(index);
        if (withHeader)
            table->setColumnWidth(index,
                                  qMax(table->columnWidth(index), table->horizontalHeader()->sectionSizeHint(index)));
    }
}

void SetBusyPointer(QWidget* /*target*/, bool busy)
{
    int& count = busyCount();
    if (busy) {
        // Only the first on sets the override cursor and only the last off restores it, so nested
        // pairs stack once.
        if (count++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (count > 0) {
        if (--count == 0)
            QApplication::restoreOverrideCursor();
    }
}

void SetBusyPointer(QWidget* form, QWidget* /*control*/, bool busy)
{
    SetBusyPointer(form, busy);
}

bool IsBusyPointer()
{
    return busyCount() > 0;
}

void WaitMilliseconds(int ms, bool processMessages)
{
    if (ms <= 0) {
        // A zero or negative wait still handles pending events once when asked to.
        if (processMessages)
            QCoreApplication::processEvents();
        return;
    }
    if (!processMessages) {
        // Blocks the calling thread; on the GUI thread windows do not repaint meanwhile.
        QThread::msleep(ulong(ms));
        return;
    }
    // A local loop sleeps until the next event instead of spinning.
    QEventLoop loop;
    // The timer is parented to the loop, so it quits exactly that loop and ends with it.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void InitializeForm(QWidget* form, int flags, const QString& productKey)
{
    if (!form)
        return;
    // An icon the form already has is kept; the application icon is read only when an application
    // object exists.
    if ((flags & 1) && form->windowIcon().isNull() && qApp)
        form->setWindowIcon(QApplication::windowIcon());
    if (flags & 2) {
        form->setProperty("productKey", productKey);
        form->setProperty("language", GetLanguage(productKey));
    }
}

} // namespace UtilityGlobal
