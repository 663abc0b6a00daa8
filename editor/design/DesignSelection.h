#pragma once
// The selection the design controls show. Their report document owns it:
// a control asks it whether it is selected and hands it each change it is
// asked for; whoever changes the selection another way tells the control
// through TablControl::ShowSelection.

#include <QString>

class DesignSelection {
public:
    virtual bool IsControlSelected(const QString& name) const = 0;
    virtual void SelectControl(const QString& name, bool selected) = 0;

protected:
    ~DesignSelection() = default;
};
