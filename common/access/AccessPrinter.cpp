// Single-byte printer blocks made from the wide ones Access writes beside
// (or instead of) them.

#include "common/access/AccessReport.h"

#include "common/vb/Ansi.h"

#include <QtEndian>

namespace msaccess {
namespace {

// Byte sizes of the name fields: the wide device and form names take 64 bytes, the narrow ones 32.
// The form name starts at byte 102 of the wide block and at byte 70 (32 + 38) of the narrow one.
constexpr int kWideName = 64;   // 32 UTF-16 characters
constexpr int kNarrowName = 32;
constexpr int kWideFormName = 102;
constexpr int kNarrowFormName = 70;
constexpr int kWideFixed = 220;  // sizeof(DEVMODEW)
constexpr int kNarrowFixed = 156; // sizeof(DEVMODEA)

// Reads little-endian UTF-16 units from offset over at most size bytes, stopping at a zero unit or
// at the end of bytes; a lone trailing byte is dropped.
QString wideField(const QByteArray& bytes, int offset, int size)
{
    QString text;
    for (int i = offset; i + 1 < offset + size && i + 1 < bytes.size(); i += 2) {
        const char16_t c = qFromLittleEndian<quint16>(bytes.constData() + i);
        if (c == 0)
            break;
        text += QChar(c);
    }
    return text;
}

// Truncation to size - 1 bytes keeps room for at least one terminating zero; the padding makes the
// field exactly size bytes, so "HP" in 32 bytes is 2 bytes followed by 30 zeros.
QByteArray narrowField(const QString& text, int size)
{
    QByteArray bytes = vb::ToAnsi(text).left(size - 1);
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

} // namespace

// Empty when the block cannot hold the wide device name and the fields after it. The single-byte
// block is the narrowed device name, the 38 bytes between the two names copied as they are, the
// narrowed form name and everything after it.
QByteArray devModeFromWide(const QByteArray& wide)
{
    if (wide.size() < kWideFormName)
        return QByteArray();
    QByteArray narrow = narrowField(wideField(wide, 0, kWideName), kNarrowName);
    narrow += wide.mid(kWideName, kWideFormName - kWideName); // dmSpecVersion .. dmCollate
    narrow += narrowField(wideField(wide, kWideFormName, kWideName), kNarrowName);
    narrow += wide.mid(kWideFormName + kWideName); // dmLogPixels .., then the driver's bytes
    // dmSize (bytes 36-37 of the single-byte form) tells the fixed part's size.
    if (narrow.size() >= 38) {
        const quint16 size = qFromLittleEndian<quint16>(narrow.constData() + 36);
        if (size >= kWideFixed - kNarrowFixed)
            qToLittleEndian<quint16>(quint16(size - (kWideFixed - kNarrowFixed)), narrow.data() + 36);
    }
    return narrow;
}

// The header is four 16-bit words: the driver, device and output offsets, and a flags word that is
// copied as it is. A block shorter than 8 bytes gives an empty result.
QByteArray devNamesFromWide(const QByteArray& wide)
{
    if (wide.size() < 8)
        return QByteArray();
    // Offsets are in characters from the start of the block.
    auto stringAt = [&](int headerOffset) {
        // The character offset doubles to a byte offset, and the string runs to its zero or to the
        // end of the block.
        const int chars = qFromLittleEndian<quint16>(wide.constData() + headerOffset);
        return wideField(wide, chars * 2, int(wide.size()) - chars * 2);
    };
    const QByteArray driver = vb::ToAnsi(stringAt(0)) + '\0';
    const QByteArray device = vb::ToAnsi(stringAt(2)) + '\0';
    const QByteArray output = vb::ToAnsi(stringAt(4)) + '\0';
    // In the single-byte block the offsets count bytes. The driver starts at 8 and each later
    // string starts after the previous one and its zero: a driver "winspool" (8 + 1 bytes) puts
    // the device at 17.
    QByteArray narrow(8, '\0');
    qToLittleEndian<quint16>(quint16(8), narrow.data());
    qToLittleEndian<quint16>(quint16(8 + driver.size()), narrow.data() + 2);
    qToLittleEndian<quint16>(quint16(8 + driver.size() + device.size()), narrow.data() + 4);
    qToLittleEndian<quint16>(qFromLittleEndian<quint16>(wide.constData() + 6), narrow.data() + 6);
    return narrow + driver + device + output;
}

} // namespace msaccess
