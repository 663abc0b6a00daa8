#include "editor/properties/TablProperties.h"

#include "editor/session/EditorSession.h"
#include "editor/properties/MainWindowInterface.h"
#include "editor/session/ReportWindowInterface.h"
#include "editor/document/ReportDocument.h"

#include "common/utility/GuardedApplication.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/document/ReportSelection.h"
#include "editor/session/GroupLevel.h"

#include <QTimer>

#include <utility>

MainWindowInterface* MainFrame()
{
    return TheEditorSession().MainWindow();
}

void SetMainFrame(MainWindowInterface* mainFrame)
{
    TheEditorSession().SetMainWindow(mainFrame);
}

TablProperties& TheProperties()
{
    static TablProperties properties;
    return properties;
}

TablProperties::TablProperties() : m_session(&TheEditorSession())
{
    setObjectName(QStringLiteral("propertyModel"));
    // The program's session is followed from the first turn of the event
    // loop on, unless the model was given another one by then: a model made
    // for another session never asks the program's window for its document.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_following)
                followSession();
        },
        Qt::QueuedConnection);
}

void TablProperties::SetSession(EditorSession& session)
{
    m_session = &session;
    followSession();
}

void TablProperties::followSession()
{
    m_following = true;
    disconnect(m_activeWindowFollow);
    disconnect(m_batchFollow);
    m_activeWindowFollow = connect(m_session, &EditorSession::ActiveWindowChanged, this, [this](ReportWindowInterface* window) {
        m_fieldsOwed = true;
        followDocument(window);
        // A quick walk through the report tabs reads only the window it
        // stops at: the set is read at the next turn, not at the end of
        // each click.
        oweRefresh(false, false);
    });
    // What the batch held back is read once its last file is open.
    m_batchFollow = connect(m_session, &EditorSession::BatchOpeningEnded, this, [this] { oweRefresh(); });
    followDocument(m_session->ActiveWindow());
    oweRefresh(false, false);
}

void TablProperties::followDocument(ReportWindowInterface* window)
{
    for (const QMetaObject::Connection& connection : std::as_const(m_documentFollow))
        disconnect(connection);
    m_documentFollow.clear();
    if (window) {
        ReportDocument& document = window->Document();
        m_documentFollow << connect(&document, &ReportDocument::Edited, this, [this](const ReportChange& change) {
            if (!change.isEmpty())
                oweRefresh(IsWriting());
        });
        m_documentFollow << connect(&document.Selection(), &ReportSelection::Changed, this, [this] { oweRefresh(); });
        m_documentFollow << connect(&document, &ReportDocument::FieldsChanged, this, [this] {
            m_fieldsOwed = true;
            oweRefresh();
        });
    }
}

void TablProperties::oweRefresh(bool ownWrite, bool atEndOfEvent)
{
    m_owedByOwnWrites = m_owedByOwnWrites && ownWrite;
    if (std::exchange(m_refreshOwed, true))
        return;
    if (!atEndOfEvent) {
        QTimer::singleShot(0, this, [this] { payOwedRefresh(); });
        return;
    }
    // However many facts come in one turn, the set is read once, after the
    // handler that caused them is done (a combo box still choosing, the
    // grid still committing): at the end of the event it handles, or at the
    // next turn of the event loop when no event is being delivered (or the
    // application cannot tell).
    GuardedApplication::AfterCurrentEvent(this, [this] { payOwedRefresh(); });
    QTimer::singleShot(0, this, [this] { payOwedRefresh(); });
}

void TablProperties::payOwedRefresh()
{
    if (!m_refreshOwed)
        return;
    // A batch holds the refresh back until its end, which owes it anew.
    if (m_session->BatchOpening()) {
        m_refreshOwed = false;
        return;
    }
    const bool ownWrites = m_owedByOwnWrites;
    // After its own writes the model keeps the band it shows (the groups
    // list may have chosen one other than the selected band) and leaves
    // the report's lists alone, as its writes do not touch them.
    if (ownWrites)
        RefreshProperties(!ProgramPageOpen(), CurrentSection);
    else
        RefreshProperties(false, -1);
}

ReportWindowInterface* TablProperties::activeEditor() const
{
    return m_session->ActiveWindow();
}

ReportDocument* TablProperties::activeDocument() const
{
    ReportWindowInterface* editor = activeEditor();
    return editor ? &editor->Document() : nullptr;
}

MainWindowInterface* TablProperties::mainWindow() const
{
    return m_session->MainWindow();
}

TablProperties::~TablProperties()
{
    Clear();
}

// The record knows its set only as the owner it asks; this set is the one
// kind of owner there is.
TablProperties* TablProperty::Owner() const
{
    return static_cast<TablProperties*>(m_owner);
}

void TablProperties::ChooseGroupByList(TablProperty& record)
{
    ReportDocument* document = activeDocument();
    if (!document)
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetGroupByListName"));
    goOn([&] {
        // The grouped field is the VALUESOURCE record of the set asking.
        const TablProperties& set = record.Owner() ? *record.Owner() : TheProperties();
        const TablProperty* valueSource = set.Item(QStringLiteral("ValueSource"));
        const QString list = document->GroupByListName(valueSource ? vb::CStr(valueSource->AbsValue()) : QString());
        if (!list.isEmpty())
            record.ListName = list;
    });
}

TablProperty* TablProperties::Item(const QString& name) const
{
    const auto it = m_index.constFind(name.toUpper());
    return it == m_index.constEnd() ? nullptr : m_records[size_t(*it)].get();
}

TablProperty* TablProperties::Item(int index) const
{
    if (index < 1 || index > Count())
        return nullptr;
    return m_records[size_t(index - 1)].get();
}

std::shared_ptr<TablProperty> TablProperties::Share(const QString& name) const
{
    const auto it = m_index.constFind(name.toUpper());
    return it == m_index.constEnd() ? nullptr : m_records[size_t(*it)];
}

bool TablProperties::Add(const std::shared_ptr<TablProperty>& record)
{
    if (!record)
        return false;
    const QString key = record->Name.toUpper();
    if (m_index.contains(key))
        return false;
    m_index.insert(key, int(m_records.size()));
    m_records.push_back(record);
    record->m_owner = this;
    return true;
}

void TablProperties::Clear()
{
    // A record somebody still holds keeps its values but no longer reaches
    // into this set with its rule.
    for (const auto& record : m_records)
        record->m_owner = nullptr;
    m_records.clear();
    m_index.clear();
}
