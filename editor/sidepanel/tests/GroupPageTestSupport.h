#pragma once
// A recording stand-in for the program behind the groups page: a report
// window whose bands can be hidden, the property model beside it, and the
// calls they received.

#include "common/engine/Report.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportSection.h"
#include "editor/interaction/DesignerViews.h"
#include "editor/properties/SelectionModel.h"
#include "editor/sidepanel/GroupPageHost.h"

#include <QSet>
#include <QStringList>

class FakeGroupPageHost final : public GroupPageHost,
                                public SelectionModel,
                                public interaction::PropertyEditing,
                                public interaction::PropertyDialogs {
public:
    FakeGroupPageHost() { report = engine::ReportEngine::instance()->OpenReport(); }
    ~FakeGroupPageHost() override { engine::ReportEngine::instance()->CloseReport(report); }

    engine::Report* ActiveReport() override { return window ? report : nullptr; }
    int SelectedSection() override { return selected; }
    void DeselectControls() override { calls << QStringLiteral("DeselectControls"); }
    void SelectSectionAndShow(int band) override
    {
        shownBands << band;
        selected = hidden.contains(band) ? -1 : band;
    }
    // As the report's document does it.
    bool AddGroupLevel(int header) override
    {
        calls << QStringLiteral("Add %1").arg(header);
        engine::ReportSection* section = report->AddGroup(header, QStringLiteral("{Expression}"));
        if (section)
            section->SetProperty(QStringLiteral("GroupBy"), false, QVariant(qint32(0)));
        report->SetChanged(true);
        return section != nullptr;
    }
    bool RemoveGroupLevel(int header) override
    {
        calls << QStringLiteral("Remove %1").arg(header);
        const bool removed = report->RemoveGroup(header);
        report->SetChanged(true);
        return removed;
    }
    void MoveGroupLevel(int level, bool up) override { calls << QStringLiteral("Move %1 %2").arg(level).arg(up); }
    // The property grid.
    void CommitPropertyEdit() override { calls << QStringLiteral("Commit"); }
    bool FinishPropertyEdit() override { return true; }
    void HidePropertyEditors(bool) override {}
    bool PropertyGridKeyPress(int&) override { return false; }
    // The dialog of the property the model was given.
    void PropertyDialogClick() override { calls << QStringLiteral("EditExpression"); }
    void SetBusy(bool busy) override { calls << QStringLiteral("Busy %1").arg(busy); }
    // The property model: the band the page asked to show.
    void FillGroupList(int band) override
    {
        calls << QStringLiteral("Fill %1").arg(band);
        if (fill)
            fill(band);
    }
    void RefreshProperties(bool, int band) override { refreshed << band; }
    void SetExpressionProperty(const QString& name) override { calls << "Property " + name; }

    engine::Report* report = nullptr;
    bool window = true;
    int selected = -1;
    QSet<int> hidden;
    QList<int> shownBands;
    QList<int> refreshed;
    QStringList calls;
    std::function<void(int band)> fill;
};
