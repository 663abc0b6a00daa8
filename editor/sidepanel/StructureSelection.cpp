#include "editor/sidepanel/StructureSelection.h"

StructureSelection::StructureSelection(QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("ctlStruct"));
    setEnabled(false);
    setMinimumContentsLength(24);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}
