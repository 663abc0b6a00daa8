// The editing commands on the active report window's selection and view,
// apart from the clipboard: undo and redo, select all, the grid, align and
// edit-in-preview switches, the stacking order, the change of control type
// and the two font boxes of the second main toolbar.

#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "common/utility/UtilityInput.h"
#include "editor/shell/FontString.h"

#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcToolbar.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityText.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/properties/TablProperties.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/foundation/UiTexts.h"
#include "editor/propertygrid/PropertyGridView.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// The box or its typing field has the keyboard.
bool hasKeyboard(const zcCombo* box)
{
    return box->hasFocus() || (box->lineEdit() && box->lineEdit()->hasFocus());
}

// Runs work once no mouse button is down any more. A box left with a press
// tells its refusal so: the message's own event loop would swallow the
// release still to come and leave the click half done.
void afterTheButtonIsUp(QObject* context, const std::function<void()>& work)
{
    constexpr int PollMs = 20;
    QTimer::singleShot(0, context, [context, work] {
        if (QGuiApplication::mouseButtons() == Qt::NoButton)
            work();
        else
            QTimer::singleShot(PollMs, context, [context, work] { afterTheButtonIsUp(context, work); });
    });
}

// Font sizes are whole points above 0; an empty box is 0 (no size shown).
// Anything else is no size at all.
std::optional<qint16> fontSizeOf(const QString& text)
{
    if (text.trimmed().isEmpty())
        return qint16(0);
    return shell::FontSizeFromText(text);
}

} // namespace

void frmMainFrame::Undo()
{
    if (frmReportEditor* editor = activeEditor())
        editor->Document().RunUndoAction(1);
}

void frmMainFrame::Redo()
{
    if (frmReportEditor* editor = activeEditor())
        editor->Document().RunUndoAction(2);
}

void frmMainFrame::SelectAll()
{
    m_propertyGrid->CommitPropertyEdit();
    frmReportEditor* editor = activeEditor();
    if (!editor)
        return;
    editor->Tools().Selection().SelectControls(true, -1);
    QCoreApplication::processEvents();
    if (editor->PreviewVisible())
        editor->Document().Report()->RepaintPreview();
}

void frmMainFrame::ToggleGrid()
{
    MenuItem& item = m_mnuMain->Item(QStringLiteral("EDIT|SHOWGRID"));
    item.SetChecked(!item.Checked());
    m_showGridChecked = item.Checked();
    if (frmReportEditor* editor = activeEditor())
        editor->SetShowGrid(item.Checked());
}

void frmMainFrame::ToggleAlignToGrid()
{
    frmReportEditor* editor = activeEditor();
    if (!editor)
        return;
    engine::Report* report = editor->Document().Report();
    editor->Document().SetEditorSetting(QStringLiteral("AlignToGrid"), !vb::CBool(report->GetProperty(QStringLiteral("AlignToGrid"))));
}

void frmMainFrame::ToggleEditInPreview()
{
    frmReportEditor* editor = activeEditor();
    if (!editor)
        return;
    engine::Report* report = editor->Document().Report();
    const bool on = !vb::CBool(report->GetProperty(QStringLiteral("EditInPreview")));
    report->SetProperty(QStringLiteral("EditInPreview"), on);
    MenuItem& item = m_mnuMain->Item(QStringLiteral("EDIT|EDITPREVIEW"));
    item.SetChecked(on);
    m_editInPreviewChecked = on;
    m_tlbMain[0]->Buttons().Item(QStringLiteral("EDITPREVIEW")).SetValue(item.Checked() ? 1 : 2);
}

void frmMainFrame::ZOrderSelection(int position)
{
    SetCommandHandled(true);
    frmReportEditor* editor = activeEditor();
    if (!editor)
        return;
    // One after the other in index order: brought forward the last is
    // foremost, sent back the last is rearmost.
    editor->Document().ReorderControls(editor->SelectedControlNames(), position != 1);
}

void frmMainFrame::ChangeControlType(int controlType)
{
    if (frmReportEditor* editor = activeEditor())
        editor->Document().SetControlProps(QStringLiteral("ControlType"), false, QString(), QVariant::fromValue<qint16>(qint16(controlType)));
}

void frmMainFrame::connectFontBoxes()
{
    connect(m_cboFontName, &zcCombo::Click, this, &frmMainFrame::cboFontName_Click);
    connect(m_cboFontName, &zcCombo::GotFocus, this, [this] { m_savedFontName = m_cboFontName->currentText(); });
    connect(m_cboFontName, &zcCombo::LostFocus, this, &frmMainFrame::cboFontName_LostFocus);
    connect(m_cboFontSize, &zcCombo::Click, this, &frmMainFrame::cboFontSize_Click);
    connect(m_cboFontSize, &zcCombo::GotFocus, this, [this] { m_savedFontSize = fontSizeOf(m_cboFontSize->currentText()).value_or(0); });
    connect(m_cboFontSize, &zcCombo::LostFocus, this, &frmMainFrame::cboFontSize_LostFocus);
    // Enter takes a typed text that is no entry of the list as leaving the
    // box does: written, or refused with the reason. Taken, the keyboard
    // goes back to the report, as a choice in the open list sends it.
    if (QLineEdit* typed = m_cboFontName->lineEdit())
        connect(typed, &QLineEdit::returnPressed, this, [this] {
            if (takeTypedFontName())
                giveKeyboardToReport();
        });
    if (QLineEdit* typed = m_cboFontSize->lineEdit())
        connect(typed, &QLineEdit::returnPressed, this, [this] {
            if (takeTypedFontSize())
                giveKeyboardToReport();
        });
    // Esc drops what was typed: the box shows the selection's value again,
    // so that leaving it writes nothing, and the keys act on the report.
    for (zcCombo* box : {m_cboFontName, m_cboFontSize})
        connect(box, &zcCombo::KeyDown, this, [this, box](int& keyCode, int shift) {
            if (keyCode != UtilityGlobal::vkEscape || shift != 0)
                return;
            keyCode = 0;
            showSavedFont(box);
            giveKeyboardToReport();
        });
}

void frmMainFrame::showSavedFont(zcCombo* box)
{
    if (box == m_cboFontSize)
        box->setCurrentText(m_savedFontSize > 0 ? QString::number(m_savedFontSize) : QString());
    else
        box->setCurrentText(m_savedFontName);
}

void frmMainFrame::giveKeyboardToReport()
{
    if (frmReportEditor* editor = activeEditor())
        editor->TakeKeyboard();
}

void frmMainFrame::writeFontChoice(const QString& propertyKey, const QString& controlProperty, const QVariant& value)
{
    // No turn of the event loop here: the box also chooses while it loses
    // the keyboard to a press, whose release would then be handled first.
    if (m_properties.IsSelectionProperty(propertyKey))
        m_properties.SetSelectionProperty(propertyKey, value);
    else if (frmReportEditor* editor = activeEditor())
        editor->Document().SetControlProps(controlProperty, false, QString(), value);
}

void frmMainFrame::cboFontName_Click()
{
    const std::optional<QString> name = shell::FontNameFromText(m_cboFontName->currentText());
    if (!name) {
        refuseFontName();
        return;
    }
    writeFontChoice(QStringLiteral("FONTNAME"), QStringLiteral("FontName"), *name);
    m_savedFontName = *name;
    if (m_cboFontName->ChosenInOpenList())
        giveKeyboardToReport();
}

void frmMainFrame::cboFontName_LostFocus()
{
    takeTypedFontName();
}

bool frmMainFrame::takeTypedFontName()
{
    const QString typed = m_cboFontName->currentText();
    if (typed == m_savedFontName)
        return true;
    const std::optional<QString> name = shell::FontNameFromText(typed);
    if (!name) {
        refuseFontName();
        return false;
    }
    m_properties.SetSelectionProperty(QStringLiteral("FONTNAME"), *name);
    // The box spells the name as the list does.
    if (*name != typed)
        m_cboFontName->setCurrentText(*name);
    m_savedFontName = *name;
    return true;
}

void frmMainFrame::cboFontSize_Click()
{
    const std::optional<qint16> size = fontSizeOf(m_cboFontSize->currentText());
    if (!size || *size == 0) {
        refuseFontSize();
        return;
    }
    writeFontChoice(QStringLiteral("FONTSIZE"), QStringLiteral("FontSize"), *size);
    m_savedFontSize = *size;
    if (m_cboFontSize->ChosenInOpenList())
        giveKeyboardToReport();
}

void frmMainFrame::cboFontSize_LostFocus()
{
    takeTypedFontSize();
}

bool frmMainFrame::takeTypedFontSize()
{
    const std::optional<qint16> size = fontSizeOf(m_cboFontSize->currentText());
    if (size == m_savedFontSize)
        return true;
    if (!size || *size == 0) {
        refuseFontSize();
        return false;
    }
    m_properties.SetSelectionProperty(QStringLiteral("FONTSIZE"), *size);
    m_savedFontSize = *size;
    return true;
}

void frmMainFrame::keepShownFonts(const QString& nameBefore, const QString& sizeBefore)
{
    // A box being typed into keeps what it had when it took the keyboard,
    // unless the selection put another text into it.
    if (m_cboFontName && (!hasKeyboard(m_cboFontName) || m_cboFontName->currentText() != nameBefore))
        m_savedFontName = m_cboFontName->currentText();
    if (m_cboFontSize && (!hasKeyboard(m_cboFontSize) || m_cboFontSize->currentText() != sizeBefore))
        m_savedFontSize = fontSizeOf(m_cboFontSize->currentText()).value_or(0);
}

void frmMainFrame::refuseFontSize()
{
    // The box shows the current size again and the user learns why.
    const QString typed = m_cboFontSize->currentText();
    showSavedFont(m_cboFontSize);
    tellFontRefusal(m_cboFontSize, UtilityGlobal::FormatText(foundation::ResText(QStringLiteral("idNoFontSize")),
                                                             QStringList{foundation::TypedTextForMessage(typed)}));
}

void frmMainFrame::refuseFontName()
{
    // As for the size: the box shows the current name again and says why.
    const QString typed = foundation::TypedTextForMessage(m_cboFontName->currentText());
    showSavedFont(m_cboFontName);
    tellFontRefusal(m_cboFontName, UtilityGlobal::FormatText(foundation::ResText(QStringLiteral("idNoFontName")),
                                                             QStringList{typed, QString::number(shell::MaxFontNameLength)}));
}

void frmMainFrame::tellFontRefusal(zcCombo* box, const QString& message)
{
    const auto tell = [message] {
        UtilityGlobal::ShowMessageBox(message, UtilityGlobal::mbOKOnly | UtilityGlobal::mbExclamation,
                                      foundation::ProgramFileDescription());
    };
    if (hasKeyboard(box))
        tell();
    else
        afterTheButtonIsUp(this, tell);
}
