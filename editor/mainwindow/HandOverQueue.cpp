/*
 * Takes the paths of each hand-over text into a list, keeping a set of the same paths so repeats
 * are dropped. TakeAll clears both together, keeping them in step.
 */
#include "editor/mainwindow/HandOverQueue.h"

#include "editor/shell/CommandLine.h"

#include <QStringList>

#include <utility>

int HandOverQueue::Take(const QString& text)
{
    // The flag holds for every path of this text.
    const bool preview = text.startsWith(QLatin1Char('>'));
    const QStringList paths = Start::HandOverNames(text);
    int queued = 0;
    for (const QString& path : paths) {
        if (path.isEmpty() || m_waiting.contains(path))
            continue;
        m_waiting.insert(path);
        m_entries.append({path, preview});
        ++queued;
    }
    return queued;
}

QList<HandOverQueue::Entry> HandOverQueue::TakeAll()
{
    m_waiting.clear();
    return std::exchange(m_entries, {});
}
