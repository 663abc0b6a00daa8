// The property model's refresh: the band of interest, then the set and its
// values, for the selection of the active report window.

#include "editor/properties/ReportWindowInterface.h"
#include "editor/properties/TablProperties.h"

void TablProperties::RefreshProperties(bool bOnlyProps, int SectionIndex)
{
    // The field list, the panel pages and the groups list (bOnlyProps False),
    // the grid, the structure views and the status text join this cycle with
    // the windows that show them.
    Q_UNUSED(bOnlyProps);
    ReportWindowInterface* editor = ActiveEditor();
    if (!editor)
        CurrentSection = -1;
    else if (SectionIndex != -1)
        CurrentSection = qint16(SectionIndex);
    else
        CurrentSection = editor->SelectedSection();
    CheckProperties();
    ReadProperties(QString());
}
