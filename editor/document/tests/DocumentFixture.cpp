/*
 * Sets up a report document for tests without a window. The English texts and the property
 * catalogue load once per process, and an example report is copied with its sample database into
 * the fixture's temporary folder and opened in design mode. The recording view connects to the
 * document's signals and writes each one it handles into calls as a line of text, so a test
 * compares what the document told against an expected list. Report changes go into edits instead.
 * open() clears calls as its last step, so only what a test does after opening is recorded.
 */
#include "DocumentFixture.h"

#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "editor/catalog/PropertyCatalog.h"
#include "editor/foundation/UiTexts.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// A missing or unreadable file gives an empty string, which is then handed to LoadText as the
// text.
QString readLanguageFile(const QString& name)
{
    QFile f(QStringLiteral(TABULON_LANG_DIR "/") + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

void LoadEnglishTexts()
{
    // loaded becomes true only when both loads succeed, so after a failure the next fixture tries
    // again. The && skips the catalogue when the texts failed.
    static bool loaded = false;
    if (loaded)
        return;
    loaded = foundation::TheUiTexts().LoadText(readLanguageFile(QStringLiteral("2/4.xml"))) &&
             catalog::ThePropertyCatalog().LoadText(readLanguageFile(QStringLiteral("2/1.xml")));
}

// QFile::copy does not overwrite an existing target, and its result is not checked. A second call
// into the same folder therefore keeps the first copies. The owner read/write permissions let the
// document save over the copy even when the example itself is read-only.
QString CopyExample(const QTemporaryDir& dir, const QString& name)
{
    const QString target = dir.filePath(name);
    QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/") + name, target);
    QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/sample.sqlite"), dir.filePath(QStringLiteral("sample.sqlite")));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// The view, the document and the listening member are already built when this body runs, so the
// signals are connected before any test opens a report.
DocumentFixture::DocumentFixture()
{
    LoadEnglishTexts();
}

DocumentFixture::~DocumentFixture()
{
    // Runs before the members are destroyed, so the document still exists when it releases its
    // report.
    doc.ReleaseReport();
}

// The opened report is prepared and its connection remembered before InitNewUndoGroup asks for the
// first group, so the test's first change has a group to go into. Clearing calls last drops every
// signal the opening sent.
bool DocumentFixture::open(const QString& path)
{
    if (!doc.OpenFile(path))
        return false;
    doc.PrepareOpenedReport(false, nullptr);
    doc.RememberConnection();
    doc.InitNewUndoGroup();
    view.calls.clear();
    return true;
}

bool DocumentFixture::openSample()
{
    return open(CopyExample(dir, QStringLiteral("sample.tlp")));
}

void RecordingDocumentView::listen(ReportDocument& document)
{
    // The lambdas have no context object, so they stay connected until the document is destroyed.
    // In DocumentFixture the view is declared before the document and so outlives it.
    QObject::connect(&document, &ReportDocument::UndoStateChanged, [this] { calls << "UndoStateChanged"; });
    QObject::connect(&document, &ReportDocument::ReportSaved, [this](const QString& f) { calls << "ReportSaved " + f; });
    QObject::connect(&document, &ReportDocument::CaptionChanged, [this] { calls << "CaptionChanged"; });
    QObject::connect(&document, &ReportDocument::ReportNameChanged, [this](const QString& n) { calls << "ReportNameChanged " + n; });
    QObject::connect(&document, &ReportDocument::FieldsChanged, [this] { calls << "FieldsChanged"; });
    QObject::connect(&document, &ReportDocument::GridSettingsChanged, [this] { calls << "GridSettingsChanged"; });
    QObject::connect(&document, &ReportDocument::Edited, [this](const ReportChange& change) { edits.push_back(change); });
    QObject::connect(&document, &ReportDocument::ReplayStarted, [this] { calls << "ReplayStarted"; });
    QObject::connect(&document, &ReportDocument::ReplayEnded, [this] { calls << "ReplayEnded"; });
    QObject::connect(&document, &ReportDocument::ReplayError,
                     [this](const vb::Error& error) { calls << "ReplayFailed " + error.description(); });
    QObject::connect(&document, &ReportDocument::LayoutChanged, [this] { calls << "LayoutChanged"; });
    QObject::connect(&document, &ReportDocument::PreviewRebuildNeeded, [this] { calls << "PreviewRebuildNeeded"; });
    QObject::connect(&document, &ReportDocument::PreviewOutdated,
                     [this](bool rebuild) { calls << QStringLiteral("PreviewOutdated %1").arg(rebuild); });
    // take() removes the old name and gives 0 when the view does not show the control, so nothing
    // is re-inserted. The call is still recorded with index 0. Example: designIndex {"A": 3},
    // rename A to B, and the view records "ControlRenamed 3 B" and holds {"B": 3}.
    QObject::connect(&document, &ReportDocument::ControlRenamed, [this](const QString& oldName, const QString& name) {
        const int index = designIndex.take(oldName);
        if (index > 0)
            designIndex.insert(name, index);
        calls << QStringLiteral("ControlRenamed %1 %2").arg(index).arg(name);
    });
    QObject::connect(&document, &ReportDocument::ControlNameNotUnique, [this] { calls << "ControlNameNotUnique"; });
    QObject::connect(&document, &ReportDocument::ControlTypeChanged, [this](const QString& name) {
        // value() gives 0 for a control without a design control, so such changes are recorded
        // with index 0.
        calls << QStringLiteral("ControlTypeChanged %1").arg(designIndex.value(name));
    });
    QObject::connect(&document, &ReportDocument::ControlPictureChanged, [this](const QString& name, const QImage&) {
        calls << QStringLiteral("ControlPictureChanged %1").arg(designIndex.value(name));
    });
    QObject::connect(&document, &ReportDocument::SectionPropertyChanged, [this](int index, const QString& name, const QVariant& value) {
        // vb::CStr turns the new value into the text after the equals sign.
        calls << QStringLiteral("SectionPropertyChanged %1 %2=%3").arg(index).arg(name, vb::CStr(value));
    });
    QObject::connect(&document, &ReportDocument::SectionFitted, [this](int index, bool restack) {
        // Example: band 2 fitted without restacking records "FitSectionToControls 2 unforced";
        // with restacking it records "FitSectionToControls 2".
        calls << QStringLiteral("FitSectionToControls %1%2").arg(index).arg(restack ? "" : " unforced");
    });
    QObject::connect(&document, &ReportDocument::ControlPropertyChanging,
                     [this](const QString& name, const QString& upper, const QVariant& value) {
                         // Only controls with a positive design index are recorded, as the view's
                         // rule on unshown controls requires.
                         if (const int index = designIndex.value(name); index > 0)
                             calls << QStringLiteral("ControlPropertyChanging %1 %2=%3").arg(index).arg(upper, vb::CStr(value));
                     });
    QObject::connect(&document, &ReportDocument::ControlPropertyChanged, [this](const QString& name) {
        if (const int index = designIndex.value(name); index > 0)
            calls << QStringLiteral("ControlPropertyChanged %1").arg(index);
    });
    QObject::connect(&document, &ReportDocument::ControlsGeometryChanged, [this](const QStringList& names) {
        for (const QString& name : names)
            if (const int index = designIndex.value(name); index > 0)
                calls << QStringLiteral("ControlGeometryChanged %1").arg(index);
    });
    QObject::connect(&document, &ReportDocument::ControlAdded, [this](const QString& name) { calls << "ControlAdded " + name; });
    QObject::connect(&document, &ReportDocument::ControlMovedToSection, [this](const QString& name, int band) {
        calls << QStringLiteral("ControlMovedToSection %1 %2").arg(name).arg(band);
    });
    QObject::connect(&document, &ReportDocument::GroupLevelChanged, [this](int header, const QString& name, const QVariant& value) {
        calls << QStringLiteral("GroupLevelChanged %1 %2=%3").arg(header).arg(name, vb::CStr(value));
    });
    QObject::connect(&document, &ReportDocument::GroupLevelMoved,
                     [this](int to) { calls << QStringLiteral("GroupLevelMoved %1").arg(to); });
    QObject::connect(&document, &ReportDocument::ControlRemoved,
                     [this](const QString& name) { calls << QStringLiteral("ControlRemoved %1").arg(designIndex.value(name)); });
}

// A second database with a record source of the same name and other fields.
QString MakeSecondDatabase(const QString& folder)
{
    const QString path = folder + QStringLiteral("/second.sqlite");
    {
        // A named connection leaves the default connection alone. The inner block destroys db
        // before removeDatabase runs, since Qt warns when a connection is removed while a database
        // object still uses it.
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
