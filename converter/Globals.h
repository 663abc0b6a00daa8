#pragma once
// The converter's module GLOBALS: work database, file names, byte lengths,
// the registry key and the language texts.

#include "common/access/Dao.h"

#include <QByteArray>
#include <QString>
#include <QTime>

#include <memory>

namespace converter {

// ---- work database ----

// The template "TLCONV.MDB" in the installation's data folder
// (<program folder>/../share/tabulon, else the program folder).
QString WorkTemplatePath();
// The largest template copied: it holds the empty work table (a few
// kilobytes); a larger file is no template and is refused before it fills
// the private folder.
constexpr qint64 kMaxWorkTemplateBytes = 16 * 1024 * 1024;

// The process's private temporary folder (owner-only, removed when the
// process ends), ending in "/". Work database copies and temporary picture
// files live here, so no other process can plant or replace them.
QString PrivateTempFolder();

// A fresh copy of the template, "TLCONV.<time stamp>.WRK" in the private
// folder (a copy made in the same tenth of a second gets a number behind the
// stamp); "" after the error report (UtilityGlobal::ShowError) when the
// copy fails.
QString CopyWorkDatabase();
QString CopyWorkDatabase(const QString& templatePath);

// Opens a fresh copy in the process's one workspace ("#VKTLCNV WORKSPACE#",
// user "Admin"); errors go to the caller, a copy that cannot be made after
// its error report. Nothing but the run reads the copy, which is deleted
// after it: its work rows are kept in memory, not written to the file.
std::shared_ptr<dao::Database> OpenWorkDatabase();
// Closes the database, drops the reference and deletes its file.
void CloseWorkDatabase(std::shared_ptr<dao::Database>& database);

// ---- names ----

// Seconds since midnight (single precision) times 10, rounded half to even,
// upper-case hex, the last 6 digits: it changes every tenth of a second.
QString TimeStamp(const QTime& time);
QString TimeStamp();
// The private temporary folder + prefix + time stamp + ".TMP"; no file.
QString MakeTempFileName(const QString& prefix);
// Each of / \ | < > : ; { } * ? § $ % & and the double quote as "_".
QString MakeValidFileName(const QString& text);
// path relative to the base folder when both start at the same root, else
// path unchanged. Paths use "/"; the first part is the root, so a relative
// and an absolute path never relate; parts compare exactly.
QString MakeRelativePath(const QString& base, const QString& path);
// The four bytes of value, most significant first.
QByteArray LongToBytes(qint32 value);

// ---- settings and texts ----

// "SOFTWARE\VORLENK\Tabulon\Convert".
QString GetRegistryKey();
// The product's key, which holds the converter's settings key.
QString ProductKey();
// The text of id in the current language (texts id + 1 German, id + 2
// English); "" for an id the table lacks.
QString LoadLangString(int id);
// The language the converter follows: the one chosen for the product in
// the editor (UtilityGlobal::GetProductLanguage), 1 German, 2 English.
int Language();
QString LoadLangString(int id, int language);
// Asks the product's language anew at the next LoadLangString (after the
// user chose another language).
void ForgetLanguage();

} // namespace converter
