/*
 * An editable combo box over a QStandardItemModel whose rows can hold several columns and an
 * integer item value, raising Click, Change, KeyDown, KeyPress, GotFocus and LostFocus. AddItem
 * splits a text on ';' into cells when there is more than one column, and when nothing was chosen
 * before it keeps nothing chosen and keeps the typed text. applyColumnLayout switches the popup
 * between a plain QListView and a headerless QTreeView whose widths are given in twips. The focus
 * handlers and hidePopup share m_focusInList and m_listJustClosed, so a move into the open list
 * and back raises no focus events, and a Click handler can tell that the choice came from the open
 * list.
 */
#include "common/controls/zcCombo.h"

#include "common/controls/KeyCodes.h"
#include "common/vb/Units.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

#include <utility>

namespace {

// The role that holds each row's integer item value on its first cell; new rows start at 0.
constexpr int ItemDataRole = Qt::UserRole + 1;

} // namespace

zcCombo::zcCombo(QWidget* parent)
    : QComboBox(parent)
{
    m_model = new QStandardItemModel(0, 1, this);
    setModel(m_model);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // m_chosenInOpenList is true only while Click's handlers run, and only when hidePopup has just
    // closed the list; the exchange consumes m_listJustClosed so the next activation starts clean.
    connect(this, &QComboBox::activated, this, [this](int) {
        m_chosenInOpenList = std::exchange(m_listJustClosed, false);
        emit Click();
        m_chosenInOpenList = false;
    });
    // Only typing counts as a change; filling and SetText do not.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) { emit Change(); });
}

// Also resets m_newIndex to -1 and empties the edit text.
void zcCombo::Clear()
{
    m_model->removeRows(0, m_model->rowCount());
    m_newIndex = -1;
    setEditText(QString());
}

void zcCombo::AddItem(const QString& text, int index)
{
    // With one column the whole text, semicolons included, is one cell. With more columns, missing
    // parts become empty cells and extra parts are dropped: with 3 columns, "a;b" gives a, b and
    // an empty cell.
    const QStringList parts = m_columnCount > 1 ? text.split(QLatin1Char(';')) : QStringList{text};
    QList<QStandardItem*> row;
    for (int column = 0; column < m_columnCount; ++column) {
        auto* item = new QStandardItem(column < parts.size() ? parts.at(column) : QString());
        item->setEditable(false);
        row.append(item);
    }
    row.first()->setData(0, ItemDataRole);
    // An index below 0 or past the end appends the row; an index equal to the row count also
    // appends.
    const int at = (index < 0 || index > m_model->rowCount()) ? m_model->rowCount() : index;
    // Filling chooses nothing: the box keeps its text, as an empty list had.
    const bool noneChosen = currentIndex() < 0;
    const QString shown = currentText();
    m_model->insertRow(at, row);
    // m_newIndex records the row where the last item went.
    m_newIndex = at;
    if (noneChosen && currentIndex() >= 0) {
        setCurrentIndex(-1);
        if (isEditable())
            setEditText(shown);
    }
}

void zcCombo::AddItems(const QStringList& texts)
{
    // One repaint for the whole fill.
    const bool updates = updatesEnabled();
    // Puts back the caller's update setting rather than always enabling updates.
    setUpdatesEnabled(false);
    for (const QString& text : texts)
        AddItem(text);
    setUpdatesEnabled(updates);
}

void zcCombo::RemoveItem(int index)
{
    // Out-of-range indexes are ignored.
    if (index >= 0 && index < m_model->rowCount())
        m_model->removeRow(index);
}

void zcCombo::SetColumnCount(int columns)
{
    // A count below one is treated as one; an unchanged count skips the relayout.
    columns = std::max(1, columns);
    if (columns == m_columnCount)
        return;
    m_columnCount = columns;
    m_model->setColumnCount(columns);
    applyColumnLayout();
}

void zcCombo::SetColumnWidths(const QString& widths)
{
    m_columnWidths = widths;
    applyColumnLayout();
}

void zcCombo::applyColumnLayout()
{
    // With a single column, a tree view in use gives way to a new QListView, and m_view is cleared
    // so a later multi-column call builds a new tree view.
    if (m_columnCount <= 1) {
        if (m_view) {
            // Back to the plain list of the combo box.
            setView(new QListView(this));
            m_view = nullptr;
        }
        return;
    }
    if (!m_view) {
        m_view = new QTreeView(this);
        m_view->setRootIsDecorated(false);
        m_view->setHeaderHidden(true);
        m_view->setAllColumnsShowFocus(true);
        m_view->setUniformRowHeights(true);
        setView(m_view);
    }
    // Widths are twips separated by ';'. Empty parts are skipped, so later widths move up:
    // "1440;;720" gives column 0 1440 and column 1 720, each divided by vb::TwipsPerPixel. A
    // missing, non-numeric or non-positive width makes its column size to its contents.
    const QStringList widths = m_columnWidths.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int column = 0; column < m_columnCount; ++column) {
        bool ok = false;
        const int twips = column < widths.size() ? widths.at(column).trimmed().toInt(&ok) : 0;
        if (ok && twips > 0) {
            m_view->header()->setSectionResizeMode(column, QHeaderView::Interactive);
            m_view->setColumnWidth(column, twips / vb::TwipsPerPixel);
        } else {
            m_view->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
    }
}

void zcCombo::showPopup()
{
    if (m_view) {
        // The list is as wide as its columns, not only as the box.
        int width = 0;
        for (int column = 0; column < m_columnCount; ++column)
            width += m_view->columnWidth(column);
        m_view->setMinimumWidth(std::max(width + 24, this->width()));
    }
    QComboBox::showPopup();
}

void zcCombo::SetListIndex(int index)
{
    // An index out of range clears the choice by setting -1.
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

qint32 zcCombo::ItemData(int index) const
{
    const QStandardItem* item = m_model->item(index, 0);
    // Rows that do not exist read as 0.
    return item ? item->data(ItemDataRole).toInt() : 0;
}

void zcCombo::SetItemData(int index, int value)
{
    if (QStandardItem* item = m_model->item(index, 0))
        item->setData(value, ItemDataRole);
}

QString zcCombo::List(int index, int column) const
{
    const QStandardItem* item = m_model->item(index, column);
    return item ? item->text() : QString();
}

QString zcCombo::Text() const
{
    // An editable box returns its edit text, which need not match any item; otherwise the chosen
    // item's text, or empty when nothing is chosen.
    return isEditable() ? currentText() : (currentIndex() >= 0 ? itemText(currentIndex()) : QString());
}

void zcCombo::SetText(const QString& text)
{
    // An exact, case-sensitive match chooses that item. An editable box then sets the edit text to
    // the given text whether or not there was a match; a non-editable box with no match clears the
    // choice.
    const int index = findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0)
        setCurrentIndex(index);
    else if (isEditable())
        setEditText(text);
    else
        setCurrentIndex(-1);
    if (isEditable())
        setEditText(text);
}

void zcCombo::keyPressEvent(QKeyEvent* event)
{
    // When DeliverKeyEvents returns true after passing the key to the KeyDown and KeyPress
    // handlers, the key is accepted and the combo's own handling is skipped.
    if (Controls::DeliverKeyEvents(event, [this](int& code, int shift) { emit KeyDown(code, shift); },
                                   [this](int& ascii) { emit KeyPress(ascii); })) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void zcCombo::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    // Back from its own list the box never lost the focus.
    const bool fromList = std::exchange(m_focusInList, false);
    if (!fromList && Controls::ControlFocusChange(event))
        emit GotFocus();
}

void zcCombo::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // The open list takes the keyboard focus; the box stays the control in use.
    const QWidget* focus = QApplication::focusWidget();
    // Focus moved into the popup's own window, separate from the box's window: the box is still in
    // use, so LostFocus is held back and the move is noted.
    if (focus && focus->window() == view()->window() && view()->window() != window()) {
        m_focusInList = true;
        return;
    }
    if (Controls::ControlFocusChange(event))
        emit LostFocus();
}

void zcCombo::hidePopup()
{
    // m_listJustClosed stays true only until the zero-delay timer runs, so an activation that
    // comes from this close can still read it.
    if (view()->isVisible()) {
        m_listJustClosed = true;
        QTimer::singleShot(0, this, [this] { m_listJustClosed = false; });
    }
    QComboBox::hidePopup();
    // A list closed without handing the focus back lost it for the box.
    if (std::exchange(m_focusInList, false) && !hasFocus())
        emit LostFocus();
}
