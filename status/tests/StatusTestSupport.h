#pragma once
// A Status object on its own registry key, and readers of what it stored.

#include "common/utility/UtilityRegistry.h"
#include "status/Status.h"

#include <QString>
#include <QTime>

#include <memory>

namespace richtext {
class RichTextBox;
}
class frmStatus;

namespace statustest {

// A registry sub key no other test uses.
QString freshSubKey();

class StatusFixture {
public:
    StatusFixture();
    // Initialize on a fresh key with ForceAdd, time stamps at 12:34:56.
    void initialize(bool forceAdd = true, const QString& caption = QString(), QWidget* owner = nullptr);

    Status& status() { return *m_status; }
    frmStatus& form();
    richtext::RichTextBox& box();
    QString key() const; // the settings key of the current name
    QString readOption(const QString& name) const;
    qint32 readLong(qint64 hive, const QString& name) const;

    QString subKey;

private:
    std::unique_ptr<Status> m_status;
};

inline const QTime kClock(12, 34, 56);

} // namespace statustest
