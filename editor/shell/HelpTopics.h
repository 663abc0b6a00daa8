#pragma once
// The help context ids the editor hands to its help: report, bands, design
// surface, controls, toolbars and their buttons, the groups page. Each has a
// help page in every language.

#include <QList>

namespace shell {

// Every id, ascending.
QList<qint32> HelpTopicIds();

} // namespace shell
