/*
 * Extends the designer fixture with drag and drop. Drops activates the window, finds the widget
 * that accepts drops at a window point and sends it enter, move, drop and leave events built
 * directly. PanelDrops adds a field list and a library list registered as side-panel drag sources
 * whose mime data tests can drop. The member before keeps the highest design index at
 * construction, so made and madeAll count only controls created afterwards.
 */
#pragma once
// Drops on an offscreen designer window as the window system delivers them,
// and drags out of the side panel's field and library lists.

#include "DesignerFixture.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "editor/interaction/ObjectLibrary.h"
#include "editor/interaction/SidePanelDrag.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

// The default answer, not accepted with IgnoreAction, is also what send returns when no widget
// takes drops.
struct DragAnswer {
    bool accepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

struct Drops : DesignerFixture {
    Drops()
    {
        // The result of the wait is ignored; construction goes on even if the window never becomes
        // active.
        editor->activateWindow();
        (void)QTest::qWaitForWindowActive(editor);
    }
    // Sends one drag event to the widget that takes drops at window point
    // p, as the window system delivers it.
    DragAnswer send(QEvent::Type type, QPoint p, const QMimeData* data, Qt::KeyboardModifiers modifiers = {})
    {
        // Climbs from the deepest child at p to the first ancestor that accepts drops; a point on
        // no child yields null.
        QWidget* target = editor->childAt(p);
        while (target && !target->acceptDrops())
            target = target->parentWidget();
        if (!target)
            return {};
        // Drag events carry positions local to the receiving widget.
        const QPoint local = target->mapFrom(editor, p);
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        std::unique_ptr<QDropEvent> event;
        // Copy and move are always offered; any type other than enter or move is built as a plain
        // drop.
        if (type == QEvent::DragEnter)
            event = std::make_unique<QDragEnterEvent>(local, actions, data, Qt::LeftButton, modifiers);
        else if (type == QEvent::DragMove)
            event = std::make_unique<QDragMoveEvent>(local, actions, data, Qt::LeftButton, modifiers);
        else
            event = std::make_unique<QDropEvent>(QPointF(local), actions, data, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(target, event.get());
        // The action is reported only when the event was accepted.
        return {event->isAccepted(), event->isAccepted() ? event->dropAction() : Qt::IgnoreAction};
    }
    // The drag leaves the widget that takes drops at window point p.
    void leave(QPoint p)
    {
        QWidget* target = editor->childAt(p);
        while (target && !target->acceptDrops())
            target = target->parentWidget();
        // The leave event is sent only when a widget taking drops lies at p.
        QDragLeaveEvent event;
        if (target)
            QCoreApplication::sendEvent(target, &event);
    }
    DragAnswer over(QPoint p, const QMimeData* data, Qt::KeyboardModifiers modifiers = {})
    {
        send(QEvent::DragEnter, p, data, modifiers);
        // The enter answer is discarded; only the move's answer is returned.
        return send(QEvent::DragMove, p, data, modifiers);
    }
    DragAnswer drop(QPoint p, const QMimeData* data, Qt::KeyboardModifiers modifiers = {})
    {
        // A drop is always preceded by an enter and a move at the same point, as the window system
        // delivers it.
        over(p, data, modifiers);
        return send(QEvent::Drop, p, data, modifiers);
    }
    // The design index of the control made last (0: none made).
    int made() const { return editor->TablCtlUBound() > before ? editor->TablCtlUBound() : 0; }
    // Initialised after the base constructor has opened the editor; with no controls yet it is 0,
    // so one added control makes made return 1.
    int before = editor->TablCtlUBound();
    int prop(int index, const char* name) { return engineControl(index)->GetProperty(name).toInt(); }
    engine::ReportSection* section(int band) { return editor->Document().Report()->Sections()->Item(band); }
    int controlCount() const { return editor->ControlCount(); }
};

struct PanelDrops : Drops {
    QTreeWidget fields;
    QTreeWidget library;
    PanelDrops()
    {
        // Extended selection lets a test select several fields for one drag.
        fields.setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (QTreeWidget* list : {&fields, &library})
            interaction::RegisterSidePanelDragSource(list);
        host.fieldList = &fields;
        host.objectList = &library;
    }
    std::unique_ptr<QMimeData> from(QWidget* source)
    {
        return std::unique_ptr<QMimeData>(interaction::SidePanelDragData(source));
    }
    // Loads the library and selects the node of folder (and entry).
    void useLibrary(const QByteArray& xml)
    {
        // The tree is rebuilt from the parsed library: one top-level node per folder carrying the
        // folder role, and one child per entry carrying both the folder and entry roles.
        host.library = interaction::ObjectLibrary::Parse(xml);
        library.clear();
        for (const auto& folder : host.library.Folders()) {
            auto* node = new QTreeWidgetItem(&library, {folder.name});
            node->setData(0, interaction::LibraryFolderRole, folder.name);
            for (const auto& entry : folder.entries) {
                auto* child = new QTreeWidgetItem(node, {entry.name});
                child->setData(0, interaction::LibraryFolderRole, folder.name);
                child->setData(0, interaction::LibraryEntryRole, entry.name);
            }
        }
    }
    void choose(const QString& folder, const QString& entry = QString())
    {
        for (int i = 0; i < library.topLevelItemCount(); ++i) {
            QTreeWidgetItem* node = library.topLevelItem(i);
            if (node->text(0) != folder)
                continue;
            // A null entry selects the folder node itself; matching is by display text and the
            // first match wins.
            if (entry.isNull()) {
                library.setCurrentItem(node);
                return;
            }
            for (int j = 0; j < node->childCount(); ++j)
                if (node->child(j)->text(0) == entry) {
                    library.setCurrentItem(node->child(j));
                    return;
                }
        }
        // Reached only when no node matched; FAIL records a fatal failure and returns from this
        // function.
        FAIL() << "no node " << folder.toStdString();
    }
    QList<int> madeAll() const
    {
        QList<int> all;
        // Skips empty slots, so deleted controls made after construction are left out.
        for (int i = before + 1; i <= editor->TablCtlUBound(); ++i)
            if (editor->TablCtl(i))
                all << i;
        return all;
    }
    QString name(int index) { return engineControl(index)->GetProperty("Name").toString(); }
};
