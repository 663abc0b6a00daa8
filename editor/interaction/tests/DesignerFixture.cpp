/*
 * Builds a designer window over a report saved to a temporary file, then drives it with synthetic
 * mouse events at points given in twips of a band. The constructor writes a fresh report with
 * fixed band sizes to disk and reopens it through the editor, so every test starts from a loaded
 * file. The methods add, at and on turn band and control coordinates into window points, and
 * press, move, release, drag and click send those points to the window handle.
 */
#include "DesignerFixture.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportSection.h"
#include "common/utility/UtilityInput.h"
#include "common/vb/Units.h"
#include "editor/design/SectionControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/foundation/EditorOptions.h"

#include <QTest>

DesignerFixture::DesignerFixture()
{
    LoadEnglishDocuments();
    options = EditorOptions::Defaults();
    options.ControlSelectionColor = 0xFF0000;
    // The host keeps a pointer to this member, so it must be set before the editor is created from
    // the host.
    host.options = &options;
    engine::Report* report = engine::ReportEngine::instance()->OpenReport();
    report->SetProperty("ReportWidth", 9000);
    report->SetProperty("AlignToGrid", false);
    report->SetProperty("ShowGrid", false);
    // Bands 0, 12 and 24 get 1500 twips each; bands 1 and 23 get 300.
    for (int band : {0, 12, 24})
        report->Sections()->Item(band)->SetProperty("Height", false, 1500);
    for (int band : {1, 23})
        report->Sections()->Item(band)->SetProperty("Height", false, 300);
    const QString path = dir.filePath("designer.tlp");
    report->Save(path);
    // The engine's copy is closed once saved; the editor opens its own copy from the file.
    engine::ReportEngine::instance()->CloseReport(report);
    editor = new frmReportEditor(&host);
    QString name = path;
    editor->OpenReportFile(name, false, false, nullptr);
    editor->resize(1300, 800);
    editor->show();
    UtilityGlobal::ResetKeyTracker();
}

DesignerFixture::~DesignerFixture()
{
    // Skips closing when the editor was never made or has no open report; clearing the changed
    // flag first means the close finds no unsaved edits.
    if (editor && editor->Document().Report()) {
        editor->Document().Report()->SetChanged(false);
        editor->CloseReport(false);
    }
    delete editor;
}

int DesignerFixture::add(int band, int type, int left, int top, int width, int height, int backStyle)
{
    // All properties are set on the engine control before its design control is created, so the
    // design control starts from the final place and size.
    engine::ReportControl* c = editor->Document().Report()->AddControl(band, type);
    c->SetProperty("Left", left);
    c->SetProperty("Top", top);
    c->SetProperty("Width", width);
    c->SetProperty("Height", height);
    c->SetProperty("BackStyle", backStyle);
    return editor->CreateDesignControl(c)->Index();
}

engine::ReportControl* DesignerFixture::engineControl(int index) const
{
    // The design control's Tag is the key into the report's control collection.
    return editor->Document().Report()->Controls()->Item(control(index)->Tag());
}

QPoint DesignerFixture::at(int band, double x, double y) const
{
    const SectionControl* b = editor->TablSectionCtrl(band);
    // Only y is offset, by the section's top on the surface; the sum is converted as a whole, so
    // band 12 at y 800 becomes twipsToPixels(top + 800).
    const QPoint surface(vb::twipsToPixels(x), vb::twipsToPixels(b->ExternalTopOfSection() + y));
    // The layout view draws on picPage and the other view on picReport; the point is then mapped
    // into editor window coordinates.
    QWidget* inner = editor->IsLayoutView() ? static_cast<QWidget*>(editor->picPage()) : editor->picReport();
    return inner->mapTo(editor, surface);
}

QPoint DesignerFixture::on(int index, double x, double y) const
{
    const TablControl* c = control(index);
    // Offsets are added to the control's left and its top within its band, then resolved through
    // at.
    return at(c->SectionType(), c->ControlLeft() + x, c->RelativeTop() + y);
}

void DesignerFixture::press(QPoint p, Qt::KeyboardModifiers modifiers, Qt::MouseButton button)
{
    QTest::mousePress(editor->windowHandle(), button, modifiers, p);
}

void DesignerFixture::move(QPoint p)
{
    // The window system reports no move to where the pointer already is.
    static QPoint last;
    // last is static, so it is shared by every fixture in the process and compared in global
    // coordinates; when the target equals it, a move one pixel lower comes first so the second
    // move is a real change.
    const QPoint global = editor->mapToGlobal(p);
    if (global == last)
        QTest::mouseMove(editor->windowHandle(), p + QPoint(0, 1));
    QTest::mouseMove(editor->windowHandle(), p);
    last = global;
}

void DesignerFixture::release(QPoint p, Qt::KeyboardModifiers modifiers, Qt::MouseButton button)
{
    QTest::mouseRelease(editor->windowHandle(), button, modifiers, p);
}

void DesignerFixture::drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers)
{
    move(from);
    press(from, modifiers);
    // The midpoint move gives the window movement between press and release.
    move((from + to) / 2);
    move(to);
    release(to, modifiers);
}

void DesignerFixture::click(QPoint p, Qt::KeyboardModifiers modifiers)
{
    move(p);
    press(p, modifiers);
    release(p, modifiers);
}

QList<int> DesignerFixture::selected() const
{
    QList<int> result;
    // Design indices run from 1 through TablCtlUBound inclusive; empty slots are skipped, so the
    // result is ascending.
    for (int i = 1; i <= editor->TablCtlUBound(); ++i)
        if (const TablControl* c = editor->TablCtl(i); c && c->Selected())
            result << i;
    return result;
}

void DesignerFixture::setAlignToGrid(bool on)
{
    // Overrides the false set in the constructor.
    editor->Document().Report()->SetProperty("AlignToGrid", on);
}
