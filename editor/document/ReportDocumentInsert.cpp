// New controls made by the toolbox, the side panel's fields and library and
// data dropped from other programs: each made, written, shown and recorded.

#include "editor/document/ReportDocument.h"

#include "common/engine/Report.h"
#include "common/engine/EngineTypes.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportPicture.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"

#include <algorithm>
#include <cmath>

// Clamps into 1..MaxControls: a limit of 0 becomes 1, and one above MaxControls becomes
// MaxControls.
void ReportDocument::SetControlLimit(int limit)
{
    m_controlLimit = std::clamp(limit, 1, MaxControls);
}

// A function-local static shared by every document; it starts at MaxControls and is returned by
// reference so the setter can write it.
int& ReportDocument::startingControlLimit()
{
    static int limit = MaxControls;
    return limit;
}

void ReportDocument::SetStartingControlLimit(int limit)
{
    // Unlike SetControlLimit, zero or a negative number means MaxControls here, so -3 gives
    // MaxControls rather than 1.
    startingControlLimit() = limit <= 0 ? MaxControls : std::clamp(limit, 1, MaxControls);
}

// With no report the held count is 0, and a count of zero or less always fits. For example, with a
// limit of 100 and 98 controls held, a count of 3 gives 101 and is refused after
// ControlLimitReached is emitted.
bool ReportDocument::RoomForControls(qsizetype count)
{
    const qsizetype held = m_report ? m_report->Controls()->Count() : 0;
    if (count <= 0 || held + count <= m_controlLimit)
        return true;
    Q_EMIT ControlLimitReached(m_controlLimit);
    return false;
}

// The whole batch is checked against the limit before anything is made, so a batch that would pass
// the limit makes no control at all. Each control is then made, its properties written, optionally
// pulled inside the report, linked, announced, recorded for undo and noted. A control the engine
// fails to add is skipped, so the returned list holds only the controls that were made.
std::vector<engine::ReportControl*> ReportDocument::InsertControls(int band, const std::vector<NewControl>& controls)
{
    std::vector<engine::ReportControl*> made;
    if (!m_report || !RoomForControls(qsizetype(controls.size())))
        return made;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.InsertControls"));
    const Operation operation(*this);
    for (const NewControl& wanted : controls) {
        engine::ReportControl* control = nullptr;
        goOn([&] {
            QString name = wanted.name;
            // An empty name or one already used in the report is replaced by the engine's new name
            // for the type.
            if (name.isEmpty() || !m_report->IsUniqueName(name))
                name = m_report->NewControlName(wanted.type);
            control = m_report->AddControl(band, wanted.type, name);
        });
        if (!control)
            continue;
        // Each property is written in its own guarded step, so one failing write leaves the others
        // written.
        for (const auto& [property, value] : wanted.properties) {
            const QString& key = property;
            const QVariant& written = value;
            goOn([&] { control->SetProperty(key, written); });
        }
        if (wanted.keepInsideReport)
            goOn([&] {
                const qint32 reportWidth = m_report->ReportWidth();
                const qint32 left = vb::CLng(control->GetProperty(QStringLiteral("Left")));
                const qint32 width = vb::CLng(control->GetProperty(QStringLiteral("Width")));
                // The sum is taken in 64 bits so that it cannot overflow. For example, with a
                // report width of 9000, a left of 8000 and a width of 2000, the sum of 10000 is
                // too far, so left becomes 7000; a control at least as wide as the report goes to
                // 0.
                if (qint64(left) + width > reportWidth)
                    control->SetProperty(QStringLiteral("Left"), width < reportWidth ? reportWidth - width : 0);
            });
        goOn([&] { LinkDesignControl(*control, 0); });
        Q_EMIT ControlAdded(control->name());
        const QString name = control->name();
        AddUndoCommand(UndoControlAdded, name, control->sectionType(), QString(), QString(), QString());
        noteAdded(name);
        made.push_back(control);
    }
    // The refresh is requested only when at least one control was made.
    if (!made.empty())
        goOn([&] { m_report->SetProperty(QStringLiteral("NeedRefresh"), true); });
    return made;
}

// Snaps the picture's size to the grid, then narrows a control whose right edge would pass the
// report width, scaling its height by the same ratio.
void ReportDocument::sizeToPicture(engine::ReportControl& control, const QSizeF& twips, const GridSnap& snap,
                                   const QString& source)
{
    // The caller's source is used, so that errors are reported under the caller's name.
    const vb::ResumeNext goOn(source);
    const auto set = [&](const char* name, const QVariant& value) {
        goOn([&] { control.SetProperty(QString::fromLatin1(name), value); });
    };
    const auto get = [&](const char* name) {
        QVariant value;
        goOn([&] { value = control.GetProperty(QString::fromLatin1(name)); });
        return vb::CLng(value);
    };
    constexpr int Horizontal = 0, Vertical = 1;
    double width = snap(twips.width(), Horizontal);
    double height = snap(twips.height(), Vertical);
    // The shape comes from the picture's own size: the engine may hold a
    // narrower width than a very wide picture asks for.
    const qint32 reportWidth = m_report->ReportWidth();
    const qint32 left = get("Left");
    // For example, with a report width of 10000, a left of 2000 and a snapped size of 16000 by
    // 4000, the height becomes 4000*8000/16000 = 2000 and the width 8000. A width of 0 skips the
    // division.
    if (width > 0 && left + width > reportWidth) {
        height = height * (reportWidth - left) / width;
        width = reportWidth - left;
    }
    set("Width", qint32(std::lround(width)));
    set("Height", qint32(std::lround(height)));
}

// A negative band, a zero type or a full report yields no control. Otherwise the control is made
// with a fresh name, given its type and snapped position, and then given the defaults of its type.
engine::ReportControl* ReportDocument::DropControl(const DroppedControl& drop, const GridSnap& snap)
{
    if (!m_report || drop.band < 0 || !drop.type || !RoomForControls(1))
        return nullptr;
    // A dropped document is checked as a chosen one: a frame that would
    // show nothing of it is not made.
    if (drop.type == engine::ControlTypeObjectFrame && refusesPictureFile(drop.path))
        return nullptr;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.DropControl"));
    const Operation operation(*this);
    engine::ReportControl* control = nullptr;
    goOn([&] { control = m_report->AddControl(drop.band, drop.type, m_report->NewControlName(drop.type)); });
    if (!control)
        return nullptr;
    const auto set = [&](const char* name, const QVariant& value) {
        goOn([&] { control->SetProperty(QString::fromLatin1(name), value); });
    };
    const auto get = [&](const char* name) {
        QVariant value;
        goOn([&] { value = control->GetProperty(QString::fromLatin1(name)); });
        return vb::CLng(value);
    };
    constexpr int Horizontal = 0, Vertical = 1;
    const qint32 reportWidth = m_report->ReportWidth();
    set("ControlType", drop.type);
    set("Left", snap(drop.left, Horizontal));
    set("Top", snap(drop.top, Vertical));
    const auto sizeFromPicture = [&](const QImage& picture) {
        // A document the engine cannot show gets the type's own size.
        const QSizeF twips = picture.isNull() && drop.fallbackSize ? *drop.fallbackSize : engine::pictureTwips(picture);
        sizeToPicture(*control, twips, snap, goOn.source());
    };
    // Dropped controls take over the band's CanGrow and CanShrink settings.
    const auto bandGrowth = [&] {
        set("CanGrow", SectionProps(drop.band, QStringLiteral("CanGrow")));
        set("CanShrink", SectionProps(drop.band, QStringLiteral("CanShrink")));
    };
    // The type is read back from the control, so the type the engine holds picks the branch.
    switch (get("ControlType")) {
    case engine::ControlTypeLabel:
        set("Width", snap(vb::millimetresToTwips(20), Horizontal));
        set("Height", snap(vb::millimetresToTwips(5), Vertical));
        set("Caption", drop.text);
        break;
    case engine::ControlTypeRichText:
        set("Width", reportWidth - get("Left"));
        set("Height", snap(vb::millimetresToTwips(20), Vertical));
        set("ValueSource", drop.text);
        bandGrowth();
        break;
    case engine::ControlTypeImage:
        // The picture is set before sizing, and the size comes from the dropped picture itself.
        goOn([&] { control->SetImage(drop.picture); });
        sizeFromPicture(drop.picture);
        set("SizeMode", 2);
        set("PictureType", 0);
        break;
    case engine::ControlTypeObjectFrame: {
        set("OLEType", 0);
        // Kept as the report keeps the files it links to.
        set("SourceDocument", m_report->StoredPath(drop.path));
        QImage shown;
        // The frame is sized from the image the control shows once its source document is set.
        goOn([&] { shown = control->Image(); });
        sizeFromPicture(shown);
        set("SizeMode", 2);
        break;
    }
    case engine::ControlTypeSubReport:
        set("SourceObject", m_report->StoredPath(drop.path));
        set("Width", reportWidth - get("Left"));
        set("Height", snap(vb::millimetresToTwips(20), Vertical));
        bandGrowth();
        break;
    // Any other type keeps the size the engine gave it.
    default: break;
    }
    goOn([&] { LinkDesignControl(*control, 0); });
    Q_EMIT ControlAdded(control->name());
    const QString name = control->name();
    // The undo record names the band the drop asked for.
    AddUndoCommand(UndoControlAdded, name, drop.band, QString(), QString(), QString());
    noteAdded(name);
    goOn([&] { m_report->SetProperty(QStringLiteral("NeedRefresh"), true); });
    return control;
}
