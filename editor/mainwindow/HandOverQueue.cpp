#include "editor/mainwindow/HandOverQueue.h"

#include "editor/shell/CommandLine.h"

#include <QStringList>

#include <utility>

int HandOverQueue::Take(const QString& text)
{
    const bool preview = text.startsWith(QLatin1Char('>'));
    const QStringList paths = Start::HandOverNames(text);
    int queued = 0;
    for (const QString& path : paths) {
        if (path.isEmpty() || waiting(path))
            continue;
        m_entries.append({path, preview});
        ++queued;
    }
    return queued;
}

QList<HandOverQueue::Entry> HandOverQueue::TakeAll()
{
    return std::exchange(m_entries, {});
}

bool HandOverQueue::waiting(const QString& path) const
{
    for (const Entry& entry : m_entries)
        if (entry.path == path)
            return true;
    return false;
}
