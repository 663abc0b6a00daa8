#pragma once
// A designer window shown offscreen over a small report: report header
// (band 0), detail (12) and report footer (24), each 1500 twips high, 9000
// wide, no grid snapping unless a test asks for it. Controls are added by
// place and size in twips of their band; mouse gestures are sent to the
// window as the window system would, at points of a band.

#include "editor/designer/tests/DesignerTestSupport.h"

#include "editor/design/TablControl.h"
#include "common/testsupport/RecordingDialogProvider.h"

#include <QPoint>
#include <QSet>

namespace engine {
class ReportControl;
}

// The recording main window, which also records the menu and command-state
// updates. The members named in `failing` raise an error after recording.
struct DesignerHost : RecordingHost {
    QSet<QString> failing;
    void failIfAsked(const char* member) const
    {
        if (failing.contains(QLatin1String(member)))
            throw vb::Error(5, QStringLiteral("%1 failed").arg(QLatin1String(member)));
    }
    int commits = 0;      // grid edits ended by a press
    int toolboxAsks = 0;  // times the toolbox was asked for
    bool FinishPropertyEdit() override
    {
        ++commits;
        failIfAsked("FinishPropertyEdit");
        return true;
    }
    void SetPositionReadout(const QString& p, const QString& s) override
    {
        RecordingHost::SetPositionReadout(p, s);
        failIfAsked("SetPositionReadout");
    }
    void PopupEditMenu(QWidget* at) override
    {
        RecordingHost::PopupEditMenu(at);
        failIfAsked("PopupEditMenu");
    }
    const interaction::ToolboxChoice& Toolbox() override
    {
        ++toolboxAsks;
        return RecordingHost::Toolbox();
    }
    void RefreshProperties(bool all, int index) override
    {
        RecordingHost::RefreshProperties(all, index);
        failIfAsked("RefreshProperties");
    }
    int GetPanelPages() const override
    {
        failIfAsked("GetPanelPages");
        return RecordingHost::GetPanelPages();
    }
    void UpdateEditMenu() override { calls << "UpdateEditMenu"; }
    void SetBusy(bool busy) override { calls << QStringLiteral("SetBusy %1").arg(busy); }
};

struct DesignerFixture {
    QTemporaryDir dir;
    DesignerHost host;
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped{&dialogs};
    frmReportEditor* editor = nullptr;

    DesignerFixture();
    ~DesignerFixture();
    // Adds a control to the open window; returns its design index.
    int add(int band, int type, int left, int top, int width, int height, int backStyle = 1);
    TablControl* control(int index) const { return editor->TablCtl(index); }
    engine::ReportControl* engineControl(int index) const;
    // The window point of a band point (twips from its section area's top-left).
    QPoint at(int band, double x, double y) const;
    // The window point of a control's own point (twips from its report
    // control's top-left).
    QPoint on(int index, double x, double y) const;
    // Gestures with the left button unless told.
    void press(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton);
    void move(QPoint p);
    void release(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton);
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void click(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The selected design indices in order.
    QList<int> selected() const;
    void setAlignToGrid(bool on);
    EditorOptions options;
};
