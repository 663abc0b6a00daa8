// The groups list of the side panel: one item per grouping level, keyed "G"
// and the group header's band, showing the group's value source and its
// sort direction; selecting an item by key also selects the band. The
// toolbar's buttons follow the list.

#include "editor/sidepanel/SidePanel.h"

#include "common/controls/zcToolbar.h"
#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportSection.h"
#include "editor/foundation/UiTexts.h"
#include "common/vb/Variant.h"
#include "editor/document/ReportDocument.h"
#include "editor/properties/SelectionReadings.h"
#include "editor/properties/SelectionModel.h"
#include "editor/properties/TablProperties.h"
#include "editor/session/EditorSession.h"
#include "editor/session/ReportWindowInterface.h"
#include "editor/shell/RuntimeErrorBox.h"
#include "editor/sidepanel/GroupPageHost.h"
#include "editor/sidepanel/StructureModel.h"
#include "common/vb/ResumeNext.h"

#include <QIcon>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

// Each item keeps its key under this role; GroupItemKey reads it back, and a null item gives an
// empty key.
constexpr int KeyRole = Qt::UserRole;
// The icon name is kept separately from the picture, so GroupItemIcon returns the name that was
// set.
constexpr int IconRole = Qt::UserRole + 1;

// The list's small icons "ASC" and "DESC", compiled in beside the
// structure tree's pictures.
QIcon sortIcon(const QString& icon)
{
    // Any name other than "DESC" shows the ascending picture.
    return QIcon(QStringLiteral(":/structure/%1.svg").arg(icon == QLatin1String("DESC") ? icon : QStringLiteral("ASC")));
}

// The given name is stored as it is, even when sortIcon falls back to the ascending picture for
// it.
void setIcon(QTreeWidgetItem* item, const QString& icon)
{
    item->setData(0, IconRole, icon);
    item->setIcon(0, sortIcon(icon));
}

// The band of the other end of a group level: a header's footer and back.
int partnerBand(int band)
{
    // The mapping is its own inverse: 5 gives 19, and 19 gives 5 again.
    return 24 - band;
}

// The band number after the "G" of a key, -1 when it is no number.
int bandOfKey(const QString& key)
{
    // The first character is skipped whatever it is, so "X7" also gives 7; "G" alone or "Gx" gives
    // -1.
    bool ok = false;
    const int band = key.mid(1).toInt(&ok);
    return ok ? band : -1;
}

void enableButton(zcToolbar* bar, const QString& key, bool enabled)
{
    // A key that the toolbar lacks is ignored.
    if (ToolbarButton* button = bar->Buttons().Find(key))
        button->SetEnabled(enabled);
}

} // namespace

QTreeWidgetItem* SidePanel::AddGroupItem(int headerBand, const QString& text, bool descending)
{
    // The item is appended after the existing ones. Its text is the value source as
    // ShownValueSource renders it, and the raw text is not kept on the item.
    auto* item = new QTreeWidgetItem(m_lvwGroups, QStringList{foundation::ShownValueSource(text)});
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
    // Stays null when no item carries the key, and the list is then left with no current item.
    QTreeWidgetItem* found = nullptr;
    // Returns the first top-level item whose stored key equals the wanted one.
    auto itemOfKey = [this](const QString& wanted) -> QTreeWidgetItem* {
        for (int i = 0; i < m_lvwGroups->topLevelItemCount(); ++i)
            if (GroupItemKey(m_lvwGroups->topLevelItem(i)) == wanted)
                return m_lvwGroups->topLevelItem(i);
        return nullptr;
    };
    int band = -1;
    if (key.startsWith(QLatin1Char('G'))) {
        // A band above SectionDetail is taken as a footer and turned into its header, because
        // items are keyed by header bands.
        band = bandOfKey(key);
        if (band > engine::SectionDetail)
            band = partnerBand(band);
        if (band >= 0)
            found = itemOfKey(QStringLiteral("G%1").arg(band));
    } else {
        // A key without the leading "G" must match an item's key exactly; the band then comes from
        // that item.
        found = itemOfKey(key);
        if (found)
            band = bandOfKey(GroupItemKey(found));
    }
    // A key that names no item leaves no item selected.
    m_lvwGroups->clearSelection();
    m_lvwGroups->setCurrentItem(found);
    if (found)
        found->setSelected(true);

    // Without a host or an active report, only the list and the buttons change.
    const bool window = m_groupHost && m_groupHost->ActiveReport();
    if (window && band >= 0) {
        const int selected = m_groupHost->SelectedSection();
        // Controls are deselected even when the band stays selected.
        m_groupHost->DeselectControls();
        // A header or footer of this level that is already selected is kept, so a selected footer
        // is not replaced by its header.
        if (selected != band && partnerBand(selected) != band) {
            m_groupHost->SelectSectionAndShow(band);
            // When selecting the header leaves no section selected (the header is hidden), the
            // footer is selected in its place.
            if (m_groupHost->SelectedSection() == -1)
                m_groupHost->SelectSectionAndShow(partnerBand(band));
        }
    }
    enableButton(m_tlbGroups, QStringLiteral("ADD"), window && m_lvwGroups->topLevelItemCount() < engine::MaxGroupLevels);
    enableButton(m_tlbGroups, QStringLiteral("REMOVE"), window && found);
    // The grid is refreshed only for a real band, which a non-matching plain key does not give.
    if (m_groupHost && m_properties && band >= 0)
        m_properties->RefreshProperties(true, band);
    return found != nullptr;
}

void SidePanel::GroupsButtonClick(const QString& key)
{
    // Commands compare case-insensitively.
    const QString command = key.toUpper();
    const QList<QTreeWidgetItem*> selected = m_lvwGroups->selectedItems();
    // The header band of the first selected item, or -1 when nothing is selected.
    const int level = selected.isEmpty() ? -1 : bandOfKey(GroupItemKey(selected.first()));
    if (command == QLatin1String("MOVEUP") || command == QLatin1String("MOVEDOWN")) {
        // Both stay off until the property model rebuilds the list.
        enableButton(m_tlbGroups, QStringLiteral("MOVEUP"), false);
        enableButton(m_tlbGroups, QStringLiteral("MOVEDOWN"), false);
        // A move goes to the host even without an active report; only ADD and REMOVE check for
        // one.
        if (m_groupHost && level >= 0)
            m_groupHost->MoveGroupLevel(level, command == QLatin1String("MOVEUP"));
        return;
    }
    if (!m_groupHost || !m_groupHost->ActiveReport())
        return;
    if (command == QLatin1String("ADD")) {
        // The host stays busy only around the add, and the list is refilled after it.
        m_groupHost->SetBusy(true);
        commitPropertyEdit();
        // The new header follows the existing ones: with two levels it is SectionFirstGroupHeader
        // + 2. This relies on the existing levels holding consecutive bands.
        const int header = m_lvwGroups->topLevelItemCount() + engine::SectionFirstGroupHeader;
        m_groupHost->AddGroupLevel(header);
        m_groupHost->SetBusy(false);
        fillGroupList(header);
        SelectGroupByKey(QStringLiteral("G%1").arg(header));
    } else if (command == QLatin1String("REMOVE")) {
        if (level < 0)
            return;
        commitPropertyEdit();
        // The level is removed from the report before its item goes, and the list is then rebuilt
        // with no band selected.
        m_groupHost->RemoveGroupLevel(level);
        delete selected.first();
        fillGroupList(-1);
        // Selects the band one below the removed header; if no item carries that key, the list
        // ends with nothing selected.
        SelectGroupByKey(QStringLiteral("G%1").arg(level - 1));
    }
}

void SidePanel::editGroupExpression()
{
    if (!m_properties || !m_dialogs)
        return;
    // The property must be chosen first, because the dialog opens on the property set here.
    m_properties->SetExpressionProperty(QStringLiteral("ValueSource"));
    m_dialogs->PropertyDialogClick();
}

void SidePanel::commitPropertyEdit()
{
    if (m_editing)
        m_editing->CommitPropertyEdit();
}

void SidePanel::fillGroupList(int band)
{
    if (m_properties)
        m_properties->FillGroupList(band);
}

void SidePanel::GroupsDblClick()
{
    if (m_groupHost && !m_lvwGroups->selectedItems().isEmpty())
        editGroupExpression();
}

void SidePanel::SetSelectedGroupText(const QString& text)
{
    if (QTreeWidgetItem* item = m_lvwGroups->currentItem(); item && item->isSelected())
        item->setText(0, foundation::ShownValueSource(text));
}

void SidePanel::SetSelectedGroupIcon(const QString& icon)
{
    if (QTreeWidgetItem* item = m_lvwGroups->currentItem(); item && item->isSelected())
        setIcon(item, icon);
}

void SidePanel::followDocuments()
{
    for (ReportWindowInterface* window : m_session->Windows()) {
        ReportDocument* document = &window->Document();
        // A document already followed is skipped, so its signals are never connected twice.
        if (m_followedDocuments.contains(QPointer<QObject>(document)))
            continue;
        // Entries of destroyed documents have become null and are dropped here.
        m_followedDocuments.removeAll(QPointer<QObject>());
        m_followedDocuments.append(QPointer<QObject>(document));
        connect(document, &ReportDocument::GroupLevelChanged, this, &SidePanel::groupLevelChanged);
        connect(document, &ReportDocument::GroupLevelMoved, this, &SidePanel::groupLevelMoved);
        connect(document, &ReportDocument::Edited, this, [this, document](const ReportChange& change) {
            // Only the document the docked tree was built from, and only changes that alter its
            // rows, mark the tree for rebuilding.
            if (document == m_structureDocument && StructureModel::ChangesRows(change))
                m_structureOwed = true;
        });
    }
}

void SidePanel::groupLevelChanged(int header, const QString& name, const QVariant& value)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetGroupProperty"));
    // Property names compare case-insensitively.
    const QString upper = name.toUpper();
    if (upper == QLatin1String("VALUESOURCE")) {
        // The text goes to the selected item; the header argument is used only in the last branch.
        goOn([&] { SetSelectedGroupText(vb::CStr(value)); });
    } else if (upper == QLatin1String("SORTINGDESC")) {
        bool descending = false;
        // The conversion runs as its own step: if it fails, descending stays false and the
        // ascending picture is shown.
        goOn([&] { descending = vb::CBool(value); });
        goOn([&] { SetSelectedGroupIcon(descending ? QStringLiteral("DESC") : QStringLiteral("ASC")); });
    } else if (upper == QLatin1String("GROUPHEADER") || upper == QLatin1String("GROUPFOOTER") ||
               upper == QLatin1String("ISGROUP")) {
        goOn([&] { SelectGroupByKey(QStringLiteral("G%1").arg(header)); });
    }
}

void SidePanel::groupLevelMoved(int to)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.MoveGroupLevel"));
    goOn([&] { fillGroupList(to); });
    // The moved level stays the one selected: its band in the window and
    // the grid follow it to its new place, or they would go on showing the
    // level that took its old place.
    goOn([&] { SelectGroupByKey(QStringLiteral("G%1").arg(to)); });
    // Focus returns to the list after the move.
    goOn([&] { m_lvwGroups->setFocus(); });
}

void SidePanel::showGroups(ReportWindowInterface* window, int band)
{
    const QString source = QStringLiteral("TablProperties.FillGroupList");
    // The levels are told to the user when they cannot be read or shown;
    // nothing leaves this slot.
    const vb::ResumeNext told(source, [](const vb::Error& error, const QString& from) { shell::ShowRuntimeError(error, from); });
    QList<GroupLevel> levels;
    // When reading fails, levels stays empty, and the next step clears the list.
    told([&] { levels = GroupLevelsOf(window); });
    told([&] { ShowGroupLevels(levels); });
    // The selection and the buttons are a convenience.
    vb::ResumeNext{source}([&] { ShowGroupSelection(GroupKeyOfBand(band), window != nullptr); });
}

void SidePanel::ShowGroupLevels(const QList<GroupLevel>& levels)
{
    m_lvwGroups->clear();
    // Items appear in the order of the given levels.
    for (const GroupLevel& level : levels)
        AddGroupItem(level.HeaderBand, level.ValueSource, level.Descending);
}

void SidePanel::ShowGroupSelection(const std::optional<QString>& key, bool reportWindow)
{
    if (key) {
        // Signals are blocked so that this selection does not act as a user's choice and select a
        // band.
        const QSignalBlocker quiet(m_lvwGroups);
        m_lvwGroups->clearSelection();
        for (int i = 0; i < m_lvwGroups->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = m_lvwGroups->topLevelItem(i);
            // An empty key matches nothing and clears the selection. If several items share the
            // key, the last one becomes current.
            if (!key->isEmpty() && GroupItemKey(item) == *key) {
                m_lvwGroups->setCurrentItem(item);
                item->setSelected(true);
            }
        }
    }
    // Read after any change, so with nullopt the buttons follow the selection that was already
    // there.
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
