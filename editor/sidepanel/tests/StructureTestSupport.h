#pragma once
// A report window for the structure views' tests: an engine report, the
// bands it shows and its collapsed-node list.

#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "editor/sidepanel/StructureWindow.h"

#include <QSet>

namespace structuretest {

class FakeWindow : public StructureWindow {
public:
    FakeWindow() : report(engine::ReportEngine::instance()->OpenReport()) {}
    ~FakeWindow() override { engine::ReportEngine::instance()->CloseReport(report); }

    engine::Report* StructureReport() const override { return report; }
    bool BandShown(int type) const override { return shown.contains(type); }
    QString ObjListState() const override { return state; }
    void SetObjListState(const QString& value) override { state = value; }

    // A control at (left, top) twips with its group and shown state.
    engine::ReportControl* Add(int section, int type, const QString& name, int top, int group = 0, bool visible = true)
    {
        engine::ReportControl* control = report->AddControl(section, type, name);
        if (control) {
            control->SetProperty(QStringLiteral("Top"), top);
            control->SetProperty(QStringLiteral("Left"), 100);
            control->SetProperty(QStringLiteral("Group"), group);
            control->SetProperty(QStringLiteral("VisibleInEditor"), visible);
        }
        return control;
    }

    engine::Report* report;
    QSet<int> shown;
    QString state;
};

} // namespace structuretest
