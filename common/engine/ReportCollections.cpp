/*
 * Keeps a report's controls in drawing order beside a hash from lower-cased name to control, and
 * its sections in 26 band slots beside a list of the present ones. Each change to the control list
 * bumps the order stamp. Adding, removing or renaming keeps the hash in step, and each name taken
 * out goes through released() so firstFreeName can offer its number again. Sections are relisted
 * in band order after every put or take.
 */
#include "common/engine/ReportCollections.h"

#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"

#include <algorithm>

namespace engine {

namespace {

// The key a name is looked up by: its lower case. Names are nearly always
// plain ASCII, lowered here without Unicode's tables; a drag of a thousand
// controls looks each up several times.
QString nameKey(const QString& name)
{
    // Any character beyond ASCII sends the whole name to toLower; a name without capitals is
    // returned as it is, and only one with capitals gets a new string, e.g. "Label1" to "label1".
    const auto* chars = reinterpret_cast<const char16_t*>(name.utf16());
    const qsizetype size = name.size();
    bool upper = false;
    for (qsizetype i = 0; i < size; ++i) {
        if (chars[i] >= 0x80)
            return name.toLower();
        upper = upper || (chars[i] >= u'A' && chars[i] <= u'Z');
    }
    if (!upper)
        return name;
    QString key(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    for (qsizetype i = 0; i < size; ++i)
        out[i] = chars[i] >= u'A' && chars[i] <= u'Z' ? char16_t(chars[i] + (u'a' - u'A')) : chars[i];
    return key;
}

} // namespace

ReportControl* ReportControls::Item(const QString& name) const
{
    // The views ask by name for every control a step touches: a name with
    // capitals is lowered into a buffer kept for the next look-up instead
    // of a new string each time.
    const auto* chars = reinterpret_cast<const char16_t*>(name.utf16());
    const qsizetype size = name.size();
    qsizetype firstUpper = -1;
    for (qsizetype i = 0; i < size; ++i) {
        if (chars[i] >= 0x80)
            return m_byName.value(name.toLower(), nullptr);
        if (firstUpper < 0 && chars[i] >= u'A' && chars[i] <= u'Z')
            firstUpper = i;
    }
    if (firstUpper < 0)
        return m_byName.value(name, nullptr);
    // One buffer per thread, so look-ups running on different threads never write the same string.
    thread_local QString probe;
    probe.resize(size);
    char16_t* out = reinterpret_cast<char16_t*>(probe.data());
    for (qsizetype i = 0; i < size; ++i)
        out[i] = chars[i] >= u'A' && chars[i] <= u'Z' ? char16_t(chars[i] + (u'a' - u'A')) : chars[i];
    return m_byName.value(probe, nullptr);
}

ReportControl* ReportControls::Item(int index) const
{
    // Negative or too-large indexes give nullptr.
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
    ++m_orderStamp;
    // QHash::insert replaces an entry with the same key, so of two controls with equal names the
    // hash keeps the later one.
    m_byName.insert(nameKey(control->name()), control);
}

void ReportControls::insert(int position, ReportControl* control)
{
    // The position is clamped: -3 inserts at the front, 99 in a list of five appends.
    m_items.insert(m_items.begin() + std::clamp(position, 0, Count()), control);
    ++m_orderStamp;
    m_byName.insert(nameKey(control->name()), control);
}

void ReportControls::removeAt(int index)
{
    if (index < 0 || index >= Count())
        return;
    const QString key = nameKey(m_items[size_t(index)]->name());
    m_byName.remove(key);
    released(key);
    m_items.erase(m_items.begin() + index);
    ++m_orderStamp;
}

void ReportControls::removeAll(const std::unordered_set<const ReportControl*>& gone)
{
    if (gone.empty())
        return;
    // The stamp moves even when none of the set is in the list.
    ++m_orderStamp;
    std::erase_if(m_items, [&](ReportControl* control) {
        if (!gone.contains(control))
            return false;
        const QString key = nameKey(control->name());
        m_byName.remove(key);
        released(key);
        return true;
    });
}

void ReportControls::rename(ReportControl* control, const QString& oldName)
{
    // The old key goes before the new one is added, so a rename that only changes case ("Label1"
    // to "LABEL1") leaves the control indexed.
    const QString key = nameKey(oldName);
    m_byName.remove(key);
    released(key);
    m_byName.insert(nameKey(control->name()), control);
}

void ReportControls::clear()
{
    m_items.clear();
    ++m_orderStamp;
    m_byName.clear();
    // The numbering goes too, so no freed number outlives the controls it was counted against.
    m_numbering.clear();
}

QString ReportControls::firstFreeName(const QString& prefix) const
{
    const QString key = nameKey(prefix);
    // The first ask for a prefix creates its record; released() only frees numbers of prefixes
    // that have one.
    Numbering& numbering = m_numbering[key];
    auto taken = [&](int n) { return m_byName.contains(key + QString::number(n)); };
    // A number freed below the highest tried first; one taken again since
    // is dropped.
    while (!numbering.freed.empty()) {
        // std::set is ordered, so the smallest freed number is offered first.
        const int n = *numbering.freed.begin();
        if (!taken(n))
            return prefix + QString::number(n);
        numbering.freed.erase(numbering.freed.begin());
    }
    // With "text1".."text3" taken, next climbs from 1 to 4 and "Text4" is returned; next only
    // moves past 4 once that name is actually taken.
    while (taken(numbering.next))
        ++numbering.next;
    return prefix + QString::number(numbering.next);
}

void ReportControls::released(const QString& key)
{
    if (m_numbering.isEmpty())
        return;
    // Only a prefix followed by a number as QString::number writes it
    // ("7", not "07") can be asked for again.
    qsizetype digits = key.size();
    while (digits > 0 && key[digits - 1] >= u'0' && key[digits - 1] <= u'9')
        --digits;
    const qsizetype count = key.size() - digits;
    // Nine digits at most keeps toInt within int. For "text12", digits ends at 4, count is 2,
    // prefix "text", n is 12.
    if (count == 0 || count > 9 || key[digits] == u'0')
        return;
    const auto it = m_numbering.find(key.left(digits));
    if (it == m_numbering.end())
        return;
    const int n = QStringView(key).sliced(digits).toInt();
    // A number at or above next needs no record: the scan from next finds it.
    if (n < it->next)
        it->freed.insert(n);
}

void ReportControls::assign(std::vector<ReportControl*> items)
{
    // The old name index and numbering are dropped before the new list is indexed.
    clear();
    m_items = std::move(items);
    ++m_orderStamp;
    for (ReportControl* control : m_items)
        m_byName.insert(nameKey(control->name()), control);
}

ReportSection* ReportSections::Item(int sectionType) const
{
    return sectionType >= 0 && sectionType < int(m_slots.size()) ? m_slots[size_t(sectionType)] : nullptr;
}

void ReportSections::put(int index, ReportSection* section)
{
    // The index must lie in 0..25; it indexes the array directly.
    m_slots[size_t(index)] = section;
    reorder();
}

ReportSection* ReportSections::take(int index)
{
    // Going through Item makes an out-of-range or empty slot return nullptr without relisting.
    ReportSection* section = Item(index);
    if (section) {
        m_slots[size_t(index)] = nullptr;
        reorder();
    }
    return section;
}

void ReportSections::reorder()
{
    // Rebuilt from the slots, so the list always follows band order.
    m_order.clear();
    for (ReportSection* section : m_slots) {
        if (section)
            m_order.push_back(section);
    }
}

} // namespace engine
