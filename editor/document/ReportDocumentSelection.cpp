// The selection's mirror in the engine report, and what the mouse gestures
// read of the report or write into it apart from the property doors.

#include "editor/document/ReportDocument.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

void ReportDocument::HighlightControl(const QString& name, bool on)
{
    engine::ReportControl* control = m_report ? m_report->Controls()->Item(name) : nullptr;
    if (!control)
        return;
    // A passing mark the report never saves nor counts as a change: stored
    // as its write stores it, without the look-up by name that a select
    // all pays for each control.
    control->properties().set("highlighted", on);
    // The band's highlight goes off; most often it is off already.
    if (engine::ReportSection* section = m_report->Sections()->Item(control->sectionType())) {
        const QVariant* band = section->properties().find("highlighted");
        if (band && band->toBool())
            section->SetProperty(QStringLiteral("HighLighted"), false, false);
    }
}

void ReportDocument::HighlightSection(int Index, bool on)
{
    if (engine::ReportSection* section = m_report ? m_report->Sections()->Item(Index) : nullptr)
        section->SetProperty(QStringLiteral("HighLighted"), false, on);
}

void ReportDocument::LinkDesignControl(const engine::ReportControl& control, int designIndex)
{
    if (designIndex > 0)
        m_designLinks.insert_or_assign(&control, qint32(designIndex));
    else
        m_designLinks.erase(&control);
}

qint32 ReportDocument::ControlGroup(const QString& name) const
{
    const engine::ReportControl* control = m_report ? m_report->Controls()->Item(name) : nullptr;
    return control ? vb::CLng(control->GetProperty(QStringLiteral("Group"))) : 0;
}

void ReportDocument::SetControlGroup(const QStringList& names, bool ungroup)
{
    if (!m_report)
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportDocument.SetControlGroup"));
    qint16 group = 0;
    if (!ungroup)
        goOn([&] { group = vb::CInt(m_report->GetProperty(QStringLiteral("NewGroup"))); });
    // The group is kept in the file: a change like any other, one step of
    // the history (the caller opens it), asked about first when too large.
    std::vector<engine::ReportControl*> changed;
    for (const QString& name : names)
        if (engine::ReportControl* control = m_report->Controls()->Item(name);
            control && vb::CLng(control->GetProperty(QStringLiteral("Group"))) != group)
            changed.push_back(control);
    if (changed.empty() || !RoomForUndo(qsizetype(changed.size())))
        return;
    const Operation operation(*this);
    for (engine::ReportControl* control : changed)
        goOn([&] { SetControlProperty(control, QStringLiteral("Group"), group); });
}

std::pair<qint32, qint32> ReportDocument::TrackingLimits(int Index) const
{
    if (!m_report)
        return {0, 0};
    const bool spansReport = Index < engine::SectionFirstGroupHeader || Index > engine::SectionLastGroupFooter;
    qint32 width = spansReport ? 0 : vb::CLng(m_report->GetProperty(QStringLiteral("ColumnWidth")));
    // A column width never set (0) leaves the column bands at the report width.
    if (width <= 0)
        width = vb::CLng(m_report->GetProperty(QStringLiteral("ReportWidth")));
    return {width, vb::CLng(m_report->GetProperty(QStringLiteral("ReportHeight")))};
}

bool ReportDocument::MoveControlToSection(const QString& name, int oldBand, int target)
{
    engine::ReportControl* control = m_report ? m_report->Controls()->Item(name) : nullptr;
    if (!control)
        return false;
    control->SetProperty(QStringLiteral("SectionType"), target);
    Q_EMIT ControlMovedToSection(name, target);
    AddUndoCommand(4, name, oldBand, QString(), oldBand, target);
    noteControl(name, QStringLiteral("SectionType"));
    return true;
}

QStringList ReportDocument::drawingOrder() const
{
    QStringList names;
    if (m_report)
        for (const engine::ReportControl* control : *m_report->Controls())
            names << control->name();
    return names;
}

void ReportDocument::ReorderControls(const QStringList& names, bool toFront)
{
    if (!m_report)
        return;
    const Operation operation(*this);
    const QStringList before = drawingOrder();
    // One after the other, as each control's own ZOrder moves it, in one
    // pass: the controls named end up in the order of their last naming,
    // brought forward after all others (the last foremost) or sent back
    // before them (the last rearmost).
    std::vector<engine::ReportControl*> named;
    for (const QString& name : names)
        if (engine::ReportControl* control = m_report->Controls()->Item(name))
            named.push_back(control);
    std::unordered_map<const engine::ReportControl*, size_t> lastNamed;
    for (size_t i = 0; i < named.size(); ++i)
        lastNamed[named[i]] = i;
    std::vector<engine::ReportControl*> moved;
    for (size_t i = 0; i < named.size(); ++i)
        if (lastNamed[named[i]] == i)
            moved.push_back(named[i]);
    std::vector<engine::ReportControl*> order;
    order.reserve(m_report->Controls()->items().size());
    if (!toFront)
        order.assign(moved.rbegin(), moved.rend());
    for (engine::ReportControl* control : m_report->Controls()->items())
        if (!lastNamed.contains(control))
            order.push_back(control);
    if (toFront)
        order.insert(order.end(), moved.begin(), moved.end());
    m_report->ArrangeControls(order);
    // A control moved counts as a change, also one already in its place.
    if (!named.empty())
        m_report->SetChanged(true);
    const QStringList after = drawingOrder();
    if (after == before)
        return;
    AddUndoCommand(UndoDrawingOrder, QString(), -1, QString(), before, after);
    drawingOrderChanged(before);
}

void ReportDocument::drawingOrderChanged(const QStringList& before)
{
    const QStringList after = drawingOrder();
    Q_EMIT DrawingOrderChanged();
    for (qsizetype i = 0; i < after.size(); ++i)
        if (before.value(i) != after.at(i))
            noteControl(after.at(i), QStringLiteral("ZOrder"));
    Q_EMIT PreviewOutdated(true);
}

std::vector<engine::ReportControl*> ReportDocument::SelectedControls() const
{
    std::vector<engine::ReportControl*> selected;
    if (!m_report)
        return selected;
    const engine::ReportControls* controls = m_report->Controls();
    // The link is read once per control: a selection of thousands is sorted.
    std::vector<std::pair<qint32, engine::ReportControl*>> linked;
    std::vector<engine::ReportControl*> unlinked;
    linked.reserve(size_t(m_selection.Count()));
    for (const QString& name : m_selection.Controls()) {
        engine::ReportControl* control = controls ? controls->Item(name) : nullptr;
        if (!control)
            continue;
        if (const qint32 index = DesignLink(*control); index > 0)
            linked.emplace_back(index, control);
        else
            unlinked.push_back(control);
    }
    // A selection made in the order the window shows the controls (Select
    // All, a rubber band) is in that order already.
    const auto byIndex = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(linked.begin(), linked.end(), byIndex))
        std::stable_sort(linked.begin(), linked.end(), byIndex);
    selected.reserve(linked.size() + unlinked.size());
    for (const auto& entry : linked)
        selected.push_back(entry.second);
    selected.insert(selected.end(), unlinked.begin(), unlinked.end());
    return selected;
}

engine::ReportControl* ReportDocument::FirstSelectedControl() const
{
    if (!m_report)
        return nullptr;
    const engine::ReportControls* controls = m_report->Controls();
    engine::ReportControl* first = nullptr;
    qint32 firstIndex = 0;
    for (const QString& name : m_selection.Controls()) {
        engine::ReportControl* control = controls ? controls->Item(name) : nullptr;
        if (!control)
            continue;
        const qint32 index = DesignLink(*control);
        // A linked control comes before every unlinked one, the lowest
        // link first; of the unlinked ones the first that joined.
        if (!first || (index > 0 && (firstIndex <= 0 || index < firstIndex))) {
            first = control;
            firstIndex = index;
        }
    }
    return first;
}

qint32 ReportDocument::SelectedControlType() const
{
    qint32 type = 0;
    for (const engine::ReportControl* control : SelectedControls()) {
        if (type == 0)
            type = control->controlType();
        else if (control->controlType() != type)
            return -1;
    }
    return type;
}

int ReportDocument::SelectedBand() const
{
    const int band = m_selection.Band();
    return BandShown(band) ? band : -1;
}

bool ReportDocument::BandShown(int band) const
{
    engine::ReportSection* section = band >= 0 && m_report ? m_report->Sections()->Item(band) : nullptr;
    if (!section)
        return false;
    return band == LayoutBand || !engine::isGroupSection(band) || vb::CBool(section->GetProperty(QStringLiteral("IsGroup"), false));
}
