#pragma once
// ZipExtractor: unpacks a zip archive into a folder (libzip).
//
// Every entry is checked before anything is written: an entry whose path
// would leave the destination (an absolute path, a drive letter, a ".."
// element, a symbolic link) or land on the archive itself, or whose name
// would show as another one (invisible characters, look-alikes of spaces,
// slashes and full stops, letters of another script inside a Latin word),
// makes the whole archive refused, and nothing of it is extracted or
// listed. ErrorText says why.

#include <QString>
#include <QStringList>

#include <memory>

class ZipExtractor {
public:
    enum Result : qint16 {
        Extracted = 0,
        Failed = 1,  // unreadable archive, or a file that could not be written
        Refused = 2, // an entry would leave the destination
        TooLarge = 3, // the entries hold more than MaxBytes, or claim more than a count holds
        Cancelled = 4, // Cancel was called
        Unpacking = 5, // Begin or Continue: more is to be written
    };

    ZipExtractor();
    ~ZipExtractor();
    ZipExtractor(const ZipExtractor&) = delete;
    ZipExtractor& operator=(const ZipExtractor&) = delete;
    ZipExtractor(ZipExtractor&&) noexcept;
    ZipExtractor& operator=(ZipExtractor&&) noexcept;

    QString ZipFile;     // the archive
    QString Destination; // the folder to extract into (created when missing)
    // Options the callers set; they change nothing here.
    bool UseFolderNames = false;
    bool Overwrite = false;
    // The most bytes all entries together may unpack to; 0 for no bound. An
    // archive whose entries claim more is refused before anything is
    // written; one whose entries turn out longer than they claim stops when
    // the bound is passed, and the files written by that run are removed.
    qint64 MaxBytes = 0;
    // The language of ErrorText: 1 German, any other number English.
    qint16 Language = 0;

    // Extracts every entry; Extracted (0) on success. The entries are listed
    // after a successful extraction only.
    qint16 Extract();

    // The same in steps, so that a caller can show progress and hear a
    // cancel between them: Begin opens the archive; Continue checks every
    // entry, then writes them, about budget bytes (0: all) in a call, each
    // entry checked or begun counting as EntryBytes besides its bytes (so
    // that an archive of many small or empty entries comes in steps as
    // well). Both answer Unpacking while there is more to do, else the
    // result as Extract does. Cancel stops a run begun and removes what it
    // wrote.
    static constexpr qint64 EntryBytes = 16 * 1024;
    qint16 Begin();
    qint16 Continue(qint64 budget);
    void Cancel();
    // Stops a run begun as Cancel does but leaves what it wrote, for a
    // caller that removes the whole destination itself.
    void Abandon();
    // Bytes written so far, and what the entries claim together (0 until
    // every entry is checked).
    qint64 BytesWritten() const { return m_written; }
    qint64 BytesTotal() const { return m_total; }
    qint32 EntryCount() const;
    // The stored name of entry index (1 to EntryCount); "" out of range.
    QString EntryName(qint32 index) const;

    // Why the last Extract failed ("" after success).
    QString ErrorText() const { return m_error; }

private:
    struct Run;
    // Checks the next entry of the run: Unpacking, or the result that
    // ended the run.
    qint16 check(Run& run);
    qint16 finish(qint16 result, const QString& error = QString());
    QString tooLargeText() const;
    // The text in the language chosen.
    QString say(const char* english, const char* german) const;

    std::unique_ptr<Run> m_run;
    QStringList m_entries;
    QString m_error;
    qint64 m_written = 0;
    qint64 m_total = 0;
};
