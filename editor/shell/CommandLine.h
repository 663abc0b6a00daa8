#pragma once
// The editor's command line: file names and switches written "-X" or "/X".
// The program reads its arguments as a list (EditorArguments), so a name
// keeps every character; ParseCommandLine reads the same from one text in
// which blanks separate the names and double quotes keep blanks inside one.

#include <QList>
#include <QString>
#include <QStringList>

namespace shell {

// The switch list of the editor, in the order the switches are looked for.
inline constexpr const char* EditorSwitches = "N|V|NOSPLASH|REGSERVER|UNREGSERVER";

// Parses commandLine: every flag is set to false, then to true when its
// switch (the names of switches joined by "|", flags in the same order) is
// found outside quotes; only the first occurrence of a switch is cut out.
// Switches are whole words, so "/NOSPLASH" never counts as "/N". Returns the
// file list: the file names joined by "|" ("" when none). A blank outside
// quotes is one separator, so two blanks in a row give an empty entry.
QString ParseCommandLine(QString commandLine, const QString& switches, const QList<bool*>& flags);

} // namespace shell

namespace Start {

// The program's arguments (without the program name) as the editor reads
// them: an argument that is exactly a switch ("-X" or "/X", any case, of
// the names joined by "|") sets its flag, in the order of the names; every
// other argument is one file name as given, "|", '"' and blanks included.
// An empty argument stays an empty entry.
QStringList EditorArguments(const QStringList& arguments, const QString& switches, const QList<bool*>& flags);

// A name in a hand-over text: "%" and "|" are written "%25" and "%7C", so
// the "|" between names is never part of one. Other names stay as they are.
QString HandOverName(const QString& name);
// The names of a hand-over text without its leading ">", decoded.
QStringList HandOverNames(const QString& text);

// The command line as one text from the program's arguments (without the
// program name): every argument that is not exactly a switch is put in
// double quotes, so it stays one file name and an absolute path is never
// read as a switch. Double quotes inside an argument are dropped.
QString EditorCommandLine(const QStringList& arguments);

// The text handed to a running first copy: ">" when the preview switch was
// given, then the files joined by "|", every name made absolute against
// workingFolder (the first copy runs in a folder of its own) and written
// by HandOverName. Without files the text is empty: the first copy is only
// brought to the front.
QString OpenReportHandOver(bool showPreview, const QStringList& files, const QString& workingFolder);

// How the parts of a hand-over text are measured: characters, or the bytes
// of their UTF-8 form.
enum class HandOverMeasure { Characters, Utf8Bytes };
// Cuts a hand-over text into parts no longer than maxSize, only between
// names: each part is a hand-over text of its own (with the leading ">" of
// the whole) and together they name every file once, in order. A name too
// long for any part gets a part of its own, longer than maxSize. An empty
// text gives one empty part.
QStringList SplitHandOver(const QString& text, qsizetype maxSize, HandOverMeasure measure);

} // namespace Start
