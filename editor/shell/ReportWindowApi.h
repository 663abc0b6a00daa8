#pragma once
// What the application object asks of a report window: opening a file or
// a new report into it, showing and unloading it, and its share of the
// editor options. The report window (editor/document) implements it; the
// shell knows only this face, so the dependency points towards the shell.

#include <QString>
#include <QStringList>

class QWidget;

namespace engine {
class Report;
}

class ReportWindowApi {
public:
    virtual ~ReportWindowApi() = default;

    // The window as a widget (never nullptr).
    virtual QWidget* ReportWindow() = 0;
    // The file of the window's report as the engine reports it; "" when the
    // window holds no report.
    virtual QString ReportFileName() const = 0;
    // The report's "PrinterName"; "" without a report.
    virtual QString ReportPrinterName() const = 0;
    // The report's "PicturesNotShown": how many of its pictures show a
    // placeholder, as they are beyond the memory set aside; 0 without a report.
    virtual int ReportPicturesNotShown() const = 0;
    // The values of the report's file that did not fit their properties and
    // were taken as the defaults (element, attribute, text); empty without
    // a report.
    virtual QStringList ReportBadValues() const = 0;
    // Why the pictures beside the report's file were left out (the side
    // file is a pipe, a folder, too large), in the user's language; "" when
    // they were not or without a report.
    virtual QString ReportPicturesLeftOut() const = 0;

    // True when the engine opened the report and the window built its
    // design view; on False the caller unloads the window.
    virtual bool OpenReportFile(QString& FileName, bool IsNew, bool ShowPreview, engine::Report* ParentReport) = 0;
    // A new empty report, shown.
    virtual void NewReport() = 0;
    // Shows the window in front of the others and makes it the active one.
    virtual void ShowReportWindow() = 0;
    // Unloads the window (releases its report; it is deleted later).
    virtual void UnloadReportWindow() = 0;
    virtual void PlaceSectionRulers() = 0;
    // The window's steps of applying the editor options, each on its own:
    // a failing one is skipped and the next runs.
    virtual void ApplyOptionsToWindow() = 0;
};
