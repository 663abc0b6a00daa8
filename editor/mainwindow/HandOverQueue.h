#pragma once
// The reports handed over by later starts of the editor, waiting to be
// opened: each path with the preview flag of its own hand-over, oldest
// first. A path already waiting is not queued twice; paths are compared
// whole, so a path that is only part of a waiting one still queues.

#include <QList>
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
    bool waiting(const QString& path) const;

    QList<Entry> m_entries;
};
