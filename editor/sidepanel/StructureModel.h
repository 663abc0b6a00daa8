#pragma once
// The structure of a report as the structure tree shows it, without a
// widget: the rows of nodes in the order they are added, the kinds of
// nodes read back from their image keys, the collapsed-node list, and the
// decision which window messages close the drop-down.
//
// Node keys: "REPORT", "LAYOUT" and "ENTWURF" (the two categories), "S"
// and a section type, "G" and a group number, a control's engine name.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class StructureWindow;
struct ReportChange;

namespace StructureModel {

struct NodeRow {
    QString Key;
    QString Parent; // "" for the root
    QString Text;
    QString Image;
    QString Tag;
    bool operator==(const NodeRow&) const = default;
};

enum class NodeKind { None, Report, Section, Group, Control };

// The 29 image keys in the order the pictures load.
const QStringList& ImageKeys();
// Control node: "C" or "I" and three digits; group: "GROUP" and anything;
// section: "SECTION"; report: "REPORT"; anything else selects nothing.
NodeKind KindOfImage(const QString& imageKey);
// The engine property a control's node shows as its tooltip ("" none).
QString TagProperty(int controlType);
// Whether a change of the report alters the rows: a control came or went,
// a band changed, or a control's value the rows are read or ordered from.
bool ChangesRows(const ReportChange& change);

// The nodes of the window's report, each under a parent added before it.
// A row whose parent is missing (a band the window does not show) or whose
// key is taken (a group's later controls adding it again, a control named
// like another node) is left out, as is any engine call that fails.
QList<NodeRow> BuildRows(StructureWindow* window, const QString& reportText, const QString& groupWord);

// The collapsed-node list: "|" and the key of every collapsed node with
// children, in node order. Keys are compared whole, between the bars.
QSet<QString> CollapsedKeys(const QString& list);

// Whether a message the drop-down's filter reports closes it.
bool ClosesDropDown(int message, quintptr hWnd, qint64 lParam, quintptr parentHWnd, quintptr ownHWnd);

} // namespace StructureModel
