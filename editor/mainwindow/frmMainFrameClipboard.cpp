// The clipboard commands of the main window: copy, cut, delete and paste
// on the active report window. Controls travel as the editor's clipboard
// text (beside one control's picture); text, rich text and pictures from
// other programs become one new control. While an in-place editor shows,
// copy takes the focused box's text and paste does nothing; cut and delete
// work on the text of a focused text box or combo box only.

#include "editor/interaction/ArrangeCommands.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/InPlaceEditor.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/mainwindow/frmMainFrame.h"

#include "common/controls/ColorInput.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcXPButton.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportPicture.h"
#include "common/engine/ReportXml.h"
#include "common/engine/VectorPicture.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityText.h"
#include "common/vb/ResumeNext.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/mainwindow/CommandState.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/foundation/UiTexts.h"
#include "editor/properties/TablProperties.h"
#include "editor/propertygrid/PropertyGridView.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

constexpr int ControlTypeLabel = 100;
constexpr int ControlTypeImage = 103;
constexpr int ControlTypeRichText = 161;

// The focused control's text, its selection, and whether it keeps what is
// typed hidden. Only a text box or a combo box works on its own text: the
// colour input is neither, though the user types into an inner box of it.
struct TextBox {
    QWidget* widget = nullptr;
    QLineEdit* line = nullptr;
    QTextEdit* rich = nullptr;
    QPlainTextEdit* plain = nullptr;
    bool partOfColorInput = false;

    static TextBox of(QWidget* widget)
    {
        TextBox box;
        box.widget = widget;
        for (QWidget* outer = widget; outer && !box.partOfColorInput; outer = outer->parentWidget())
            box.partOfColorInput = qobject_cast<ColorInput*>(outer) != nullptr;
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            box.line = combo->lineEdit();
        else
            box.line = qobject_cast<QLineEdit*>(widget);
        box.rich = qobject_cast<QTextEdit*>(widget);
        box.plain = qobject_cast<QPlainTextEdit*>(widget);
        if (!box.line && widget)
            if (auto* combo = qobject_cast<QComboBox*>(widget->parentWidget()))
                box.line = combo->lineEdit();
        return box;
    }
    bool isTextBox() const { return !partOfColorInput && (line || rich || plain || qobject_cast<QComboBox*>(widget)); }
    bool hidden() const { return line && line->echoMode() != QLineEdit::Normal; }
    QString text() const
    {
        if (line)
            return line->text();
        if (rich)
            return rich->toPlainText();
        if (plain)
            return plain->toPlainText();
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            return combo->currentText();
        return QString();
    }
    QString selectedText() const
    {
        if (line)
            return line->selectedText();
        if (rich)
            return rich->textCursor().selectedText();
        if (plain)
            return plain->textCursor().selectedText();
        return QString();
    }
    void removeSelection() const
    {
        if (line && line->hasSelectedText())
            line->del();
        else if (rich)
            rich->textCursor().removeSelectedText();
        else if (plain)
            plain->textCursor().removeSelectedText();
    }
};

void putText(const QString& text)
{
    QApplication::clipboard()->setText(text);
}

// The picture a copied control puts on the clipboard for other programs:
// its embedded picture whole, not the part or size its box shows of it.
QImage clipboardPicture(const engine::ReportControl& control)
{
    const engine::ReportPicture& picture = control.picture();
    if (!picture.isNull() && !picture.isPlaceholder())
        if (QImage whole = engine::PictureDecoder::readWhole(picture.bytes()); !whole.isNull())
            return whole;
    return control.Image();
}

// Why the clipboard's picture is never decoded: the first refusal among
// its picture offers; none when every offer may be decoded.
engine::PictureDecoder::Refused offeredRefusal(const QMimeData& data)
{
    for (const QString& format : data.formats())
        if (format.startsWith(QLatin1String("image/")))
            // An offer no decoder reads leaves the others to be tried.
            if (const auto refused = engine::PictureDecoder::refusalOf(data.data(format));
                refused.why != engine::PictureDecoder::Refusal::None && refused.why != engine::PictureDecoder::Refusal::NotAPicture)
                return refused;
    return {};
}

// The clipboard's picture: a drawing drawn by the engine within its bound
// of work, never by the platform's conversion, which would draw it whole.
QImage offeredPicture(const QMimeData& data)
{
    for (const QString& format : data.formats())
        if (format.startsWith(QLatin1String("image/")))
            if (const QByteArray bytes = data.data(format); engine::PictureDecoder::isDrawing(bytes))
                return engine::PictureDecoder::readWhole(bytes);
    return qvariant_cast<QImage>(data.imageData());
}

// Why a text or picture of another program is not pasted, in the user's
// language; "" when it is. A report file keeps no longer text than
// MaxAttributeBytes, and the editor decodes no larger picture than
// largestPicture(): what passes them could not be read again.
QString pasteRefusal(const ReportDocument::SinglePaste& paste, const QMimeData& data)
{
    if (paste.type == ControlTypeImage) {
        const engine::PictureDecoder::Refused refused = paste.picture.isNull() ? offeredRefusal(data) : engine::PictureDecoder::Refused{};
        if (refused.why == engine::PictureDecoder::Refusal::TooManyElements)
            return UtilityGlobal::FormatText(foundation::ResText(QStringLiteral("idMsgPasteDrawingTooComplex")),
                                             QStringList{QString::number(engine::MaxDrawingElements)});
        const QSize size = paste.picture.isNull() ? refused.size : paste.picture.size();
        const qint64 bound = engine::PictureDecoder::largestPicture();
        const bool tooLarge = size.isValid() && qint64(size.width()) * size.height() > bound;
        if (!tooLarge)
            return paste.picture.isNull() ? foundation::ResText(QStringLiteral("idMsgPastePictureUnreadable")) : QString();
        return UtilityGlobal::FormatText(foundation::ResText(QStringLiteral("idMsgPastePictureTooLarge")),
                                         QStringList{QString::number(size.width()), QString::number(size.height()), QString::number(bound)});
    }
    // Fewer characters than a third of the bound are within it in UTF-8.
    if (paste.text.size() <= engine::MaxAttributeBytes / 3)
        return QString();
    const qsizetype bytes = paste.text.toUtf8().size();
    if (bytes <= engine::MaxAttributeBytes)
        return QString();
    return UtilityGlobal::FormatText(foundation::ResText(QStringLiteral("idMsgPasteTextTooLong")),
                                     QStringList{QString::number(bytes), QString::number(engine::MaxAttributeBytes)});
}

} // namespace

bool frmMainFrame::InPlaceEditorShown() const
{
    frmReportEditor* editor = activeEditor();
    if (editor && editor->Tools().InPlace().txtInput() && editor->Tools().InPlace().txtInput()->isVisible())
        return true;
    const QWidget* editors[] = {m_propertyGrid->txtProperty(), m_propertyGrid->cboProperty(), m_propertyGrid->cliProperty(), m_propertyGrid->cmdDialog()};
    for (const QWidget* widget : editors)
        if (widget && widget->isVisible())
            return true;
    return false;
}

void frmMainFrame::CopySelection()
{
    SetCommandHandled(true);
    frmReportEditor* editor = activeEditor();
    if (!editor)
        return;
    if (InPlaceEditorShown()) {
        const TextBox box = TextBox::of(QApplication::focusWidget());
        // A password stays where it is.
        if (!box.hidden())
            putText(box.text());
        return;
    }
    copyControls(*editor);
}

void frmMainFrame::copyControls(frmReportEditor& editor)
{
    const QStringList names = editor.SelectedControlNames();
    auto* data = new QMimeData;
    data->setText(editor.Document().ControlClipboardText(names));
    if (names.size() == 1)
        if (engine::ReportControl* control = editor.Document().Report()->Controls()->Item(names.first()))
            if (const QImage picture = clipboardPicture(*control); !picture.isNull())
                data->setImageData(picture);
    // The clipboard's notice brings the commands in line.
    editor.SetCopySection(editor.SelectedSection());
    QApplication::clipboard()->setMimeData(data);
}

void frmMainFrame::CutSelection()
{
    SetCommandHandled(true);
    frmReportEditor* editor = activeEditor();
    if (!editor)
        return;
    const TextBox box = TextBox::of(QApplication::focusWidget());
    if (box.isTextBox()) {
        // The selected text moves to the clipboard; a password stays.
        if (!box.hidden()) {
            putText(box.selectedText());
            box.removeSelection();
        }
        return;
    }
    // The controls go, so the controls are what the clipboard keeps, even
    // while an in-place editor without a text of its own (the colour input)
    // has the focus. A cut given up for want of undo leaves the clipboard
    // alone too.
    const QStringList names = editor->SelectedControlNames();
    editor->Document().InitNewUndoGroup();
    if (!editor->Document().RoomForUndo(names.size()))
        return;
    copyControls(*editor);
    deleteControls(*editor, names);
}

void frmMainFrame::DeleteSelection()
{
    SetCommandHandled(true);
    frmReportEditor* editor = activeEditor();
    if (!editor)
        return;
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.DeleteSelection"));
    const TextBox box = TextBox::of(QApplication::focusWidget());
    if (box.isTextBox()) {
        // The selected text goes; the clipboard stays as it was.
        box.removeSelection();
        if (editor->PreviewVisible())
            goOn([&] { editor->RefreshPreview(true, false); });
        return;
    }
    // One delete is one undo step, or, too large for the history, none
    // when the user goes on.
    const QStringList names = editor->SelectedControlNames();
    editor->Document().InitNewUndoGroup();
    if (editor->Document().RoomForUndo(names.size()))
        deleteControls(*editor, names);
}

void frmMainFrame::deleteControls(frmReportEditor& editor, const QStringList& names)
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.DeleteSelection"));
    editor.Document().DeleteControls(names);
    if (editor.PreviewVisible())
        goOn([&] { editor.RefreshPreview(true, false); });
}

void frmMainFrame::PasteClipboard()
{
    SetCommandHandled(true);
    frmReportEditor* editor = activeEditor();
    if (!editor || InPlaceEditorShown())
        return;
    SetBusy(true);
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.PasteClipboard"));
    goOn([&] {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        const bool hasText = data && data->hasText();
        const QString text = hasText ? data->text() : QString();
        const QString rtf = data ? CommandState::RichTextOf(*data) : QString();
        ReportDocument::SinglePaste single;
        if (hasText && !rtf.isEmpty())
            single = {editor->SelectedSection(), ControlTypeRichText, rtf, {}};
        else if (hasText && !ReportDocument::IsControlClipboardText(text))
            single = {editor->SelectedSection(), ControlTypeLabel, text, {}};
        else if (!hasText && data && data->hasImage())
            single = {editor->SelectedSection(), ControlTypeImage, {},
                      offeredRefusal(*data).why != engine::PictureDecoder::Refusal::None ? QImage() : offeredPicture(*data)};

        // A text or a picture beyond what a report keeps is refused, saying so.
        if (single.type != 0 && single.band >= 0)
            if (const QString refusal = pasteRefusal(single, *data); !refusal.isEmpty()) {
                UtilityGlobal::ShowMessageBox(refusal, UtilityGlobal::mbExclamation, foundation::ProgramFileDescription());
                return;
            }
        // A text or a picture with nowhere to go adds nothing and leaves the
        // selection as it was.
        if (single.type != 0 && !single.AddsControl())
            return;
        // Every paste is one undo step of its own.
        editor->Document().InitNewUndoGroup();
        editor->Tools().Selection().SelectControls(false, -1);
        if (single.type == 0) {
            const int target = editor->SelectedSection() == editor->CopySection() ? -1 : editor->SelectedSection();
            if (!editor->Document().PasteControls(text, target).isEmpty()) {
                goOn([&] { editor->CheckSize(qint16(target), false); });
                goOn([&] { ZOrderSelection(0); });
            }
        } else {
            const auto snap = [editor](double twips, int direction) { return editor->GridPosition(twips, direction); };
            if (editor->Document().PasteSingleControl(single, snap)) {
                goOn([&] { editor->CheckSize(qint16(single.band), true); });
                goOn([&] { editor->Tools().Arrange().ShowPositionAndSize(); });
            }
        }
    });
    if (editor->PreviewVisible())
        goOn([&] { editor->RefreshPreview(true, false); });
    SetBusy(false);
}
