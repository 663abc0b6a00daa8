// An edit still open when the report is written or handed on: text typed
// into a label's in-place box or into a grid row, then Ctrl+S, the toolbar's
// Save, Save As, closing with "Yes", print, preview, export or page setup.
// Every way takes what was typed; a value the row refuses stops the way with
// the row's message and writes nothing.

#include "DesignWindowFixture.h"

#include "common/controls/CommonDialog.h"
#include "common/controls/FlexGrid.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportExport.h"
#include "common/engine/ui/ReportUi.h"
#include "common/testsupport/TestSupport.h"
#include "editor/foundation/UiTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTest>

namespace {

enum class Edit { InPlaceBox, GridRow, RefusedGridRow };
enum class Way { CtrlS, ToolbarSave, SaveAs, CloseYes, Print, Preview, Export, PageSetup };

class OpenEditSaveTest : public DesignWindowFixture {
protected:
    void TearDown() override
    {
        // The three dialog providers set by the test are reset before the fixture's own teardown,
        // so later tests do not meet dialogs that refuse at once.
        engine::ReportUi::setPrintDialogProvider({});
        engine::ReportUi::setPageSetupDialogProvider({});
        engine::Report::setExportSettingsDialogProvider({});
        DesignWindowFixture::TearDown();
    }
    // Runs a main-window command by its key, then processes events so its effects land before the
    // checks. The checked, cancel and tag results are discarded.
    void run(const QString& key)
    {
        bool checked = false;
        bool cancel = false;
        QString tag;
        m_main->ExecuteCommand(key, checked, cancel, tag);
        QApplication::processEvents();
    }
    // A fresh copy of the sample in a window of its own, active.
    frmReportEditor* openCopy(const QString& name)
    {
        // A copy left by an earlier run is removed first, so the copy can be made into an empty
        // path.
        const QString file = m_dir.filePath(name);
        QFile::remove(file);
        if (!QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/sample.tlp"), file))
            return nullptr;
        // Owner read and write are set so the ways that save can write the copy, whatever the
        // sample's own permissions are.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QString opened = file;
        if (!m_app->OpenReport(opened, false, false))
            return nullptr;
        settle();
        // The opened window is found by its report's file name among the windows still loaded. If
        // none matches, the result is null and the caller's assertion fails.
        for (frmReportEditor* editor : m_main->ReportHost()->ReportWindows())
            if (!editor->IsUnloaded() && editor->Document().Report()
                && editor->Document().Report()->FileName() == file)
                return editor;
        return nullptr;
    }
    // The grid's editor may be a combo box, so its line edit is returned. If the focus is neither
    // a combo box nor a line edit, the result is null.
    QLineEdit* focusedLine() const
    {
        QWidget* focus = QApplication::focusWidget();
        if (auto* combo = qobject_cast<QComboBox*>(focus))
            return combo->lineEdit();
        return qobject_cast<QLineEdit*>(focus);
    }

    // Answers the file dialog. Save As is given the copy's own path, so the read-back checks the
    // same file.
    CommonDialogRecorder m_files;
};

// The "(no control)" text makes a missing control fail the comparison instead of dereferencing
// null.
QString propertyOf(frmReportEditor* editor, const QString& control, const QString& property)
{
    const engine::ReportControl* c = editor->Document().Report()->Controls()->Item(control);
    return c ? c->GetProperty(property).toString() : QStringLiteral("(no control)");
}

// (in-place box / grid row / refused grid row) x every way that writes or
// hands on the report, with real keys and clicks in the running main window;
// the file read back.
TEST_F(OpenEditSaveTest, EveryWayOutTakesTheOpenEditOrWritesNothing)
{
    // The dialogs of the hand-on ways are answered at once: what matters is
    // what the report held when they were asked for.
    engine::ReportUi::setPrintDialogProvider([](QPrinter&, QWidget*) { return false; });
    engine::ReportUi::setPageSetupDialogProvider([](QPrinter&, QWidget*) { return false; });
    engine::Report::setExportSettingsDialogProvider([](engine::Report&, engine::ExportSettings&) { return false; });
    // A null stored value marks the refused case and sends the checks to the refusal branch.
    const struct {
        Edit edit;
        const char* name;
        const char* control;
        const char* property;
        const char* row; // the grid row typed into
        const char* typed;
        const char* stored; // what the report and the file then hold
    } edits[] = {
        {Edit::InPlaceBox, "in-place box", "KopfDatum", "Caption", "", "Bestelltag", "Bestelltag"},
        {Edit::GridRow, "grid row", "Summe", "ValueSource", "VALUESOURCE", "=Sum([amount])*3", "=Sum([amount])*3"},
        {Edit::RefusedGridRow, "refused grid row", "Summe", "Left", "LEFT", "abc", nullptr},
    };
    const struct {
        Way way;
        const char* name;
        // The file is read back, and the report expected unchanged, only when this is true.
        bool writesFile;
    } ways[] = {
        {Way::CtrlS, "Ctrl+S", true},       {Way::ToolbarSave, "toolbar Save", true}, {Way::SaveAs, "Save As", true},
        {Way::CloseYes, "close, Yes", true}, {Way::Print, "print", false},          {Way::Preview, "preview", false},
        {Way::Export, "export", false},      {Way::PageSetup, "page setup", false},
    };
    // Numbers the copies, so each of the 3 × 8 = 24 cases opens its own file, open1.tlp to
    // open24.tlp.
    int n = 0;
    for (const auto& e : edits) {
        for (const auto& w : ways) {
            SCOPED_TRACE(testing::Message() << e.name << ", " << w.name);
            const QString fileName = QStringLiteral("open%1.tlp").arg(++n);
            frmReportEditor* editor = openCopy(fileName);
            ASSERT_TRUE(editor);
            // Set for the fixture's use while this case runs; it is cleared again after the window
            // is closed.
            m_editor = editor;
            const QString file = editor->Document().Report()->FileName();
            const QString before = propertyOf(editor, QLatin1String(e.control), QLatin1String(e.property));
            // Kept so a refused edit can be shown to leave the file byte for byte as it was.
            const QByteArray fileBefore = testsupport::readFile(file);
            const int index = indexOf(*editor, QLatin1String(e.control));
            ASSERT_GT(index, 0);

            if (e.edit == Edit::InPlaceBox) {
                // A double-click on the middle of the control opens the in-place box over it.
                QTest::mouseDClick(m_main->windowHandle(), Qt::LeftButton, {}, middleOf(*editor, index));
                QApplication::processEvents();
                auto* box = qobject_cast<QPlainTextEdit*>(editor->Tools().InPlace().txtInput());
                ASSERT_TRUE(box && box->isVisible());
                ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }, testsupport::PatienceMs));
                // Ctrl+A selects the old text, so the typed keys replace it.
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(box, QLatin1String(e.typed));
            } else {
                clickControl(index);
                ASSERT_TRUE(clickGridValue(QLatin1String(e.row)));
                QLineEdit* line = focusedLine();
                ASSERT_TRUE(line && line->isVisible());
                // The row's old value is selected and deleted before typing, so the line holds
                // only the typed text.
                QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(line, Qt::Key_Delete);
                QTest::keyClicks(line, QLatin1String(e.typed));
            }
            // The keys of the ways go to the widget holding the open edit. The shortcut is
            // therefore handled while the edit is still open.
            QWidget* typingIn = QApplication::focusWidget();
            ASSERT_TRUE(typingIn);
            // Only the dialogs asked for by the way itself are counted below.
            m_dialogs.calls.clear();

            switch (w.way) {
            case Way::CtrlS: QTest::keyClick(typingIn, Qt::Key_S, Qt::ControlModifier); break;
            case Way::ToolbarSave: clickButton(m_main->tlbMain(0), QStringLiteral("SAVE")); break;
            case Way::SaveAs:
                m_files.answers = {file};
                QTest::keyClick(typingIn, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
                break;
            case Way::CloseYes:
                // Yes answers the save question that closing a changed report asks.
                m_dialogs.answer(UtilityGlobal::idYes);
                run(QStringLiteral("CLOSE"));
                break;
            case Way::Print: QTest::keyClick(typingIn, Qt::Key_P, Qt::ControlModifier); break;
            case Way::Preview: QTest::keyClick(typingIn, Qt::Key_F5); break;
            case Way::Export: run(QStringLiteral("EXPORT")); break;
            case Way::PageSetup: run(QStringLiteral("SETUP")); break;
            }
            QApplication::processEvents();

            // After "close, Yes" the window is unloaded and its report can no longer be read, so
            // the in-memory checks are skipped.
            const bool closed = editor->IsUnloaded();
            if (e.stored) {
                if (!closed) {
                    EXPECT_EQ(propertyOf(editor, QLatin1String(e.control), QLatin1String(e.property)), QLatin1String(e.stored));
                }
                if (w.writesFile) {
                    const QByteArray written = testsupport::readFile(file);
                    // A quote in the stored value would be written as &quot;. None of the present
                    // values holds one, so the search is for the text as typed.
                    EXPECT_TRUE(written.contains(QByteArray(e.stored).replace("\"", "&quot;")))
                        << "the file kept the old value";
                    if (!closed) {
                        // A write clears the report's changed flag.
                        EXPECT_FALSE(editor->Document().Report()->Changed());
                    }
                }
                // Closing may ask its save question once. Every other way must show no message
                // box.
                EXPECT_TRUE(m_dialogs.callsOf(QStringLiteral("MessageBox")).size() <= (w.way == Way::CloseYes ? 1u : 0u));
            } else {
                // Refused: the row's message, the text kept to be put right,
                // nothing written or handed on.
                ASSERT_FALSE(closed) << "closed over a refused value";
                // The refused value reached neither the report nor the file.
                EXPECT_EQ(propertyOf(editor, QLatin1String(e.control), QLatin1String(e.property)), before);
                EXPECT_EQ(testsupport::readFile(file), fileBefore);
                const auto told = m_dialogs.callsOf(QStringLiteral("MessageBox"));
                bool toldNumber = false;
                for (const auto& call : told)
                    toldNumber = toldNumber || call.args.value(0).toString().contains(QStringLiteral("abc"));
                EXPECT_TRUE(toldNumber) << "no word of the refusal";
                // Print and preview must not have gone on over the refused value.
                EXPECT_FALSE(editor->PreviewVisible());
                QLineEdit* line = focusedLine();
                ASSERT_TRUE(line && line->isVisible()) << "the typed text is gone";
                EXPECT_EQ(line->text(), QLatin1String(e.typed));
                // Escape drops the refused edit, so the close below is not stopped by it.
                QTest::keyClick(line, Qt::Key_Escape);
                QApplication::processEvents();
            }
            if (!editor->IsUnloaded()) {
                // Cleanup: the preview is hidden and the changed flag cleared, so CLOSE asks no
                // question and unloads the window.
                if (editor->PreviewVisible())
                    m_main->TogglePreview();
                editor->Document().Report()->SetChanged(false);
                m_dialogs.calls.clear();
                m_dialogs.answers.clear();
                run(QStringLiteral("CLOSE"));
                ASSERT_TRUE(editor->IsUnloaded());
            }
            m_editor = nullptr;
            // Events are settled before the next case opens its copy.
            settle();
        }
    }
}

} // namespace
