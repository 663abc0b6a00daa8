/*
 * Keeps the settings as a list of name/value pairs searched one by one with case-insensitive
 * names, so every read, write and removal goes through find() and the list keeps the order of
 * first writes.
 */
#include "editor/design/DesignControlSettings.h"

qsizetype DesignControlSettings::find(const QString& name) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant DesignControlSettings::ReadProperty(const QString& name, const QVariant& defaultValue) const
{
    const qsizetype i = find(name);
    return i < 0 ? defaultValue : m_items[i].second;
}

void DesignControlSettings::WriteProperty(const QString& name, const QVariant& value)
{
    const qsizetype i = find(name);
    // An existing key keeps its first spelling and its place: writing "width" after "Width"
    // changes only the value.
    if (i < 0)
        m_items.append({name, value});
    else
        m_items[i].second = value;
}

void DesignControlSettings::WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue)
{
    if (value == defaultValue) {
        const qsizetype i = find(name);
        // A key removed here goes to the end of Keys() if it is written again later.
        if (i >= 0)
            m_items.removeAt(i);
        return;
    }
    WriteProperty(name, value);
}

bool DesignControlSettings::Contains(const QString& name) const { return find(name) >= 0; }

QStringList DesignControlSettings::Keys() const
{
    QStringList keys;
    for (const auto& item : m_items)
        keys.append(item.first);
    return keys;
}
