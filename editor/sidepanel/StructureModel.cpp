#include "editor/sidepanel/StructureModel.h"
#include "editor/sidepanel/Step.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/PropertyBag.h"
#include "common/engine/PropertyTable.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/vb/Variant.h"
#include "editor/catalog/PropertyCatalog.h"
#include "editor/document/ReportDocument.h"
#include "editor/foundation/UiTexts.h"
#include "editor/sidepanel/StructureWindow.h"

#include <QHash>

#include <array>
#include <string>
#include <string_view>

#include <exception>

namespace StructureModel {

namespace {

constexpr int ControlTypes[] = {100, 101, 102, 103, 105, 106, 109, 112, 114, 118, 160, 161};

// Adds rows the way the tree adds nodes: a missing parent or a key in use
// fails, and the failure changes nothing.
class RowBuilder {
public:
    RowBuilder(QList<NodeRow>& rows, qsizetype expected) : m_rows(rows)
    {
        m_keys.reserve(expected);
        m_rows.reserve(expected);
    }
    bool Has(const QString& key) const { return m_keys.contains(key); }
    bool Add(NodeRow row)
    {
        // Keys are never taken back: a parent found once stays, and rows
        // mostly follow the one before them under the same parent.
        if (!row.Parent.isEmpty() && row.Parent != m_lastParent) {
            if (!m_keys.contains(row.Parent))
                return false;
            m_lastParent = row.Parent;
        }
        // One lookup for the test and the insert: a taken key leaves the
        // set as it was.
        const qsizetype before = m_keys.size();
        m_keys.insert(row.Key);
        if (m_keys.size() == before)
            return false;
        m_rows.append(std::move(row));
        return true;
    }

private:
    QList<NodeRow>& m_rows;
    QSet<QString> m_keys;
    QString m_lastParent;
};

using sidepanel::step;

QString sectionName(engine::Report* report, int type, bool& exists)
{
    engine::ReportSection* section = report->Sections()->Item(type);
    exists = section != nullptr;
    const QString name = section ? section->GetProperty(QStringLiteral("Name"), false).toString() : QString();
    if (!exists || !name.isEmpty())
        return name;
    // A band the file never named (the page layout of most reports) is
    // listed by its kind, in the user's language, as its caption reads.
    return catalog::GetCatalogAttribute(QStringLiteral("proplist"), QStringLiteral("section_%1").arg(type),
                                        QStringLiteral("desc"));
}

} // namespace

const QStringList& ImageKeys()
{
    static const QStringList keys = [] {
        QStringList list{QStringLiteral("CATEGORY"), QStringLiteral("REPORT"), QStringLiteral("SECTION")};
        for (int type : ControlTypes)
            list.append(QStringLiteral("C%1").arg(type));
        for (int type : ControlTypes)
            list.append(QStringLiteral("I%1").arg(type));
        list.append(QStringLiteral("GROUP"));
        list.append(QStringLiteral("GROUP_I"));
        return list;
    }();
    return keys;
}

NodeKind KindOfImage(const QString& imageKey)
{
    if (imageKey.size() == 4 && (imageKey[0] == QLatin1Char('C') || imageKey[0] == QLatin1Char('I'))
        && imageKey[1].isDigit() && imageKey[2].isDigit() && imageKey[3].isDigit())
        return NodeKind::Control;
    if (imageKey == QLatin1String("SECTION"))
        return NodeKind::Section;
    if (imageKey.startsWith(QLatin1String("GROUP")))
        return NodeKind::Group;
    if (imageKey == QLatin1String("REPORT"))
        return NodeKind::Report;
    return NodeKind::None;
}

QString TagProperty(int controlType)
{
    switch (controlType) {
    case 100:
        return QStringLiteral("Caption");
    case 109:
        return QStringLiteral("ValueSource");
    case 103:
        return QStringLiteral("Picture");
    case 112:
        return QStringLiteral("SourceObject");
    case 114:
        return QStringLiteral("SourceDocument");
    default:
        return QString();
    }
}

bool ChangesRows(const ReportChange& change)
{
    if (!change.added.isEmpty() || !change.removed.isEmpty() || !change.bands.isEmpty())
        return true;
    // What BuildRows reads of a control and what the report's order
    // follows (band, top, left, place in the collection).
    static const QSet<QString> read = {
        QStringLiteral("NAME"),       QStringLiteral("GROUP"),       QStringLiteral("VISIBLEINEDITOR"),
        QStringLiteral("TOP"),        QStringLiteral("LEFT"),        QStringLiteral("SECTIONTYPE"),
        QStringLiteral("ZORDER"),     QStringLiteral("CONTROLTYPE"), QStringLiteral("CAPTION"),
        QStringLiteral("VALUESOURCE"), QStringLiteral("PICTURE"),    QStringLiteral("SOURCEOBJECT"),
        QStringLiteral("SOURCEDOCUMENT")};
    for (const QString& property : change.properties)
        if (read.contains(property))
            return true;
    return false;
}

QList<NodeRow> BuildRows(StructureWindow* window, const QString& reportText, const QString& groupWord)
{
    QList<NodeRow> rows;
    engine::Report* report = window ? window->StructureReport() : nullptr;
    if (!report)
        return rows;
    RowBuilder add(rows, report->Controls()->Count() + 30);
    const QString report_ = QStringLiteral("REPORT");
    add.Add({report_, QString(), reportText, report_, QString()});
    add.Add({QStringLiteral("LAYOUT"), report_, foundation::ResTextOr("idStrLayoutSections", "Layoutbereiche"), QStringLiteral("CATEGORY"), QString()});
    add.Add({QStringLiteral("ENTWURF"), report_, foundation::ResTextOr("idStrReportSections", "Berichtsbereiche"), QStringLiteral("CATEGORY"), QString()});
    step([&] {
        bool exists = false;
        const QString name = sectionName(report, engine::SectionPageLayout, exists);
        if (exists)
            add.Add({QStringLiteral("S25"), QStringLiteral("LAYOUT"), name, QStringLiteral("SECTION"), QString()});
    });
    for (int type = 0; type <= 24; ++type) {
        step([&] {
            if (!window->BandShown(type))
                return;
            bool exists = false;
            const QString name = sectionName(report, type, exists);
            if (exists)
                add.Add({QStringLiteral("S%1").arg(type), QStringLiteral("ENTWURF"), name, QStringLiteral("SECTION"), QString()});
        });
    }
    std::vector<engine::ReportControl*> sorted;
    step([&] { sorted = report->sortedControls(); });
    // The texts every control shares, made once: the keys of the bands,
    // the image keys and the tag property of each control type.
    std::array<QString, engine::SectionPageLayout + 1> sectionKeys;
    for (size_t type = 0; type < sectionKeys.size(); ++type)
        sectionKeys[type] = QLatin1Char('S') + QString::number(type);
    // What a control's value reads as when it stores none: the table's
    // default, the same for every control.
    const auto tableDefault = [](std::string_view attribute) -> QVariant {
        const engine::PropertyDef* def = engine::findAttribute(engine::ObjectKind::Control, attribute);
        return def ? def->defaultValue : QVariant();
    };
    constexpr std::string_view GroupAttribute = "group";
    constexpr std::string_view VisibleAttribute = "visibleineditor";
    bool visibleByDefault = false;
    step([&] { visibleByDefault = vb::CBool(tableDefault(VisibleAttribute)); });
    struct TypeTexts {
        QString Visible, Hidden;
        std::string Tag; // lower-case attribute, "" for none
        QString TagByDefault;
    };
    QHash<qint32, TypeTexts> typeTexts;
    QHash<qint32, QString> groupKeys;
    const QString group_ = QStringLiteral("GROUP");
    const QString groupHidden = QStringLiteral("GROUP_I");
    for (engine::ReportControl* control : sorted) {
        step([&] {
            // The engine's own fields: the tree is rebuilt after every
            // selection change, on reports of thousands of controls.
            const qint32 type = control->controlType();
            auto texts = typeTexts.constFind(type);
            if (texts == typeTexts.cend()) {
                const QString number = QString::number(type);
                std::string tag = TagProperty(type).toLower().toStdString();
                const QString tagByDefault = tag.empty() ? QString() : tableDefault(tag).toString();
                texts = typeTexts.insert(type, {QLatin1Char('C') + number, QLatin1Char('I') + number, std::move(tag),
                                                tagByDefault});
            }
            // The group, the shown state and the tag in one pass over the
            // control's values; one it does not store reads as the default.
            const auto [groupValue, visibleValue, tagValue] = control->properties().find(
                std::array<std::string_view, 3>{GroupAttribute, VisibleAttribute, texts->Tag});
            const qint32 group = groupValue ? groupValue->toInt() : 0;
            const int sectionType = control->sectionType();
            const QString section = sectionType >= 0 && size_t(sectionType) < sectionKeys.size()
                ? sectionKeys[size_t(sectionType)]
                : QLatin1Char('S') + QString::number(sectionType);
            const QString& name = control->name();
            const bool visible = visibleValue ? vb::CBool(*visibleValue) : visibleByDefault;
            QString parent = section;
            if (group != 0) {
                auto key = groupKeys.constFind(group);
                if (key == groupKeys.cend())
                    key = groupKeys.insert(group, QLatin1Char('G') + QString::number(group));
                parent = *key;
                if (!add.Has(parent))
                    add.Add({parent, section, groupWord + QLatin1Char(' ') + QString::number(group),
                             visible ? group_ : groupHidden, QString()});
            }
            const QString tag = tagValue ? tagValue->toString() : texts->TagByDefault;
            add.Add({name, parent, name, visible ? texts->Visible : texts->Hidden, tag});
        });
    }
    return rows;
}

QSet<QString> CollapsedKeys(const QString& list)
{
    QSet<QString> keys;
    for (const QString& key : list.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        keys.insert(key);
    return keys;
}

bool ClosesDropDown(int message, quintptr hWnd, qint64 lParam, quintptr parentHWnd, quintptr ownHWnd)
{
    if (message >= 513 && message <= 521)
        return true;
    switch (message) {
    case 3:
    case 5:
    case 132:
        return hWnd != parentHWnd;
    case 6:
        return quintptr(lParam) != ownHWnd;
    case 13:
    case 20:
    case 31:
    case 32:
    case 70:
    case 71:
    case 127:
    case 131:
    case 133:
    case 134:
    case 160:
    case 512:
    case 783:
    case 4110:
    case 4182:
    case 4186:
        return false;
    default:
        return true;
    }
}

} // namespace StructureModel
