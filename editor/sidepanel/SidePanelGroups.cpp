// The groups list of the side panel: one item per grouping level, keyed "G"
// and the group header's band, showing the group's value source and its
// sort direction; selecting an item by key also selects the band. The
// toolbar's buttons follow the list.

#include "editor/sidepanel/SidePanel.h"

#include "common/controls/zcToolbar.h"
#include "common/engine/EngineTypes.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>

namespace {

constexpr int KeyRole = Qt::UserRole;
constexpr int IconRole = Qt::UserRole + 1;

QIcon sortIcon(const QString& icon)
{
    return QApplication::style()->standardIcon(icon == QLatin1String("DESC") ? QStyle::SP_ArrowDown
                                                                            : QStyle::SP_ArrowUp);
}

void setIcon(QTreeWidgetItem* item, const QString& icon)
{
    item->setData(0, IconRole, icon);
    item->setIcon(0, sortIcon(icon));
}

// "G" and a band number; a footer's number names its header. -1 otherwise.
int headerBandOfKey(const QString& key)
{
    if (!key.startsWith(QLatin1Char('G'), Qt::CaseInsensitive))
        return -1;
    bool ok = false;
    int band = key.mid(1).toInt(&ok);
    if (!ok)
        return -1;
    return engine::isGroupSection(band) ? engine::groupHeaderOf(band) : -1;
}

void enableButton(zcToolbar* bar, const QString& key, bool enabled)
{
    if (ToolbarButton* button = bar->Buttons().Find(key))
        button->SetEnabled(enabled);
}

} // namespace

QTreeWidgetItem* SidePanel::AddGroupItem(int headerBand, const QString& text, bool descending)
{
    auto* item = new QTreeWidgetItem(m_lvwGroups, QStringList{text});
    item->setData(0, KeyRole, QStringLiteral("G%1").arg(headerBand));
    setIcon(item, descending ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    return item;
}

QString SidePanel::GroupItemKey(const QTreeWidgetItem* item)
{
    return item ? item->data(0, KeyRole).toString() : QString();
}

QString SidePanel::GroupItemIcon(const QTreeWidgetItem* item)
{
    return item ? item->data(0, IconRole).toString() : QString();
}

bool SidePanel::SelectGroupByKey(const QString& key)
{
    const int band = headerBandOfKey(key);
    const QString wanted = QStringLiteral("G%1").arg(band);
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; band >= 0 && i < m_lvwGroups->topLevelItemCount(); ++i) {
        if (GroupItemKey(m_lvwGroups->topLevelItem(i)) == wanted) {
            found = m_lvwGroups->topLevelItem(i);
            break;
        }
    }
    // A key that names no item leaves no item selected.
    m_lvwGroups->clearSelection();
    m_lvwGroups->setCurrentItem(found);
    if (found)
        found->setSelected(true);
    if (band >= 0 && m_selectGroupBand)
        m_selectGroupBand(band);
    return found != nullptr;
}

void SidePanel::SetSelectedGroupText(const QString& text)
{
    if (QTreeWidgetItem* item = m_lvwGroups->currentItem(); item && item->isSelected())
        item->setText(0, text);
}

void SidePanel::SetSelectedGroupIcon(const QString& icon)
{
    if (QTreeWidgetItem* item = m_lvwGroups->currentItem(); item && item->isSelected())
        setIcon(item, icon);
}

void SidePanel::ShowGroupLevels(const QList<GroupLevel>& levels)
{
    m_lvwGroups->clear();
    for (const GroupLevel& level : levels)
        AddGroupItem(level.HeaderBand, level.ValueSource, level.Descending);
}

void SidePanel::ShowGroupSelection(const std::optional<QString>& key, bool reportWindow)
{
    if (key) {
        const QSignalBlocker quiet(m_lvwGroups);
        m_lvwGroups->clearSelection();
        for (int i = 0; i < m_lvwGroups->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = m_lvwGroups->topLevelItem(i);
            if (!key->isEmpty() && GroupItemKey(item) == *key) {
                m_lvwGroups->setCurrentItem(item);
                item->setSelected(true);
            }
        }
    }
    const bool selected = !m_lvwGroups->selectedItems().isEmpty();
    enableButton(m_tlbGroups, QStringLiteral("ADD"),
                 reportWindow && m_lvwGroups->topLevelItemCount() < engine::MaxGroupLevels);
    enableButton(m_tlbGroups, QStringLiteral("REMOVE"), reportWindow && selected);
    m_tlbGroups->Relayout();
}

void SidePanel::UpdateGroupMoveButtons()
{
    const QList<QTreeWidgetItem*> selected = m_lvwGroups->selectedItems();
    // The selected item counted from 1, 0 for none.
    const int position = selected.isEmpty() ? 0 : m_lvwGroups->indexOfTopLevelItem(selected.first()) + 1;
    enableButton(m_tlbGroups, QStringLiteral("MOVEUP"), position > 1);
    enableButton(m_tlbGroups, QStringLiteral("MOVEDOWN"), position > 0 && position < m_lvwGroups->topLevelItemCount());
}
