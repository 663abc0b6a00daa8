/*
 * Shows the object library as a tree of top-level folder nodes with entry children, and keeps the
 * tree in step with an ObjectLibraryDocument. Each node stores its folder name in
 * LibraryFolderRole, and each entry also stores its own name in LibraryEntryRole. Lookups in the
 * tree and in the document use these stored names, not the shown text. Toolbar commands add
 * folders, add the active report's selected controls, delete and save; every change sets
 * m_modified, which enables the Save button. Label edits pass through AfterLabelEdit, which
 * refuses taken names, and presses and moves on the viewport start drags of the pressed node for
 * the designer's bands.
 */
#include "editor/sidepanel/ObjectLibraryPage.h"

#include "common/controls/zcToolbar.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/utility/UtilityDialogs.h"
#include "common/xml/Xml.h"
#include "editor/session/EditorSession.h"
#include "editor/session/ReportWindowInterface.h"
#include "editor/document/ReportDocument.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/foundation/UiTexts.h"
#include "editor/sidepanel/ObjectLibraryDocument.h"
#include "editor/interaction/SidePanelDrag.h"

#include <QIcon>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSet>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace sidepanel {

namespace {

// The name of a new collection, in the user's language; a folder needs a
// name even before the language texts are loaded.
QString newFolderName()
{
    const QString name = foundation::ResText(QStringLiteral("idNewCollection"));
    return name.isEmpty() ? QStringLiteral("(New Collection)") : name;
}

// True only for the control types listed. An entry of any other type gets no node: addEntryNode
// refuses it and LoadObjectLibrary stops at it.
bool hasPicture(int controlType)
{
    switch (controlType) {
    case 100: case 101: case 102: case 103: case 105: case 106:
    case 109: case 112: case 114: case 118: case 160: case 161:
        return true;
    default:
        return false;
    }
}

// Adds name to names; false when it was there already.
bool insertNew(QSet<QString>& names, const QString& name)
{
    const qsizetype before = names.size();
    names.insert(name);
    // With names {"A"}, inserting "A" leaves the size at 1 and gives false; inserting "B" makes it
    // 2 and gives true.
    return names.size() != before;
}

// A key the toolbar has no button for is ignored.
void enable(zcToolbar* bar, const char* key, bool enabled)
{
    if (ToolbarButton* button = bar->Buttons().Find(QString::fromLatin1(key)))
        button->SetEnabled(enabled);
}

// Only entries have a parent; folders are top-level items.
bool isEntry(const QTreeWidgetItem* node)
{
    return node && node->parent();
}

// Gives the tip for a node made from a live control: the one property shown for its type, read
// from the control. Any other type gets an empty tip.
QString entryTipOf(const engine::ReportControl& control)
{
    const char* property = nullptr;
    switch (control.controlType()) {
    case 103: property = "Picture"; break;
    case 109: property = "ValueSource"; break;
    case 100: property = "Caption"; break;
    case 114: property = "SourceDocument"; break;
    case 112: property = "SourceObject"; break;
    default: return QString();
    }
    return control.GetProperty(QString::fromLatin1(property)).toString();
}

} // namespace

ObjectLibraryPage::ObjectLibraryPage(QTreeWidget* tree, zcToolbar* toolbar, ObjectLibraryDocument& library,
                                     QObject* parent)
    : QObject(parent)
    , m_tree(tree)
    , m_toolbar(toolbar)
    , m_library(library)
{
    // The designer's bands take drags of this tree.
    interaction::RegisterSidePanelDragSource(tree);
    // Renaming starts only through StartLabelEdit (F2 or a new folder), never from clicks.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Moves then reach the viewport filter even with no button held; DragNodeAt still requires the
    // left button.
    m_tree->setMouseTracking(true);
    // Mouse events arrive at the viewport and key events at the tree, so both are filtered.
    m_tree->viewport()->installEventFilter(this);
    m_tree->installEventFilter(this);
    connect(m_toolbar, &zcToolbar::ButtonClick, this, [this](ToolbarButton* button) { ButtonClick(button->Key()); });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { NodeClick(node); });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node) {
        // m_renaming stops the label revert below from being handled again as a new edit.
        if (m_renaming)
            return;
        // The stored name is the name before the edit; an unchanged text is no rename.
        const QString old = isEntry(node) ? node->data(0, LibraryEntryRole).toString()
                                          : node->data(0, LibraryFolderRole).toString();
        if (node->text(0) == old)
            return;
        // True means AfterLabelEdit refused the name, so the label is put back to the stored one.
        if (AfterLabelEdit(node, node->text(0))) {
            m_renaming = true;
            node->setText(0, old);
            m_renaming = false;
        }
    });
}

// Folder "F" gives "F"; its entry "E" gives "F\E".
QString ObjectLibraryPage::NodeKey(const QTreeWidgetItem* node)
{
    if (!node)
        return QString();
    const QString folder = node->data(0, LibraryFolderRole).toString();
    return isEntry(node) ? folder + QLatin1Char('\\') + node->data(0, LibraryEntryRole).toString() : folder;
}

// Compares stored names, not labels, so a label being edited does not match.
QTreeWidgetItem* ObjectLibraryPage::FindFolderNode(const QString& folder) const
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (m_tree->topLevelItem(i)->data(0, LibraryFolderRole).toString() == folder)
            return m_tree->topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem* ObjectLibraryPage::FindEntryNode(const QString& folder, const QString& entry) const
{
    QTreeWidgetItem* parent = FindFolderNode(folder);
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->data(0, LibraryEntryRole).toString() == entry)
            return parent->child(i);
    return nullptr;
}

QTreeWidgetItem* ObjectLibraryPage::addFolderNode(const QString& name)
{
    // A folder name already in the tree gives null and adds nothing.
    if (FindFolderNode(name))
        return nullptr;
    QTreeWidgetItem* node = makeFolderNode(name);
    showFolderNodes({node});
    return node;
}

// Keys are "SECTION" for folders and "C" followed by the control type for entries. For example,
// type 103 loads ":/structure/C103.svg" on first use and reuses that icon afterwards.
QIcon ObjectLibraryPage::picture(const QString& key)
{
    // Each picture is read once: parsing its drawing again for every node
    // took most of a large library's load.
    auto found = m_pictures.constFind(key);
    if (found == m_pictures.constEnd())
        found = m_pictures.insert(key, QIcon(QStringLiteral(":/structure/%1.svg").arg(key)));
    return *found;
}

QTreeWidgetItem* ObjectLibraryPage::makeFolderNode(const QString& name)
{
    auto* node = new QTreeWidgetItem(QStringList{name});
    // The name is stored apart from the label so that an edited label can be compared with it and
    // reverted.
    node->setData(0, LibraryFolderRole, name);
    node->setIcon(0, picture(QStringLiteral("SECTION")));
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    return node;
}

void ObjectLibraryPage::showFolderNodes(const QList<QTreeWidgetItem*>& nodes)
{
    // Adding and expanding would otherwise fire itemChanged, which would be taken as a rename.
    const QSignalBlocker quiet(m_tree);
    m_tree->addTopLevelItems(nodes);
    for (QTreeWidgetItem* node : nodes)
        node->setExpanded(true);
}

QTreeWidgetItem* ObjectLibraryPage::addEntryNode(QTreeWidgetItem* folder, const QString& name, int controlType,
                                                 const QString& tip)
{
    // Gives null both for a type without a picture and for a name already in the folder; callers
    // then leave the document alone.
    if (!hasPicture(controlType) || FindEntryNode(folder->data(0, LibraryFolderRole).toString(), name))
        return nullptr;
    return makeEntryNode(folder, name, controlType, tip);
}

QTreeWidgetItem* ObjectLibraryPage::makeEntryNode(QTreeWidgetItem* folder, const QString& name, int controlType,
                                                  const QString& tip)
{
    const QString folderName = folder->data(0, LibraryFolderRole).toString();
    // Setting the text, data and flags fires itemChanged; blocking it keeps that from being taken
    // as a rename.
    const QSignalBlocker quiet(m_tree);
    // This constructor appends the node to the folder at once, even while the folder is not yet in
    // the tree during loading.
    auto* node = new QTreeWidgetItem(folder, QStringList{name});
    node->setData(0, LibraryFolderRole, folderName);
    node->setData(0, LibraryEntryRole, name);
    node->setIcon(0, picture(QStringLiteral("C%1").arg(controlType)));
    node->setToolTip(0, tip);
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    return node;
}

bool ObjectLibraryPage::LoadObjectLibrary()
{
    m_loadStopReason.clear();
    if (!m_library.Load()) {
        // A missing library is an empty one; an unreadable one is told.
        m_tree->clear();
        if (m_library.LoadError().isEmpty())
            return true;
        m_loadStopReason = foundation::ResText(QStringLiteral("idLibUnreadable")).arg(m_library.ReadPath(), m_library.LoadError());
        return false;
    }
    // Painting is off while the tree is rebuilt and is turned back on before returning.
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    // The names met so far, of the folders and of the current folder's
    // entries: a lookup in the tree for each new node made loading large
    // libraries take quadratic time.
    // The folders get their entries before they join the tree: each entry
    // added to a shown folder costs the view a walk over its rows.
    QSet<QString> folderNames;
    QList<QTreeWidgetItem*> folderNodes;
    // Loading stops at a duplicate folder, a duplicate entry or an entry type without a picture.
    // The folders made so far are still shown, including the current one with its entries up to
    // the fault, and false is returned.
    bool complete = true;
    for (const pugi::xml_node& folder : m_library.Folders()) {
        const QString folderName = ObjectLibraryDocument::Name(folder);
        if (!insertNew(folderNames, folderName)) {
            m_loadStopReason = foundation::ResText(QStringLiteral("idLibFolderTwice")).arg(folderName);
            complete = false;
            break;
        }
        QTreeWidgetItem* node = makeFolderNode(folderName);
        folderNodes.append(node);
        QSet<QString> entryNames;
        for (const pugi::xml_node& entry : ObjectLibraryDocument::EntriesOf(folder)) {
            bool ok = false;
            // A missing or non-numeric controltype leaves ok false and counts as an unsupported
            // type.
            const int type = xml::attr(entry, "controltype").toInt(&ok);
            const QString name = ObjectLibraryDocument::Name(entry);
            const bool held = ok && hasPicture(type);
            if (!held || !insertNew(entryNames, name)) {
                // The message names the folder and entry and, for an unsupported type, the raw
                // controltype text as well.
                m_loadStopReason = held ? foundation::ResText(QStringLiteral("idLibEntryTwice")).arg(folderName, name)
                                        : foundation::ResText(QStringLiteral("idLibEntryType"))
                                              .arg(folderName, name, xml::attr(entry, "controltype"));
                complete = false;
                break;
            }
            makeEntryNode(node, name, type, ObjectLibraryDocument::EntryTip(entry));
        }
        if (!complete)
            break;
    }
    showFolderNodes(folderNodes);
    m_tree->setUpdatesEnabled(true);
    return complete;
}

void ObjectLibraryPage::ButtonClick(const QString& key)
{
    // Keys are compared in upper case, so "add" and "ADD" run the same command.
    const QString command = key.toUpper();
    if (command == QLatin1String("ADDGRP")) {
        // Nothing happens while the document has no root.
        if (m_library.Root()) {
            const QString name = newFolderName();
            // When a folder with the default name already exists, that folder is selected for
            // renaming and no second one is made.
            QTreeWidgetItem* node = FindFolderNode(name);
            if (!node) {
                node = addFolderNode(name);
                m_library.NewFolder(name);
            }
            m_tree->setCurrentItem(node);
            m_tree->setFocus();
            // StartLabelEdit edits the current item, so setCurrentItem must come first.
            StartLabelEdit();
            m_modified = true;
            NodeClick(node);
        }
    } else if (command == QLatin1String("ADD")) {
        addSelectedControls();
    } else if (command == QLatin1String("DEL")) {
        deleteSelected();
    } else if (command == QLatin1String("SAVE")) {
        save();
    }
    // After every command Save follows m_modified; for example, it turns off after a successful
    // save.
    updateSave();
}

void ObjectLibraryPage::addSelectedControls()
{
    QTreeWidgetItem* node = m_tree->currentItem();
    ReportWindowInterface* window = m_session ? m_session->ActiveWindow() : nullptr;
    const QString folderName = node ? node->data(0, LibraryFolderRole).toString() : QString();
    // Controls are added only when the current node is a folder found in the document; with an
    // entry or no node selected, nothing is added.
    pugi::xml_node folder = node && !isEntry(node) ? m_library.Folder(folderName) : pugi::xml_node();
    engine::Report* report = window ? window->Document().Report() : nullptr;
    if (folder && report) {
        for (engine::ReportControl* control : window->Document().SelectedControls()) {
            // The tree node is made first. A control whose type has no picture, or whose name is
            // already in the folder, is skipped and the document is left unchanged.
            if (!addEntryNode(node, control->name(), control->controlType(), entryTipOf(*control)))
                continue;
            ObjectLibraryDocument::NewEntry(folder, *control);
            m_modified = true;
        }
    }
    m_tree->setFocus();
}

void ObjectLibraryPage::deleteSelected()
{
    QTreeWidgetItem* node = m_tree->currentItem();
    if (!node)
        return;
    const QString folder = node->data(0, LibraryFolderRole).toString();
    // The element is found by the node's stored names. The node is deleted only when Remove
    // succeeds, and deleting a folder's item deletes its entry items with it.
    const pugi::xml_node element = isEntry(node) ? m_library.Entry(folder, node->data(0, LibraryEntryRole).toString())
                                                 : m_library.Folder(folder);
    if (element && ObjectLibraryDocument::Remove(element)) {
        delete node;
        m_modified = true;
    }
    m_tree->setFocus();
}

void ObjectLibraryPage::save()
{
    QString error;
    // After a failed save m_modified stays set, so Save stays enabled and the error is shown.
    if (m_library.Save(&error))
        m_modified = false;
    else
        UtilityGlobal::ShowMessageBox(error, UtilityGlobal::mbCritical, foundation::ProgramFileDescription());
    m_tree->setFocus();
}

void ObjectLibraryPage::updateSave()
{
    enable(m_toolbar, "SAVE", m_modified);
    m_toolbar->Relayout();
}

// ADD is enabled for folders only, DEL for any node, and Save only when there is a folder and
// unsaved changes. A null node (a click on empty space) disables ADD and DEL.
void ObjectLibraryPage::NodeClick(QTreeWidgetItem* node)
{
    enable(m_toolbar, "ADD", node && !isEntry(node));
    enable(m_toolbar, "DEL", node != nullptr);
    enable(m_toolbar, "SAVE", m_tree->topLevelItemCount() > 0 && m_modified);
    m_toolbar->Relayout();
}

void ObjectLibraryPage::StartLabelEdit()
{
    if (QTreeWidgetItem* node = m_tree->currentItem())
        m_tree->editItem(node);
}

bool ObjectLibraryPage::AfterLabelEdit(QTreeWidgetItem* node, const QString& newName)
{
    // True means the name is refused and the caller restores the label.
    if (!node)
        return true;
    const QString folder = node->data(0, LibraryFolderRole).toString();
    const bool entry = isEntry(node);
    // Entry names must be unique within their folder, folder names across the tree. The node
    // itself never matches here, because its stored name still differs from newName.
    const bool taken = entry ? FindEntryNode(folder, newName) != nullptr : FindFolderNode(newName) != nullptr;
    if (taken) {
        UtilityGlobal::ShowMessageBox(foundation::ResText(entry ? QStringLiteral("idObjNotUnique")
                                                             : QStringLiteral("idGrpNotUnique")),
                                      UtilityGlobal::mbInformation, foundation::ProgramFileDescription());
        return true;
    }
    // Keeps setText below from firing itemChanged again.
    const QSignalBlocker quiet(m_tree);
    if (entry) {
        // The element is looked up by the old stored name, so this must run before setData
        // replaces it.
        ObjectLibraryDocument::Rename(m_library.Entry(folder, node->data(0, LibraryEntryRole).toString()), newName);
        node->setData(0, LibraryEntryRole, newName);
    } else {
        ObjectLibraryDocument::Rename(m_library.Folder(folder), newName);
        // The entries keep their folder's name: the drop and "DEL" find
        // them by it.
        node->setData(0, LibraryFolderRole, newName);
        for (int i = 0; i < node->childCount(); ++i)
            node->child(i)->setData(0, LibraryFolderRole, newName);
    }
    node->setText(0, newName);
    return false;
}

QMimeData* ObjectLibraryPage::DragData(QTreeWidgetItem* node)
{
    // A node already removed from its tree gives no drag data.
    if (!node || !node->treeWidget())
        return nullptr;
    // The drop reads the dragged node as the tree's current one.
    node->treeWidget()->setCurrentItem(node);
    return interaction::SidePanelDragData(node->treeWidget());
}

void ObjectLibraryPage::MousePress(const QPoint& pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (button != Qt::LeftButton || modifiers != Qt::NoModifier)
        return;
    // The press point is kept only when it lies on a node; (-1, -1) means no drag can start.
    m_dragStart = m_tree->itemAt(pos) ? pos : QPoint(-1, -1);
}

QTreeWidgetItem* ObjectLibraryPage::DragNodeAt(const QPoint& pos, Qt::MouseButtons buttons,
                                               Qt::KeyboardModifiers modifiers) const
{
    // For example, after a press at (10, 20), a move to (10, 20) gives null and a move to (10, 21)
    // gives the node at (10, 20).
    if (buttons != Qt::LeftButton || modifiers != Qt::NoModifier || m_dragStart == QPoint(-1, -1) ||
        pos == m_dragStart)
        return nullptr;
    // The entry pressed is the one dragged, whatever row the pointer has
    // reached by the first move that starts the drag.
    return m_tree->itemAt(m_dragStart);
}

bool ObjectLibraryPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // F2 with no modifier renames the current node, and the key is consumed.
        if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier && m_tree->currentItem()) {
            StartLabelEdit();
            return true;
        }
    } else if (watched == m_tree->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            MousePress(mouse->position().toPoint(), mouse->button(), mouse->modifiers());
            // A press on empty space disables the node buttons through NodeClick(nullptr).
            if (!m_tree->itemAt(mouse->position().toPoint()))
                NodeClick(nullptr);
        } else if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint pos = mouse->position().toPoint();
            if (QTreeWidgetItem* node = DragNodeAt(pos, mouse->buttons(), mouse->modifiers())) {
                m_tree->setCurrentItem(node);
                // Resetting the start means one press starts only one drag; the move is consumed
                // and not passed on to the tree.
                m_dragStart = QPoint(-1, -1);
                interaction::StartSidePanelDrag(m_tree);
                return true;
            }
        }
    }
    // All other events reach the tree as usual.
    return QObject::eventFilter(watched, event);
}

} // namespace sidepanel
