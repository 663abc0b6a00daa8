#pragma once
// The progress of a batch of files opened one after the other, whether
// handed over, dropped or named on the first copy's command line: from two
// files on, a window over the main window says which file opens, with a
// Cancel (its button or Escape).

#include <QPointer>
#include <QString>

class Application;
class QProgressDialog;

class OpeningProgress {
public:
    OpeningProgress(Application& app, qsizetype count);
    ~OpeningProgress();
    OpeningProgress(const OpeningProgress&) = delete;
    OpeningProgress& operator=(const OpeningProgress&) = delete;

    // Before file index of the batch: shows it and hears a cancel. False
    // once the user has cancelled: that file and the rest are not opened,
    // the batch ends, and the reports already open stay with the batch's
    // closing work done for them. The window shows from the first file that
    // has a main window to stand over.
    bool Next(qsizetype index, const QString& fileName);
    bool Cancelled() const { return m_cancelled; }

private:
    Application& m_app;
    qsizetype m_count = 0;
    bool m_cancelled = false;
    QPointer<QProgressDialog> m_dialog;
};
