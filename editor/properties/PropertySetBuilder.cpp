// Building the property set for the current selection from the catalogue.

#include "editor/session/EditorSession.h"
#include "editor/catalog/PropertyCatalog.h"
#include "editor/document/ReportDocument.h"
#include "common/engine/ReportControl.h"
#include "editor/properties/TablProperties.h"

#include "editor/foundation/EditorLog.h"

#include "common/engine/EngineTypes.h"
#include "common/utility/UtilityValues.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"

#include <QSet>

#include <limits>

namespace {

// Callers name the attribute with a string literal: it is read at every
// entry of every refresh and costs no copy.
QString Attribute(const QString& itemType, const QString& name, const QString& attribute)
{
    return catalog::GetCatalogAttribute(itemType, name, attribute);
}

QStringList ListEntries(const QString& listName)
{
    // Splitting on ';' drops empty pieces, so a trailing or doubled ';' in the catalogue text adds
    // no entry; pieces starting with '#' are group markers and keep their place.
    return Attribute(QStringLiteral("proplist"), listName, QStringLiteral("props")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// The catalogue list of a band: group headers share the list of band 2,
// group footers that of band 22.
QString SectionListName(int section)
{
    // A band that is neither a group header nor a group footer keeps its own number, giving a list
    // named section_<n>.
    if (engine::isGroupHeader(section))
        section = engine::SectionFirstGroupHeader;
    else if (engine::isGroupFooter(section))
        section = engine::SectionLastGroupFooter;
    return QStringLiteral("section_%1").arg(section);
}

// The entries of count selected controls of the document: the entries of
// "all" the types of the selected controls share; type becomes the kind of
// the selection.
QStringList ControlEntries(const ReportDocument* document, qint16 count, QString& type)
{
    QString text = Attribute(QStringLiteral("proplist"), QStringLiteral("all"), QStringLiteral("props"));
    // Only a single selection gets the Name group; each type's list is intersected with this one,
    // so Name still survives only where that type's list also holds it.
    if (count == 1)
        text += QStringLiteral(";#Name;Name");
    QStringList entries = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (!document)
        return entries;
    QSet<int> handled;
    // The kind is named when it changes, not once per control. The
    // types are taken in the order the window shows the controls: the
    // last new type orders the entries.
    int firstType = 0;
    bool mixed = false;
    for (const engine::ReportControl* control : document->SelectedControls()) {
        const int controlType = control->controlType();
        // Naming starts only from an empty type, so callers pass a cleared string; the first
        // control gives e.g. Control3, and the first control of another type switches it to
        // ControlMix for good.
        if (type.isEmpty()) {
            firstType = controlType;
            type = QStringLiteral("Control%1").arg(firstType);
        } else if (!mixed && controlType != firstType) {
            type = QStringLiteral("ControlMix");
            mixed = true;
        }
        if (handled.contains(controlType))
            continue;
        handled.insert(controlType);
        // Keep the type's entries that the entries so far share, in the type's order.
        const QStringList typeEntries = ListEntries(QStringLiteral("ctltype_%1").arg(controlType));
        QStringList shared;
        // Example: entries #A;X;Y and a type list Y;#A;Z leave Y;#A, so a group marker stays only
        // when both lists hold it.
        for (const QString& entry : typeEntries)
            if (entries.contains(entry))
                shared.append(entry);
        entries = shared;
    }
    return entries;
}

// The entries of the report (section -1) or of one band.
QStringList BandEntries(int section, QString& type)
{
    if (section == -1) {
        type = QStringLiteral("Report");
        return ListEntries(QStringLiteral("report"));
    }
    type = QStringLiteral("Section%1").arg(section);
    return ListEntries(SectionListName(section));
}

qint32 HelpIdOf(const QString& text)
{
    const double value = vb::roundHalfEven(UtilityGlobal::ParseDouble(text));
    // Text outside the qint32 range yields 0 rather than an out-of-range cast.
    if (value < double(std::numeric_limits<qint32>::min()) || value > double(std::numeric_limits<qint32>::max()))
        return 0;
    return qint32(value);
}

} // namespace

void TablProperties::CheckProperties()
{
    SelectionSeen seen;
    BuildSet(seen);
}

void TablProperties::BuildSet(SelectionSeen& seen)
{
    const vb::ResumeNext goOn(QStringLiteral("Properties.CheckProperties"));
    int pages = 0;
    // Add refuses a key the set already holds, so the previous set has to be gone before the
    // entries are added again.
    goOn([&] { Clear(); });
    goOn([&] {
        pages = m_session->PanelPages();
        // With the program page open, no control or band counts as selected, so ChooseEntries
        // falls through to the program list.
        if (pages & PanelProgramPage) {
            SelectionCount = 0;
            CurrentSection = -1;
        } else {
            // Without a report window nothing is selected.
            ReportDocument* document = activeDocument();
            SelectionCount = document ? qint16(document->Selection().Count()) : 0;
            // seen.Count stays unset without a document, and RefreshProperties uses it only when
            // seen.Document is the active window's document.
            seen.Document = document;
            if (document)
                seen.Count = SelectionCount;
        }
    });
    // Cleared so that ControlEntries names the kind afresh; if choosing fails, both the type and
    // the entries stay empty and so does the set.
    m_currentType.clear();
    QStringList entries;
    goOn([&] { entries = ChooseEntries(pages); });
    AddEntries(entries);
}

QStringList TablProperties::ChooseEntries(int pages)
{
    // Selected controls win, then the program page, then the properties page with the band in
    // CurrentSection, or the report for -1; any other page shows nothing.
    if (SelectionCount > 0)
        return ControlEntries(activeDocument(), SelectionCount, m_currentType);
    if (pages & PanelProgramPage) {
        m_currentType = QStringLiteral("Program");
        return ListEntries(QStringLiteral("program"));
    }
    if (pages & PanelPropertiesPage)
        return BandEntries(CurrentSection, m_currentType);
    return {};
}

QStringList TablProperties::SelectionPropertyNames() const
{
    // Works from the document's own selection and selected band rather than SelectionCount or
    // CurrentSection, so it answers for the report window even while the set holds the program
    // options.
    ReportDocument* document = activeDocument();
    if (!document)
        return {};
    const auto count = qint16(document->Selection().Count());
    QString type;
    const QStringList entries =
        count > 0 ? ControlEntries(document, count, type) : BandEntries(document->SelectedBand(), type);
    QStringList names;
    for (const QString& entry : entries) {
        if (entry.startsWith(QLatin1Char('#')))
            continue;
        // m_entryNames caches each entry's upper-case name, the prop attribute when present and
        // otherwise name, as MakeRecord forms it; an entry without a name is cached empty and
        // never appended.
        auto known = m_entryNames.constFind(entry);
        if (known == m_entryNames.cend()) {
            const QString item = QStringLiteral("property");
            QString name = Attribute(item, entry, QStringLiteral("name"));
            if (!name.isEmpty()) {
                const QString prop = Attribute(item, entry, QStringLiteral("prop"));
                name = (prop.isEmpty() ? name : prop).toUpper();
            }
            known = m_entryNames.insert(entry, name);
        }
        if (!known->isEmpty())
            names.append(*known);
    }
    return names;
}

void TablProperties::AddEntries(const QStringList& entries)
{
    const vb::ResumeNext goOn(QStringLiteral("Properties.CheckProperties"));
    QString group;
    QString groupDesc;
    for (const QString& entry : entries) {
        goOn([&] {
            // A '#' entry only switches the group for the records after it, and records before the
            // first marker get an empty group; GridRows starts a category row whenever Group
            // changes.
            if (entry.startsWith(QLatin1Char('#'))) {
                group = entry.mid(1);
                groupDesc = Attribute(QStringLiteral("propgroup"), group, QStringLiteral("desc"));
                return;
            }
            std::shared_ptr<TablProperty> record = MakeRecord(entry);
            // An entry the catalogue gives no name makes no record and is skipped without an
            // error.
            if (!record)
                return;
            record->Group = group;
            record->GroupDesc = groupDesc;
            // A duplicate name throws 457 from inside the step, and the loop still goes on with
            // the next entry.
            if (!Add(record))
                throw vb::Error(457, QStringLiteral("This key is already associated with an element of this collection"));
        });
    }
}

std::shared_ptr<TablProperty> TablProperties::MakeRecord(const QString& entry) const
{
    const QString item = QStringLiteral("property");
    const QString name = Attribute(item, entry, QStringLiteral("name"));
    if (name.isEmpty())
        return nullptr;
    auto record = std::make_shared<TablProperty>();
    // Name is the prop attribute when one is given, otherwise the name attribute, upper-cased
    // either way, matching SelectionPropertyNames.
    record->Name = Attribute(item, entry, QStringLiteral("prop")).toUpper();
    if (record->Name.isEmpty())
        record->Name = name.toUpper();
    record->Caption = Attribute(item, entry, QStringLiteral("desc"));
    record->HelpID = HelpIdOf(Attribute(item, entry, QStringLiteral("helpid")));
    // Access is compared case-insensitively; anything but RO, an empty value included, leaves the
    // record writable, and FixedReadOnly keeps that starting state.
    record->ReadOnly = Attribute(item, entry, QStringLiteral("access")).toUpper() == QLatin1String("RO");
    record->FixedReadOnly = record->ReadOnly;
    // The kind is told from the type word and, for the words with a value
    // list, the list: the list is read with the type.
    const QString word = Attribute(item, entry, QStringLiteral("type")).toUpper();
    const PropertyKind wordKind = PropertyKindOf(word);
    const bool listed =
        wordKind == PropertyKind::Combo || wordKind == PropertyKind::List || wordKind == PropertyKind::SectionList;
    // list holds text only when the type word's kind is Combo, List or SectionList; for the other
    // kinds, ListName below is set empty.
    const QString list = listed ? Attribute(item, entry, QStringLiteral("list")) : QString();
    record->SetPType(word, list);
    const QString op = Attribute(item, entry, QStringLiteral("operator"));
    if (!op.isEmpty()) {
        // Criteria packs three attributes as operator|compare|disableprops and is left unset when
        // the entry has no operator.
        record->Criteria = op + QLatin1Char('|') + Attribute(item, entry, QStringLiteral("compare")) + QLatin1Char('|')
            + Attribute(item, entry, QStringLiteral("disableprops"));
    }
    switch (record->Kind()) {
    case PropertyKind::Text:
    case PropertyKind::Picture:
    case PropertyKind::Object:
    case PropertyKind::FontName:
    case PropertyKind::Code:
    case PropertyKind::Link:
        record->Default = QString();
        break;
    case PropertyKind::SectionList:
        // Its list names the bands; the value is the band's item data.
    case PropertyKind::Combo:
    case PropertyKind::FontSize:
    case PropertyKind::List:
    case PropertyKind::Boolean:
        record->Default = QString();
        record->ListName = list;
        break;
    case PropertyKind::File:
        record->Default = QString();
        record->FileDesc = Attribute(item, entry, QStringLiteral("filedesc"));
        record->FileFilter = Attribute(item, entry, QStringLiteral("filter"));
        break;
    case PropertyKind::TreeView:
        record->Default = QString();
        record->Format = Attribute(item, entry, QStringLiteral("format"));
        break;
    case PropertyKind::Font:
    case PropertyKind::Colour:
    case PropertyKind::Real:
    case PropertyKind::Integer:
        // Numeric kinds default to a qint16 zero and keep format, min and max as catalogue text.
        record->Default = QVariant::fromValue<qint16>(0);
        record->Format = Attribute(item, entry, QStringLiteral("format"));
        record->MinValue = Attribute(item, entry, QStringLiteral("min"));
        record->MaxValue = Attribute(item, entry, QStringLiteral("max"));
        break;
    case PropertyKind::None:
    case PropertyKind::Connection:
    case PropertyKind::ConnectionType:
    case PropertyKind::References:
    case PropertyKind::PaperBin:
        break;
    }
    return record;
}
