// The replay of undo records against the engine report, through the
// document's own doors; the views follow its signals and bring their
// layout in line at the end.

#include "editor/document/ReportDocument.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/vb/Variant.h"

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
    m_undo.RunUndoAction(Action, *this);
    Q_EMIT UndoStateChanged();
}

void ReportDocument::SetDrawingOrder(const QStringList& names)
{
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
    Q_EMIT ReplayStarted();
}

void ReportDocument::ReplayPropertyChange(const UndoRecord& record, const QVariant& value, bool undo)
{
    if (record.PropertyName == EmbeddedPictureRecord) {
        // Undone: the picture comes back from its bytes (the file name's
        // record, replayed before, has just emptied it). Redone: the file
        // name's record that follows embeds the chosen file again.
        engine::ReportControl* control = m_report ? m_report->Controls()->Item(record.ControlName) : nullptr;
        const QByteArray bytes = value.toByteArray();
        if (!control || !undo || bytes.isEmpty())
            return;
        engine::ReportPicture picture;
        if (m_report->pictureDecoder().decode(bytes, picture) == engine::PictureDecoder::Result::Unreadable)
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
        if (engine::ReportControl* control = m_report ? m_report->Controls()->Item(name) : nullptr)
            SetControlProperty(control, record.PropertyName, value);
    } else if (record.SectionType == -1)
        SetProperties(record.PropertyName, value);
    else
        SetSectionProps(record.SectionType, record.PropertyName, value);
}

void ReportDocument::RemoveControl(UndoRecord& record)
{
    engine::ReportControl* control = m_report ? m_report->Controls()->Item(record.ControlName) : nullptr;
    if (!control)
        throw missingControl(record.ControlName);
    record.OldValue = control->GetProperty(QStringLiteral("XMLStream"));
    record.NewValue = QVariant::fromValue<qint32>(m_report->Controls()->indexOf(control));
    if (!m_report->RemoveControl(record.ControlName))
        throw missingControl(record.ControlName);
    Q_EMIT ControlRemoved(record.ControlName);
    noteRemoved(record.ControlName);
}

void ReportDocument::RecreateControl(const UndoRecord& record)
{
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
    // Back at its old place: a control drawn on top of its neighbours
    // would hide them.
    bool placed = false;
    const int position = record.NewValue.toInt(&placed);
    if (placed && position >= 0)
        m_report->PlaceControl(record.ControlName, position);
    // A stored link to a design control that is gone must not be taken up.
    control->SetProperty(QStringLiteral("EditControlIndex"), 0);
    Q_EMIT ControlAdded(control->name());
    noteAdded(record.ControlName);
    m_report->SetProperty(QStringLiteral("NeedRefresh"), true);
}

void ReportDocument::MoveControlToSection(const UndoRecord& record, const QVariant& section)
{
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
    Q_EMIT ReplayEnded();
}

void ReportDocument::ReplayFailed(const vb::Error& error)
{
    Q_EMIT ReplayError(error);
}
