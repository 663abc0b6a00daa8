#include "common/access/AccessTexts.h"

#include <QCoreApplication>

namespace msaccess {
namespace {

// Each pair's English side is written exactly as the callers pass it to accessText, such as
// Dao.cpp's "No current record.". Each German side keeps the same %1 and %2 markers as its
// English, so the caller's arg() fills them in either language. For example, "ODBC--call failed:
// %1" with "disk I/O error" gives "ODBC-Aufruf fehlgeschlagen: disk I/O error". Some entries are
// only fragments, such as "orientation" or "scale", or the expected part of a line error. They are
// looked up by themselves and are meant to be set into a larger text through its markers.
const vb::GermanText kGerman[] = {
    {"%1, line %2: expected %3", "%1, Zeile %2: erwartet wurde %3"},
    {"%1: the file is larger than an export can be", "%1: die Datei ist größer, als ein Export sein kann"},
    {"Could not find file '%1'.", "Die Datei '%1' wurde nicht gefunden."},
    {"No database given", "Keine Datenbank angegeben"},
    {"The report name '%1' you entered is misspelled or refers to a report that doesn't exist.",
     "Der Berichtsname '%1' ist falsch geschrieben oder bezieht sich auf einen Bericht, der nicht vorhanden ist."},
    {"The report name '%1' you entered is misspelled or refers to a report that isn't open or doesn't exist.",
     "Der Berichtsname '%1' ist falsch geschrieben oder bezieht sich auf einen Bericht, der nicht geöffnet oder nicht "
     "vorhanden ist."},
    {"Unrecognized database format '%1'.", "Nicht erkanntes Datenbankformat '%1'."},
    {"The folder '%1' holds more than %2 entries: no folder of report exports has that many, and it is not read.",
     "Der Ordner '%1' enthält mehr als %2 Einträge: so viele hat kein Ordner mit Berichtsexporten, und er wird nicht "
     "gelesen."},
    {"\"Begin Report\"", "\"Begin Report\""},
    {"\"Begin Report\" or a header line \"Name =value\"", "\"Begin Report\" oder eine Kopfzeile \"Name =Wert\""},
    {"blocks nested at most %1 deep", "Blöcke, die höchstens %1 tief geschachtelt sind"},
    {"\"End\" of the block begun here before the end of the file",
     "das \"End\" des hier begonnenen Blocks vor dem Ende der Datei"},
    {"\"Name =value\", \"Begin\" or \"End\"", "\"Name =Wert\", \"Begin\" oder \"End\""},
    {"a number, a quoted string, NotDefault or Begin after \"=\"",
     "eine Zahl, ein Text in Anführungszeichen, NotDefault oder Begin nach \"=\""},
    {"the closing quote of the string", "das schließende Anführungszeichen des Textes"},
    {"the end of the line after the string", "das Ende der Zeile nach dem Text"},
    {"\"End\" of the binary data begun here before the end of the file",
     "das \"End\" der hier begonnenen Binärdaten vor dem Ende der Datei"},
    {"a hex line \"0x...\" with an even number of digits, or \"End\"",
     "eine Hexadezimalzeile \"0x...\" mit einer geraden Anzahl Ziffern oder \"End\""},
    {"hexadecimal digits", "Hexadezimalziffern"},
    {"one unnamed \"Begin\" container in the report", "ein unbenannter \"Begin\"-Block im Bericht"},
    {"only one container in the report", "nur ein Block mit Inhalt im Bericht"},
    {"each section once", "jeder Bereich nur einmal"},
    {"the section's controls in one unnamed \"Begin\"",
     "die Steuerelemente des Bereichs in einem unbenannten \"Begin\"-Block"},
    {"\"%1\" has the value %2, which is no setting of it", "\"%1\" hat den Wert %2, den es als Einstellung nicht gibt"},
    {"the file is larger than print settings can be", "die Datei ist größer, als Druckeinstellungen sein können"},
    {"it is no JSON text (at character %1)", "sie ist kein JSON-Text (bei Zeichen %1)"},
    {"it holds no \"Items\" of print settings", "sie enthält keine \"Items\" mit Druckeinstellungen"},
    {"it holds neither \"Printer\" nor \"Margins\"", "sie enthält weder \"Printer\" noch \"Margins\""},
    {"\"%1\" is no group of settings", "\"%1\" ist keine Gruppe von Einstellungen"},
    {"it is no regular file", "sie ist keine gewöhnliche Datei"},
    {"it is empty", "sie ist leer"},
    {"orientation", "Ausrichtung"},
    {"paper size", "Papierformat"},
    {"paper length", "Papierlänge"},
    {"paper width", "Papierbreite"},
    {"scale", "Skalierung"},
    {"line %1 (%2) holds \"%3\", which is no setting of it", "Zeile %1 (%2) enthält \"%3\", was es als Einstellung nicht gibt"},
    {"it has %1 of its %2 lines", "sie hat nur %1 ihrer %2 Zeilen"},
    {"it has %1 lines; those after line %2 are not read", "sie hat %1 Zeilen; die nach Zeile %2 werden nicht gelesen"},
    // The work database's own errors.
    {"Object invalid or no longer set.", "Objekt ungültig oder nicht mehr festgelegt."},
    {"ODBC--call failed: %1. The rows added since the last read were not stored.", "ODBC-Aufruf fehlgeschlagen: %1. Die seit dem letzten Lesen hinzugefügten Zeilen wurden nicht gespeichert."},
    {"ODBC--call failed: %1", "ODBC-Aufruf fehlgeschlagen: %1"},
    {"The database engine cannot find the input table or query: %1", "Das Datenbankmodul findet die Eingabetabelle oder -abfrage nicht: %1"},
    {"Update or CancelUpdate without AddNew or Edit.", "Update oder CancelUpdate ohne AddNew oder Edit."},
    {"Item not found in this collection: '%1'.", "Element in dieser Auflistung nicht gefunden: '%1'."},
    {"No current record.", "Kein aktueller Datensatz."},
    {"Item not found in this collection.", "Element in dieser Auflistung nicht gefunden."},
    {"Cannot update. Database or object is read-only.", "Aktualisieren nicht möglich. Datenbank oder Objekt ist schreibgeschützt."},
    {"Syntax error in expression.", "Syntaxfehler im Ausdruck."},
    {"Data type mismatch in criteria expression.", "Datentypen im Kriterienausdruck unverträglich."},
    {"The database engine cannot find the input table or query '%1'.", "Das Datenbankmodul findet die Eingabetabelle oder -abfrage '%1' nicht."},
};

} // namespace

// The english pointer is both the lookup key and the fallback text. It must therefore be the
// literal English, not a text built at run time, or no translation can ever match it.
QString accessText(const char* english)
{
    return QCoreApplication::translate("Access", english);
}

// The span views the namespace-scope array, which lasts for the whole program, so a caller may
// keep the span for as long as it likes. Its size is the number of entries in kGerman, counted by
// the compiler, so adding a pair needs no other change here.
std::span<const vb::GermanText> germanTexts()
{
    return kGerman;
}

} // namespace msaccess
