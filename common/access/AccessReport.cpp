#include "common/access/AccessReport.h"

#include "common/access/AccessDefaults.h"
#include "common/access/AccessErrors.h"

namespace msaccess {

const Property* PropertyList::find(const QString& name) const
{
    const auto it = m_index.constFind(nameKey(name));
    return it == m_index.constEnd() ? nullptr : &m_items[*it];
}

const Property& PropertyList::Item(const QString& name) const
{
    if (const Property* p = find(name))
        return *p;
    raise(errItemNotFound, QStringLiteral("Item not found in this collection: '%1'.").arg(name),
          QStringLiteral("Access"));
}

void PropertyList::set(const QString& name, const QVariant& value)
{
    const QString key = nameKey(name);
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd()) {
        m_items[*it].Value = value;
        return;
    }
    m_index.insert(key, int(m_items.size()));
    m_items.append({name, value});
}

void PropertyList::appendMissing(const QString& name, const QVariant& value)
{
    const QString key = nameKey(name);
    if (m_index.contains(key))
        return;
    m_index.insert(key, int(m_items.size()));
    m_items.append({name, value});
}

namespace {

QVariant textOf(const PropertyList& list, const char* name)
{
    const Property* p = list.find(QLatin1String(name));
    return p ? p->Value : QVariant();
}

// A written value in the type of the property's built-in default.
QVariant typed(const ExportValue& written, const std::optional<QVariant>& builtIn)
{
    using Kind = ExportValue::Kind;
    const QVariant& v = written.value;
    if (written.kind == Kind::NotDefault) {
        if (builtIn && builtIn->typeId() == QMetaType::Bool)
            return !builtIn->toBool();
        return true;
    }
    if (!builtIn || written.kind == Kind::Binary || written.kind == Kind::Text)
        return v;
    switch (builtIn->typeId()) {
    case QMetaType::Bool: return v.toDouble() != 0;
    case QMetaType::Short: {
        const double d = v.toDouble();
        if (written.kind == Kind::Integer && d >= -32768 && d <= 32767)
            return QVariant::fromValue(qint16(v.toInt()));
        return v;
    }
    case QMetaType::Int:
        return written.kind == Kind::Integer ? QVariant::fromValue(qint32(v.toLongLong())) : v;
    case QMetaType::Double: return v.toDouble();
    default: return v;
    }
}

QVariant bytesOrNull(const PropertyList& list, const char* name)
{
    const Property* p = list.find(QLatin1String(name));
    if (p && p->Value.typeId() == QMetaType::QByteArray)
        return p->Value;
    return vb::Null();
}

QByteArray bytesOf(const ExportBlock& block, const char* name)
{
    const ExportProperty* p = block.property(QLatin1String(name));
    return p && p->value.kind == ExportValue::Kind::Binary ? p->value.value.toByteArray() : QByteArray();
}

[[noreturn]] void notAReport(const ExportBlock& block, const QString& path, const QString& expected)
{
    raise(errBrokenExport, QStringLiteral("%1, line %2: expected %3").arg(path).arg(block.line).arg(expected),
          QStringLiteral("Access"));
}

} // namespace

void Report::addDefaults(PropertyList& list, const QString& kind) const
{
    const QString key = nameKey(kind);
    for (const auto& [k, defaults] : m_defaultBlocks) {
        if (k != key)
            continue;
        for (const ExportProperty& p : defaults->properties)
            list.appendMissing(p.name, typed(p.value, builtInDefault(kind, p.name)));
    }
    for (const auto& [name, value] : builtInDefaults(kind))
        list.appendMissing(name, value);
}

PropertyList Report::resolve(const QString& kind, const ExportBlock& block) const
{
    PropertyList list;
    for (const ExportProperty& p : block.properties)
        list.set(p.name, typed(p.value, builtInDefault(kind, p.name)));
    addDefaults(list, kind);
    return list;
}

std::shared_ptr<Report> Report::fromExport(const ExportFile& file, const QString& name)
{
    auto report = std::make_shared<Report>();
    report->m_name = name;
    report->m_path = file.path;
    const ExportBlock& root = file.report;

    const ExportBlock* container = nullptr;
    for (const ExportBlock& b : root.blocks) {
        if (!b.kind.isEmpty())
            notAReport(b, file.path, QStringLiteral("one unnamed \"Begin\" container in the report"));
        if (container)
            notAReport(b, file.path, QStringLiteral("only one container in the report"));
        container = &b;
    }

    // Printer blocks: the single-byte forms, else made from the wide forms.
    QByteArray devMode = bytesOf(root, "PrtDevMode");
    QByteArray devNames = bytesOf(root, "PrtDevNames");
    if (devMode.isEmpty() && !bytesOf(root, "PrtDevModeW").isEmpty())
        devMode = devModeFromWide(bytesOf(root, "PrtDevModeW"));
    if (devNames.isEmpty() && !bytesOf(root, "PrtDevNamesW").isEmpty())
        devNames = devNamesFromWide(bytesOf(root, "PrtDevNamesW"));
    const QByteArray mip = bytesOf(root, "PrtMip");
    report->m_prtDevMode = devMode.isEmpty() ? vb::Null() : QVariant(devMode);
    report->m_prtDevNames = devNames.isEmpty() ? vb::Null() : QVariant(devNames);
    report->m_prtMip = mip.isEmpty() ? vb::Null() : QVariant(mip);

    if (container) {
        for (const ExportBlock& b : container->blocks)
            if (isControlKind(b.kind))
                report->m_defaultBlocks.emplace_back(nameKey(b.kind), &b);
    }

    report->m_properties = report->resolve(QStringLiteral("Report"), root);
    report->m_properties.set(QStringLiteral("PrtDevMode"), report->m_prtDevMode);
    report->m_properties.set(QStringLiteral("PrtDevNames"), report->m_prtDevNames);
    report->m_properties.set(QStringLiteral("PrtMip"), report->m_prtMip);

    if (!container)
        return report;
    for (const ExportBlock& b : container->blocks) {
        if (b.kind.compare(QLatin1String("BreakLevel"), Qt::CaseInsensitive) == 0) {
            msaccess::GroupLevel level;
            level.m_name = QStringLiteral("GroupLevel%1").arg(report->m_groupLevels.size());
            level.m_properties = report->resolve(QStringLiteral("BreakLevel"), b);
            report->m_groupLevels.push_back(std::move(level));
        } else if (isSectionKind(b.kind)) {
            const ExportProperty* levelProperty = b.property(QStringLiteral("BreakLevel"));
            const int level = levelProperty ? levelProperty->value.value.toInt() : 0;
            msaccess::Section section;
            section.m_kind = b.kind;
            section.m_number = sectionNumberOfKind(b.kind, level);
            if (report->HasSection(section.m_number))
                notAReport(b, file.path, QStringLiteral("each section once"));
            section.m_properties = report->resolve(b.kind, b);
            section.m_properties.appendMissing(QStringLiteral("Name"), defaultSectionName(section.m_number));
            report->m_sections.push_back(std::move(section));
            for (const ExportBlock& inner : b.blocks) {
                if (!inner.kind.isEmpty())
                    notAReport(inner, file.path, QStringLiteral("the section's controls in one unnamed \"Begin\""));
                report->addControls(inner, report->m_sections.back().m_number);
            }
        }
    }
    return report;
}

void Report::addControls(const ExportBlock& container, int section)
{
    for (const ExportBlock& b : container.blocks) {
        if (b.kind.isEmpty()) { // controls of a group or tab page
            addControls(b, section);
            continue;
        }
        Control c;
        c.m_kind = b.kind;
        c.m_type = controlTypeOfKind(b.kind);
        c.m_section = section;
        c.m_line = b.line;
        // Derived properties stand behind the written ones, before the defaults.
        for (const ExportProperty& p : b.properties)
            c.m_properties.set(p.name, typed(p.value, builtInDefault(b.kind, p.name)));
        c.m_properties.appendMissing(QStringLiteral("Name"), QString());
        c.m_properties.appendMissing(QStringLiteral("ControlType"), QVariant::fromValue(qint16(c.m_type)));
        c.m_properties.appendMissing(QStringLiteral("Section"), QVariant::fromValue(qint16(section)));
        if (c.m_type == 114 || c.m_type == 108)
            c.m_properties.appendMissing(QStringLiteral("OLEType"), QVariant::fromValue(qint16(c.OLEType())));
        addDefaults(c.m_properties, b.kind);
        m_controls.push_back(std::move(c));
        // Controls inside a control (an option group's buttons).
        for (const ExportBlock& inner : b.blocks)
            if (inner.kind.isEmpty())
                addControls(inner, section);
    }
}

QString Report::RecordSource() const
{
    return vb::DisplayText(textOf(m_properties, "RecordSource"));
}

QVariant Report::PictureData() const
{
    return bytesOrNull(m_properties, "PictureData");
}

bool Report::HasSection(int number) const
{
    for (const msaccess::Section& s : m_sections)
        if (s.m_number == number)
            return true;
    return false;
}

const msaccess::Section& Report::Section(int number) const
{
    for (const msaccess::Section& s : m_sections)
        if (s.m_number == number)
            return s;
    raise(errSectionMissing, QStringLiteral("The number you used to refer to the report section is invalid."),
          QStringLiteral("Access"));
}

const msaccess::GroupLevel& Report::GroupLevel(int index) const
{
    if (index < 0 || index >= int(m_groupLevels.size()))
        raise(errGroupLevelMissing, QStringLiteral("You entered an expression that has an invalid reference to the "
                                                   "GroupLevel property."),
              QStringLiteral("Access"));
    return m_groupLevels[std::size_t(index)];
}

QString Section::Name() const
{
    return vb::DisplayText(textOf(m_properties, "Name"));
}

QString Control::text(const char* name) const
{
    return vb::DisplayText(textOf(m_properties, name));
}

QString Control::Name() const { return text("Name"); }
QString Control::OLEClass() const { return text("Class"); }
QString Control::SourceObject() const { return text("SourceObject"); }
QString Control::SourceDoc() const { return text("SourceDoc"); }
int Control::Width() const { return textOf(m_properties, "Width").toInt(); }
int Control::Height() const { return textOf(m_properties, "Height").toInt(); }
QVariant Control::OleData() const { return bytesOrNull(m_properties, "OleData"); }
QVariant Control::PictureData() const { return bytesOrNull(m_properties, "PictureData"); }

int Control::OLEType() const
{
    if (const Property* p = m_properties.find(QStringLiteral("OLEType")); p && p->Value.isValid())
        return p->Value.toInt();
    if (!vb::isNull(OleData()))
        return 1;
    return SourceDoc().isEmpty() ? 3 : 0;
}

} // namespace msaccess
