#pragma once
// A report window for the application's tests: it records what it is
// asked and opens, refuses or throws as the test sets it, or opens the file
// through the report engine as the editor's window does (and keeps how many
// of its pictures are not shown). FakeReportWindows
// installs the window hooks on an Application and keeps the windows.

#include "common/engine/ReportEngine.h"
#include "common/vb/Variant.h"
#include "editor/shell/Application.h"
#include "editor/shell/ReportWindowApi.h"

#include <QWidget>

#include <memory>
#include <vector>

class FakeReportWindow : public QWidget, public ReportWindowApi {
public:
    enum class Outcome { Open, Refuse, Throw, Engine };

    QWidget* ReportWindow() override { return this; }
    QString ReportFileName() const override { return fileName; }
    QString ReportPrinterName() const override { return QStringLiteral("Printer of ") + fileName; }
    int ReportPicturesNotShown() const override { return picturesNotShown; }
    QStringList ReportBadValues() const override { return QStringList(); }
    QString ReportPicturesLeftOut() const override { return picturesLeftOut; }
    bool OpenReportFile(QString& FileName, bool IsNew, bool ShowPreview, engine::Report*) override
    {
        ++openCalls;
        openedAsNew = IsNew;
        openedWithPreview = ShowPreview;
        if (outcome == Outcome::Throw)
            throw vb::Error(53, QStringLiteral("File not found"));
        if (outcome == Outcome::Refuse)
            return false;
        if (outcome == Outcome::Engine) {
            // Like the editor's window: the engine's message is not shown,
            // the open reports failure by its result.
            engine::ReportEngine* engine = engine::ReportEngine::instance();
            const auto quiet = QObject::connect(engine, &engine::ReportEngine::Error, [](qint32, const QString&) {});
            engine::Report* report = engine->OpenReport(FileName);
            QObject::disconnect(quiet);
            if (!report)
                return false;
            FileName = report->FileName();
            picturesNotShown = report->GetProperty(QStringLiteral("PicturesNotShown")).toInt();
            picturesLeftOut = report->picturesLeftOut();
            engine->CloseReport(report);
        }
        fileName = FileName;
        return true;
    }
    void NewReport() override { ++newReportCalls; }
    void ShowReportWindow() override { ++showCalls; }
    void UnloadReportWindow() override { unloaded = true; }
    void PlaceSectionRulers() override { ++rulerPlacements; }
    void ApplyOptionsToWindow() override
    {
        ++optionRuns;
        if (throwOnOptions)
            throw vb::Error(438, QStringLiteral("Object doesn't support this property or method"));
    }

    Outcome outcome = Outcome::Open;
    bool throwOnOptions = false;
    QString fileName;
    int picturesNotShown = 0;
    QString picturesLeftOut;
    bool openedAsNew = false;
    bool openedWithPreview = false;
    bool unloaded = false;
    int openCalls = 0;
    int newReportCalls = 0;
    int showCalls = 0;
    int rulerPlacements = 0;
    int optionRuns = 0;
};

class FakeReportWindows {
public:
    // Windows made from now on open, refuse or throw.
    FakeReportWindow::Outcome nextOutcome = FakeReportWindow::Outcome::Open;
    std::vector<std::unique_ptr<FakeReportWindow>> windows;
    ReportWindowApi* active = nullptr;
    int mainWindowOptionRuns = 0;
    QStringList fontNameFills; // the printer of each fill

    void Install(Application& app)
    {
        Application::Hooks hooks = app.GetHooks();
        hooks.createReportWindow = [this]() -> ReportWindowApi* {
            windows.push_back(std::make_unique<FakeReportWindow>());
            windows.back()->outcome = nextOutcome;
            return windows.back().get();
        };
        hooks.reportWindows = [this] {
            QList<ReportWindowApi*> loaded;
            for (const auto& w : windows)
                if (!w->unloaded)
                    loaded.append(w.get());
            return loaded;
        };
        hooks.activeEditor = [this] { return active; };
        hooks.setActiveEditor = [this](ReportWindowApi* window) { active = window; };
        hooks.applyOptions = [this] { ++mainWindowOptionRuns; };
        hooks.fillFontNames = [this](const QString& printer) { fontNameFills.append(printer); };
        app.SetHooks(std::move(hooks));
    }
    int Loaded() const
    {
        int n = 0;
        for (const auto& w : windows)
            n += w->unloaded ? 0 : 1;
        return n;
    }
};
