#include "editor/document/ReportSelection.h"

#include "editor/document/ReportDocument.h"

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

ReportSelection::ReportSelection(ReportDocument& document)
    : m_document(document)
{
}

bool ReportSelection::Contains(const QString& name) const
{
    if (m_folded.isEmpty())
        return false;
    const qsizetype size = name.size();
    const QChar* in = name.constData();
    for (qsizetype i = 0; i < size; ++i)
        if (in[i].unicode() >= 0x80)
            return m_folded.contains(name.toCaseFolded());
    // Plain ASCII folds to its lower case, into the reused probe.
    m_probe.resize(size);
    QChar* out = m_probe.data();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i].unicode();
        out[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c);
    }
    return m_folded.contains(m_probe);
}

void ReportSelection::SelectControl(const QString& name, bool selected)
{
    if (name.isEmpty())
        return;
    m_document.HighlightControl(name, selected);
    const bool held = Contains(name);
    if (held == selected)
        return;
    if (selected) {
        m_controls.append(name);
        m_folded.insert(name.toCaseFolded());
    } else {
        m_controls.removeIf([&](const QString& n) { return sameName(n, name); });
        m_folded.remove(name.toCaseFolded());
        if (sameName(m_reference, name))
            m_reference.clear();
    }
    Q_EMIT ControlSelectionChanged(name, selected);
    Q_EMIT Changed();
}

void ReportSelection::SelectBand(int band, bool selected)
{
    m_document.HighlightSection(band, selected);
    const int now = selected ? band : (m_band == band ? -1 : m_band);
    if (now == m_band)
        return;
    m_band = now;
    Q_EMIT Changed();
}

void ReportSelection::SetReference(const QString& name)
{
    if (m_reference == name)
        return;
    m_reference = name;
    Q_EMIT Changed();
}

void ReportSelection::ControlRenamed(const QString& oldName, const QString& newName)
{
    bool changed = false;
    for (QString& n : m_controls)
        if (sameName(n, oldName)) {
            n = newName;
            changed = true;
        }
    if (changed) {
        m_folded.remove(oldName.toCaseFolded());
        m_folded.insert(newName.toCaseFolded());
    }
    if (sameName(m_reference, oldName)) {
        m_reference = newName;
        changed = true;
    }
    if (changed)
        Q_EMIT Changed();
}

void ReportSelection::ControlRemoved(const QString& name)
{
    const qsizetype before = m_controls.size();
    m_controls.removeIf([&](const QString& n) { return sameName(n, name); });
    m_folded.remove(name.toCaseFolded());
    const bool reference = sameName(m_reference, name);
    if (reference)
        m_reference.clear();
    if (m_controls.size() != before)
        Q_EMIT ControlSelectionChanged(name, false);
    if (reference || m_controls.size() != before)
        Q_EMIT Changed();
}
