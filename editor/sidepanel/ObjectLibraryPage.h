#pragma once
// The object library page: the library's folders and stored controls as a
// tree, kept in step with the library document through the folder and
// entry names each node keeps, and the toolbar's commands "ADDGRP" (new
// folder), "ADD" (the active window's selected controls into the selected
// folder), "DEL" and "SAVE".

#include "editor/interaction/ObjectLibrary.h"
#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

class EditorSession;
class QMimeData;
class QTreeWidget;
class QTreeWidgetItem;
class zcToolbar;

namespace sidepanel {

class ObjectLibraryDocument;

// The item roles the band drop reads: the folder name on every node, the
// entry name on an entry's node only.
using interaction::LibraryEntryRole;
using interaction::LibraryFolderRole;
// The mime type of a library drag: the folder name, and the entry name
// after a NUL for an entry, UTF-8.

class ObjectLibraryPage : public QObject {
    Q_OBJECT
public:
    ObjectLibraryPage(QTreeWidget* tree, zcToolbar* toolbar, ObjectLibraryDocument& library, QObject* parent = nullptr);

    // Loads the document from its file and fills the tree; a second folder
    // of a name, a second entry of a name in a folder or an entry of a
    // control type without a picture ends the filling there (false); a
    // library file that cannot be read fills nothing (false).
    bool LoadObjectLibrary();
    // Why the last load ended early, in the user's language; "" after a
    // complete one.
    const QString& LoadStopReason() const { return m_loadStopReason; }
    bool ObjectLibraryModified() const { return m_modified; }
    // The session whose active window's selected controls "ADD" stores
    // (none: there is nothing to add).
    void SetSession(EditorSession* session) { m_session = session; }

    void ButtonClick(const QString& key);
    // The toolbar's enabled states for that node (nullptr: none).
    void NodeClick(QTreeWidgetItem* node);
    // Starts renaming the selected node (F2).
    void StartLabelEdit();
    // The rename of node to newName; True when refused (the node keeps its
    // name after a message box).
    bool AfterLabelEdit(QTreeWidgetItem* node, const QString& newName);

    // "folder" or "folder\entry".
    static QString NodeKey(const QTreeWidgetItem* node);
    QTreeWidgetItem* FindFolderNode(const QString& folder) const;
    QTreeWidgetItem* FindEntryNode(const QString& folder, const QString& entry) const;
    // The data a drag of node carries (nullptr for none).
    static QMimeData* DragData(QTreeWidgetItem* node);
    // A drag starts only after a left press on a node, once the pointer
    // moved away from the press point; it carries the node pressed.
    void MousePress(const QPoint& pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    QTreeWidgetItem* DragNodeAt(const QPoint& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) const;
    QPoint ObjectDragStart() const { return m_dragStart; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The add functions refuse a taken name and (entries) a control type
    // without a picture (nullptr); the make functions check nothing, and a
    // made folder node joins the tree through showFolderNodes.
    QTreeWidgetItem* addFolderNode(const QString& name);
    QTreeWidgetItem* addEntryNode(QTreeWidgetItem* folder, const QString& name, int controlType, const QString& tip);
    QTreeWidgetItem* makeFolderNode(const QString& name);
    QTreeWidgetItem* makeEntryNode(QTreeWidgetItem* folder, const QString& name, int controlType, const QString& tip);
    void showFolderNodes(const QList<QTreeWidgetItem*>& nodes);
    QIcon picture(const QString& key);
    void addSelectedControls();
    void deleteSelected();
    void save();
    void updateSave();

    QTreeWidget* m_tree;
    zcToolbar* m_toolbar;
    ObjectLibraryDocument& m_library;
    EditorSession* m_session = nullptr;
    bool m_modified = false;
    QString m_loadStopReason;
    QPoint m_dragStart{-1, -1};
    bool m_renaming = false;
    QHash<QString, QIcon> m_pictures;
};

} // namespace sidepanel
