/*
 * Keeps a document's selected controls as an ordered name list plus a hash from each case-folded
 * name to its place in that list, so that asking whether a name is selected is one hash lookup. A
 * name that leaves is nulled in the list and counted as a gap. Gaps are squeezed out later, by
 * Controls() or by drop once there are many, and the hash places are remapped to match. Selecting
 * asks the document for the highlight, and each real change takes a fresh process-wide revision
 * and sends ControlSelectionChanged before Changed. Renames and removals reported by the document
 * keep the list, the hash and the reference in step.
 */
#include "editor/document/ReportSelection.h"

#include "editor/document/ReportDocument.h"

#include <atomic>
#include <vector>

namespace {

// Used for the reference, which is kept exactly as given and never folded, so that it matches
// regardless of case.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A name as the selection keeps it: plain ASCII folds to its lower case
// without the Unicode tables (selecting all of thousands folds as many).
QString foldedSelectionName(const QString& name)
{
    const qsizetype size = name.size();
    const char16_t* in = reinterpret_cast<const char16_t*>(name.utf16());
    QString folded(size, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(folded.data());
    for (qsizetype i = 0; i < size; ++i) {
        // Any code unit at or above 0x80 drops the half-built copy and folds the whole name with
        // the Unicode tables; "Label1" stays in the loop and comes out as "label1".
        if (in[i] >= 0x80)
            return name.toCaseFolded();
        out[i] = in[i] >= u'A' && in[i] <= u'Z' ? char16_t(in[i] + (u'a' - u'A')) : in[i];
    }
    return folded;
}

quint64 nextRevision()
{
    // One counter shared by every selection; the pre-increment from 0 makes the first revision 1.
    static std::atomic<quint64> last{0};
    return ++last;
}

} // namespace

// A fresh revision here is why no two selections ever share one.
ReportSelection::ReportSelection(ReportDocument& document)
    : m_document(document)
    , m_revision(nextRevision())
{
}

void ReportSelection::revise()
{
    m_revision = nextRevision();
}

const QStringList& ReportSelection::Controls() const
{
    // Gaps are closed first, so the caller never sees a null entry.
    closeGaps();
    return m_controls;
}

void ReportSelection::closeGaps() const
{
    // Without gaps, the list places and the hash places already agree.
    if (m_gaps == 0)
        return;
    // Each name's new place is the count of names before it.
    std::vector<qsizetype> place(size_t(m_controls.size()));
    // Example: with ["a", null, "c"], place becomes [0,1,1]; "c" moves to index 1, the list
    // shrinks to 2, and its hash place 2 becomes 1.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < m_controls.size(); ++i) {
        place[size_t(i)] = kept;
        if (!m_controls[i].isNull())
            m_controls[kept++].swap(m_controls[i]);
    }
    m_controls.resize(kept);
    // Each hash value names a live entry, and place maps it to that entry's compacted index.
    for (qsizetype& at : m_folded)
        at = place[size_t(at)];
    m_gaps = 0;
}

bool ReportSelection::drop(const QString& name)
{
    // The folded lookup lets "LABEL1" drop the entry that "Label1" made.
    const auto it = m_folded.constFind(foldedSelectionName(name));
    if (it == m_folded.constEnd())
        return false;
    // The entry is nulled rather than removed, so the places of later names stored in the hash
    // stay valid.
    m_controls[*it] = QString();
    m_folded.erase(it);
    ++m_gaps;
    // Gaps are closed when they outnumber the names, so that selecting and
    // deselecting without a look at the list keeps it small.
    if (m_gaps > 64 && m_gaps > m_folded.size())
        closeGaps();
    return true;
}

bool ReportSelection::Contains(const QString& name) const
{
    // With nothing selected, the name is not folded at all.
    if (m_folded.isEmpty())
        return false;
    const qsizetype size = name.size();
    const QChar* in = name.constData();
    // This uses the same ASCII test and lowering as foldedSelectionName, so both give the same key
    // for any name.
    for (qsizetype i = 0; i < size; ++i)
        if (in[i].unicode() >= 0x80)
            return m_folded.contains(name.toCaseFolded());
    // Plain ASCII folds to its lower case, into the reused probe.
    m_probe.resize(size);
    // m_probe is mutable, so this const query can reuse its buffer.
    QChar* out = m_probe.data();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i].unicode();
        out[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c);
    }
    return m_folded.contains(m_probe);
}

void ReportSelection::SelectControl(const QString& name, bool selected)
{
    // An empty name is ignored entirely, without any highlight.
    if (name.isEmpty())
        return;
    // The highlight is asked for even when membership does not change.
    m_document.HighlightControl(name, selected);
    const bool held = Contains(name);
    // If the name is already in the wanted state, there is no revision and no signal.
    if (held == selected)
        return;
    if (selected) {
        // The new place is the list size, gaps included, because nulls stay in the list until they
        // are closed.
        m_folded.insert(foldedSelectionName(name), m_controls.size());
        m_controls.append(name);
    } else {
        drop(name);
        // Deselecting the reference control also clears the reference.
        if (sameName(m_reference, name))
            m_reference.clear();
    }
    // The revision changes before the signals, so listeners that read Revision see the new value.
    revise();
    Q_EMIT ControlSelectionChanged(name, selected);
    Q_EMIT Changed();
}

void ReportSelection::SelectBand(int band, bool selected)
{
    m_document.HighlightSection(band, selected);
    // Example: with band 3 held, (3,false) gives -1, (5,false) keeps 3, and (5,true) gives 5.
    const int now = selected ? band : (m_band == band ? -1 : m_band);
    if (now == m_band)
        return;
    m_band = now;
    Q_EMIT Changed();
}

void ReportSelection::SetReference(const QString& name)
{
    // This is an exact, case-sensitive comparison, unlike sameName.
    if (m_reference == name)
        return;
    m_reference = name;
    Q_EMIT Changed();
}

void ReportSelection::ControlRenamed(const QString& oldName, const QString& newName)
{
    // The controls that ask by name ask again.
    revise();
    bool changed = false;
    if (const auto it = m_folded.constFind(foldedSelectionName(oldName)); it != m_folded.constEnd()) {
        const qsizetype place = *it;
        m_folded.erase(it);
        if (m_folded.contains(foldedSelectionName(newName))) { // held already: once is enough
            m_controls[place] = QString();
            ++m_gaps;
        } else {
            // The new name takes the old name's place, so the order of joining is kept.
            m_controls[place] = newName;
            m_folded.insert(foldedSelectionName(newName), place);
        }
        changed = true;
    }
    // This is checked separately, since a control can be the reference without being selected.
    if (sameName(m_reference, oldName)) {
        m_reference = newName;
        changed = true;
    }
    if (changed)
        Q_EMIT Changed();
}

void ReportSelection::ControlRemoved(const QString& name)
{
    // False when the name was not selected; then there is no revision and no
    // ControlSelectionChanged.
    const bool left = drop(name);
    if (left)
        revise();
    const bool reference = sameName(m_reference, name);
    if (reference)
        m_reference.clear();
    // Sent only for a selected control, and before Changed.
    if (left)
        Q_EMIT ControlSelectionChanged(name, false);
    if (reference || left)
        Q_EMIT Changed();
}
