// The report side of the editor's clipboard: the clipboard text of
// controls, the paste of that text (names, bands, the right edge) and of
// one control made from another program's text, rich text or picture, and
// the removal of controls, each with its undo records.

#include "editor/document/ReportDocument.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportPicture.h"
#include "common/engine/ReportSection.h"
#include "common/utility/UtilityValues.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"

#include <pugixml.hpp>

#include <cmath>
#include <sstream>
#include <unordered_set>
#include <vector>

namespace {

const QString OpenTag = QStringLiteral("<tabulonclipboard>");
const QString CloseTag = QStringLiteral("</tabulonclipboard>");

constexpr qint32 CommandControlAdded = 2;
constexpr qint32 CommandControlDeleted = 3;
constexpr int ControlTypeLabel = 100;
constexpr int ControlTypeImage = 103;
constexpr int ControlTypeRichText = 161;

// An attribute's number, to the nearest whole number (halves to even); 0
// for a text without one.
int numberAttribute(const pugi::xml_node& node, const char* name)
{
    bool ok = false;
    const double value = UtilityGlobal::GetXmlAttribute(node, QLatin1String(name)).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > 1e9)
        return 0;
    return int(std::nearbyint(value));
}

} // namespace

QString ReportDocument::ControlClipboardText(const QStringList& names) const
{
    QString text = OpenTag;
    for (const QString& name : names) {
        engine::ReportControl* control = m_report ? m_report->Controls()->Item(name) : nullptr;
        if (!control)
            continue;
        text += QLatin1Char('\n');
        text += control->GetProperty(QStringLiteral("XMLStream")).toString();
    }
    text += QLatin1Char('\n');
    text += CloseTag;
    return text;
}

bool ReportDocument::IsControlClipboardText(const QString& text)
{
    return text.startsWith(OpenTag) && text.endsWith(CloseTag) && text.size() >= OpenTag.size() + CloseTag.size();
}

QStringList ReportDocument::PasteControls(const QString& text, int target)
{
    QStringList added;
    if (!m_report || text.isEmpty())
        return added;
    pugi::xml_document doc;
    const QByteArray utf8 = text.toUtf8();
    if (!doc.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8))
        return added;
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "tabulonclipboard")
        return added;
    const qint32 reportWidth = m_report->ReportWidth();
    const auto bandOf = [&](const pugi::xml_node& node) {
        return target == -1 ? numberAttribute(node, "sectiontype") : target;
    };
    // A control copied from a band this report lacks (a group level it does
    // not have) has nowhere to go, nor has one of a type the engine does not
    // know: the rest is pasted.
    const auto placeable = [&](const pugi::xml_node& node) {
        return BandShown(bandOf(node)) && engine::isKnownControlType(numberAttribute(node, "controltype"));
    };
    // All or nothing: a paste the report has no room for adds no control.
    qsizetype wanted = 0;
    for (pugi::xml_node node = root.child("control"); node; node = node.next_sibling("control"))
        wanted += placeable(node);
    if (!RoomForControls(wanted) || !RoomForUndo(wanted))
        return added;
    const vb::ResumeNext goOn(QStringLiteral("ReportDocument.PasteControls"));
    for (pugi::xml_node node = root.child("control"); node; node = node.next_sibling("control")) {
        goOn([&] {
            const int type = numberAttribute(node, "controltype");
            const int band = bandOf(node);
            if (!placeable(node))
                return;
            QString name = UtilityGlobal::GetXmlAttribute(node, QStringLiteral("name"));
            if (name.isEmpty() || !m_report->IsUniqueName(name))
                name = m_report->NewControlName(type);
            engine::ReportControl* control = m_report->AddControl(band, type, name);
            if (!control)
                return;
            std::ostringstream stream;
            node.print(stream, "", pugi::format_raw);
            // An element the engine does not take leaves no control behind,
            // nor does one whose position or size is no number: the view and
            // the undo history would never learn of it.
            const auto drop = [&] {
                unlink(control);
                m_report->RemoveControl(control->GetProperty(QStringLiteral("Name")).toString());
            };
            if (!control->SetProperty(QStringLiteral("XMLStream"), QString::fromStdString(stream.str()))) {
                drop();
                return;
            }
            try {
                LinkDesignControl(*control, 0);
                const qint32 left = vb::CLng(control->GetProperty(QStringLiteral("Left")));
                const qint32 width = vb::CLng(control->GetProperty(QStringLiteral("Width")));
                if (qint64(left) + width > reportWidth)
                    control->SetProperty(QStringLiteral("Left"), width < reportWidth ? reportWidth - width : 0);
            } catch (...) {
                drop();
                throw;
            }
            const QString newName = control->GetProperty(QStringLiteral("Name")).toString();
            Q_EMIT ControlAdded(control->name());
            // The band the control stands in, so that a redo makes it there.
            AddUndoCommand(CommandControlAdded, newName, vb::CLng(control->GetProperty(QStringLiteral("SectionType"))),
                           QString(), QVariant(), QVariant());
            added.append(newName);
            noteAdded(newName);
        });
    }
    if (!added.isEmpty())
        m_report->SetProperty(QStringLiteral("NeedRefresh"), true);
    return added;
}

bool ReportDocument::SinglePaste::AddsControl() const
{
    return band >= 0 && type != 0 && (type != ControlTypeImage || (picture.width() > 0 && picture.height() > 0));
}

engine::ReportControl* ReportDocument::PasteSingleControl(const SinglePaste& paste, const GridSnap& snap)
{
    if (!m_report || !paste.AddsControl() || !RoomForControls(1))
        return nullptr;
    engine::ReportControl* control = m_report->AddControl(paste.band, paste.type, m_report->NewControlName(paste.type));
    if (!control)
        return nullptr;
    const vb::ResumeNext goOn(QStringLiteral("ReportDocument.PasteSingleControl"));
    control->SetProperty(QStringLiteral("ControlType"), paste.type);
    control->SetProperty(QStringLiteral("Left"), 0);
    control->SetProperty(QStringLiteral("Top"), 0);
    const qint32 reportWidth = m_report->ReportWidth();
    const qint32 left = 0;
    switch (vb::CInt(control->GetProperty(QStringLiteral("ControlType")))) {
    case ControlTypeLabel:
        goOn([&] { control->SetProperty(QStringLiteral("Width"), snap(vb::millimetresToTwips(20), 0)); });
        goOn([&] { control->SetProperty(QStringLiteral("Height"), snap(vb::millimetresToTwips(5), 1)); });
        goOn([&] { control->SetProperty(QStringLiteral("Caption"), paste.text); });
        break;
    case ControlTypeRichText:
        goOn([&] { control->SetProperty(QStringLiteral("Width"), reportWidth - left); });
        goOn([&] { control->SetProperty(QStringLiteral("Height"), snap(vb::millimetresToTwips(20), 1)); });
        goOn([&] { control->SetProperty(QStringLiteral("ValueSource"), paste.text); });
        goOn([&] {
            engine::ReportSection* section = m_report->Sections()->Item(paste.band);
            control->SetProperty(QStringLiteral("CanGrow"), section->GetProperty(QStringLiteral("CanGrow")));
            control->SetProperty(QStringLiteral("CanShrink"), section->GetProperty(QStringLiteral("CanShrink")));
        });
        break;
    case ControlTypeImage:
        if (!goOn([&] { control->SetImage(paste.picture); }))
            break;
        sizeToPicture(*control, engine::pictureTwips(paste.picture), snap, goOn.source());
        goOn([&] {
            control->SetProperty(QStringLiteral("SizeMode"), 2);
            control->SetProperty(QStringLiteral("PictureType"), 0);
        });
        break;
    default:
        break;
    }
    Q_EMIT ControlAdded(control->name());
    AddUndoCommand(CommandControlAdded, control->GetProperty(QStringLiteral("Name")).toString(), paste.band, QString(),
                   QVariant(), QVariant());
    noteAdded(control->name());
    m_report->SetProperty(QStringLiteral("NeedRefresh"), true);
    return control;
}

void ReportDocument::DeleteControls(const QStringList& names)
{
    if (!m_report)
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportDocument.DeleteControls"));
    // Taken out one by one, each control would leave the middle of the
    // drawing order: thousands would each move all behind them. They go
    // together, each recorded with the place it had when it went after
    // those named before it, as the undo puts them back one by one.
    struct Going {
        engine::ReportControl* control;
        QString name;
        QString stream;
        qint32 band;
    };
    std::vector<Going> going;
    std::unordered_set<const engine::ReportControl*> named;
    for (const QString& name : names)
        goOn([&] {
            engine::ReportControl* control = m_report->Controls()->Item(name);
            // One named twice goes once.
            if (!control || named.contains(control))
                return;
            const QString stream = control->GetProperty(QStringLiteral("XMLStream")).toString();
            const qint32 band = vb::CLng(control->GetProperty(QStringLiteral("SectionType")));
            named.insert(control);
            going.push_back({control, name, stream, band});
        });
    std::vector<engine::ReportControl*> controls;
    controls.reserve(going.size());
    for (const Going& each : going)
        controls.push_back(each.control);
    const std::vector<qint32> places = placesOneByOne(controls);
    for (size_t i = 0; i < going.size(); ++i)
        goOn([&] {
            AddUndoCommand(CommandControlDeleted, going[i].name, going[i].band, QString(), going[i].stream, places[i]);
        });
    for (const engine::ReportControl* control : controls)
        unlink(control);
    goOn([&] { m_report->RemoveControls(controls); });
    for (const Going& each : going)
        goOn([&] {
            Q_EMIT ControlRemoved(each.name);
            noteRemoved(each.name);
        });
}
