#pragma once
// The structure selector of the first main toolbar: the picture and the
// name of what the property grid works on (the report, a band or one
// control), a text box to type a name into and Enter to choose it, and a
// drop button that opens the structure tree below the selector. It never
// selects anything itself: it raises events and the main window selects.
//
// Two objects answer to "ctlStruct": the main window's selector and, inside
// it, the drop-down tree (the selector's ctlStruct()).

#include <QHash>
#include <QPixmap>
#include <QVariant>
#include <QWidget>

#include "editor/properties/SelectionReadings.h"

#include <cstddef>
#include <functional>
#include <memory>

class DesignTimer;
class QLabel;
class QLineEdit;
class StructureControl;
class StructureWindow;
class TablProperties;
class zcXPButton;

class StructureSelection : public QWidget {
    Q_OBJECT
public:
    explicit StructureSelection(QWidget* parent = nullptr);
    ~StructureSelection() override;

    // Where the active report window comes from (also for the drop-down).
    void SetWindowSource(std::function<StructureWindow*()> source);
    // The property model whose grid takes the focus after Enter.
    void SetPropertyModel(TablProperties* model) { m_properties = model; }
    // The selector hears which selection the property model read and shows
    // its item (SetSelection), whichever page of the side panel is in front:
    // the format commands write to that selection there too.
    void ListenTo(TablProperties& model);
    // The 100 ms guard against opening again right after closing.
    void SetJustClosedTimer(std::unique_ptr<DesignTimer> timer);
    DesignTimer& timJustClosed() const { return *m_timJustClosed; }

    QSize sizeHint() const override;
    quintptr hWnd() const;
    QString Text() const;
    void SetText(const QString& text);
    // What the selector shows: a band (engine section), a design control,
    // the report window, or nullptr for nothing.
    void SetSelection(const StructureItem& item);
    void SetSelection(engine::ReportSection* section) { SetSelection(StructureItem{section, nullptr, nullptr}); }
    void SetSelection(TablControl* control) { SetSelection(StructureItem{nullptr, control, nullptr}); }
    void SetSelection(ReportWindowInterface* window) { SetSelection(StructureItem{nullptr, nullptr, window}); }
    void SetSelection(std::nullptr_t) { SetSelection(StructureItem{}); }
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    QFont Font() const;
    void SetFont(const QFont& font);
    bool Enabled() const { return isEnabled(); }
    // Disabling also clears the display.
    void SetEnabled(bool enabled);

    // The stored settings: "Font" and "Enabled".
    void ReadProperties(const QHash<QString, QVariant>& bag);
    QHash<QString, QVariant> WriteProperties() const;

    // The node key of the object shown ("" nothing).
    QString CurrentKey() const { return m_currentKey; }
    QPixmap Picture() const;
    QLabel* imgIcon() const { return m_imgIcon; }
    QLineEdit* txtInput() const { return m_txtInput; }
    zcXPButton* cmdOpen() const { return m_cmdOpen; }
    StructureControl* ctlStruct() const { return m_ctlStruct; }

    // The drop button's click (the button has toggled already).
    void cmdOpen_Click();
    // Enter in the text box: a control of that name, else a band of that
    // name in any case, else the report; then the grid has the focus.
    void LookUpText();

signals:
    void Change();
    void KeyDown(int& KeyCode, int& Shift);
    void KeyUp(int& KeyCode, int& Shift);
    void KeyPress(int& KeyAscii);
    void SelectReport();
    void SelectControl(const QString& ControlName);
    void SelectGroup(qint16 GroupID);
    void SelectSection(qint32 SectionType);
    // Esc in the box: it shows the selection's name again and the owner
    // hands the keyboard back.
    void Abandoned();
    void Closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutParts();
    void picked();
    void showSelection(const StructureItem& item);
    StructureWindow* activeWindow() const { return m_windowSource ? m_windowSource() : nullptr; }

    QLabel* m_imgIcon = nullptr;
    QLineEdit* m_txtInput = nullptr;
    zcXPButton* m_cmdOpen = nullptr;
    StructureControl* m_ctlStruct = nullptr;
    std::unique_ptr<DesignTimer> m_timJustClosed;
    std::function<StructureWindow*()> m_windowSource;
    TablProperties* m_properties = nullptr;
    QString m_currentKey;
    QString m_shownName; // what the box showed before the user typed
};
