/*
 * Builds one Status per fixture on a registry sub key of its own and pins its clock to kClock, so
 * time stamps read 12:34:56. initialize must run before form or box are used. key() joins the sub
 * key with the Status key name; readOption looks there under HKEY_CURRENT_USER, readLong under the
 * hive it is given.
 */
#include "status/tests/StatusTestSupport.h"

#include "common/utility/UtilityRegistry.h"
#include "status/frmStatus.h"

#include <QAtomicInt>

namespace statustest {

QString freshSubKey()
{
    // The counter is atomic, so fixtures made at once still get distinct keys: Case0, Case1 and so
    // on.
    static QAtomicInt counter;
    return QStringLiteral("SOFTWARE\\StatusTests\\Case%1").arg(counter.fetchAndAddRelaxed(1));
}

StatusFixture::StatusFixture()
    : subKey(freshSubKey())
    , m_status(std::make_unique<Status>())
{
    m_status->SetClock([] { return kClock; });
}

void StatusFixture::initialize(bool forceAdd, const QString& caption, QWidget* owner)
{
    m_status->Initialize(UtilityGlobal::HKEY_CURRENT_USER, subKey, owner, caption, forceAdd);
}

frmStatus& StatusFixture::form()
{
    return *qobject_cast<frmStatus*>(m_status->Form());
}

richtext::RichTextBox& StatusFixture::box()
{
    return *form().rtfStatus();
}

QString StatusFixture::key() const
{
    return subKey + m_status->RegKeyName();
}

QString StatusFixture::readOption(const QString& name) const
{
    return UtilityGlobal::ReadRegistryString(UtilityGlobal::HKEY_CURRENT_USER, key(), name, QStringLiteral("<none>"));
}

qint32 StatusFixture::readLong(qint64 hive, const QString& name) const
{
    return UtilityGlobal::ReadRegistryLong(hive, key(), name, -99999);
}

} // namespace statustest
