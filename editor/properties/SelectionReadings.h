#pragma once
// What the views beside the property model read off the active report
// window when the property model tells them its selection, fields or groups
// changed: the structure selector's item and the structure tree's key for
// the selection, and the grouping levels of the report.

#include "editor/session/GroupLevel.h"

#include <QList>
#include <QString>

#include <optional>

class ReportWindowInterface;
class TablControl;

namespace engine {
class ReportSection;
}

// What the structure selector shows: a band, a design control or the
// report window; all none shows nothing.
struct StructureItem {
    engine::ReportSection* Section = nullptr;
    TablControl* Control = nullptr;
    ReportWindowInterface* Window = nullptr;
};

// The selector's item for the window with count controls selected: the one
// control, nothing for several, else the selected band or the report.
StructureItem StructureItemOf(ReportWindowInterface& window, qint16 count);

// The structure tree's key for the window's selection ("REPORT" without a
// window): the control clicked last, else the first selected; a group of
// several controls; the selected band.
QString StructureKeyOf(ReportWindowInterface* window);

// The grouping levels of the window's report in the order of its bands, ten
// at the most; none without a window or a report.
QList<GroupLevel> GroupLevelsOf(ReportWindowInterface* window);

// The groups list's key for a selection on band: a footer selects the level
// of its header, -1 selects none (""), other bands leave the list's
// selection (nullopt).
std::optional<QString> GroupKeyOfBand(int band);
