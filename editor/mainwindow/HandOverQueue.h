#pragma once
// The reports handed over by later starts of the editor, waiting to be
// opened: each path with the preview flag of its own hand-over, oldest
// first. A path already waiting is not queued twice; paths are compared
// whole, so a path that is only part of a waiting one still queues.

#include <QList>
#include <QSet>
#include <QString>

class HandOverQueue {
public:
    struct Entry {
        QString path;
        bool showPreview = false;
    };

    // Takes a hand-over text: an optional ">" (open with the preview)
    // followed by paths joined by "|", each written as Start::HandOverName
    // writes it. Returns how many paths were queued.
    int Take(const QString& text);
    bool IsEmpty() const { return m_entries.isEmpty(); }
    const QList<Entry>& Entries() const { return m_entries; }
    // The waiting entries, leaving the queue empty.
    QList<Entry> TakeAll();

private:
    QList<Entry> m_entries;
    // The paths of m_entries: a hand-over of tens of thousands of names
    // is checked against them each at once, not against the whole queue.
    QSet<QString> m_waiting;
};
