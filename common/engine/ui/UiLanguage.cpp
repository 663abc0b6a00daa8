/*
 * Switches the language of Qt's dialogs and of the engine's windows between English and German by
 * installing two translators on the application. One is Qt's own qtbase catalogue, loaded from
 * Qt's translations folder. The other is built from the German text pairs of the engine and of its
 * windows. The language in force and both translators live in one function-local state, so each
 * switch first removes and deletes what the previous switch installed.
 */
#include "common/engine/ui/UiLanguage.h"

#include "common/engine/EngineTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace engine {
namespace {

// The German texts of the engine's windows.
const vb::GermanText uiTexts[] = {
    {"First page", "Erste Seite"},
    {"Previous page", "Vorige Seite"},
    {"Next page", "Nächste Seite"},
    {"Last page", "Letzte Seite"},
    {"Page width", "Seitenbreite"},
    {"Whole page", "Ganze Seite"},
    {"Close", "Schließen"},
    {"Close the preview", "Die Vorschau schließen"},
    {"Page %1 of %2", "Seite %1 von %2"},
    {"No pages", "Keine Seiten"},
    {"Export report", "Bericht exportieren"},
    {"Browse...", "Durchsuchen..."},
    {"File:", "Datei:"},
    {"PDF document", "PDF-Dokument"},
    {"PNG pictures, one per page", "PNG-Bilder, eines je Seite"},
    {"Format:", "Format:"},
    {"All %1 pages", "Alle %1 Seiten"},
    {"Page", "Seite"},
    {"From page to the last", "Ab Seite bis zur letzten"},
    {"Pages:", "Seiten:"},
    {" dpi", " dpi"},
    {"Resolution:", "Auflösung:"},
    {"Open the file after the export", "Die Datei nach dem Export öffnen"},
    {"Please enter the name of the file to write.", "Bitte geben Sie den Namen der zu schreibenden Datei ein."},
    {"These files exist already and are not replaced:\n%1", "Diese Dateien gibt es schon; sie werden nicht ersetzt:\n%1"},
    {"Replace these files?\n%1", "Diese Dateien ersetzen?\n%1"},
    {"This file exists already and is not replaced:\n%1", "Diese Datei gibt es schon; sie wird nicht ersetzt:\n%1"},
    {"Replace this file?\n%1", "Diese Datei ersetzen?\n%1"},
    {"PDF document (*.pdf)", "PDF-Dokument (*.pdf)"},
    {"PNG pictures (*.png)", "PNG-Bilder (*.png)"},
    {"&Table or view:", "&Tabelle oder Sicht:"},
    {"&SELECT statement:", "&SELECT-Anweisung:"},
    {"Data connection", "Datenverbindung"},
    {"&Browse...", "&Durchsuchen..."},
    {"SQLite &database file:", "SQLite-&Datenbankdatei:"},
    {"Database", "Datenbank"},
    {"SQLite databases (*.sqlite *.sqlite3 *.db);;All files (*)", "SQLite-Datenbanken (*.sqlite *.sqlite3 *.db);;Alle Dateien (*)"},
    {"Automatic", "Automatisch"},
    {"Cancel", "Abbrechen"},
    {"Reading the records: %1 so far", "Die Datensätze werden gelesen: bisher %1"},
    {"Opening the report: %1 pictures read so far", "Der Bericht wird geöffnet: bisher %1 Bilder gelesen"},
    {"Laying out the report: %1 pages so far", "Der Bericht wird umbrochen: bisher %1 Seiten"},
    {"Writing page %1 of %2", "Seite %1 von %2 wird geschrieben"},
    {"The printer \"%1\" cannot be used.", "Der Drucker \"%1\" kann nicht verwendet werden."},
    {"The printer stopped before the last page.", "Der Drucker hat vor der letzten Seite angehalten."},
    {"Report engine", "Berichtsmodul"},
    {"The only page", "Die einzige Seite"},
    {"Custom (%1 x %2 mm)", "Benutzerdefiniert (%1 x %2 mm)"},
};

// The language in force and the translators it owns while they are installed on the application;
// English needs neither, so both stay empty for it.
struct Installed {
    QString language = QStringLiteral("en");
    std::unique_ptr<QTranslator> qt;
    std::unique_ptr<QTranslator> texts;
};

Installed& installed()
{
    // Built on first use and kept to the end of the process, so the installed translators outlive
    // every call.
    static Installed state;
    return state;
}

} // namespace

bool SetUiLanguage(const QString& language)
{
    // Without an application there is nothing to install a translator on, and the language in
    // force stays as it was.
    if (!QCoreApplication::instance())
        return false;
    Installed& state = installed();
    // Only "de" means German; any other value, an empty one included, means English, so "fr"
    // switches to English.
    const QString wanted = language == QLatin1String("de") ? language : QStringLiteral("en");
    if (wanted == state.language)
        return wanted == QLatin1String("en") || state.qt;
    // Removing and installing each send the LanguageChange.
    for (std::unique_ptr<QTranslator>* translator : {&state.qt, &state.texts})
        if (*translator) {
            // Removed from the application before the reset deletes it, so the application never
            // holds a deleted translator.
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
    // Both tables are added before makeGermanTranslator is called; the engine's texts are
    // installed whether or not Qt's were found.
    vb::addGermanTexts(engine::germanTexts());
    vb::addGermanTexts(uiTexts);
    state.texts = vb::makeGermanTranslator();
    QCoreApplication::installTranslator(state.texts.get());
    return found;
}

std::span<const vb::GermanText> uiGermanTexts()
{
    // A view of the static table, valid for the life of the program.
    return uiTexts;
}

QString UiLanguage()
{
    // Stays "en" until a switch to German; it tells the language asked for, not whether Qt's
    // translations were found.
    return installed().language;
}

} // namespace engine
