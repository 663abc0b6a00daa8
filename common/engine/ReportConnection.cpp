// Report members of the data side: the connection stored in "Connection"
// (a SQLite file, relative paths against the report's folder), the record
// source in "RecordSource", and the connection dialog.

#include "common/engine/EngineTypes.h"
#include "common/engine/PropertyBag.h"
#include "common/engine/Report.h"
#include "common/engine/ReportData.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportFrontEnd.h"

#include <QDir>
#include <QFileInfo>

namespace engine {

namespace {

ConnectDialogProvider& dialogProvider()
{
    static ConnectDialogProvider provider;
    return provider;
}

} // namespace

std::optional<ConnectionChoice> Report::ChooseConnection()
{
    if (dialogProvider())
        return dialogProvider()(*this);
    if (ReportFrontEnd* frontEnd = ReportEngine::frontEnd())
        return frontEnd->chooseConnection(*this);
    return std::nullopt;
}

void Report::setConnectDialogProvider(ConnectDialogProvider provider)
{
    dialogProvider() = std::move(provider);
}

ReportData* Report::Data()
{
    if (m_dataState != DataState::Unknown)
        return m_dataState == DataState::Ready ? m_data : nullptr;
    // Asked from an event let through while the records are read: the
    // connection is busy, and the record source is read when next asked.
    if (m_data && m_data->busy())
        return nullptr;
    if (!m_data)
        m_data = new ReportData();

    const QString connection = m_props->read(ObjectKind::Report, QStringLiteral("Connection")).toString();
    const QString recordSource = m_props->read(ObjectKind::Report, QStringLiteral("RecordSource")).toString();
    m_dataState = DataState::Failed;
    m_dataError.clear();
    if (connection.trimmed().isEmpty())
        return nullptr;
    QString error;
    if (!m_data->isOpen() && !m_data->open(ResolvePath(connection), error)) {
        m_dataError = error;
        raiseError(errConnectionFailed, error);
        return nullptr;
    }
    // An open database without a usable record source still lists its tables.
    m_dataState = DataState::Ready;
    if (!recordSource.trimmed().isEmpty() && !m_data->loadRecordSource(recordSource, error)) {
        m_dataError = error;
        raiseError(errRecordSourceFailed, error);
    }
    return m_data;
}

ReportData* Report::DataForLayout()
{
    // A database lost at an earlier layout's read left the data closed: it
    // is opened anew, as one that failed to open.
    if (m_dataState == DataState::Ready && m_data && !m_data->isOpen() && !m_data->busy())
        m_dataState = DataState::Failed;
    if (m_dataState == DataState::Failed) {
        if (m_data && !m_data->busy())
            m_data->clearRecordSource();
        m_dataState = DataState::Unknown;
    }
    return Data();
}

void Report::ResetData()
{
    if (m_data)
        m_data->clearRecordSource();
    m_dataState = DataState::Unknown;
}

void Report::ResetConnection()
{
    if (m_data)
        m_data->close();
    m_dataState = DataState::Unknown;
}

void Report::Connect(bool showDialog, bool& result)
{
    result = false;
    if (showDialog) {
        const std::optional<ConnectionChoice> choice = ChooseConnection();
        if (!choice)
            return;
        m_props->write(ObjectKind::Report, QStringLiteral("Connection"), choice->databasePath);
        m_props->write(ObjectKind::Report, QStringLiteral("RecordSource"), choice->recordSource);
        markChanged();
    }
    ResetConnection();
    ReportData* data = Data();
    result = data && data->isOpen();
}

} // namespace engine
