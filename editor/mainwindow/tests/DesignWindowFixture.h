#pragma once
// The sample report open in the running main window with the properties
// page shown, the log and the message boxes recorded, and the mouse and key
// steps a user takes in the design window.

#include "MainWindowFixture.h"

#include "common/controls/TreeView.h"
#include "common/controls/zcToolbar.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "editor/design/SectionControl.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/InPlaceEditor.h"
#include "editor/sidepanel/StructureControl.h"
#include "editor/sidepanel/SidePanel.h"

#include <QLineEdit>
#include <QLocale>

// The user's languages as SetLanguage takes them.
constexpr int German = 1;
constexpr int English = 2;

class DesignWindowFixture : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_previousSink = vb::setErrorSink([this](int number, const QString& description, const QString& source) {
            m_logged << QStringLiteral("%1 %2 %3").arg(source).arg(number).arg(description);
        });
        m_editor = openSample();
        ASSERT_TRUE(m_editor);
        showPages(2);
        m_main->activateWindow();
        (void)QTest::qWaitForWindowActive(m_main.get());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        vb::setErrorSink(m_previousSink);
        MainWindowFixture::TearDown();
    }

    void showPages(int pages)
    {
        bool add = true, force = true, replace = false;
        m_main->SetPanelPages(pages, add, force, replace);
        settle();
    }
    // The structure page and the properties page shown together.
    void showStructureAndProperties()
    {
        bool add = true, force = false, replace = false;
        m_main->SetPanelPages(32, add, force, replace);
        m_main->SetPanelPages(2, add, force, replace);
        QCoreApplication::processEvents();
        settle();
    }
    // The structure page's tree that shows now.
    TreeView* tree() const
    {
        StructureControl* control = m_main->sidePanel()->stcControls();
        return control->tvwStruct(control->CurrentTreeIndex());
    }
    QPoint inBand(frmReportEditor& editor, int band, QPoint at) const
    {
        return editor.TablSectionCtrl(band)->SectionArea()->mapTo(m_main.get(), at);
    }
    QPoint centreOf(QWidget* widget) const { return widget->mapTo(m_main.get(), widget->rect().center()); }
    void clickButton(zcToolbar* bar, const QString& key)
    {
        ToolbarButton& button = bar->Buttons().Item(key);
        ASSERT_TRUE(button.Widget() && button.Widget()->isVisible()) << key.toStdString();
        clickInWindow(centreOf(button.Widget()));
    }
    void chooseTool(int tool) { clickButton(m_main->tlbMain(2), QStringLiteral("CONTROLTYPE_%1").arg(tool)); }
    // A press, a drag and a release of the left button in the main window.
    void drawInWindow(QPoint from, QPoint to)
    {
        QWindow* window = m_main->windowHandle();
        QTest::mouseMove(window, from + QPoint(1, 0));
        QTest::mouseMove(window, from);
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        QTest::mouseMove(window, (from + to) / 2);
        QTest::mouseMove(window, to);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
        QCoreApplication::processEvents();
    }
    // A click on a design control, with Shift held down as a user holds it.
    void clickControl(int index, Qt::KeyboardModifiers modifiers = {})
    {
        QWindow* window = m_main->windowHandle();
        const QPoint at = middleOf(*m_editor, index);
        QTest::mouseMove(window, at + QPoint(1, 0));
        QTest::mouseMove(window, at);
        if (modifiers & Qt::ShiftModifier)
            QTest::keyPress(window, Qt::Key_Shift);
        QTest::mouseClick(window, Qt::LeftButton, modifiers, at);
        if (modifiers & Qt::ShiftModifier)
            QTest::keyRelease(window, Qt::Key_Shift);
        QCoreApplication::processEvents();
        settle();
    }
    int indexOf(frmReportEditor& editor, const QString& name) const
    {
        for (int i = 1; i <= editor.TablCtlUBound(); ++i)
            if (const TablControl* c = editor.TablCtl(i); c && c->Tag() == name)
                return i;
        return -1;
    }
    // The names of the window's selected design controls, in their order.
    static QStringList selectedNames(const frmReportEditor& editor)
    {
        QStringList names;
        for (int i = 1; i <= editor.TablCtlUBound(); ++i)
            if (const TablControl* c = editor.TablCtl(i); c && c->Selected())
                names << c->Tag();
        return names;
    }
    // The in-place editor that a new control opens ends with Esc.
    void endInPlaceEdit(frmReportEditor& editor)
    {
        if (editor.Tools().InPlace().txtInput()->isVisible())
            QTest::keyClick(editor.Tools().InPlace().txtInput(), Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    QString gridValue(const QString& name)
    {
        const int row = gridRowOf(name);
        return row < 0 ? QString() : m_main->flxProperties()->TextMatrix(row, 3);
    }
    // The runtime-error boxes shown (critical icon).
    QStringList errorBoxes() const
    {
        QStringList shown;
        for (const auto& call : m_dialogs.callsOf(QStringLiteral("ShowMessage")))
            if (call.args.value(2).toInt() == 16)
                shown << call.args.value(1).toString();
        return shown;
    }
    static QString readout(double first, double second)
    {
        const auto cm = [](double twips) { return QLocale().toString(vb::twipsToCentimetres(twips), 'f', 2); };
        return cm(first) + QStringLiteral(" x ") + cm(second);
    }
    QString placeOf(frmReportEditor& editor, int index) const
    {
        const TablControl* c = editor.TablCtl(index);
        return readout(c->ControlLeft(), c->RelativeTop());
    }

    UtilityGlobal::RecordingDialogProvider m_dialogs;
    UtilityGlobal::ScopedDialogProvider m_scoped{&m_dialogs};
    vb::ErrorSink m_previousSink;
    QStringList m_logged;
    frmReportEditor* m_editor = nullptr;
};
