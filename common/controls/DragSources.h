#pragma once
// Widgets of this process that a drag carries: the drag's data holds a
// number, and the drop target finds the widget again by it, or nothing when
// the widget is gone or the data comes from elsewhere.

#include <QByteArray>
#include <QMimeData>
#include <QPointer>
#include <QString>

#include <map>

namespace Controls {

template <typename Widget>
class DragSources {
public:
    void Add(Widget* widget) { m_items[++m_next] = widget; }
    void Remove(const Widget* widget)
    {
        for (auto it = m_items.begin(); it != m_items.end(); ++it)
            if (it->second == widget) {
                m_items.erase(it);
                return;
            }
    }
    // What a drag of the widget carries under its mime type.
    QByteArray Payload(const Widget* widget) const
    {
        for (const auto& [id, item] : m_items)
            if (item == widget)
                return QByteArray::number(id);
        return {};
    }
    Widget* Find(const QMimeData* data, const QString& mimeType) const
    {
        if (!data || !data->hasFormat(mimeType))
            return nullptr;
        bool ok = false;
        const quint64 id = data->data(mimeType).toULongLong(&ok);
        const auto found = ok ? m_items.find(id) : m_items.end();
        return found == m_items.end() ? nullptr : found->second.data();
    }

private:
    std::map<quint64, QPointer<Widget>> m_items;
    quint64 m_next = 0;
};

} // namespace Controls
