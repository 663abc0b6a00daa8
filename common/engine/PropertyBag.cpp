/*
 * Keeps a bag's values in a vector searched linearly by lower-case attribute, with new attributes
 * appended so the first-set order holds. Every change goes through changed(), which takes a fresh
 * stamp from one counter shared by all bags. The file setters turn text into typed values with the
 * property table's conversions; read and write map names to attributes through that table, and a
 * "!" prefix goes straight to the attribute.
 */
#include "common/engine/PropertyBag.h"

#include "common/vb/Variant.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {

quint64 PropertyBag::nextRevision()
{
    // One atomic counter for every bag in the process, so no two changes anywhere get the same
    // stamp; the first stamp is 1.
    static std::atomic<quint64> last{0};
    return ++last;
}

void PropertyBag::changed()
{
    m_revision = nextRevision();
}

const QVariant* PropertyBag::find(std::string_view attribute) const
{
    for (const Entry& e : m_entries) {
        // The first entry with the attribute decides; a kept text counts as missing, so read falls
        // back to the default.
        if (e.attribute == attribute)
            return e.keptText ? nullptr : &e.value;
    }
    return nullptr;
}

void PropertyBag::set(std::string_view attribute, const QVariant& value)
{
    for (Entry& e : m_entries) {
        if (e.attribute == attribute) {
            e.value = value;
            e.keptText = false;
            changed();
            return;
        }
    }
    m_entries.push_back({std::string(attribute), value});
    changed();
}

bool PropertyBag::remove(std::string_view attribute)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->attribute == attribute) {
            m_entries.erase(it);
            changed();
            return true;
        }
    }
    return false;
}

bool PropertyBag::setFromFile(ObjectKind kind, std::string_view attribute, const QString& text)
{
    const PropertyDef* def = findAttribute(kind, attribute);
    const bool nullCell = text == QLatin1String(NullCellText.data(), qsizetype(NullCellText.size()));
    // The null marker counts for any attribute, known or not. An empty text counts only for a
    // known property that is not Text, since for a Text property an empty text is simply its
    // value.
    if (nullCell || (def && text.isEmpty() && def->kind != ValueKind::Text)) {
        set(attribute, text);
        // set clears keptText, so the flag is raised only after it.
        for (Entry& e : m_entries)
            if (e.attribute == attribute)
                e.keptText = true;
        return true;
    }
    if (!def) {
        m_entries.push_back({std::string(attribute), text});
        changed();
        return true;
    }
    bool ok = false;
    // For example "1440.5" becomes 1440 and "-20" becomes 0; a text that is not a number falls
    // through to valueFromText.
    if (def->flags & PropTwips) {
        const double d = numberFromText(text, &ok);
        if (ok && std::isfinite(d)) {
            set(attribute, QVariant::fromValue<qint32>(qint32(std::clamp(vb::roundHalfEven(d), 0.0, double(MaxTwips)))));
            return true;
        }
    }
    QVariant v = valueFromText(def->kind, text, &ok);
    // Other texts that convert ("True" is -1) are bound like numbers.
    if (ok && (def->flags & PropTwips))
        v = QVariant::fromValue<qint32>(qint32(std::clamp<qint64>(v.toLongLong(), 0, MaxTwips)));
    // A text kept where a number belongs would fail every reader of the
    // property; the default stands instead and the caller tells of it.
    if (!ok && def->kind != ValueKind::Text) {
        // Removing an earlier value, rather than leaving it, makes reads give the table default.
        remove(attribute);
        return false;
    }
    set(attribute, ok ? v : QVariant(text));
    return true;
}

bool PropertyBag::setFromFileUtf8(ObjectKind kind, std::string_view attribute, std::string_view utf8)
{
    const PropertyDef* def = findAttribute(kind, attribute);
    // Empty bytes skip both shortcuts so that setFromFile applies its empty-text rule.
    if (def && !utf8.empty()) {
        if (std::optional<QVariant> value = plainValueFromBytes(*def, utf8)) {
            set(attribute, *value);
            return true;
        }
        // A text is taken as it is, unless it marks a Null cell.
        if (def->kind == ValueKind::Text && !(def->flags & PropTwips) && utf8 != NullCellText) {
            set(attribute, QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
            return true;
        }
    }
    return setFromFile(kind, attribute, QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

QVariant PropertyBag::read(ObjectKind kind, const QString& name) const
{
    if (name.startsWith(QLatin1Char('!'))) {
        // The rest of the name is lower-cased to form the attribute.
        const QVariant* raw = find(attributeForName(name.mid(1)));
        return raw ? *raw : QVariant();
    }
    if (const PropertyDef* def = findProperty(kind, name)) {
        const QVariant* stored = find(def->attribute);
        return stored ? *stored : def->defaultValue;
    }
    // A name not in the table reads what a raw or unknown write stored under its lower-case form.
    if (const QVariant* stored = find(attributeForName(name)))
        return *stored;
    return missingPropertyValue();
}

PropertyBag::WriteResult PropertyBag::write(ObjectKind kind, const QString& name, const QVariant& value)
{
    if (name.isEmpty())
        return WriteResult::Refused;
    if (name.startsWith(QLatin1Char('!'))) {
        if (name.size() == 1)
            return WriteResult::Refused;
        set(attributeForName(name.mid(1)), value);
        return WriteResult::Changed;
    }
    const PropertyDef* def = findProperty(kind, name);
    if (!def) {
        set(attributeForName(name), value);
        return WriteResult::Changed;
    }
    return write(*def, value);
}

PropertyBag::WriteResult PropertyBag::write(const PropertyDef& def, const QVariant& value)
{
    // A transient property is stored like any other; only the result differs.
    const WriteResult done = (def.flags & PropTransient) ? WriteResult::Transient : WriteResult::Changed;
    if (!value.isValid() || vb::isNull(value)) {
        // When nothing was stored, the revision stays as it is, yet the result still reports the
        // write.
        remove(def.attribute);
        return done;
    }
    if ((def.flags & PropTwips) != 0) {
        // Positions arrive as Single from the designer; the engine keeps whole twips.
        double d = 0;
        // A value vb::CDbl cannot convert refuses the write and leaves the old value in place.
        try {
            d = vb::CDbl(value);
        } catch (const vb::Error&) {
            return WriteResult::Refused;
        }
        set(def.attribute, QVariant::fromValue<qint32>(qint32(std::clamp(vb::roundHalfEven(d), 0.0, double(MaxTwips)))));
        return done;
    }
    bool ok = true;
    const QVariant typed = coerceValue(def.kind, value, &ok);
    if (!ok)
        return WriteResult::Refused;
    set(def.attribute, typed);
    return done;
}

} // namespace engine
