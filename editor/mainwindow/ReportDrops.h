#pragma once
// Which dropped files are reports: local files (other addresses are
// ignored) whose extension is "TLP", "TLZ" or "TLT" in any case; a ".tlt"
// is a template and opens as a new report.

#include "editor/shell/Application.h"

#include <QList>

class QMimeData;

namespace ReportDrops {

// The reports among the dropped data's files, in the order given.
QList<Application::ReportToOpen> DroppedReports(const QMimeData* data);
// True when the data holds at least one such file; a drag's moves keep
// the answer read when it entered (entering false).
bool OffersReports(const QMimeData* data, bool entering = true);

} // namespace ReportDrops
