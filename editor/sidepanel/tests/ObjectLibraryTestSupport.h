#pragma once
// The object library page's tree as the tests and the fuzz target compare
// it: one line per node.

#include "editor/sidepanel/ObjectLibraryPage.h"

#include <QStringList>
#include <QTreeWidget>

namespace librarytest {

// The tree as "folder" and "folder\entry" lines, in the order shown.
inline QStringList treeKeys(const QTreeWidget& tree)
{
    QStringList keys;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        keys << sidepanel::ObjectLibraryPage::NodeKey(tree.topLevelItem(i));
        for (int j = 0; j < tree.topLevelItem(i)->childCount(); ++j)
            keys << sidepanel::ObjectLibraryPage::NodeKey(tree.topLevelItem(i)->child(j));
    }
    return keys;
}

} // namespace librarytest
