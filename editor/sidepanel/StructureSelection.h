#pragma once
// The structure selector of the first main toolbar: a drop-down that will
// list the report's bands and controls for choosing one. Until it is
// filled it is an empty, disabled-by-default box of the right size.

#include <QComboBox>

class StructureSelection : public QComboBox {
    Q_OBJECT
public:
    explicit StructureSelection(QWidget* parent = nullptr);

    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }
};
