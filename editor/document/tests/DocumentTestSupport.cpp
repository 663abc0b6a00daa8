/*
 * Test helpers for both the full editor window and a document without one. The English texts and
 * property catalogue load once, and one Application is created for the whole process. Examples are
 * copied into a temporary folder. EditorFixture opens a report in a frmReportEditor under its host
 * and closes it on teardown. This RecordingDocumentView supplies a hidden rich text box and
 * records controls added or moved to another band as lines in calls.
 */
#include "DocumentTestSupport.h"

#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/richtext/RichTextBox.h"
#include "editor/properties/PropertyCatalog.h"
#include "editor/shell/Application.h"
#include "editor/shell/UiTexts.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

QString readLanguageFile(const QString& name)
{
    QFile f(QStringLiteral(TABULON_LANG_DIR "/") + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

void LoadEnglishDocuments()
{
    static bool loaded = false;
    if (loaded)
        return;
    // The Application is constructed on the first call only, even when the loads failed and later
    // calls run them again.
    loaded = Globals::TheUiTexts().LoadText(readLanguageFile(QStringLiteral("2/4.xml"))) &&
             Globals::ThePropertyCatalog().LoadText(readLanguageFile(QStringLiteral("2/1.xml")));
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
    // The changed flag is cleared before the close. The editor is deleted whether or not a report
    // was open, and also when open() failed after creating it.
    if (editor && editor->oReport()) {
        editor->oReport()->SetChanged(false);
        editor->CloseReport(false);
    }
    delete editor;
}

QString CopyExample(const QTemporaryDir& dir, const QString& name)
{
    const QString target = dir.filePath(name);
    QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/") + name, target);
    QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/sample.sqlite"), dir.filePath(QStringLiteral("sample.sqlite")));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QString EditorFixture::copyExample(const QString& name)
{
    return CopyExample(dir, name);
}

frmReportEditor* EditorFixture::open(const QString& path, bool isNew)
{
    // The editor is parented to host and also kept in editor. On failure nullptr is returned, but
    // the destructor still deletes the window.
    editor = new frmReportEditor(&host);
    editor->resize(800, 600);
    QString name = path;
    if (!editor->OpenReportFile(name, isNew, false, nullptr))
        return nullptr;
    return editor;
}

DocumentFixture::DocumentFixture()
{
    LoadEnglishDocuments();
}

DocumentFixture::~DocumentFixture()
{
    // Runs before the members go, while the document still holds its report.
    doc.ReleaseReport();
}

bool DocumentFixture::open(const QString& path)
{
    if (!doc.OpenFile(path))
        return false;
    doc.PrepareOpenedReport(false, nullptr);
    doc.RememberConnection();
    // Clearing calls after the new undo group leaves only the test's own signals recorded.
    doc.InitNewUndoGroup();
    view.calls.clear();
    return true;
}

bool DocumentFixture::openSample()
{
    return open(CopyExample(dir, QStringLiteral("sample.tlp")));
}

richtext::RichTextBox& RecordingDocumentView::RichTextConverter()
{
    // Hidden and never shown, like the window's own.
    static richtext::RichTextBox* box = new richtext::RichTextBox();
    return *box;
}

void RecordingDocumentView::ControlAdded(engine::ReportControl& control)
{
    calls << "ControlAdded " + control.name();
}

void RecordingDocumentView::ControlMovedToSection(engine::ReportControl& control, int band)
{
    calls << QStringLiteral("ControlMovedToSection %1 %2").arg(control.name()).arg(band);
}

// A second database with a record source of the same name and other fields.
QString MakeSecondDatabase(const QString& folder)
{
    const QString path = folder + QStringLiteral("/second.sqlite");
    {
        // The block ends db's life before removeDatabase. The exec results are not checked.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("second-fixture"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("CREATE TABLE customer_orders (region TEXT, total REAL)"));
            q.exec(QStringLiteral("CREATE TABLE extra (id INTEGER)"));
            q.exec(QStringLiteral("INSERT INTO customer_orders VALUES ('North', 1.5)"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("second-fixture"));
    return path;
}
