#include "common/engine/ui/UiLanguage.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace engine {
namespace {

// The engine's texts in German, by context and English source text.
class EngineGermanTexts : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/, int /*n*/) const override
    {
        static const QHash<QByteArray, QString> texts = [] {
            struct Entry {
                const char* context;
                const char* english;
                const char* german;
            };
            const Entry entries[] = {
                {"engine::ReportPreviewWidget", "First page", "Erste Seite"},
                {"engine::ReportPreviewWidget", "Previous page", "Vorige Seite"},
                {"engine::ReportPreviewWidget", "Next page", "Nächste Seite"},
                {"engine::ReportPreviewWidget", "Last page", "Letzte Seite"},
                {"engine::ReportPreviewWidget", "Page width", "Seitenbreite"},
                {"engine::ReportPreviewWidget", "Whole page", "Ganze Seite"},
                {"engine::ReportPreviewWidget", "Close", "Schließen"},
                {"engine::ReportPreviewWidget", "Close the preview", "Die Vorschau schließen"},
                {"engine::ReportPreviewWidget", "Page %1 of %2", "Seite %1 von %2"},
                {"engine::ReportExportDialog", "Export report", "Bericht exportieren"},
                {"engine::ReportExportDialog", "Browse...", "Durchsuchen..."},
                {"engine::ReportExportDialog", "File:", "Datei:"},
                {"engine::ReportExportDialog", "PDF document", "PDF-Dokument"},
                {"engine::ReportExportDialog", "PNG pictures, one per page", "PNG-Bilder, eines je Seite"},
                {"engine::ReportExportDialog", "Format:", "Format:"},
                {"engine::ReportExportDialog", "All %1 pages", "Alle %1 Seiten"},
                {"engine::ReportExportDialog", "Page", "Seite"},
                {"engine::ReportExportDialog", "From page to the last", "Ab Seite bis zur letzten"},
                {"engine::ReportExportDialog", "Pages:", "Seiten:"},
                {"engine::ReportExportDialog", " dpi", " dpi"},
                {"engine::ReportExportDialog", "Resolution:", "Auflösung:"},
                {"engine::ReportExportDialog", "Open the file after the export", "Die Datei nach dem Export öffnen"},
                {"engine::ReportExportDialog", "Please enter the name of the file to write.",
                 "Bitte geben Sie den Namen der zu schreibenden Datei ein."},
                {"engine::ReportExportDialog", "These files exist already and are not replaced:\n%1",
                 "Diese Dateien gibt es schon; sie werden nicht ersetzt:\n%1"},
                {"engine::ReportExportDialog", "Replace these files?\n%1", "Diese Dateien ersetzen?\n%1"},
                {"engine::ReportExportDialog", "PDF document (*.pdf)", "PDF-Dokument (*.pdf)"},
                {"engine::ReportExportDialog", "PNG pictures (*.png)", "PNG-Bilder (*.png)"},
                {"engine::ConnectDialog", "&Table or view:", "&Tabelle oder Sicht:"},
                {"engine::ConnectDialog", "&SELECT statement:", "&SELECT-Anweisung:"},
                {"engine::ConnectDialog", "Data connection", "Datenverbindung"},
                {"engine::ConnectDialog", "&Browse...", "&Durchsuchen..."},
                {"engine::ConnectDialog", "SQLite &database file:", "SQLite-&Datenbankdatei:"},
                {"engine::ConnectDialog", "Database", "Datenbank"},
                {"engine::ConnectDialog", "SQLite databases (*.sqlite *.sqlite3 *.db);;All files (*)",
                 "SQLite-Datenbanken (*.sqlite *.sqlite3 *.db);;Alle Dateien (*)"},
                {"engine::Report", "The report cannot be saved as \"%1\": %2",
                 "Der Bericht kann nicht als „%1“ gespeichert werden: %2"},
                {"engine::ReportFile", "the folder \"%1\" is read-only", "der Ordner „%1“ ist schreibgeschützt"},
                {"QObject", "Automatic", "Automatisch"},
                {"QObject", "Cancel", "Abbrechen"},
                {"QObject", "Reading the records: %1 so far", "Die Datensätze werden gelesen: bisher %1"},
                {"QObject", "Laying out the report: %1 pages so far", "Der Bericht wird umbrochen: bisher %1 Seiten"},
                {"QObject", "Writing page %1 of %2", "Seite %1 von %2 wird geschrieben"},
                {"QObject", "The printer \"%1\" cannot be used.", "Der Drucker \"%1\" kann nicht verwendet werden."},
                {"QObject", "The printer stopped before the last page.", "Der Drucker hat vor der letzten Seite angehalten."},
                {"QObject", "There is no printer to print on.", "Es gibt keinen Drucker, auf dem gedruckt werden kann."},
                {"QObject", "Report engine", "Berichtsmodul"},
                {"QObject",
                 "The page header and page footer (%1 twips together) leave no room for a line of the report (%2 twips) on a "
                 "page with %3 twips of printable height: %4 twips remain.",
                 "Seitenkopf und Seitenfuß (zusammen %1 Twips) lassen auf einer Seite mit %3 Twips druckbarer Höhe keinen Platz "
                 "für eine Zeile des Berichts (%2 Twips): es bleiben %4 Twips."},
                {"engine::ReportFile", "The compressed report \"%1\" unpacks to more than %2 MB; it is not opened.",
                 "Der komprimierte Bericht \"%1\" wird entpackt größer als %2 MB; er wird nicht geöffnet."},
                {"engine::ReportArchive", "the entries unpack to more than %1 MB together",
                 "die Einträge werden entpackt zusammen größer als %1 MB"},
            };
            QHash<QByteArray, QString> table;
            for (const Entry& entry : entries)
                table.insert(QByteArray(entry.context) + '\0' + entry.english, QString::fromUtf8(entry.german));
            return table;
        }();
        if (!context || !sourceText)
            return QString();
        return texts.value(QByteArray(context) + '\0' + sourceText);
    }
};

struct Installed {
    QString language = QStringLiteral("en");
    std::unique_ptr<QTranslator> qt;
    std::unique_ptr<QTranslator> texts;
};

Installed& installed()
{
    static Installed state;
    return state;
}

} // namespace

bool SetUiLanguage(const QString& language)
{
    if (!QCoreApplication::instance())
        return false;
    Installed& state = installed();
    const QString wanted = language == QLatin1String("de") ? language : QStringLiteral("en");
    if (wanted == state.language)
        return wanted == QLatin1String("en") || state.qt;
    // Removing and installing each send the LanguageChange.
    for (std::unique_ptr<QTranslator>* translator : {&state.qt, &state.texts})
        if (*translator) {
            QCoreApplication::removeTranslator(translator->get());
            translator->reset();
        }
    state.language = wanted;
    if (wanted == QLatin1String("en"))
        return true;
    auto qt = std::make_unique<QTranslator>();
    bool found = qt->load(QStringLiteral("qtbase_") + wanted, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (found && QCoreApplication::installTranslator(qt.get()))
        state.qt = std::move(qt);
    else
        found = false;
    state.texts = std::make_unique<EngineGermanTexts>();
    QCoreApplication::installTranslator(state.texts.get());
    return found;
}

QString UiLanguage()
{
    return installed().language;
}

} // namespace engine
