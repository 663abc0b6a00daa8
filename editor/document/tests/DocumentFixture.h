#pragma once
// A document without a window: a view that records what the document tells
// it, the English texts and catalogue, and copies of the example reports.

#include "common/vb/Variant.h"
#include "editor/document/ReportDocument.h"

#include <QStringList>
#include <QTemporaryDir>

// A view that records what its document told it, in order: through the
// view's members and through the document's signals (listen()).
struct RecordingDocumentView : ReportDocumentView {
    QStringList calls;
    // The operations' changes, in order.
    std::vector<ReportChange> edits;
    void listen(ReportDocument& document);
    void ReplayControlProperty(const QString& control, const QString& name, const QVariant& value) override
    {
        calls << QStringLiteral("ReplayControlProperty %1.%2=%3").arg(control, name, vb::CStr(value));
    }
    void ControlAdded(engine::ReportControl& control) override;
    void ControlMovedToSection(engine::ReportControl& control, int band) override;
    void SectionPropertyChanged(int index, const QString& name, const QVariant& value) override
    {
        calls << QStringLiteral("SectionPropertyChanged %1 %2=%3").arg(index).arg(name, vb::CStr(value));
    }
    void FitSectionToControls(int index, bool force) override
    {
        calls << QStringLiteral("FitSectionToControls %1%2").arg(index).arg(force ? "" : " unforced");
    }
    int DesignIndexOf(const engine::ReportControl&) override { return 0; }
    void ControlPropertyChanging(int index, const QString& name, const QVariant& value) override
    {
        calls << QStringLiteral("ControlPropertyChanging %1 %2=%3").arg(index).arg(name, vb::CStr(value));
    }
    void ControlPropertyChanged(int index, engine::ReportControl&) override
    {
        calls << QStringLiteral("ControlPropertyChanged %1").arg(index);
    }
    void ControlGeometryChanged(int index, engine::ReportControl&) override
    {
        calls << QStringLiteral("ControlGeometryChanged %1").arg(index);
    }
    document::RichTextFormat RichTextFormatAtStart(const QString& rtf) override;
    QString RichTextOf(const QString& text, const QString& fontName, const QVariant& fontSize, bool bold, bool italic,
                       bool underline, qint32 color) override;
    bool ConfirmClearingBands() override
    {
        calls << "ConfirmClearingBands";
        return clearBands;
    }
    bool clearBands = true; // the answer to ConfirmClearingBands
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
