// The replay of undo records against the engine report, through the
// document's own doors; the views follow its signals and bring their
// layout in line at the end.

#include "editor/document/ReportDocument.h"

#include "common/engine/PropertyBag.h"
#include "common/engine/PropertyTable.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/document/DoorSteps.h"

#include <QScopeGuard>

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

constexpr int errControlMissing = 30012;

vb::Error missingControl(const QString& name)
{
    return vb::Error(errControlMissing, QStringLiteral("The report has no control \"%1\".").arg(name),
                     QStringLiteral("RunUndoAction"));
}

} // namespace

void ReportDocument::RunUndoAction(qint32 Action)
{
    const Operation replay(*this);
    // A failure the replay does not end itself (anything but a vb::Error)
    // leaves no places untold for later writes.
    const auto ended = qScopeGuard([this] {
        m_replaying = false;
        m_replayPlaced.clear();
    });
    m_undo.RunUndoAction(Action, *this);
    Q_EMIT UndoStateChanged();
}

void ReportDocument::SetDrawingOrder(const QStringList& names)
{
    placeRecreated();
    if (!m_report)
        return;
    const QStringList before = drawingOrder();
    // A name the report no longer holds takes no place.
    int position = 0;
    for (const QString& name : names)
        if (m_report->PlaceControl(name, position))
            ++position;
    drawingOrderChanged(before);
}

void ReportDocument::BeginReplay()
{
    m_replaying = true;
    Q_EMIT ReplayStarted();
}

void ReportDocument::tellPlaced(const QString& name)
{
    if (m_replaying) {
        m_replayPlaced.append(name);
        return;
    }
    Q_EMIT ControlsGeometryChanged(QStringList{name});
}

void ReportDocument::tellReplayPlaces()
{
    if (std::exchange(m_rebuildPending, false))
        Q_EMIT PreviewRebuildNeeded();
    if (!m_replayPlaced.isEmpty())
        Q_EMIT ControlsGeometryChanged(std::exchange(m_replayPlaced, {}));
}

void ReportDocument::ReplayPropertyChange(const UndoRecord& record, const QVariant& value, bool undo)
{
    // A run of new places is told together; any other record first has the
    // views show the places before it (a rename would leave them a name
    // that is gone).
    const document::GeometrySide* side =
        record.ControlName.isEmpty() ? nullptr : document::geometrySideNamed(record.PropertyName);
    const auto& sides = document::geometrySides();
    const bool place = side == &sides[0] || side == &sides[1];
    placeRecreated(!place);
    if (place) {
        // A control that is gone takes no value.
        if (engine::ReportControl* control = m_report ? m_report->Controls()->Item(record.ControlName) : nullptr)
            replayPlace(*control, *side, value);
        return;
    }
    if (record.PropertyName == EmbeddedPictureRecord && record.ControlName.isEmpty()) {
        // The report's picture before or after a chosen file, as for a control.
        if (!m_report)
            return;
        const QByteArray bytes = value.toByteArray();
        engine::ReportPicture picture;
        if (!bytes.isEmpty()
            && m_report->pictureDecoder().decode(bytes, picture, m_report->pictureFit()) == engine::PictureDecoder::Result::Unreadable)
            return;
        m_report->setPicture(picture);
        noteReport(QStringLiteral("Picture"));
        outdatePages();
        Q_EMIT PreviewOutdated(true);
        return;
    }
    if (record.PropertyName == EmbeddedPictureRecord) {
        // The picture the control held before or after a chosen file, from
        // its bytes (none: no picture); the file name's record leaves it.
        engine::ReportControl* control = m_report ? m_report->Controls()->Item(record.ControlName) : nullptr;
        if (!control)
            return;
        const QByteArray bytes = value.toByteArray();
        engine::ReportPicture picture;
        if (!bytes.isEmpty()
            && m_report->pictureDecoder().decode(bytes, picture, control->pictureFit()) == engine::PictureDecoder::Result::Unreadable)
            return;
        control->setPicture(picture);
        Q_EMIT ControlPictureChanged(control->name(), control->Image());
        Q_EMIT ControlPropertyChanged(control->name());
        noteControl(control->name(), QStringLiteral("Picture"));
        return;
    }
    if (!record.ControlName.isEmpty()) {
        // A rename record names the control by its new name; before a redo
        // the control still bears the old one.
        QString name = record.ControlName;
        if (record.PropertyName.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
            name = vb::CStr(undo ? record.NewValue : record.OldValue);
        // A control that is gone takes no value.
        if (engine::ReportControl* control = m_report ? m_report->Controls()->Item(name) : nullptr) {
            SetControlProperty(control, record.PropertyName, value);
            if (undo && record.OldAbsent)
                dropRestoredDefault(record, control->properties(), engine::ObjectKind::Control,
                                    [&](const engine::PropertyDef& def) { control->SetProperty(def, QVariant()); });
        }
    } else if (record.SectionType == -1) {
        SetProperties(record.PropertyName, value);
        if (undo && record.OldAbsent && m_report)
            dropRestoredDefault(record, m_report->properties(), engine::ObjectKind::Report,
                                [&](const engine::PropertyDef& def) { m_report->properties().remove(def.attribute); });
    } else {
        SetSectionProps(record.SectionType, record.PropertyName, value);
        if (undo && record.OldAbsent && m_report) {
            // A property of a group level is held by its header and its footer.
            std::vector<int> bands{record.SectionType};
            if (engine::isGroupHeader(record.SectionType) && document::isGroupProperty(record.PropertyName.toUpper()))
                bands.push_back(engine::partnerSection(record.SectionType));
            for (const int band : bands)
                if (engine::ReportSection* section = m_report->Sections()->Item(band))
                    dropRestoredDefault(record, section->properties(), engine::ObjectKind::Section,
                                        [&](const engine::PropertyDef& def) { section->properties().remove(def.attribute); },
                                        band == LayoutBand && record.PropertyName.compare(QLatin1String("Height"), Qt::CaseInsensitive) == 0);
        }
    }
}

void ReportDocument::dropRestoredDefault(const UndoRecord& record, const engine::PropertyBag& held, engine::ObjectKind kind,
                                         const std::function<void(const engine::PropertyDef&)>& drop, bool derived)
{
    // Undone to the value it read while it held none, the object holds none
    // again: the value it reads stays, the file it saves is as it was.
    const engine::PropertyDef* def = engine::findProperty(kind, record.PropertyName);
    const QVariant* stored = def ? held.find(def->attribute) : nullptr;
    if (!stored || document::valuesDiffer(def->defaultValue, record.OldValue))
        return;
    // The page layout band's height is the printable page whatever is written
    // (its door writes that): held or not, the band shows the same.
    if (!derived && document::valuesDiffer(*stored, record.OldValue))
        return;
    drop(*def);
}

void ReportDocument::replayPlace(engine::ReportControl& control, const document::GeometrySide& side, const QVariant& value)
{
    // What the door of one control property does with a new left or top
    // while the history replays (it records nothing and fits no band then),
    // without looking the property up by its name: an undo of a move puts
    // back thousands of places.
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetControlProperty"));
    const QVariant oldValue = control.tableProperty(side.attribute);
    const QVariant newValue = document::inKindOf(value, oldValue);
    Q_EMIT ControlPropertyChanging(control.name(), side.upper, newValue);
    if (!document::valuesDiffer(newValue, oldValue))
        return;
    goOn([&] { control.SetProperty(*side.def, newValue); });
    goOn([&] { tellPlaced(control.name()); });
    noteUpperControl(control.name(), side.upper);
    previewRebuildNeeded();
}

void ReportDocument::RemoveControl(UndoRecord& record)
{
    placeRecreated(true, false);
    engine::ReportControl* control = m_report ? m_report->Controls()->Item(record.ControlName) : nullptr;
    // One already going is gone for this record.
    if (!control || m_removingNow.contains(control))
        throw missingControl(record.ControlName);
    record.OldValue = control->GetProperty(QStringLiteral("XMLStream"));
    m_removing.push_back({control, &record});
    m_removingNow.insert(control);
}

void ReportDocument::removePending()
{
    if (m_removing.empty())
        return;
    const std::vector<RemovedControl> removing = std::exchange(m_removing, {});
    m_removingNow.clear();
    if (!m_report)
        return;
    std::vector<engine::ReportControl*> controls;
    controls.reserve(removing.size());
    for (const RemovedControl& each : removing)
        controls.push_back(each.control);
    const std::vector<qint32> places = placesOneByOne(controls);
    QStringList names;
    names.reserve(qsizetype(removing.size()));
    for (size_t i = 0; i < removing.size(); ++i) {
        removing[i].record->NewValue = QVariant::fromValue<qint32>(places[i]);
        names.append(removing[i].control->name());
    }
    for (const engine::ReportControl* control : controls)
        unlink(control);
    m_report->RemoveControls(controls);
    for (const QString& name : names) {
        Q_EMIT ControlRemoved(name);
        noteRemoved(name);
    }
}

std::vector<qint32> ReportDocument::placesOneByOne(const std::vector<engine::ReportControl*>& controls) const
{
    std::vector<qint32> places(controls.size(), -1);
    if (!m_report || controls.empty())
        return places;
    const std::vector<engine::ReportControl*>& order = m_report->Controls()->items();
    std::unordered_map<const engine::ReportControl*, qint32> placeOf;
    placeOf.reserve(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        placeOf.emplace(order[i], qint32(i));
    // How many of those before went already, counted in a Fenwick tree.
    std::vector<qint32> gone(order.size() + 1, 0);
    for (size_t k = 0; k < controls.size(); ++k) {
        const auto held = placeOf.find(controls[k]);
        if (held == placeOf.end() || held->second < 0)
            continue;
        const qint32 place = held->second;
        qint32 goneBefore = 0;
        for (size_t i = size_t(place); i > 0; i -= i & (~i + 1))
            goneBefore += gone[i];
        places[k] = place - goneBefore;
        for (size_t i = size_t(place) + 1; i <= order.size(); i += i & (~i + 1))
            gone[i] += 1;
        held->second = -1;
    }
    return places;
}

void ReportDocument::RecreateControl(const UndoRecord& record)
{
    // A control made again may take the name of one that went before it.
    removePending();
    tellReplayPlaces();
    if (!m_report)
        throw missingControl(record.ControlName);
    engine::ReportControl* control = m_report->AddControl(record.SectionType, -1, record.ControlName);
    if (!control)
        throw vb::Error(errControlMissing,
                        QStringLiteral("The control \"%1\" could not be created again.").arg(record.ControlName),
                        QStringLiteral("RunUndoAction"));
    if (!control->SetProperty(QStringLiteral("XMLStream"), record.OldValue)) {
        // A stream the engine refuses leaves no empty control behind.
        m_report->RemoveControl(record.ControlName);
        throw vb::Error(errControlMissing,
                        QStringLiteral("The data of the control \"%1\" could not be restored.").arg(record.ControlName),
                        QStringLiteral("RunUndoAction"));
    }
    // A link left by a control that lay where this one was made must not be
    // taken up.
    LinkDesignControl(*control, 0);
    m_report->SetProperty(QStringLiteral("NeedRefresh"), true);
    // Back at its old place (a control drawn on top of its neighbours would
    // hide them) with the others made again next to it.
    bool placed = false;
    const int position = record.NewValue.toInt(&placed);
    m_recreated.push_back({control, placed && position >= 0 ? position : -1});
}

void ReportDocument::placeRecreated(bool tellPlaces, bool removals)
{
    if (removals)
        removePending();
    if (tellPlaces)
        tellReplayPlaces();
    if (m_recreated.empty())
        return;
    std::vector<RecreatedControl> recreated = std::exchange(m_recreated, {});
    if (!m_report)
        return;
    const std::vector<engine::ReportControl*>& items = m_report->Controls()->items();
    const size_t total = items.size();
    // Made one after the other, they are the last of the order.
    bool atEnd = recreated.size() <= total;
    for (size_t k = 0; atEnd && k < recreated.size(); ++k)
        atEnd = items[total - recreated.size() + k] == recreated[k].control;
    if (!atEnd) {
        // Not as made: only those the report still holds are placed, each
        // on its own.
        const std::unordered_set<const engine::ReportControl*> held(items.begin(), items.end());
        std::erase_if(recreated, [&](const RecreatedControl& made) { return !held.contains(made.control); });
    }
    const size_t count = recreated.size();
    if (atEnd) {
        // Each was put at its place (or left last) among the controls
        // before it: control k at min(position, controls before it). Taken
        // from the last made, each gets that free place of the final
        // order; the others fill the rest as they stood.
        const size_t kept = total - count;
        std::vector<size_t> free(total + 1, 0); // a Fenwick tree of the free places
        for (size_t i = 1; i <= total; ++i) {
            free[i] += 1;
            if (const size_t up = i + (i & (~i + 1)); up <= total)
                free[up] += free[i];
        }
        size_t highBit = 1;
        while (highBit * 2 <= total)
            highBit *= 2;
        std::vector<engine::ReportControl*> order(total, nullptr);
        for (size_t k = count; k-- > 0;) {
            const size_t before = kept + k;
            const int asked = recreated[k].position;
            size_t rank = asked < 0 ? before : std::min(size_t(asked), before);
            // The place with `rank` free places before it.
            size_t at = 0;
            for (size_t step = highBit; step > 0; step /= 2)
                if (at + step <= total && free[at + step] <= rank) {
                    at += step;
                    rank -= free[at];
                }
            order[at] = recreated[k].control;
            for (size_t i = at + 1; i <= total; i += i & (~i + 1))
                free[i] -= 1;
        }
        size_t next = 0;
        for (engine::ReportControl*& slot : order)
            if (!slot)
                slot = items[next++];
        atEnd = m_report->ArrangeControls(order);
    }
    if (!atEnd)
        for (const RecreatedControl& made : recreated)
            if (made.position >= 0)
                m_report->PlaceControl(made.control->name(), made.position);
    for (const RecreatedControl& made : recreated) {
        Q_EMIT ControlAdded(made.control->name());
        noteAdded(made.control->name());
    }
}

void ReportDocument::MoveControlToSection(const UndoRecord& record, const QVariant& section)
{
    placeRecreated();
    engine::ReportControl* control = m_report ? m_report->Controls()->Item(record.ControlName) : nullptr;
    if (!control)
        throw missingControl(record.ControlName);
    const int band = vb::CInt(section);
    control->SetProperty(QStringLiteral("SectionType"), band);
    Q_EMIT ControlMovedToSection(record.ControlName, band);
    noteControl(record.ControlName, QStringLiteral("SectionType"));
}

void ReportDocument::EndReplay()
{
    placeRecreated();
    m_replaying = false;
    Q_EMIT ReplayEnded();
}

void ReportDocument::ReplayFailed(const vb::Error& error)
{
    Q_EMIT ReplayError(error);
}
