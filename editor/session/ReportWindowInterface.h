#pragma once
// What the property model asks of a report window: its selection, and its
// doors to the report, band and control properties. The report window
// implements it; tests use a small fake.

#include <QList>
#include <QString>
#include <QVariant>

class QObject;
class TablProperty;
namespace engine {
class Report;
}

// One element of the window's design control array, as far as the property
// model looks at it. Element 0 is the hidden template and never selected.
struct DesignControlState {
    bool Selected = false;
    int ControlType = -1;
    QString Tag; // the engine control's name
    bool Reference = false; // the selection's reference (clicked last)
};

class ReportWindowInterface {
public:
    virtual ~ReportWindowInterface() = default;

    // Number of selected design controls (element 0 never counts).
    virtual qint16 SelCount() = 0;
    // The first selected band, -1 when none.
    virtual qint16 SelectedSection() = 0;
    // The design control array in index order.
    virtual QList<DesignControlState> TablCtl() const = 0;

    // A control property: of the control named sControlName, else of the
    // selected controls ("" when they disagree; only the first with
    // bOnlyFirstControl). The write records undo commands in the current group.
    virtual QVariant ControlProps(const QString& sPropName, bool bOnlyFirstControl, const QString& sControlName) = 0;
    virtual void SetControlProps(const QString& sPropName, bool bOnlyFirstControl, const QString& sControlName,
                                 const QVariant& vNewValue) = 0;
    // A report property.
    virtual QVariant Properties(const QString& sPropName) = 0;
    virtual void SetProperties(const QString& sPropName, const QVariant& vNewValue) = 0;
    // A band property (Index 0..25).
    virtual QVariant SectionProps(int Index, const QString& sPropName) = 0;
    virtual void SetSectionProps(int Index, const QString& sPropName, const QVariant& vNewValue) = 0;

    // Opens a new undo group (an empty current group is reused).
    virtual void InitNewUndoGroup() = 0;
    // Picks the GROUPBY record's list by the type of the grouped field.
    virtual void SetGroupByListName(TablProperty& property) = 0;

    // The window's engine report.
    virtual engine::Report* EngineReport() const = 0;
    // Fills a list control with the report's fields.
    virtual void FillFieldListControl(QObject* list) = 0;
    // The type common to the selected controls as the last SelCount left
    // it (0 when none is selected, -1 when the types differ).
    virtual qint32 SelectedControlType() const = 0;
    // The window itself and its first selected design control (nullptr
    // when none), as the structure selector shows them.
    virtual QObject* WindowObject() = 0;
    virtual QObject* FirstSelectedDesignControl() = 0;
};

// Makes a window the active one of the program's session
// (TheEditorSession()); none clears it.
void SetActiveEditor(ReportWindowInterface* editor);
