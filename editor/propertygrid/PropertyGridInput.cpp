// The property grid's mouse, keys, focus loss and scrolling.

#include "editor/propertygrid/PropertyGridView.h"

#include "common/controls/ColorCombo.h"
#include "common/controls/ColorInput.h"
#include "common/controls/FlexGrid.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcXPButton.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityInput.h"
#include "common/utility/UtilityValues.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/Variant.h"
#include "editor/properties/TablProperties.h"
#include "editor/propertygrid/PropertyGridHost.h"
#include "editor/foundation/EditorLog.h"
#include "editor/foundation/UiTexts.h"
#include "editor/shell/StatusText.h"

#include <QApplication>
#include <QLineEdit>

namespace {

// The right end of the value column less the scroll bar: presses beyond it
// lie over the scroll bar.
int mouseLimit(const FlexGrid& grid, int scrollBarWidth)
{
    // Columns 4 to 13 have no width, so ColPos(4) is the right edge of the value column.
    return grid.ColPos(4) - scrollBarWidth;
}

// Properties that Shift+Del resets, and to what.
QVariant resetValue(const QString& name, bool& resettable)
{
    // Only the names below can be reset. Any other name leaves resettable false and returns an
    // empty QVariant.
    resettable = true;
    if (name == QLatin1String("PICTURE") || name == QLatin1String("SOURCEDOCUMENT") || name == QLatin1String("SOURCEOBJECT")
        || name == QLatin1String("CONNECT") || name == QLatin1String("RECORDSOURCE"))
        return QString();
    if (name == QLatin1String("LEFT") || name == QLatin1String("TOP"))
        return QVariant::fromValue<qint16>(0);
    resettable = false;
    return {};
}

} // namespace

// Presses over the scroll-bar strip, or while busy, are ignored. The category toggle runs before
// m_busy is set, because toggleCategory does nothing while busy.
void PropertyGridView::MouseDown(int, int, float x, float)
{
    if (m_busy || x > mouseLimit(m_grid, GridScrollBarWidth()))
        return;
    const int mouseRow = m_grid.MouseRow();
    if (m_grid.MouseCol() == 1)
        ToggleCategory(mouseRow);
    m_busy = true;
    try {
        if (mouseRow >= 0 && mouseRow < m_grid.Rows() && mouseRow != m_grid.Row())
            m_grid.SetRow(mouseRow);
        if (m_grid.Col() != 2)
            m_grid.SetCol(2);
    } catch (const vb::Error& error) {
        foundation::LogProcError(QStringLiteral("frmMainFrame.flxProperties_MouseDown"), error);
    }
    m_busy = false;
}

// The pointer is reset on every move. With button 1 held inside the limit, dragging moves the
// current row. With no button held, the tooltip shows the text of the cell under the pointer, or
// nothing outside the cells.
void PropertyGridView::MouseMove(int button, int, float x, float)
{
    m_host.ResetPanelPointer();
    if (m_busy)
        return;
    const int row = m_grid.MouseRow();
    const int col = m_grid.MouseCol();
    try {
        if (button == 1 && x <= mouseLimit(m_grid, GridScrollBarWidth())) {
            if (row >= 0 && row < m_grid.Rows() && row != m_grid.Row())
                m_grid.SetRow(row);
            if (m_grid.Col() != 2)
                m_grid.SetCol(2);
        } else if (button == 0) {
            const bool inside = row >= 0 && row < m_grid.Rows() && col >= 0 && col < m_grid.Cols();
            m_grid.SetToolTipText(inside ? m_grid.TextMatrix(row, col) : QString());
        }
    } catch (const vb::Error& error) {
        foundation::LogProcError(QStringLiteral("frmMainFrame.flxProperties_MouseMove"), error);
    }
}

// Only a release over the value column opens an editor. The timer started here lets
// valueDoubleClicked pass a second click that lands on the new editor back to DblClick.
void PropertyGridView::MouseUp(int, int, float x, float)
{
    if (m_grid.MouseCol() != 3 || m_busy || x > mouseLimit(m_grid, GridScrollBarWidth()))
        return;
    ShowPropertyEditor(false, true);
    m_editorOpenedByClick.start();
    if (m_txtProperty->isVisible())
        UtilityGlobal::SelectAllText(m_txtProperty);
}

void PropertyGridView::DblClick()
{
    // The current row must not be a category, but the row acted on is the one under the mouse.
    if (m_busy || m_grid.Rows() == 0 || isCategoryRow(m_grid.Row()))
        return;
    const int row = m_grid.MouseRow();
    if (row < 0 || row >= m_grid.Rows())
        return;
    TablProperty* p = rowProperty(row);
    if (!p || p->ReadOnly)
        return;
    try {
        const PropertyKind kind = p->Kind();
        // List values cycle through 0 to ListCount inclusive. With ListCount 3, a double-click on
        // 3 gives 0, and Shift on 0 gives 3. The new item is written, then read back under the
        // same name.
        if (p->IsList) {
            const int n = p->ListItem();
            const int m = p->ListCount();
            int next;
            if (UtilityGlobal::IsKeyDown(UtilityGlobal::vkShift))
                next = n > 0 ? n - 1 : m;
            else
                next = n < m ? n + 1 : 0;
            p->SetListItem(qint16(next));
            const QString name = p->Name;
            m_model.WriteProperties(name);
            m_model.ReadProperties(name);
        } else if (kind == PropertyKind::Colour) {
            // Busy until the colour list closes.
            m_busy = true;
            ShowPropertyEditor(true, true);
            // A blank value opens the list at colour 0.
            const qint32 color = UtilityGlobal::IsBlank(p->Value()) ? 0 : vb::CLng(p->Value());
            dropColorList(color, m_cliProperty, true, p->Name, -1);
        } else if (editorOf(kind) == EditorKind::DialogButton || kind == PropertyKind::TreeView) {
            // Dialog rows skip the editor: the edit property is set, the button is clicked, and it
            // is hidden again.
            m_model.SetEditProp(p->Name.toLower());
            m_cmdDialog->click();
            m_cmdDialog->hide();
        } else {
            ShowPropertyEditor(true, true);
            if ((p->Name == QLatin1String("DESCRIPTION") || p->Name == QLatin1String("CAPTION")) && m_txtProperty->isVisible()) {
                // The multi-line editor works with CR LF; these two values keep LF alone.
                const QString before = m_txtProperty->text();
                QString lines = before;
                // First every CR LF becomes LF, then every LF becomes CR LF, so mixed endings come
                // out uniform without doubled CRs. Example: "a\r\nb\nc" becomes "a\nb\nc", then
                // "a\r\nb\r\nc".
                lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1String("\n"), QLatin1String("\r\n"));
                m_txtProperty->setText(lines);
                const bool edited = UtilityGlobal::EditTextDialog(m_txtProperty, m_grid.TextMatrix(row, 2));
                m_txtProperty->setText(m_txtProperty->text().replace(QLatin1String("\r\n"), QLatin1String("\n")));
                // textChanged runs only when the dialog reports an edit and the text differs from
                // what the editor held before.
                if (edited && m_txtProperty->text() != before)
                    textChanged();
            }
        }
    } catch (const vb::Error& error) {
        foundation::LogProcError(QStringLiteral("frmMainFrame.flxProperties_DblClick"), error);
    }
}

// Setting keyCode to 0 swallows the key. Plus and minus each accept two key codes.
void PropertyGridView::KeyDown(int& keyCode, int shift)
{
    const int row = m_grid.Row();
    const bool haveRow = row >= 0 && row < m_grid.Rows();
    const bool category = haveRow && isCategoryRow(row);
    const bool expanded = category && m_grid.TextMatrix(row, 13) == QLatin1String("EXPAND");
    const bool plus = keyCode == 107 || keyCode == 187;
    const bool minus = keyCode == 109 || keyCode == 189;
    // Left and Right are swallowed, so the current column stays where it is.
    if (keyCode == UtilityGlobal::vkLeft || keyCode == UtilityGlobal::vkRight) {
        keyCode = 0;
    } else if (keyCode == UtilityGlobal::vkDelete && shift == UtilityGlobal::ShiftMask) {
        keyCode = 0;
        if (!haveRow || category)
            return;
        const QString name = m_grid.TextMatrix(row, 5);
        bool resettable = false;
        const QVariant value = resetValue(name, resettable);
        // A read-only value stays as it is.
        if (resettable && m_model.IsWriteableProperty(name))
            m_model.SetProperties(name, value);
    } else if ((plus || minus) && shift == 0) {
        // expanded == minus means minus closes only an open category and plus opens only a closed
        // one; on other rows nothing happens.
        if (category && expanded == minus)
            ToggleCategory(row);
    } else if ((plus || minus) && shift == UtilityGlobal::CtrlMask) {
        // One pass, and the open categories stored once at the end.
        m_grid.SetRedraw(false);
        bool changed = false;
        for (int r = 0; r < m_grid.Rows(); ++r)
            if (isCategoryRow(r) && (m_grid.TextMatrix(r, 13) == QLatin1String("EXPAND")) == minus) {
                toggleCategory(r, false);
                changed = true;
            }
        if (changed)
            storeExpandedCategories();
        m_grid.SetRedraw(true);
    }
}

// Returns false, leaving the key to the caller, when the grid is hidden or its current row is 0 or
// less.
bool PropertyGridView::PropertyGridKeyPress(int& keyAscii)
{
    if (!m_grid.isVisible() || m_grid.Row() <= 0)
        return false;
    KeyPress(keyAscii);
    return true;
}

void PropertyGridView::KeyPress(int& keyAscii)
{
    if (keyAscii == 13) {
        keyAscii = 0;
        ShowPropertyEditor(true, true);
        return;
    }
    // Control characters other than Enter are dropped.
    if (keyAscii < 32)
        return;
    // A printable key opens the editor and becomes its whole text, with the caret after it. Text
    // and colour editors take it as typed; the combo marks itself dirty; dialog-only rows refuse
    // it.
    const QString typed = QString(QChar(keyAscii));
    keyAscii = 0;
    ShowPropertyEditor(false, true);
    if (m_txtProperty->isVisible()) {
        m_txtProperty->setText(typed);
        m_txtProperty->setCursorPosition(1);
        textChanged();
    } else if (m_cliProperty->isVisible()) {
        m_cliProperty->SetText(typed);
        m_cliProperty->SetSelStart(1);
        m_propertyEditDirty = true;
    } else if (m_cboProperty->isVisible()) {
        m_cboProperty->SetText(typed);
        if (QLineEdit* edit = m_cboProperty->lineEdit())
            edit->end(false);
        m_propertyEditDirty = true;
    } else if (m_cmdDialog->isVisible()) {
        tellValueByDialog();
    }
}

void PropertyGridView::tellValueByDialog()
{
    // A row whose value only its dialog sets takes no typing; the user
    // hears so rather than losing the keys unseen.
    shell::ShowStatusText(foundation::ResText(QStringLiteral("idMsgValueByDialog")));
    QApplication::beep();
}

// This handler is queued, so ActiveControlName reads the widget that has just taken the focus.
// Focus on either button moves on to the next editable property. Focus on the text box hides the
// arrow, and hides the dialog button unless it sits on the box's row.
void PropertyGridView::LostFocus()
{
    StoreTabState();
    const QString name = ActiveControlName();
    if (name == QLatin1String("cmdDialog") || name == QLatin1String("cmdArrow")) {
        MoveToNextEditableProperty(false);
    } else if (name == QLatin1String("txtProperty")) {
        if (m_cmdArrow->isVisible())
            m_cmdArrow->hide();
        if (m_cmdDialog->isVisible() && m_cmdDialog->y() != m_txtProperty->y())
            m_cmdDialog->hide();
    } else {
        m_cmdArrow->hide();
        m_cmdDialog->hide();
    }
}

// After a scroll the editors no longer lie over their rows, so they are hidden and the strip is
// laid out again.
void PropertyGridView::Scroll()
{
    HidePropertyEditors(false);
    LayoutPropertyGrid();
}

// Empty when the focus is outside the grid's window, or when no widget up the parent chain has a
// name.
QString PropertyGridView::ActiveControlName() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != m_grid.window())
        return {};
    // An inner part (the edit field of a combo) answers for its control.
    while (focus && focus->objectName().isEmpty())
        focus = focus->parentWidget();
    return focus ? focus->objectName() : QString();
}
