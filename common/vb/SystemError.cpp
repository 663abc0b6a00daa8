/*
 * Maps errno values to sentences. A fixed table pairs nineteen numbers, by position, with an
 * English and a German text, and strerror covers any other number. SystemErrorText goes through
 * the shared translator; the overload with a language picks the German column itself. Both fall
 * back to the English path.
 */
#include "common/vb/SystemError.h"

#include "common/vb/GermanTexts.h"

#include <cerrno>
#include <iterator>
#include <cstring>

namespace vb {
namespace {

// The reasons a write, a rename or an open of the user's files meets.
const int kNumbers[] = {ENOSPC, EDQUOT, EFBIG, EACCES, EPERM, EROFS, EIO, ENOENT, ENOTDIR, EISDIR, ENAMETOOLONG,
                        EMFILE, EBUSY, EXDEV, ENFILE, EEXIST, ETXTBSY, ENOMEM, ELOOP};
// Entry i is the text for kNumbers[i], so a new reason goes into both arrays at the same place.
const GermanText kReasons[] = {
    {"No space left on device", "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
    {"Disk quota exceeded", "Das Speicherkontingent ist überschritten"},
    {"File too large", "Die Datei ist zu groß"},
    {"Permission denied", "Keine Berechtigung"},
    {"Operation not permitted", "Die Operation ist nicht erlaubt"},
    {"Read-only file system", "Das Dateisystem ist nur lesbar"},
    {"Input/output error", "Ein-/Ausgabefehler"},
    {"No such file or directory", "Die Datei oder das Verzeichnis ist nicht vorhanden"},
    {"Not a directory", "Das ist kein Verzeichnis"},
    {"Is a directory", "Das ist ein Verzeichnis"},
    {"File name too long", "Der Dateiname ist zu lang"},
    {"Too many open files", "Zu viele offene Dateien"},
    {"Device or resource busy", "Das Gerät oder die Ressource ist belegt"},
    {"Invalid cross-device link", "Die Verknüpfung über Gerätegrenzen ist ungültig"},
    {"Too many open files in system", "Zu viele offene Dateien im System"},
    {"File exists", "Die Datei ist schon vorhanden"},
    {"Text file busy", "Die Programmdatei ist in Gebrauch"},
    {"Cannot allocate memory", "Nicht genug Speicher"},
    {"Too many levels of symbolic links", "Zu viele Ebenen symbolischer Verknüpfungen"},
};

// A row added to one array and not the other fails at compile time; rows that are swapped are not
// caught.
static_assert(std::size(kNumbers) == std::size(kReasons));

// A linear search that answers nullptr for an errno not in the table, such as 0.
const GermanText* reasonOf(int errnum)
{
    for (size_t i = 0; i < std::size(kNumbers); ++i)
        if (kNumbers[i] == errnum)
            return &kReasons[i];
    return nullptr;
}

} // namespace

QString SystemErrorEnglish(int errnum)
{
    if (const GermanText* reason = reasonOf(errnum))
        return QString::fromLatin1(reason->english);
    // strerror's text is decoded from the local 8-bit encoding.
    return QString::fromLocal8Bit(std::strerror(errnum));
}

// The static's initialiser runs once, on the first call, so the table is handed to addGermanTexts
// before translated is first reached here.
QString SystemErrorText(int errnum)
{
    // The German translator finds these among the shared German texts.
    static const bool added = (addGermanTexts(kReasons), true);
    Q_UNUSED(added);
    if (const GermanText* reason = reasonOf(errnum))
        return translated(reason->english);
    return SystemErrorEnglish(errnum);
}

QString SystemErrorText(int errnum, int language)
{
    const GermanText* reason = reasonOf(errnum);
    // Only language 1 with a listed errno gives German: (ENOSPC, 1) is German, while (ENOSPC, 0)
    // is "No space left on device".
    if (reason && language == 1)
        return QString::fromUtf8(reason->german);
    return SystemErrorEnglish(errnum);
}

} // namespace vb
