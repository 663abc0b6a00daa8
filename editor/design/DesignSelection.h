#pragma once
// The selection the design controls show. Their report document owns it:
// a control asks it whether it is selected and hands it each change it is
// asked for; whoever changes the selection another way tells the control
// through TablControl::ShowSelection.

#include <QString>
#include <QtGlobal>

class DesignSelection {
public:
    virtual bool IsControlSelected(const QString& name) const = 0;
    // A number (never 0) that changes with every control that joins or
    // leaves the selection or is renamed in it: a control asked again keeps
    // its answer until the number changes.
    virtual quint64 Revision() const = 0;
    virtual void SelectControl(const QString& name, bool selected) = 0;

protected:
    ~DesignSelection() = default;
};
