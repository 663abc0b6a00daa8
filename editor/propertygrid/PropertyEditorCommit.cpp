// The in-place editors at work: their keys, the live text of captions and
// value sources, committing a change, hiding the editors, and the Tab move
// to the next writable row.

#include "editor/propertygrid/PropertyGridView.h"

#include "common/controls/ColorCombo.h"
#include "common/controls/ColorInput.h"
#include "common/controls/FlexGrid.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcXPButton.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityInput.h"
#include "common/utility/UtilityText.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/Variant.h"
#include "editor/properties/TablProperties.h"
#include "editor/propertygrid/PropertyGridHost.h"
#include "editor/foundation/EditorLog.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/foundation/UiTexts.h"

#include <QApplication>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace {

constexpr int KeyEscape = UtilityGlobal::vkEscape;
// The width of the box that tells a refusal with a heading.
constexpr int RefusalWidthCm = 10;

// A press elsewhere that a refused value stopped gives the keyboard back
// to the editor before its focus loss is handled: the editor was not left.
bool focusIsBack(const QWidget* editor)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == editor || editor->isAncestorOf(focus));
}

} // namespace

PropertyEdit PropertyGridView::editedValue(const QWidget* editor) const
{
    PropertyEdit edit;
    if (editor == m_txtProperty) {
        edit.Text = m_txtProperty->text();
    } else if (editor == m_cboProperty) {
        edit.Text = m_cboProperty->Text();
        edit.ListIndex = m_cboProperty->ListIndex();
        // Text typed over the chosen entry is the value, not that entry.
        if (m_cboProperty->isEditable() && edit.ListIndex >= 0 && m_cboProperty->List(edit.ListIndex) != edit.Text)
            edit.ListIndex = -1;
    } else if (editor == m_cliProperty) {
        edit.Text = m_cliProperty->Text();
        edit.Color = m_cliProperty->Color();
    }
    return edit;
}

void PropertyGridView::tellRefusal(const PropertyCommitResult& refusal)
{
    const QScopedValueRollback<bool> telling(m_telling, true);
    QString text = foundation::ResText(refusal.MessageId);
    if (text.isEmpty())
        text = refusal.MessageId;
    const QString title = foundation::ProgramFileDescription();
    // The heading is split off before the arguments go in: a typed "~"
    // stays part of the text.
    const qsizetype tilde = text.indexOf(QLatin1Char('~'));
    if (tilde >= 0) {
        UtilityGlobal::ShowMessage(UtilityGlobal::FormatText(text.left(tilde), refusal.Arguments),
                                   UtilityGlobal::FormatText(text.mid(tilde + 1), refusal.Arguments),
                                   UtilityGlobal::mbExclamation, title, 0, RefusalWidthCm, true);
    } else {
        UtilityGlobal::ShowMessageBox(UtilityGlobal::FormatText(text, refusal.Arguments),
                                      UtilityGlobal::mbOKOnly | UtilityGlobal::mbExclamation, title);
    }
}

void PropertyGridView::tellFailure(const QString& failure)
{
    const QScopedValueRollback<bool> telling(m_telling, true);
    UtilityGlobal::ShowMessageBox(failure, UtilityGlobal::mbOKOnly | UtilityGlobal::mbExclamation,
                                  foundation::ProgramFileDescription());
}

PropertyCommitResult PropertyGridView::changeProperty(QWidget* editor)
{
    // While its text names no colour the colour input still holds its last
    // colour (or none after the text was cleared): that is not what the user
    // typed, so nothing is written and the text stays to be put right.
    if (editor == m_cliProperty && !m_cliProperty->HoldsColor()) {
        PropertyCommitResult refused;
        refused.Result = PropertyCommitResult::Outcome::Refused;
        refused.MessageId = QStringLiteral("idNoColor");
        refused.Arguments = QStringList{foundation::TypedTextForMessage(m_cliProperty->Text())};
        refused.KeepsText = true;
        return refused;
    }
    return m_model.ChangeProperty(editedValue(editor));
}

bool PropertyGridView::EditsWith(const QWidget* widget) const
{
    const QWidget* parts[] = {m_txtProperty, m_cboProperty, m_cliProperty, m_cmdDialog, m_cmdArrow, &m_dropDown};
    for (const QWidget* part : parts)
        if (part && (part == widget || part->isAncestorOf(widget)))
            return true;
    return false;
}

bool PropertyGridView::refusalTold(const QWidget* editor) const
{
    return editor && editor == m_refusedEditor && editedValue(editor).Text == m_refusedText;
}

bool PropertyGridView::commit(QWidget* editor)
{
    const PropertyCommitResult result = changeProperty(editor);
    if (result.Failed()) {
        // The editor stays with the user's text; the reason shows once.
        tellFailure(result.Failure);
        return false;
    }
    if (result.Refused()) {
        // Whichever way the edit ended, the refused text stays in its
        // editor to be put right: the user's typing is never dropped behind
        // the box.
        m_refusedEditor = editor;
        m_refusedText = editedValue(editor).Text;
        tellRefusal(result);
        return false;
    }
    return true;
}

void PropertyGridView::textBoxKeyDown(int& keyCode, int shift)
{
    if (m_txtProperty->echoMode() != QLineEdit::Password && UtilityGlobal::HandleEditKey(keyCode, shift, m_txtProperty))
        return;
    if (keyCode != KeyEscape)
        return;
    keyCode = 0;
    // The opened text comes back and the focus loss finds nothing to write.
    // With several controls selected that text is blank: the design
    // controls take their own values back from the report as the editor
    // closes, never the editor's text.
    m_txtProperty->setText(m_openedText);
    m_propertyEditDirty = false;
    UtilityGlobal::SetFocusTo(&m_grid);
    HidePropertyEditors(false);
}

void PropertyGridView::textBoxKeyPress(int& keyAscii)
{
    if (keyAscii != 13)
        return;
    keyAscii = 0;
    // Enter writes here, as the other editors' Enter does: a refused text
    // keeps the editor open with the keyboard.
    if (m_propertyEditDirty && m_txtProperty->isVisible()) {
        if (!commit(m_txtProperty)) {
            UtilityGlobal::SetFocusTo(m_txtProperty);
            return;
        }
        m_propertyEditDirty = false;
    }
    HidePropertyEditors(false);
    QCoreApplication::processEvents();
    UtilityGlobal::SetFocusTo(&m_grid);
}

void PropertyGridView::comboKeyDown(int& keyCode, int shift)
{
    if (UtilityGlobal::HandleEditKey(keyCode, shift, m_cboProperty))
        return;
    if (keyCode == KeyEscape) {
        keyCode = 0;
        // Esc discards what was typed or chosen.
        m_propertyEditDirty = false;
        HidePropertyEditors(true);
    }
}

void PropertyGridView::colorKeyDown(int& keyCode, int)
{
    if (keyCode == KeyEscape) {
        keyCode = 0;
        m_propertyEditDirty = false;
        HidePropertyEditors(true);
    }
}

void PropertyGridView::editorKeyPress(int& keyAscii)
{
    if (keyAscii != 13)
        return;
    keyAscii = 0;
    // A refused text stays in its editor to be put right.
    if (m_propertyEditDirty) {
        auto* editor = qobject_cast<QWidget*>(sender());
        if (editor && editor->isVisible() && !commit(editor)) {
            UtilityGlobal::SetFocusTo(editor);
            return;
        }
        m_propertyEditDirty = false;
    }
    HidePropertyEditors(true);
}

void PropertyGridView::textChanged()
{
    m_propertyEditDirty = true;
    const int row = m_grid.Row();
    if (row < 0 || row >= m_grid.Rows())
        return;
    const TablProperty* p = rowProperty(row);
    if (!p)
        return;
    const QString name = p->Name.toUpper();
    if (name == QLatin1String("VALUESOURCE"))
        m_host.ShowTypedText(m_txtProperty->text(), true);
    else if (name == QLatin1String("CAPTION"))
        m_host.ShowTypedText(m_txtProperty->text(), false);
    else
        return;
    m_typedTextShown = true;
}

void PropertyGridView::comboClick()
{
    // A choice from the list is written at once; the combo stays open and
    // has nothing left to write.
    if (commit(m_cboProperty))
        m_propertyEditDirty = false;
}

void PropertyGridView::textBoxLostFocus()
{
    if (m_telling)
        return; // the box telling a refusal took the focus; its teller goes on
    if (focusIsBack(m_txtProperty))
        return;
    StoreTabState();
    if (m_propertyEditDirty && !commit(m_txtProperty)) {
        UtilityGlobal::SetFocusTo(m_txtProperty);
        return;
    }
    if (ActiveControlName() == QLatin1String("cmdDialog"))
        return;
    const bool back = keyboardBackToGrid();
    HidePropertyEditors(back);
    MoveToNextEditableProperty(back);
}

void PropertyGridView::comboLostFocus()
{
    if (m_telling)
        return; // the box telling a refusal took the focus; its teller goes on
    if (focusIsBack(m_cboProperty))
        return;
    StoreTabState();
    if (m_propertyEditDirty && !commit(m_cboProperty)) {
        UtilityGlobal::SetFocusTo(m_cboProperty);
        return;
    }
    HidePropertyEditors(false);
    MoveToNextEditableProperty(keyboardBackToGrid());
}

void PropertyGridView::colorLostFocus()
{
    if (m_telling)
        return; // the box telling a refusal took the focus; its teller goes on
    if (focusIsBack(m_cliProperty))
        return;
    StoreTabState();
    if (m_colorDropDownOpening)
        return;
    if (m_propertyEditDirty && !commit(m_cliProperty)) {
        UtilityGlobal::SetFocusTo(m_cliProperty);
        return;
    }
    HidePropertyEditors(false);
    m_dropDown.CloseList();
    MoveToNextEditableProperty(keyboardBackToGrid());
}

bool PropertyGridView::keyboardBackToGrid() const
{
    // A click elsewhere (on the design surface, the side panel, a toolbar
    // box) gave the keyboard to that place; it stays there. Tab moves on in
    // the grid.
    const QWidget* focus = QApplication::focusWidget();
    const QWidget* panel = m_grid.parentWidget();
    return m_tabWasDown || !focus || focus == panel || (panel && panel->isAncestorOf(focus));
}

void PropertyGridView::dialogLostFocus()
{
    StoreTabState();
    MoveToNextEditableProperty(false);
}

void PropertyGridView::CommitPropertyEdit()
{
    if (m_propertyEditDirty) {
        // A refused value or a failing write is told, as the editors close
        // now anyway. A text refused already (Enter kept it to be put right)
        // is dropped without a second word.
        for (QWidget* editor : std::initializer_list<QWidget*>{m_cboProperty, m_txtProperty, m_cliProperty}) {
            if (!editor->isVisible() || refusalTold(editor))
                continue;
            const PropertyCommitResult result = changeProperty(editor);
            if (result.Refused())
                tellRefusal(result);
            else if (result.Failed())
                tellFailure(result.Failure);
        }
        m_propertyEditDirty = false;
    }
    HidePropertyEditors(false);
}

bool PropertyGridView::FinishPropertyEdit()
{
    if (!m_propertyEditDirty)
        return true;
    for (QWidget* editor : std::initializer_list<QWidget*>{m_cboProperty, m_txtProperty, m_cliProperty}) {
        // A text refused already is judged again and told again: a second
        // click or key is no answer to the box, and the text is left only
        // by a correction or Esc.
        if (!editor->isVisible())
            continue;
        const PropertyCommitResult result = changeProperty(editor);
        if (!result.Failed() && !result.Refused())
            continue;
        // The user's text stays where it was typed, to be put right; the
        // report is not written with the old value meanwhile.
        m_refusedEditor = editor;
        m_refusedText = editedValue(editor).Text;
        if (result.Failed())
            tellFailure(result.Failure);
        else
            tellRefusal(result);
        UtilityGlobal::SetFocusTo(editor);
        return false;
    }
    m_propertyEditDirty = false;
    HidePropertyEditors(false);
    return true;
}

void PropertyGridView::giveUpRefusedText()
{
    if (!m_refusedEditor || !m_refusedEditor->isVisible())
        return;
    m_propertyEditDirty = false;
    m_refusedEditor = nullptr;
    HidePropertyEditors(false);
    // The editor's focus loss finds nothing left to write.
    QCoreApplication::processEvents();
}

void PropertyGridView::HidePropertyEditors(bool focusGrid)
{
    if (ActiveControlName() == QLatin1String("cmdDialog"))
        return;
    if (focusGrid) {
        UtilityGlobal::SetFocusTo(&m_grid);
        QCoreApplication::processEvents();
    }
    const QWidget* focus = QApplication::focusWidget();
    for (QWidget* editor : std::initializer_list<QWidget*>{m_cboProperty, m_txtProperty, m_cliProperty, m_cmdDialog, m_cmdArrow}) {
        if (!editor->isVisible())
            continue;
        // A hidden editor would hand its focus to whatever widget comes next.
        if (focus && (focus == editor || editor->isAncestorOf(focus)))
            UtilityGlobal::SetFocusTo(&m_grid);
        editor->hide();
    }
    if (m_typedTextShown) {
        m_typedTextShown = false;
        m_host.DropTypedText();
    }
}

void PropertyGridView::StoreTabState()
{
    m_tabWasDown = UtilityGlobal::IsKeyDown(UtilityGlobal::vkTab);
    m_shiftWasDown = UtilityGlobal::IsKeyDown(UtilityGlobal::vkShift);
}

void PropertyGridView::MoveToNextEditableProperty(bool focusGrid)
{
    QCoreApplication::processEvents();
    if (focusGrid)
        UtilityGlobal::SetFocusTo(&m_grid);
    if (!m_tabWasDown || m_tabMovePending)
        return;
    if (UtilityGlobal::IsKeyDown(UtilityGlobal::vkTab)) {
        // The move waits for the Tab key's release; repeats of a held key
        // are swallowed meanwhile.
        m_tabMovePending = true;
        qApp->installEventFilter(this);
        return;
    }
    moveToNextRow();
}

int PropertyGridView::editableRowAfter(int from, bool backwards) const
{
    const auto qualifies = [this](int row) {
        return m_grid.RowHeight(row) > 0 && m_model.IsWriteableProperty(m_grid.TextMatrix(row, 5));
    };
    const int rows = m_grid.Rows();
    if (backwards) {
        for (int row = from - 1; row >= 1; --row)
            if (qualifies(row))
                return row;
        for (int row = rows - 1; row >= 1; --row)
            if (qualifies(row))
                return row;
    } else {
        for (int row = from + 1; row < rows; ++row)
            if (qualifies(row))
                return row;
        for (int row = 1; row < rows; ++row)
            if (qualifies(row))
                return row;
    }
    return -1;
}

void PropertyGridView::moveToNextRow()
{
    if (m_tabMovePending) {
        m_tabMovePending = false;
        qApp->removeEventFilter(this);
    }
    m_tabWasDown = false;
    try {
        const int from = m_grid.Row();
        const int found = editableRowAfter(from, m_shiftWasDown);
        if (found >= 0) {
            if (!m_shiftWasDown && found <= from)
                m_grid.SetTopRow(0); // wrapped to the top
            // Into view, as far as the grid can scroll.
            while (m_grid.ClientHeight() < m_grid.RowPos(found) + m_grid.RowHeight(found)) {
                const int top = m_grid.TopRow();
                m_grid.SetTopRow(top + 1);
                if (m_grid.TopRow() == top)
                    break;
            }
            m_grid.SetRow(found);
            ShowPropertyEditor(true, true);
        }
    } catch (const vb::Error& error) {
        foundation::LogProcError(QStringLiteral("frmMainFrame.MoveToNextEditableProperty"), error);
    }
    m_shiftWasDown = false;
}
