#include "common/engine/ReportCollections.h"

#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"

#include <algorithm>

namespace engine {

ReportControl* ReportControls::Item(const QString& name) const
{
    return m_byName.value(name.toLower(), nullptr);
}

ReportControl* ReportControls::Item(int index) const
{
    return index >= 0 && index < Count() ? m_items[size_t(index)] : nullptr;
}

int ReportControls::indexOf(const ReportControl* control) const
{
    const auto it = std::find(m_items.begin(), m_items.end(), control);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

void ReportControls::append(ReportControl* control)
{
    m_items.push_back(control);
    m_byName.insert(control->name().toLower(), control);
}

void ReportControls::insert(int position, ReportControl* control)
{
    m_items.insert(m_items.begin() + std::clamp(position, 0, Count()), control);
    m_byName.insert(control->name().toLower(), control);
}

void ReportControls::removeAt(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_byName.remove(m_items[size_t(index)]->name().toLower());
    m_items.erase(m_items.begin() + index);
}

void ReportControls::rename(ReportControl* control, const QString& oldName)
{
    m_byName.remove(oldName.toLower());
    m_byName.insert(control->name().toLower(), control);
}

void ReportControls::clear()
{
    m_items.clear();
    m_byName.clear();
}

void ReportControls::assign(std::vector<ReportControl*> items)
{
    clear();
    m_items = std::move(items);
    for (ReportControl* control : m_items)
        m_byName.insert(control->name().toLower(), control);
}

ReportSection* ReportSections::Item(int sectionType) const
{
    return sectionType >= 0 && sectionType < int(m_slots.size()) ? m_slots[size_t(sectionType)] : nullptr;
}

void ReportSections::put(int index, ReportSection* section)
{
    m_slots[size_t(index)] = section;
    reorder();
}

ReportSection* ReportSections::take(int index)
{
    ReportSection* section = Item(index);
    if (section) {
        m_slots[size_t(index)] = nullptr;
        reorder();
    }
    return section;
}

void ReportSections::reorder()
{
    m_order.clear();
    for (ReportSection* section : m_slots) {
        if (section)
            m_order.push_back(section);
    }
}

} // namespace engine
