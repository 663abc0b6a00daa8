#pragma once
// The report of one designer window apart from its widgets: the engine
// report, its undo history, whether it is new and which report opened it,
// and whether it holds unsaved changes. The window that shows the document
// hears of each change through ReportDocumentView and mirrors it onto its
// design controls; tests drive a document with a view that only records.

#include "editor/document/UndoStore.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace engine {
class Report;
}

// What the document tells the window that shows it, in the order the
// document's steps run.
class ReportDocumentView {
public:
    virtual ~ReportDocumentView() = default;
    // Undo or redo became possible or impossible.
    virtual void UndoStateChanged() = 0;
};

class ReportDocument {
public:
    explicit ReportDocument(ReportDocumentView& view);
    ReportDocument(const ReportDocument&) = delete;
    ReportDocument& operator=(const ReportDocument&) = delete;

    // --- The engine report -------------------------------------------------
    engine::Report* Report() const { return m_report; }
    // Takes the report the engine opened (nullptr: none).
    void SetReport(engine::Report* report) { m_report = report; }
    // Gives the report back to the engine; the document is then empty.
    void ReleaseReport();
    bool IsNewReport() const { return m_isNewReport; }
    void SetIsNewReport(bool value) { m_isNewReport = value; }
    // The report that opened this one as its sub-report (0: none).
    qint16 ParentReportID() const { return m_parentReportID; }
    void SetParentReportID(qint16 id) { m_parentReportID = id; }
    bool HasParentReport() const { return m_parentReportID != 0; }
    // Properties taken over from the parent that hold a login: kept in
    // memory only, never saved.
    const QStringList& MemoryOnlyProps() const { return m_memoryOnlyProps; }
    void AddMemoryOnlyProp(const QString& name);

    // --- Changed state -----------------------------------------------------
    // False without a report.
    bool Changed() const;
    void SetChanged(bool changed);

    // --- Undo ----------------------------------------------------------------
    void InitNewUndoGroup();
    void AddUndoCommand(qint32 CommandType, const QString& ControlName, qint32 SectionType,
                        const QString& PropertyName, const QVariant& OldValue, const QVariant& NewValue);
    bool CanUndo() const;
    bool CanRedo();
    void RunUndoAction(qint32 Action, UndoReplay& replay);
    UndoStore& Undo() { return m_undo; }
    const UndoStore& Undo() const { return m_undo; }

private:
    ReportDocumentView& m_view;
    engine::Report* m_report = nullptr;
    bool m_isNewReport = false;
    qint16 m_parentReportID = 0;
    QStringList m_memoryOnlyProps;
    UndoStore m_undo;
};
