#pragma once
// "ANSI" text: Windows-1252, the single-byte code page of the files and
// settings the suite shares with its Windows origins (logs, profiles,
// report exports without a byte-order mark).

#include <QByteArray>
#include <QString>

namespace vb {

// Bytes of Windows-1252 as text; the five bytes the page leaves undefined
// map to the same code points, as Windows does.
QString FromAnsi(const QByteArray& bytes);

// Text as Windows-1252 bytes; a character the page lacks becomes "?".
// lossless (when given) tells whether every character was encodable.
QByteArray ToAnsi(const QString& text, bool* lossless = nullptr);

// True when the bytes are well-formed UTF-8.
bool IsUtf8(const QByteArray& bytes);

} // namespace vb
