/*
 * Keeps one process-wide map from English texts to German. The map is filled from the static
 * tables the libraries hand in, and this file's own error descriptions are added on first use.
 * addGermanTexts and germanText both reach the map through tables() and hold its mutex, so adding
 * and looking up may happen from different threads. The translator from makeGermanTranslator
 * ignores context, disambiguation and count and asks germanText alone, so every caller of
 * translated gets the German once that translator is installed.
 */
#include "common/vb/GermanTexts.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>

#include <vector>

namespace vb {
namespace {

// The descriptions of Error::standardDescription and the other errors of
// this library.
const GermanText ownTexts[] = {
    {"Return without GoSub", "Return ohne GoSub"},
    {"Invalid procedure call or argument", "Unzulässiger Prozeduraufruf oder ungültiges Argument"},
    {"Overflow", "Überlauf"},
    {"Out of memory", "Nicht genügend Speicher"},
    {"Subscript out of range", "Index außerhalb des gültigen Bereichs"},
    {"Division by zero", "Division durch Null"},
    {"Type mismatch", "Typen unverträglich"},
    {"Bad file name or number", "Dateiname oder -nummer falsch"},
    {"File not found", "Datei nicht gefunden"},
    {"File already open", "Datei bereits geöffnet"},
    {"File already exists", "Datei existiert bereits"},
    {"Disk full", "Datenträger voll"},
    {"Input past end of file", "Einlesen hinter Dateiende"},
    {"Permission denied", "Zugriff verweigert"},
    {"Path/File access error", "Fehler beim Zugriff auf Pfad/Datei"},
    {"Path not found", "Pfad nicht gefunden"},
    {"Object variable or With block variable not set", "Objektvariable oder With-Blockvariable nicht festgelegt"},
    {"Invalid pattern string", "Ungültige Musterzeichenfolge"},
    {"Invalid pattern string: the pattern has %1 characters, more than %2.",
     "Ungültige Musterzeichenfolge: das Muster hat %1 Zeichen, mehr als %2."},
    {"Invalid use of Null", "Unzulässige Verwendung von Null"},
    {"Invalid property value", "Unzulässiger Eigenschaftswert"},
    {"Object doesn't support this property or method", "Objekt unterstützt diese Eigenschaft oder Methode nicht"},
    {"Application-defined or object-defined error", "Anwendungs- oder objektdefinierter Fehler"},
};

// added keeps the start address of each table already read; texts keeps, for each English key, the
// first German seen for it.
struct Tables {
    QMutex mutex;
    std::vector<const GermanText*> added;
    QHash<QByteArray, QString> texts;

    void add(std::span<const GermanText> table)
    {
        // A table is known by its first element's address, so the same array handed in twice is
        // skipped; an equal array at another address is read, but its texts change nothing.
        for (const GermanText* start : added)
            if (start == table.data())
                return;
        added.push_back(table.data());
        // Keys already present are left alone, so when two tables give German for one English
        // text, the table added first wins.
        for (const GermanText& entry : table)
            if (!texts.contains(entry.english))
                texts.insert(entry.english, QString::fromUtf8(entry.german));
    }
};

// Built on the first call and never deleted, so it stays usable from code run during static
// destruction. The static's initialisation runs the seeding with ownTexts exactly once, even when
// several threads call at the same time.
Tables& tables()
{
    static Tables* state = [] {
        auto* made = new Tables;
        // No lock is taken here because no other thread can reach the object before the static's
        // initialisation completes.
        made->add(ownTexts);
        return made;
    }();
    return *state;
}

class GermanTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* /*context*/, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        // A null QString, which germanText gives for an unknown text, leaves the text to the next
        // translator or to the English itself.
        return sourceText ? germanText(sourceText) : QString();
    }
};

} // namespace

void addGermanTexts(std::span<const GermanText> table)
{
    Tables& state = tables();
    const QMutexLocker lock(&state.mutex);
    state.add(table);
}

QString germanText(const char* english)
{
    Tables& state = tables();
    const QMutexLocker lock(&state.mutex);
    // An English text that is in no added table gives a default-constructed, null QString.
    return state.texts.value(QByteArray(english));
}

std::unique_ptr<QTranslator> makeGermanTranslator()
{
    return std::make_unique<GermanTranslator>();
}

QString translated(const char* english)
{
    // The fixed context "vb" does not narrow the German lookup, because the German translator
    // answers by source text alone.
    return QCoreApplication::translate("vb", english);
}

} // namespace vb
