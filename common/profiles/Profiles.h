#pragma once
// Profiles: the shared module of the converter and the update tools for the
// user's profile file (INI), the shell's special folders and, in files of
// their own, the command-line switches and the administrator test.
//
// The profile file is "<user's config folder>/<program file name in lower
// case>.ini". Special folders map onto the Linux desktop through
// QStandardPaths; the installation's folders are found from the executable.

#include <QString>
#include <QStringList>
#include <QVariant>

namespace Profiles {

// Shell folder numbers (CSIDL) the callers pass.
enum Csidl : qint32 {
    CSIDL_DESKTOP = 0x00,
    CSIDL_PERSONAL = 0x05,
    CSIDL_MYMUSIC = 0x0D,
    CSIDL_MYVIDEO = 0x0E,
    CSIDL_DESKTOPDIRECTORY = 0x10,
    CSIDL_FONTS = 0x14,
    CSIDL_APPDATA = 0x1A,
    CSIDL_LOCAL_APPDATA = 0x1C,
    CSIDL_INTERNET_CACHE = 0x20,
    CSIDL_COMMON_APPDATA = 0x23,
    CSIDL_WINDOWS = 0x24,
    CSIDL_SYSTEM = 0x25,
    CSIDL_PROGRAM_FILES = 0x26,
    CSIDL_MYPICTURES = 0x27,
    CSIDL_PROFILE = 0x28,
    CSIDL_SYSTEMX86 = 0x29,
};

// The text stored under section and key of file (the standard profile file
// when file is ""). When nothing (or an empty text) is stored and a default
// is given (a value whose text is not empty), the default's text; with
// writeBack the default is then written under the same section and key of
// the same file. Without a default the stored text, possibly "".
QString ReadIniValue(const QString& section, const QString& key, const QVariant& defaultValue, bool writeBack,
                     const QString& file = QString());
QString ReadIniValue(const QString& section, const QString& key);

// Writes the value's text under section and key of file (the standard file
// when ""), unless the stored text equals it (case-sensitively). Failures
// are ignored: an unwritable profile only loses the value.
void WriteIniValue(const QString& section, const QString& key, const QVariant& value, const QString& file = QString());

// The standard profile file: ProfileFolder + program name in lower case +
// ".ini"; computed at the first call, then kept.
QString IniFilePath();

// The profile file's folder: the user's application-data folder (computed at
// the first call, then kept), without a trailing "/" unless it is the root.
QString ProfileFolder();

// The path of a shell special folder, "" for a number without a counterpart:
//   CSIDL_APPDATA                 the user's config folder (~/.config)
//   CSIDL_LOCAL_APPDATA           the user's data folder (~/.local/share)
//   CSIDL_COMMON_APPDATA          the first system-wide config folder (/etc/xdg)
//   CSIDL_SYSTEM, CSIDL_SYSTEMX86 the installation's program folder (the executable's)
//   CSIDL_PROGRAM_FILES           the folder above it
//   CSIDL_WINDOWS                 "/"
//   CSIDL_PROFILE                 the home folder
//   desktop, documents, music, video, pictures, fonts, internet cache
//                                 their QStandardPaths locations
QString GetSpecialFolderPath(qint32 csidl);

} // namespace Profiles

// Command-line switches and the administrator test.
namespace Profiles {

// Splits a command line into the switch list: switch names (with their "/")
// alternating with their values, in order. A value without a name gets a
// made name ("/1", "/2" ...), a name without a value an empty value; a value
// enclosed in double quotes loses them, and blanks, "/" and "=" inside
// double quotes stay in the value. The list is kept as items, so a value
// holding "|" stays one item. False (and no list) when the text is empty.
// list, when given, receives a copy of the switch list.
bool ParseCommandLine(const QString& text, QStringList* list = nullptr);
// The same on the program's arguments joined with single blanks.
bool ParseCommandLine();
// Whether a switch of that name (case ignored) is in the list.
bool HasSwitch(const QString& name);
// The value after the first switch of that name (case ignored); "" when
// there is none.
QString GetSwitchValue(const QString& name);

// The system's version record, read once.
void LoadOSVersion();
// True: the system keeps users apart and knows administrators.
bool IsWindowsNT();
// True when the program runs with the effective user id 0 or may write the
// installation's program folder, where an update replaces the programs.
bool IsUserAdmin();
// The same test for another program folder.
bool IsUserAdmin(const QString& programFolder);

} // namespace Profiles
