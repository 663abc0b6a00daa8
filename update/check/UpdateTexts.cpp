/*
 * Translates the update tools' texts by their English wording. UpdateText builds a hash from
 * kTexts once, then looks up the English text when language 1 is asked for. A text that is not in
 * the table comes back in English in every language, so a caller's wording must match an entry
 * byte for byte, placeholders such as %1 included, to be translated.
 */
#include "update/check/UpdateTexts.h"

#include <QHash>

namespace {

// One text in both languages; the English one is the lookup key.
struct Text {
    const char* english;
    // Decoded with fromUtf8 when the table is built.
    const char* german; // UTF-8
};

// Entries with %1 and %2 keep their placeholders in both languages, so arg() fills them after
// translation.
const Text kTexts[] = {
    {"The reply is longer than %1 bytes.", "Die Antwort ist länger als %1 Bytes."},
    {"The download folder is missing.", "Der Ordner für den Download fehlt."},
    {"The reply's header block is too long.", "Der Kopfteil der Antwort ist zu lang."},
    {"The server answered: ", "Der Server antwortete: "},
    {"The connection closed before a reply arrived.", "Die Verbindung wurde geschlossen, bevor eine Antwort kam."},
    {"The connection closed inside the reply's header block.",
     "Die Verbindung wurde im Kopfteil der Antwort geschlossen."},
    {"The reply ended after %1 of %2 bytes.", "Die Antwort endete nach %1 von %2 Bytes."},
    {"The download does not have the expected SHA-256 digest.",
     "Der Download hat nicht die erwartete SHA-256-Prüfsumme."},
    {"The folder to unpack the archive into could not be made: ",
     "Der Ordner, in den das Archiv entpackt wird, konnte nicht angelegt werden: "},
    {"The download folder could not be made: ", "Der Ordner für den Download konnte nicht angelegt werden: "},
    {"The download file could not be written: ", "Die Datei des Downloads konnte nicht geschrieben werden: "},
    {"The server was not found.", "Der Server wurde nicht gefunden."},
    {"The server refused the connection.", "Der Server hat die Verbindung abgelehnt."},
    {"The network cannot be reached.", "Das Netzwerk ist nicht erreichbar."},
    {"The secure connection could not be set up: ", "Die sichere Verbindung konnte nicht aufgebaut werden: "},
    {"No application object was given.", "Es wurde kein Anwendungsobjekt übergeben."},
    {"No update server is set.", "Es ist kein Update-Server eingestellt."},
    {"The expected SHA-256 digest is not 64 hexadecimal digits.",
     "Die erwartete SHA-256-Prüfsumme besteht nicht aus 64 Hexadezimalziffern."},
    {"The update installer could not be started.", "Das Installationsprogramm des Updates konnte nicht gestartet werden."},
    {"The program folder could not be shown.", "Der Programmordner konnte nicht angezeigt werden."},
    {"Connection timeout", "Zeitüberschreitung der Verbindung"},
    {"Error occurred calling WTSEnumerateProcesses. Check the Platform SDK error codes in the MSDN Documentation "
     "for more information.",
     "Beim Aufruf von WTSEnumerateProcesses ist ein Fehler aufgetreten. Die Bedeutung der Fehlernummer steht in "
     "der MSDN-Dokumentation des Platform SDK."},
    {"Error ", "Fehler "},
};

} // namespace

QString UpdateText(const char* english, qint16 language)
{
    // A function-local static: it is built on the first call and built only once, even when
    // several threads make the first call at the same time.
    static const QHash<QByteArray, QString> german = [] {
        QHash<QByteArray, QString> table;
        // If two entries shared an English text, insert would keep the later one.
        for (const Text& text : kTexts)
            table.insert(text.english, QString::fromUtf8(text.german));
        return table;
    }();
    if (language == 1) {
        // The key is a QByteArray made from the pointer's characters, so a matching text from
        // anywhere finds its German, not only this table's own pointer.
        const auto found = german.constFind(english);
        if (found != german.constEnd())
            return *found;
    }
    // Any language other than 1, or a text not in the table, gives the English.
    return QString::fromUtf8(english);
}
