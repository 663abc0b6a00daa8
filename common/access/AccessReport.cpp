/*
 * Builds a Report from a parsed export file: the report's own properties, its group levels, its
 * sections and the controls in them. Each of these is a PropertyList holding the written values
 * first, each typed after the kind's built-in default. After them come the report's default blocks
 * for that kind and then the built-in defaults, and a key is only ever added once. A BuildCache
 * lives for one fromExport call. It works out each kind's defaults once and keeps one Shape for
 * each distinct kind and name sequence, so controls that write the same names copy a finished list
 * and overwrite only their own slots. The printer blocks come from the single-byte forms or are
 * made from the wide ones, and takePrintSettings can later lay a settings file over them.
 */
#include "common/access/AccessReport.h"

#include "common/access/AccessDefaults.h"
#include "common/access/AccessErrors.h"
#include "common/access/AccessTexts.h"
#include "common/access/PrintSettings.h"

#include <QSet>
#include <QtEndian>

#include <deque>
#include <unordered_map>

namespace msaccess {

namespace {

bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

// A non-ASCII name is turned into its key by nameKey, while an ASCII name goes to the Key lookup
// as it is. The result is null when the name is absent and points into m_items, so it is only good
// until the list changes.
const Property* PropertyList::find(const QString& name) const
{
    // Keys are upper case; an ASCII name matches its key as it stands.
    const auto it = m_index.constFind(Key{isAscii(name) ? name : nameKey(name)});
    return it == m_index.constEnd() ? nullptr : &m_items[*it];
}

// Raises errItemNotFound with the name when it is absent.
const Property& PropertyList::Item(const QString& name) const
{
    if (const Property* p = find(name))
        return *p;
    raise(errItemNotFound, QStringLiteral("Item not found in this collection: '%1'.").arg(name),
          QStringLiteral("Access"));
}

// An existing key keeps its place and its first spelling and only gets the new value; a new key is
// appended.
void PropertyList::set(const QString& name, const QVariant& value)
{
    setKeyed(name, nameKey(name), value);
}

// Never overwrites: the value is added only when the key is absent.
void PropertyList::appendMissing(const QString& name, const QVariant& value)
{
    appendMissingKeyed(name, nameKey(name), value);
}

// m_index maps each key to its position in m_items. The key passed in must be the one find would
// make for the name, or later lookups miss the entry.
void PropertyList::setKeyed(const QString& name, const QString& key, const QVariant& value)
{
    const auto it = m_index.constFind(Key{key});
    if (it != m_index.constEnd()) {
        m_items[*it].Value = value;
        return;
    }
    m_index.insert(Key{key}, int(m_items.size()));
    m_items.append({name, value});
}

// The first value for a key wins, which is what lets defaults follow the written values without
// replacing them.
void PropertyList::appendMissingKeyed(const QString& name, const QString& key, const QVariant& value)
{
    const auto it = m_index.constFind(Key{key});
    if (it != m_index.constEnd())
        return;
    m_index.insert(Key{key}, int(m_items.size()));
    m_items.append({name, value});
}

void PropertyList::reserve(qsizetype size)
{
    m_items.reserve(size);
    m_index.reserve(size);
}

namespace {

// An invalid QVariant when the property is absent.
QVariant textOf(const PropertyList& list, const QString& name)
{
    const Property* p = list.find(name);
    return p ? p->Value : QVariant();
}

// A written value in the type of the property's built-in default.
QVariant typed(const ExportValue& written, const QVariant* builtIn)
{
    using Kind = ExportValue::Kind;
    // NotDefault stands for "the other value": the opposite of a Bool default and true otherwise,
    // so a written NotDefault over a default of true gives false.
    const QVariant& v = written.value;
    if (written.kind == Kind::NotDefault) {
        if (builtIn && builtIn->typeId() == QMetaType::Bool)
            return !builtIn->toBool();
        return true;
    }
    // Binary and text values, and any property without a built-in default, keep their written
    // form.
    if (!builtIn || written.kind == Kind::Binary || written.kind == Kind::Text)
        return v;
    switch (builtIn->typeId()) {
    // Any nonzero number becomes true.
    case QMetaType::Bool: return v.toDouble() != 0;
    case QMetaType::Short: {
        const double d = v.toDouble();
        // Only an integer that fits 16 bits becomes qint16; 40000 stays as written.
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

// OLEType when the export does not write it: 1 with OLE data, 0 with only
// a linked document, 3 with neither.
int oleTypeOf(const QVariant& oleData, const QVariant& sourceDoc)
{
    // Any byte array counts as OLE data, even an empty one.
    if (oleData.typeId() == QMetaType::QByteArray)
        return 1;
    return vb::DisplayText(sourceDoc).isEmpty() ? 3 : 0;
}

QVariant bytesOrNull(const PropertyList& list, const QString& name)
{
    const Property* p = list.find(name);
    if (p && p->Value.typeId() == QMetaType::QByteArray)
        return p->Value;
    return vb::Null();
}

// An embedded picture: "PictureData", or "ImageData", in which newer
// versions of Access keep the picture file as it was chosen (a PNG, a
// JPEG, ...); four zero bytes there stand for none.
QVariant pictureOf(const PropertyList& list)
{
    // PictureData is preferred. ImageData is used only when PictureData is absent, not bytes,
    // empty or all zeros, because an empty array also passes the all-zero test.
    for (const char* name : {"PictureData", "ImageData"}) {
        const QVariant bytes = bytesOrNull(list, QLatin1String(name));
        if (!vb::isNull(bytes) && bytes.toByteArray().count('\0') != bytes.toByteArray().size())
            return bytes;
    }
    return vb::Null();
}

// Empty when the property is absent or not binary.
QByteArray bytesOf(const ExportBlock& block, const char* name)
{
    const ExportProperty* p = block.property(QLatin1String(name));
    return p && p->value.kind == ExportValue::Kind::Binary ? p->value.value.toByteArray() : QByteArray();
}

// Raises errBrokenExport naming the file and the block's line.
[[noreturn]] void notAReport(const ExportBlock& block, const QString& path, const QString& expected)
{
    raise(errBrokenExport, accessText("%1, line %2: expected %3").arg(path).arg(block.line).arg(expected),
          QStringLiteral("Access"));
}

// The property's key, made into `made` when the parser did not fill it.
const QString& keyOf(const ExportProperty& p, QString& made)
{
    // The returned reference may point at made, so the caller must keep made alive while it uses
    // the key.
    if (!p.key.isEmpty())
        return p.key;
    made = nameKey(p.name);
    return made;
}

} // namespace

struct Report::BuildCache {
    struct DefaultEntry {
        QString name;
        QString key;
        QVariant value;
    };
    // What a property a block does not write takes, per kind as written.
    struct Kind {
        QString name;
        int controlType = 0;
        const KindDefaults* builtIn = nullptr;
        // The report's default blocks for the kind, then the built-in
        // defaults; each key once, the first one kept.
        std::vector<DefaultEntry> tail;
    };

    // The property list of every control of one kind that writes the same
    // names in the same order: the names, their index and the values that
    // do not depend on the control are made once and shared; a control
    // fills in its slots.
    struct Shape {
        // Compared by identity with the block's kind string data, not by text.
        const void* kind = nullptr;            // the kind's string data
        std::vector<const void*> names;        // the written names' and keys' string data
        PropertyList list;
        // The position in list.m_items of the i-th written property. It differs from i when a name
        // is written twice, since both then share one entry.
        std::vector<int> writtenSlot;          // per written property
        std::vector<const QVariant*> builtIn;  // per written property
        // -1 when the control writes its own Section, which then stands.
        int sectionSlot = -1;
        // -1 when OLEType is written or the control is no OLE frame.
        int oleTypeSlot = -1;
        int oleData = -1;  // written index of OleData
        int sourceDoc = -1; // written index of SourceDoc
    };

    // The report's default blocks per control kind (by key).
    std::vector<std::pair<QString, const ExportBlock*>> defaultBlocks;
    // kind() hands out references that callers hold while later kinds are pushed, and a deque
    // keeps them valid where a vector would not.
    std::deque<Kind> kinds; // references stay valid as kinds are added
    // By the hash of kind and names; names and keys compare by their string
    // data, which the parser shares between equal names.
    std::unordered_multimap<size_t, Shape> shapes;

    // A Shape matches by the keys' string data, so a key made by nameKey (a fresh string) could
    // never match again; such blocks build their own list.
    static bool shareable(const ExportBlock& block)
    {
        for (const ExportProperty& p : block.properties)
            if (p.key.isEmpty())
                return false;
        return true;
    }

    // Mixes the kind and the names' data pointers with an FNV prime. Keys are left out of the hash
    // but are checked in findShape, which also resolves collisions.
    static size_t shapeHash(const ExportBlock& block)
    {
        size_t h = qHash(static_cast<const void*>(block.kind.constData()));
        for (const ExportProperty& p : block.properties)
            h = h * 1099511628211u ^ qHash(static_cast<const void*>(p.name.constData()));
        return h;
    }

    const Shape* findShape(size_t hash, const ExportBlock& block) const
    {
        const auto [from, to] = shapes.equal_range(hash);
        for (auto it = from; it != to; ++it) {
            const Shape& shape = it->second;
            // names holds two pointers per property, a name and a key, hence twice the count.
            if (shape.kind != block.kind.constData() || shape.names.size() != 2 * std::size_t(block.properties.size()))
                continue;
            bool same = true;
            for (qsizetype i = 0; same && i < block.properties.size(); ++i)
                same = shape.names[std::size_t(2 * i)] == block.properties[i].name.constData()
                    && shape.names[std::size_t(2 * i + 1)] == block.properties[i].key.constData();
            if (same)
                return &shape;
        }
        return nullptr;
    }

    const Kind& kind(const QString& name)
    {
        for (const Kind& k : kinds)
            if (k.name == name)
                return k;
        Kind k;
        k.name = name;
        k.controlType = controlTypeOfKind(name);
        k.builtIn = &kindDefaults(name);
        QSet<QString> seen;
        auto add = [&](const QString& n, const QString& key, const QVariant& v) {
            if (!seen.contains(key)) {
                seen.insert(key);
                k.tail.push_back({n, key, v});
            }
        };
        const QString kindKey = nameKey(name);
        // The report's default blocks for this kind come first, in export order, so their values
        // win over the built-in ones through seen.
        for (const auto& [blockKey, defaults] : defaultBlocks) {
            if (blockKey != kindKey)
                continue;
            for (const ExportProperty& p : defaults->properties) {
                QString made;
                const QString& key = keyOf(p, made);
                add(p.name, key, typed(p.value, k.builtIn->find(key)));
            }
        }
        for (qsizetype i = 0; i < k.builtIn->list.size(); ++i)
            add(k.builtIn->list[i].first, k.builtIn->keys[i], k.builtIn->list[i].second);
        kinds.push_back(std::move(k));
        return kinds.back();
    }
};

// Written properties first, where a later duplicate replaces an earlier one, then the kind's
// default tail for keys still missing. Used for the report, its group levels and its sections.
PropertyList Report::resolve(BuildCache& cache, const QString& kind, const ExportBlock& block) const
{
    const BuildCache::Kind& k = cache.kind(kind);
    PropertyList list;
    list.reserve(block.properties.size() + qsizetype(k.tail.size()));
    for (const ExportProperty& p : block.properties) {
        QString made;
        const QString& key = keyOf(p, made);
        list.setKeyed(p.name, key, typed(p.value, k.builtIn->find(key)));
    }
    for (const BuildCache::DefaultEntry& e : k.tail)
        list.appendMissingKeyed(e.name, e.key, e.value);
    return list;
}

std::shared_ptr<Report> Report::fromExport(const ExportFile& file, const QString& name)
{
    auto report = std::make_shared<Report>();
    report->m_name = name;
    report->m_path = file.path;
    const ExportBlock& root = file.report;

    const ExportBlock* container = nullptr;
    // The root may hold at most one child block, and it must be unnamed; anything else is raised
    // as a broken export.
    for (const ExportBlock& b : root.blocks) {
        if (!b.kind.isEmpty())
            notAReport(b, file.path, accessText("one unnamed \"Begin\" container in the report"));
        if (container)
            notAReport(b, file.path, accessText("only one container in the report"));
        container = &b;
    }

    // Printer blocks: the single-byte forms, else made from the wide forms;
    // none for a report that prints on the default printer.
    QByteArray devMode = bytesOf(root, "PrtDevMode");
    QByteArray devNames = bytesOf(root, "PrtDevNames");
    // A wide form is used only when its single-byte form is absent or empty.
    if (devMode.isEmpty() && !bytesOf(root, "PrtDevModeW").isEmpty())
        devMode = devModeFromWide(bytesOf(root, "PrtDevModeW"));
    if (devNames.isEmpty() && !bytesOf(root, "PrtDevNamesW").isEmpty())
        devNames = devNamesFromWide(bytesOf(root, "PrtDevNamesW"));
    const QByteArray mip = bytesOf(root, "PrtMip");
    report->m_prtDevMode = devMode.isEmpty() ? vb::Null() : QVariant(devMode);
    report->m_prtDevNames = devNames.isEmpty() ? vb::Null() : QVariant(devNames);
    // Every Access report has a page setup; an export without one (a tool
    // may leave it out) gets the one Access gives a new report.
    report->m_prtMip = mip.isEmpty() ? QVariant(defaultPrintLayout()) : QVariant(mip);
    // The margins are the first m_exportMargins.size() little-endian 32-bit values. A PrtMip
    // shorter than 56 bytes is still kept as the property, but the margins are then read from the
    // default layout.
    const QByteArray layout = mip.size() >= 56 ? mip : defaultPrintLayout();
    for (size_t i = 0; i < report->m_exportMargins.size(); ++i)
        report->m_exportMargins[i] = qFromLittleEndian<qint32>(layout.constData() + 4 * i);

    BuildCache cache;
    // The default blocks must be gathered before the first cache.kind call, because each kind's
    // tail is built once from them.
    if (container) {
        for (const ExportBlock& b : container->blocks)
            if (isControlKind(b.kind))
                cache.defaultBlocks.emplace_back(nameKey(b.kind), &b);
    }

    report->m_properties = report->resolve(cache, QStringLiteral("Report"), root);
    // Set after resolve, so these replace anything written or defaulted under these names, with
    // Null when there is no printer block.
    report->m_properties.set(QStringLiteral("PrtDevMode"), report->m_prtDevMode);
    report->m_properties.set(QStringLiteral("PrtDevNames"), report->m_prtDevNames);
    report->m_properties.set(QStringLiteral("PrtMip"), report->m_prtMip);

    // Without a container the report has no sections or group levels.
    if (!container)
        return report;
    for (const ExportBlock& b : container->blocks) {
        if (b.kind.compare(QLatin1String("BreakLevel"), Qt::CaseInsensitive) == 0) {
            msaccess::GroupLevel level;
            // Named by order of appearance: GroupLevel0, GroupLevel1, ...
            level.m_name = QStringLiteral("GroupLevel%1").arg(report->m_groupLevels.size());
            level.m_properties = report->resolve(cache, QStringLiteral("BreakLevel"), b);
            report->m_groupLevels.push_back(std::move(level));
        } else if (isSectionKind(b.kind)) {
            const ExportProperty* levelProperty = b.property(QStringLiteral("BreakLevel"));
            // A section's BreakLevel picks its group level, 0 when it is not written; two sections
            // with the same number are raised.
            const int level = levelProperty ? levelProperty->value.value.toInt() : 0;
            msaccess::Section section;
            section.m_kind = b.kind;
            section.m_number = sectionNumberOfKind(b.kind, level);
            if (report->HasSection(section.m_number))
                notAReport(b, file.path, accessText("each section once"));
            section.m_properties = report->resolve(cache, b.kind, b);
            // The default name is used only when neither the block nor a default gives one.
            section.m_properties.appendMissing(QStringLiteral("Name"), defaultSectionName(section.m_number));
            report->m_sections.push_back(std::move(section));
            // Every block inside a section must be unnamed, and all of its controls take the
            // section's number.
            for (const ExportBlock& inner : b.blocks) {
                if (!inner.kind.isEmpty())
                    notAReport(inner, file.path, accessText("the section's controls in one unnamed \"Begin\""));
                report->addControls(cache, inner, report->m_sections.back().m_number);
            }
        }
    }
    // A group level has a header or a footer exactly when that section
    // exists, as in Access, where switching one on makes the section; an
    // export that leaves the two properties out still says which it has.
    for (int n = 0; n < int(report->m_groupLevels.size()); ++n) {
        PropertyList& properties = report->m_groupLevels[std::size_t(n)].m_properties;
        properties.set(QStringLiteral("GroupHeader"), report->HasSection(5 + 2 * n));
        properties.set(QStringLiteral("GroupFooter"), report->HasSection(6 + 2 * n));
    }
    return report;
}

namespace {

// The keys of the derived properties, made once at static initialisation.
const QString kName = QStringLiteral("Name"), kNameKey = nameKey(kName);
const QString kType = QStringLiteral("ControlType"), kTypeKey = nameKey(kType);
const QString kSection = QStringLiteral("Section"), kSectionKey = nameKey(kSection);
const QString kOleType = QStringLiteral("OLEType"), kOleTypeKey = nameKey(kOleType);
const QString kOleDataKey = nameKey(QStringLiteral("OleData"));
const QString kSourceDocKey = nameKey(QStringLiteral("SourceDoc"));

// The control types that receive a derived OLEType.
bool isOleFrame(int type)
{
    return type == 114 || type == 108;
}

} // namespace

// Controls from nested unnamed blocks are flattened into m_controls in order and keep the section
// they are in.
void Report::addControls(BuildCache& cache, const ExportBlock& container, int section)
{
    m_controls.reserve(m_controls.size() + container.blocks.size());
    for (const ExportBlock& b : container.blocks) {
        if (b.kind.isEmpty()) { // controls of a group or tab page
            addControls(cache, b, section);
            continue;
        }
        const BuildCache::Kind& kind = cache.kind(b.kind);
        Control c;
        c.m_kind = b.kind;
        c.m_type = kind.controlType;
        c.m_section = section;
        c.m_line = b.line;
        PropertyList& list = c.m_properties;
        const bool shareable = BuildCache::shareable(b);
        const size_t hash = shareable ? BuildCache::shapeHash(b) : 0;
        // The copy of a shape's list already holds the names, the derived values and the default
        // tail. Only this control's written values, its section and its OLEType are written into
        // it.
        if (const BuildCache::Shape* shape = shareable ? cache.findShape(hash, b) : nullptr) {
            list = shape->list;
            for (qsizetype i = 0; i < b.properties.size(); ++i)
                list.m_items[shape->writtenSlot[std::size_t(i)]].Value = typed(b.properties[i].value,
                                                                              shape->builtIn[std::size_t(i)]);
            if (shape->sectionSlot >= 0)
                list.m_items[shape->sectionSlot].Value = QVariant::fromValue(qint16(section));
            if (shape->oleTypeSlot >= 0) {
                // As OLEType() reads them before the defaults: written values only.
                const QVariant oleData = shape->oleData >= 0 ? list.m_items[shape->writtenSlot[shape->oleData]].Value
                                                             : QVariant();
                const QVariant sourceDoc = shape->sourceDoc >= 0
                                               ? list.m_items[shape->writtenSlot[shape->sourceDoc]].Value
                                               : QVariant();
                list.m_items[shape->oleTypeSlot].Value = QVariant::fromValue(qint16(oleTypeOf(oleData, sourceDoc)));
            }
            m_controls.push_back(std::move(c));
        } else {
            // The extra 4 covers Name, ControlType, Section and OLEType.
            list.reserve(b.properties.size() + 4 + qsizetype(kind.tail.size()));
            BuildCache::Shape made;
            made.kind = b.kind.constData();
            // Derived properties stand behind the written ones, before the defaults.
            for (qsizetype i = 0; i < b.properties.size(); ++i) {
                const ExportProperty& p = b.properties[i];
                QString madeKey;
                const QString& key = keyOf(p, madeKey);
                const QVariant* builtIn = kind.builtIn->find(key);
                list.setKeyed(p.name, key, typed(p.value, builtIn));
                made.names.push_back(p.name.constData());
                made.names.push_back(p.key.constData());
                made.builtIn.push_back(builtIn);
                // The slot is looked up after setKeyed, so a repeated key maps to its single
                // entry.
                made.writtenSlot.push_back(list.m_index.value(PropertyList::Key{key}));
                if (key == kOleDataKey)
                    made.oleData = int(i);
                else if (key == kSourceDocKey)
                    made.sourceDoc = int(i);
            }
            // The derived values go in behind the written ones, so a written value wins over them
            // and they win over the defaults appended later.
            list.appendMissingKeyed(kName, kNameKey, QString());
            list.appendMissingKeyed(kType, kTypeKey, QVariant::fromValue(qint16(c.m_type)));
            // The slot is recorded only when Section is not written, so that a later copy can take
            // its own section number.
            if (!list.m_index.contains(PropertyList::Key{kSectionKey}))
                made.sectionSlot = int(list.Count());
            list.appendMissingKeyed(kSection, kSectionKey, QVariant::fromValue(qint16(section)));
            if (isOleFrame(c.m_type)) {
                if (!list.m_index.contains(PropertyList::Key{kOleTypeKey}))
                    made.oleTypeSlot = int(list.Count());
                // At this point the list holds only written and derived values, so OLEType is
                // derived from the written OleData and SourceDoc, as the shape path does.
                list.appendMissingKeyed(kOleType, kOleTypeKey, QVariant::fromValue(qint16(c.OLEType())));
            }
            for (const BuildCache::DefaultEntry& e : kind.tail)
                list.appendMissingKeyed(e.name, e.key, e.value);
            // The stored list holds this control's own values, but every value that differs
            // between controls sits in a recorded slot and is overwritten on reuse.
            if (shareable) {
                made.list = list;
                cache.shapes.emplace(hash, std::move(made));
            }
            m_controls.push_back(std::move(c));
        }
        // Controls inside a control (an option group's buttons).
        for (const ExportBlock& inner : b.blocks)
            if (inner.kind.isEmpty())
                addControls(cache, inner, section);
    }
}

QString Report::RecordSource() const
{
    // The display text of an invalid value when RecordSource is absent.
    return vb::DisplayText(textOf(m_properties, QStringLiteral("RecordSource")));
}

QVariant Report::PictureData() const
{
    return pictureOf(m_properties);
}

void Report::takePrintSettings(const QString& path)
{
    // Every path is recorded with its problem, including the ones that yield no settings; empty
    // settings change nothing else.
    const PrintSettingsReading reading = readPrintSettingsFile(path);
    m_printSettingsFiles.push_back({path, reading.problem});
    if (reading.settings.empty())
        return;
    // The margins path records the last file that gave any margin, and the scale path the last one
    // that gave a scale.
    for (size_t i = 0; i < m_exportMargins.size(); ++i)
        if (reading.settings.mip[i])
            m_marginsSettingsPath = path;
    if (reading.settings.scale)
        m_scaleSettingsPath = path;
    m_prtMip = applyPrintLayout(reading.settings, vb::isNull(m_prtMip) ? QByteArray() : m_prtMip.toByteArray());
    const QByteArray devMode =
        applyPrinterSettings(reading.settings, vb::isNull(m_prtDevMode) ? QByteArray() : m_prtDevMode.toByteArray());
    // The printer block is replaced only when applying the settings gives a non-empty result;
    // PrtDevNames is never touched here.
    if (!devMode.isEmpty())
        m_prtDevMode = devMode;
    m_properties.set(QStringLiteral("PrtDevMode"), m_prtDevMode);
    m_properties.set(QStringLiteral("PrtMip"), m_prtMip);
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
    // A linear search; raises errSectionMissing when no section has the number.
    for (const msaccess::Section& s : m_sections)
        if (s.m_number == number)
            return s;
    raise(errSectionMissing, QStringLiteral("The number you used to refer to the report section is invalid."),
          QStringLiteral("Access"));
}

const msaccess::GroupLevel& Report::GroupLevel(int index) const
{
    // Index from 0; one outside the list raises errGroupLevelMissing.
    if (index < 0 || index >= int(m_groupLevels.size()))
        raise(errGroupLevelMissing, QStringLiteral("You entered an expression that has an invalid reference to the "
                                                   "GroupLevel property."),
              QStringLiteral("Access"));
    return m_groupLevels[std::size_t(index)];
}

QString Section::Name() const
{
    return vb::DisplayText(textOf(m_properties, QStringLiteral("Name")));
}

QString Control::text(const QString& name) const
{
    return vb::DisplayText(textOf(m_properties, name));
}

QString Control::Name() const { return text(QStringLiteral("Name")); }
QString Control::OLEClass() const { return text(QStringLiteral("Class")); }
QString Control::SourceObject() const { return text(QStringLiteral("SourceObject")); }
QString Control::SourceDoc() const { return text(QStringLiteral("SourceDoc")); }
// 0 when Width is absent.
int Control::Width() const { return textOf(m_properties, QStringLiteral("Width")).toInt(); }
int Control::Height() const { return textOf(m_properties, QStringLiteral("Height")).toInt(); }
QVariant Control::OleData() const { return bytesOrNull(m_properties, QStringLiteral("OleData")); }
QVariant Control::PictureData() const { return pictureOf(m_properties); }

int Control::OLEType() const
{
    // A stored valid value wins; otherwise the value is derived by the same rule that addControls
    // uses.
    if (const Property* p = m_properties.find(QStringLiteral("OLEType")); p && p->Value.isValid())
        return p->Value.toInt();
    return oleTypeOf(textOf(m_properties, QStringLiteral("OleData")), textOf(m_properties, QStringLiteral("SourceDoc")));
}

} // namespace msaccess
