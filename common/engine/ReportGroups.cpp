// Report members of the bands: the fixed bands every report has, and the
// group levels (header band i with footer band 24 - i) that are added,
// removed and moved together with their controls.

#include "common/engine/EngineTypes.h"
#include "common/engine/PropertyBag.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"

#include <algorithm>

namespace engine {

// Returns the band at `index`, creating and storing it on first use; an index outside 0 to
// SectionCount - 1 gives null and creates nothing.
ReportSection* Report::ensureSection(int index)
{
    if (index < 0 || index >= SectionCount)
        return nullptr;
    if (ReportSection* existing = m_sections->Item(index))
        return existing;
    auto* section = new ReportSection(this, index);
    m_sections->put(index, section);
    return section;
}

void Report::createFixedSections()
{
    // Bands that already exist are kept, since ensureSection returns them as they are.
    for (int i = 0; i < SectionCount; ++i) {
        if (isFixedSection(i))
            ensureSection(i);
    }
}

int Report::controlCountIn(int sectionType) const
{
    return int(std::count_if(m_controls->begin(), m_controls->end(),
                             [sectionType](const ReportControl* c) { return c->sectionType() == sectionType; }));
}

void Report::dropSection(int index)
{
    // Walks from the back so that removeAt does not shift the controls still to be visited; each
    // control of the band is deleted here.
    for (int i = m_controls->Count() - 1; i >= 0; --i) {
        ReportControl* control = m_controls->Item(i);
        if (control->sectionType() == index) {
            m_controls->removeAt(i);
            delete control;
        }
    }
    delete m_sections->take(index);
    Q_EMIT SectionDropped(index);
}

int Report::GroupLevelCount() const
{
    int count = 0;
    // Group levels fill header bands from SectionFirstGroupHeader on without gaps: the count stops
    // at the first missing header, so headers at first and first + 1 with first + 2 missing count
    // 2.
    while (count < MaxGroupLevels && m_sections->Item(SectionFirstGroupHeader + count))
        ++count;
    return count;
}

// Moves the group level whose header is band `fromHeader` (with its footer
// and their controls) to the free header band `toHeader`.
void Report::shiftGroupLevel(int fromHeader, int toHeader)
{
    const int fromFooter = partnerSection(fromHeader);
    const int toFooter = partnerSection(toHeader);
    // Header and footer move as one pair each, and every control of a moved band is given the new
    // band number, so controls follow their band.
    for (const auto& [from, to] : {std::pair{fromHeader, toHeader}, std::pair{fromFooter, toFooter}}) {
        if (ReportSection* section = m_sections->take(from)) {
            section->m_index = to;
            m_sections->put(to, section);
        }
        for (ReportControl* control : *m_controls) {
            if (control->m_section == from)
                control->m_section = to;
        }
    }
}

ReportSection* Report::AddGroup(int level, const QString& expression)
{
    const int count = GroupLevelCount();
    // A new level may go at any existing header (inserted before it) or at the first free header
    // (appended): with two levels from F, bands F to F + 2 are accepted.
    if (level < SectionFirstGroupHeader || level > SectionFirstGroupHeader + count || count >= MaxGroupLevels) {
        raiseError(errGroupRefused, tr("A group level cannot be added at band %1.").arg(level));
        return nullptr;
    }
    // Levels move down one band from the last upward, so each one moves into a band freed just
    // before.
    for (int header = SectionFirstGroupHeader + count - 1; header >= level; --header)
        shiftGroupLevel(header, header + 1);
    ReportSection* header = ensureSection(level);
    ReportSection* footer = ensureSection(partnerSection(level));
    for (ReportSection* section : {header, footer}) {
        // Header and footer both get the group's expression and are marked as a group.
        section->m_props.write(ObjectKind::Section, QStringLiteral("ValueSource"), expression);
        section->m_props.write(ObjectKind::Section, QStringLiteral("IsGroup"), true);
    }
    markChanged();
    return header;
}

bool Report::RemoveGroup(int level)
{
    const int count = GroupLevelCount();
    // Only an existing level is removed; any other band gives false with no error raised.
    if (level < SectionFirstGroupHeader || level >= SectionFirstGroupHeader + count)
        return false;
    dropSection(level);
    dropSection(partnerSection(level));
    // The levels after the removed one move up one band in ascending order, each into the band
    // just freed, so the headers stay without gaps.
    for (int header = level + 1; header < SectionFirstGroupHeader + count; ++header)
        shiftGroupLevel(header, header - 1);
    markChanged();
    return true;
}

bool Report::MoveGroup(int level, bool up)
{
    const int count = GroupLevelCount();
    // `up` swaps with the level before, else with the one after; both must exist, so the first
    // level cannot move up nor the last down.
    const int other = up ? level - 1 : level + 1;
    const int last = SectionFirstGroupHeader + count - 1;
    if (level < SectionFirstGroupHeader || level > last || other < SectionFirstGroupHeader || other > last)
        return false;
    // Both bands of a pair are taken out before either is put back, and one pass over the controls
    // swaps their band numbers, so neither band's controls are lost to the other.
    for (const auto& [a, b] : {std::pair{level, other}, std::pair{partnerSection(level), partnerSection(other)}}) {
        ReportSection* sa = m_sections->take(a);
        ReportSection* sb = m_sections->take(b);
        if (sa) {
            sa->m_index = b;
            m_sections->put(b, sa);
        }
        if (sb) {
            sb->m_index = a;
            m_sections->put(a, sb);
        }
        for (ReportControl* control : *m_controls) {
            if (control->m_section == a)
                control->m_section = b;
            else if (control->m_section == b)
                control->m_section = a;
        }
    }
    markChanged();
    return true;
}

} // namespace engine
