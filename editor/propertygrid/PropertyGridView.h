#pragma once
// The property grid as it shows the property set: its columns, the rows
// filled from the set's records (category rows, captions, shown values,
// the hidden data the grid's handlers read, open and closed categories,
// grey read-only values), the colour squares in the strip over it, the
// current row of the current property, its layout, and the busy flag that
// keeps the grid's handlers quiet while all this happens; the grid's mouse
// and key handlers, the in-place editors laid over the value cell, and the
// colour drop-down. The main window holds one over its grid; the grid
// follows what the property model shows by listening to the model.
//
// The implementation is split by concern: PropertyGridView.cpp (set-up,
// layout, categories, cell entry, current row), PropertyGridFill.cpp,
// PropertyGridInput.cpp (mouse, keys, focus, scrolling),
// PropertyEditors.cpp (opening and placing an editor, filling its list),
// PropertyEditorCommit.cpp (editor keys, live text, committing, hiding,
// Tab navigation), ColorDropDown.cpp.
//
// Columns: 0 empty, 1 category name (and the open/closed picture on a
// category row), 2 caption, 3 shown value, 4 "RO"/"RW", 5 property or
// category name, 6 category description, 7 "GROUP" on a category row,
// 12 help id, 13 "EXPAND" on an open category, the clear text of code and
// scripts on a property row. Only columns 1 to 3 are visible.

#include "editor/interaction/DesignerViews.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class ColorCombo;
class EditorSession;
class ColorControl;
class ColorInput;
class FlexGrid;
class PropertyGridHost;
struct PropertyCommitResult;
struct PropertyEdit;
class QLineEdit;
class QPixmap;
class QWidget;
class ReportWindowInterface;
class TablProperties;
class TablProperty;
enum class PropertyKind : quint8;
class zcCombo;
class zcXPButton;

inline constexpr int PropertyGridColumns = 14;

// The report windows and the side panel ask the grid's editing directly
// (interaction::PropertyEditing).
class PropertyGridView : public QObject, public interaction::PropertyEditing {
    Q_OBJECT
public:
    // The editors are made in the grid's parent (the frame that holds it)
    // and start hidden; the grid's and the editors' events are connected.
    PropertyGridView(FlexGrid& grid, ColorControl& strip, TablProperties& model, PropertyGridHost& host,
                     ColorCombo& dropDown);
    ~PropertyGridView() override;
    PropertyGridView(const PropertyGridView&) = delete;
    PropertyGridView& operator=(const PropertyGridView&) = delete;

    FlexGrid& Grid() const { return m_grid; }
    // The grid hears what happened to the model's set and decides what it
    // shows: once the set stands anew its frame takes input and it shows
    // the set, the colour squares and the current row (busy meanwhile); it
    // takes the keyboard when the user asked to edit the current property.
    void ListenToModel();
    ColorControl& Strip() const { return m_strip; }

    // Columns, alignment and widths, once at start-up.
    void InitPropertyGrid();
    // Fits the value column to the rest of the grid and lays the colour
    // strip over the cells.
    void LayoutPropertyGrid();

    // Set while the grid is rebuilt or its current cell moved by code.
    bool PropertyGridBusy() const { return m_busy; }
    void SetPropertyGridBusy(bool busy) { m_busy = busy; }

    // Writes the set into the grid: category rows, captions, shown values,
    // colour squares, the grey look of read-only values and the categories
    // open for the set's kind of selection. The grid keeps its top row and
    // draws again whatever fails.
    void FillPropertyGrid(const TablProperties& set);
    // The current row goes to the row of the set's ExpressionProperty (row
    // 0 when the set has none), without the busy grid reloading the
    // expression editor; entering that row then hands its property over.
    void SelectCurrentProp(TablProperties& set);
    // Makes the colour strip visible over the grid.
    void ShowColorStrip();
    // The pictures of an open and of a closed category row.
    QPixmap CategoryPicture(bool open) const;

    // Opens or closes the category of that row (nothing on a property
    // row) and stores the open categories of the selection kind.
    void ToggleCategory(int row);

    // --- the grid's handlers (PropertyGridInput.cpp) ---
    void EnterCell();
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    void DblClick();
    void KeyDown(int& keyCode, int shift);
    void KeyPress(int& keyAscii);
    void LostFocus();
    void Scroll();
    // The name of the window's control with the focus ("" when none); a
    // control's inner part answers with the control's name.
    QString ActiveControlName() const;

    // --- in-place editors (PropertyEditors.cpp, PropertyEditorCommit.cpp) ---
    QLineEdit* txtProperty() const { return m_txtProperty; }
    zcCombo* cboProperty() const { return m_cboProperty; }
    ColorInput* cliProperty() const { return m_cliProperty; }
    zcXPButton* cmdDialog() const { return m_cmdDialog; }
    zcXPButton* cmdArrow() const { return m_cmdArrow; }
    // Whether the widget is part of the value being edited: an in-place
    // editor, its "..." or arrow button, or the colour list it drops.
    bool EditsWith(const QWidget* widget) const;
    // Opens the editor of the current row: with selectAll the whole text is
    // selected, else the caret goes to the end; with setFocus it takes the
    // focus.
    void ShowPropertyEditor(bool selectAll, bool setFocus);
    // Writes a pending change of the shown editor and hides the editors;
    // a refused value is told, a failing write only logged.
    void CommitPropertyEdit() override;
    bool FinishPropertyEdit() override;
    // Hides every editor unless the "..." button has the focus; with
    // focusGrid the grid takes the focus first.
    void HidePropertyEditors(bool focusGrid) override;
    // A character typed on a design surface: the grid's key handler takes
    // it while the grid is shown with a current row.
    bool PropertyGridKeyPress(int& keyAscii) override;
    // The vertical scroll bar's width in twips, 0 while it is hidden.
    int GridScrollBarWidth() const;
    // Remembers whether Tab and Shift are held.
    void StoreTabState();
    // After an editor was left with Tab: opens the next (with Shift the
    // previous) visible writable row once the Tab key is up.
    void MoveToNextEditableProperty(bool focusGrid);
    bool PropertyEditDirty() const { return m_propertyEditDirty; }
    void SetPropertyEditDirty(bool dirty) { m_propertyEditDirty = dirty; }
    bool TabWasDown() const { return m_tabWasDown; }
    bool ShiftWasDown() const { return m_shiftWasDown; }

    // --- the colour drop-down (ColorDropDown.cpp) ---
    ColorCombo& ccbColProp() const { return m_dropDown; }
    bool ColorDropDownOpening() const { return m_colorDropDownOpening; }
    // Opens the list for a toolbar's colour button (key BACKCOLOR,
    // FORECOLOR or BORDERCOLOR) under alignTo, left pixels from its left.
    void DropColorList(const QString& key, QWidget* alignTo, int left);
    void DropDownClick();
    void ColorSelected(qint32 color, QString& name);
    void CloseUp();

Q_SIGNALS:
    // An in-place editor (text, list, "..." button or colour input) was
    // shown or hidden: the commands that answer for it follow.
    void EditorShownChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The set stands anew (the model's fact).
    void showProperties();
    // A double-click on the editor that the click before it opened: the
    // grid's double-click runs.
    bool valueDoubleClicked(QObject* watched, QEvent* event);
    void createEditors();
    void connectEvents();
    // Editors (PropertyEditors.cpp).
    // The in-place editor of each kind of property.
    enum class EditorKind { None, TextBox, Combo, DialogButton, Color, TextAndButton };
    static EditorKind editorOf(PropertyKind kind);
    void fillCombo(TablProperty& property);
    void selectComboValue(TablProperty& property);
    void placeEditors(int row, TablProperty& property, bool selectAll, bool setFocus);
    // Committing (PropertyEditorCommit.cpp).
    // The value the editor holds, as the model takes it.
    PropertyEdit editedValue(const QWidget* editor) const;
    // Tells the user why the model refused a value, in the box its text
    // asks for: with a heading ("heading~text") or a plain one.
    void tellRefusal(const PropertyCommitResult& refusal);
    // The editor's value written through the model, or its refusal.
    PropertyCommitResult changeProperty(QWidget* editor);
    // Commits the editor's value: false when its text stays to be put
    // right (a failure, or a refusal that keeps the text).
    bool commit(QWidget* editor);
    // The editors take the grid's font.
    void followGridFont();
    // Typing met a row that only its "..." dialog sets.
    void tellValueByDialog();
    // The editor still holds the text whose refusal was told last since it
    // opened.
    bool refusalTold(const QWidget* editor) const;
    // A commit's failure told in a box.
    void tellFailure(const QString& failure);
    // A text refused (told once) that still waits in its editor is given
    // up, and the editors close: another row's editor is opening.
    void giveUpRefusedText();
    void textBoxKeyDown(int& keyCode, int shift);
    void textBoxKeyPress(int& keyAscii);
    void comboKeyDown(int& keyCode, int shift);
    void colorKeyDown(int& keyCode, int shift);
    void editorKeyPress(int& keyAscii);
    void textChanged();
    void textBoxLostFocus();
    void comboLostFocus();
    void colorLostFocus();
    void dialogLostFocus();
    // Whether an editor's focus loss gives the keyboard back to the grid.
    bool keyboardBackToGrid() const;
    void comboClick();
    void moveToNextRow();
    // The colour drop-down opened for a property name.
    void dropColorList(qint32 color, QWidget* alignTo, bool flag, const QString& name, int left);
    // What a colour is chosen for: the active report window, its selected
    // controls and the band the grid shows.
    struct ColorTarget {
        ReportWindowInterface* window = nullptr;
        QStringList controls;
        int section = -1;
        bool operator==(const ColorTarget&) const = default;
    };
    ColorTarget colorTarget() const;
    // Closes the open list without a choice once the grid no longer shows
    // what it was opened for; within a refill the refill keeps the grid
    // busy until it is done.
    void closeColorListForOtherTarget(bool refilling);
    void writeBackColorToMixedStyles(qint32 color);
    int editableRowAfter(int from, bool backwards) const;
    bool isCategoryRow(int row) const;
    void toggleCategory(int row, bool store);
    void storeExpandedCategories();
    TablProperty* rowProperty(int row) const;
    void paintCaptionColumn(int current);

    FlexGrid& m_grid;
    ColorControl& m_strip;
    TablProperties& m_model;
    PropertyGridHost& m_host;
    ColorCombo& m_dropDown;
    bool m_busy = false;

    QLineEdit* m_txtProperty = nullptr;
    zcCombo* m_cboProperty = nullptr;
    ColorInput* m_cliProperty = nullptr;
    zcXPButton* m_cmdDialog = nullptr;
    zcXPButton* m_cmdArrow = nullptr;

    bool m_propertyEditDirty = false;
    // The editor and the text of the last refusal told while it is open.
    const QWidget* m_refusedEditor = nullptr;
    QString m_refusedText;
    // A refusal or failure is being told: its box runs the event loop, and
    // an editor's focus loss that waited meanwhile is left to the teller.
    bool m_telling = false;
    bool m_colorDropDownOpening = false;
    // What the open colour list writes to.
    ColorTarget m_colorTarget;
    bool m_closingForRefill = false;
    bool m_tabWasDown = false;
    bool m_shiftWasDown = false;
    // A Tab move waits for the Tab key's release.
    bool m_tabMovePending = false;
    // Since a click on the value column opened the in-place editor.
    QElapsedTimer m_editorOpenedByClick;
    // The entry of the current connection type while the combo fills.
    int m_connTypeIndex = -1;
    // The text the text box opened with (Esc puts it back).
    QString m_openedText;
    // The design controls show text typed in the text box.
    bool m_typedTextShown = false;
};
