#pragma once
// The references of a report: the COM classes registered under
// HKEY_CLASSES_ROOT of our registry, found by a scan, kept as a scan string
// in the cache file "ZObjStat.inf", and chosen as a reference list.
//
// Scan string: "|", then each record followed by "|"; a record is the
// library field (type library "{guid}\version", or the class description
// of a local server), the server path and the ProgID joined by "§".
// Reference list: entries "ProgID|library" joined by ";", library being the
// ProgID up to its first ".".

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace references {

struct ScanRecord {
    QString library; // field 1
    QString server;  // field 2
    QString progId;  // field 3
};

// What a scan reports while it runs and how it learns that the user stops it.
class ScanProgress {
public:
    virtual ~ScanProgress() = default;
    // Before the first name: the number of names.
    virtual void Begin(int count) = 0;
    // A name that gives a record, at its index.
    virtual void Found(const QString& name, int index) = 0;
    // After every name: true ends the scan (what was found stays).
    virtual bool Cancelled(int index) = 0;
    virtual void End() = 0;
};

// The program's progress: the utility library's progress window, updated
// and repainted once per chunk of names, and Esc as the key tracker sees it.
class WindowScanProgress : public ScanProgress {
public:
    explicit WindowScanProgress(QWidget* owner) : m_owner(owner) {}
    void Begin(int count) override;
    void Found(const QString& name, int index) override;
    bool Cancelled(int index) override;
    void End() override;

    static constexpr int ChunkSize = 64;

private:
    QWidget* m_owner;
    int m_count = 0;
    QString m_lastName;
    int m_lastIndex = -1;
    bool m_shownLast = true;
};

// Scans HKEY_CLASSES_ROOT; the scan string.
QString ScanRegistry(ScanProgress& progress);

// "|*|": begins and ends with "|" and has at least two characters.
bool IsValidCache(const QString& savedInfo);
// The records of a scan string, in order; records with fewer than three
// fields are left out.
std::vector<ScanRecord> Records(const QString& savedInfo);
// The title of a record's library as the tree shows it: the type library's
// title (or the ProgID without one) for a type library, else the field.
QString LibraryText(const ScanRecord& record);
// The ProgID up to its first "." (all of it without one).
QString LibraryKey(const QString& progId);

// The ProgIDs of a reference list, in order.
QStringList ParseReferenceList(const QString& list);
// The reference list of ProgIDs.
QString MakeReferenceList(const QStringList& progIds);

// The cache file in the user's cache folder.
QString CacheFilePath();
// The largest cache read: a scan string of every class the largest hive
// may hold fits well within it.
constexpr qint64 MaxCacheBytes = 16LL * 1024 * 1024;
// The cache's text (CR and LF dropped), "" when there is none, when it is
// no regular file or larger than MaxCacheBytes.
QString ReadCache();
// Replaces the cache file (atomically); false when it cannot be written.
bool WriteCache(const QString& savedInfo);

} // namespace references
