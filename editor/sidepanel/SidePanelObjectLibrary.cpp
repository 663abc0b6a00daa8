// The object library page: the library's folders and entries as a tree,
// and the drags out of the tree and the field list onto the designer.

#include "editor/sidepanel/SidePanel.h"

#include "editor/interaction/SidePanelDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>

#include <optional>

namespace {

// Starts a side-panel drag once the pointer, pressed on an item of a list,
// moved the drag distance.
class DragStarter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* viewport = qobject_cast<QWidget*>(watched);
        auto* list = viewport ? qobject_cast<QTreeWidget*>(viewport->parentWidget()) : nullptr;
        if (!list)
            return false;
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            m_press = mouse->button() == Qt::LeftButton && list->itemAt(mouse->position().toPoint())
                          ? std::optional<QPoint>(mouse->position().toPoint())
                          : std::nullopt;
        } else if (event->type() == QEvent::MouseMove && m_press) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if ((mouse->buttons() & Qt::LeftButton) &&
                (mouse->position().toPoint() - *m_press).manhattanLength() >= QApplication::startDragDistance()) {
                m_press.reset();
                interaction::StartSidePanelDrag(list);
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_press.reset();
        }
        return false;
    }

private:
    std::optional<QPoint> m_press;
};

} // namespace

void SidePanel::LoadObjectLibrary(const QString& fileName)
{
    m_objectLibrary = interaction::ObjectLibrary::Load(fileName);
    m_tvwObjectList->clear();
    for (const interaction::LibraryFolder& folder : m_objectLibrary.Folders()) {
        auto* node = new QTreeWidgetItem(m_tvwObjectList, {folder.name});
        node->setData(0, interaction::LibraryFolderRole, folder.name);
        for (const interaction::LibraryEntry& entry : folder.entries) {
            auto* child = new QTreeWidgetItem(node, {entry.name});
            child->setData(0, interaction::LibraryFolderRole, folder.name);
            child->setData(0, interaction::LibraryEntryRole, entry.name);
        }
    }
    if (!m_dragStarter) {
        m_dragStarter = new DragStarter(this);
        m_lvwFieldList->setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (QTreeWidget* list : {m_tvwObjectList, m_lvwFieldList}) {
            interaction::RegisterSidePanelDragSource(list);
            list->viewport()->installEventFilter(m_dragStarter);
        }
    }
}
