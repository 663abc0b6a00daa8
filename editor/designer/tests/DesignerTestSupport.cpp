/*
 * Sets up the report windows that the designer tests use. Construction loads the English documents
 * and the process's single Application, open makes a window on a file, and destruction closes the
 * window's report and deletes the window.
 */
#include "DesignerTestSupport.h"

#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "editor/shell/Application.h"

#include <QFile>

void LoadEnglishDocuments()
{
    LoadEnglishTexts();
    // The process's Application, made after the documents so that it goes
    // before them at exit.
    static Application application;
}

EditorFixture::EditorFixture()
{
    LoadEnglishDocuments();
}

EditorFixture::~EditorFixture()
{
    if (editor && editor->Document().Report()) {
        // Clearing the changed flag means the close finds nothing unsaved.
        editor->Document().Report()->SetChanged(false);
        editor->CloseReport(false);
    }
    delete editor;
}

QString EditorFixture::copyExample(const QString& name)
{
    return CopyExample(dir, name);
}

frmReportEditor* EditorFixture::open(const QString& path, bool isNew)
{
    editor = new frmReportEditor(&host);
    editor->resize(800, 600);
    QString name = path;
    if (!editor->OpenReportFile(name, isNew, false, nullptr))
        return nullptr;
    return editor;
}

