#pragma once
// In-place editing and editing a control: a label's caption or a text
// box's data field typed over the control, an image's picture dialog, a
// rich-text field's expression, a sub-report opened in its own window; the
// double-clicks on a band and on its caption bar; the expression editor.

#include <QPointer>
#include <QString>
#include <QWidget>

class SectionControl;
class TablControl;

namespace interaction {

class DesignerTools;
class DesignerWindow;

class InPlaceEditor {
public:
    InPlaceEditor(DesignerTools& tools, DesignerWindow& window) : m_tools(tools), m_window(window) {}
    ~InPlaceEditor();
    InPlaceEditor(const InPlaceEditor&) = delete;
    InPlaceEditor& operator=(const InPlaceEditor&) = delete;

    // Makes the in-place text box on the report surface.
    void wireEditing();
    void wireBandDoubleClicks(SectionControl* band);
    // The one in-place text box (Tag: the engine name of the edited control).
    QWidget* txtInput() const { return m_txtInput; }
    void StartInPlaceEdit(int Index);
    // Starts an in-place edit of a control just inserted: its commit leaves
    // the control selected wherever the pointer went.
    void StartInPlaceEditOfNewControl(int Index);
    void EditControl(int Index);
    // Brings an expression into the form the expression editor expects and
    // shows it there for this window's report.
    void EditExpression(const QString& Text);
    void TablSectionCtrl_DblClick(int Index);
    void TablSectionCtrl_DblClickOnHeader(int Index);
    void txtInput_KeyPress(int& KeyAscii);
    void txtInput_LostFocus();
    // Writes an open edit as losing the focus would, before the report is
    // saved or handed on (a shortcut or a toolbar button takes no focus).
    void FinishInPlaceEdit();

private:
    // Shows the handles of the control the last edit covered again.
    void uncover();
    // The data field a text typed over a text box stands for.
    QString typedValueSource(const QString& typed) const;
    // Hides the text box; the keyboard it held goes to the design surface.
    void hideTextBox();

    DesignerTools& m_tools;
    DesignerWindow& m_window;
    QPointer<QWidget> m_txtInput;
    qint16 m_inPlaceEditIndex = 0;
    bool m_inPlaceEditActive = false;
    // The in-place edit open is that of a control just inserted.
    bool m_inPlaceEditOfNewControl = false;
    // The control whose grab handles the open edit hides; a later edit may
    // start before this one's commit has run.
    QPointer<TablControl> m_covered;
};

} // namespace interaction
