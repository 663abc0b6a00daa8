#pragma once
// A document without a window: a view that records what the document tells
// it, the English texts and catalogue, and copies of the example reports.

#include "common/vb/Variant.h"
#include "editor/document/ReportDocument.h"

#include <QHash>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// A view that records what its document told it, in order, through the
// document's signals (listen()) and its one question. Like the window it
// shows some controls by design controls (designIndex: name -> element
// index); what the document tells of a control it does not show, it does
// not record.
struct RecordingDocumentView : ReportDocumentView {
    QStringList calls;
    // The operations' changes, in order.
    std::vector<ReportChange> edits;
    QHash<QString, int> designIndex;
    void listen(ReportDocument& document);
    bool ConfirmClearingBands() override
    {
        calls << "ConfirmClearingBands";
        return clearBands;
    }
    bool clearBands = true; // the answer to ConfirmClearingBands
    bool ConfirmWithoutUndo(qsizetype changes) override
    {
        calls << QStringLiteral("ConfirmWithoutUndo %1").arg(changes);
        if (whileAsked)
            whileAsked();
        return goOnWithoutUndo;
    }
    bool goOnWithoutUndo = true; // the answer to ConfirmWithoutUndo
    // What happens while the question is open (a dialog lets events run).
    std::function<void()> whileAsked;
    bool FinishOpenEdits() override
    {
        ++openEditsAsked;
        return openEditsFinish;
    }
    int openEditsAsked = 0;
    bool openEditsFinish = true; // the answer to FinishOpenEdits
    // The calls other than the undo buttons' state.
    QStringList changes() const
    {
        QStringList result = calls;
        result.removeAll(QStringLiteral("UndoStateChanged"));
        return result;
    }
};

// A document without a window on a copy of an example report.
struct DocumentFixture {
    QTemporaryDir dir;
    RecordingDocumentView view;
    ReportDocument doc{view};
    bool listening = (view.listen(doc), true);

    DocumentFixture();
    ~DocumentFixture();
    // The report at path opened in design mode; false when it failed.
    bool open(const QString& path);
    bool openSample();
    engine::Report* report() const { return doc.Report(); }
    const std::vector<UndoRecord>& records() const { return doc.Undo().Records(doc.Undo().CurrentGroup()); }
};

// The English texts and property catalogue.
void LoadEnglishTexts();
// Copies examples/<name> (and the sample database) into dir; the copy's path.
QString CopyExample(const QTemporaryDir& dir, const QString& name);
// A second database in folder with a record source of the sample's name
// ("customer_orders") and other fields; its path.
QString MakeSecondDatabase(const QString& folder);
