#pragma once
// Reader of the text export that Access writes for a report (SaveAsText):
// one parser, tolerant of layout (blank lines, indentation, header lines)
// and strict about structure (every Begin has its End, every value has one
// of the forms below). Nothing partial is ever returned: a broken export
// raises errBrokenExport naming the file, the line and what was expected.
//
//   Version =20                      optional header lines
//   Begin Report                     the report block
//       Caption ="Umsatz"            text, backslash escapes \" and \\,
//           " je Monat"              continued by lines of one quoted string
//       Width =9637                  integer
//       FontSize =8.5                number with a full stop
//       Visible = NotDefault         the opposite of the built-in default
//       PrtMip = Begin               binary data in hex lines
//           0x6801000068010000 ,
//       End
//       Begin                        unnamed container
//           Begin Label ... End      nested blocks "Begin <Kind>"
//       End
//   End
//   CodeBehindForm                   ignored after the report's End

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

namespace msaccess {

// A value as written. Integer: qint32 (qint64 beyond), Double: double,
// Text: QString, Binary: QByteArray, NotDefault: no value (resolved
// against the property's built-in default by the object model).
struct ExportValue {
    enum class Kind { Integer, Double, Text, Binary, NotDefault };
    Kind kind = Kind::Integer;
    QVariant value;
    bool operator==(const ExportValue&) const = default;
};

struct ExportProperty {
    QString name;
    ExportValue value;
    int line = 0;
    // The name as a lookup key (nameKey); the parser fills it, one shared
    // string per distinct name. Empty when a property was made otherwise.
    QString key;
};

struct ExportBlock {
    QString kind; // "" for an unnamed container
    int line = 0;
    QList<ExportProperty> properties; // a name written twice keeps its first place and the later value
    std::vector<ExportBlock> blocks;

    // The property of that name (ignoring case), or nullptr.
    const ExportProperty* property(const QString& name) const;
};

struct ExportFile {
    QString path;
    QList<ExportProperty> header; // Version, VersionRequired, Checksum, ...
    ExportBlock report;           // kind "Report"
};

// Limits that keep a hostile file from exhausting the process.
inline constexpr qint64 kMaxExportSize = 256LL * 1024 * 1024;
inline constexpr int kMaxExportDepth = 64;
// The bytes or characters an export's reading, decoding and parsing each
// work through between two calls of the program's poll (the one of
// SetFolderReadingPoll, ReportSource.h).
inline constexpr qsizetype kExportWorkBetweenPolls = qsizetype(1) << 16;

// The text of an export: a UTF-16LE or UTF-8 byte-order mark; without a
// mark UTF-16LE when the first line has only zero high bytes, else UTF-8
// when the bytes are valid UTF-8, else Windows-1252.
QString decodeExportText(const QByteArray& bytes);

// Parses an export; path names the file in error texts.
ExportFile parseExport(const QByteArray& bytes, const QString& path);
// Reads and parses a file (errFileNotFound when it cannot be read).
ExportFile readExport(const QString& path);

// True when the bytes begin like a report export: after blank lines and
// header lines ("Name =value") the first block is "Begin Report".
bool looksLikeExport(const QByteArray& bytes);

// True when the bytes begin like Access's text of another kind of object:
// a form or macro export (after its header lines a first block other than
// "Begin Report"), a query ("dbMemo \"SQL\"", or "Operation =" and its
// blocks), or the code of a module or class module ("Attribute VB_",
// "VERSION 1.0 CLASS", "Option ...").
bool looksLikeOtherObject(const QByteArray& bytes);

} // namespace msaccess
