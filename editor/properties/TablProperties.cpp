#include "editor/properties/TablProperties.h"

#include "editor/session/EditorSession.h"
#include "editor/properties/MainWindowInterface.h"
#include "editor/session/ReportWindowInterface.h"
#include "editor/document/ReportDocument.h"

#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"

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
}

void TablProperties::SetSession(EditorSession& session)
{
    m_session = &session;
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
