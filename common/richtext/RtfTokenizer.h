#pragma once
// Splits rich text into groups, control words, control symbols, \'hh bytes
// and runs of text. Never fails: whatever cannot be read as a token is
// dropped, so truncated or damaged input still yields its readable text.

#include <QString>
#include <QStringView>

namespace richtext {

struct RtfToken {
    enum Kind { End, GroupOpen, GroupClose, ControlWord, ControlSymbol, Byte, Text };
    Kind kind = End;
    QStringView word;     // ControlWord: the name (at most 32 letters)
    int param = 0;        // ControlWord: the number, saturated to 32 bits
    bool hasParam = false;
    QChar symbol;         // ControlSymbol: the character after the backslash
    unsigned char byte = 0; // Byte: \'hh, or a raw byte of 8-bit input
    QStringView text;     // Text: characters without CR and LF
};

class RtfTokenizer {
public:
    // rawBytes: the input came from bytes (a file), so characters 0x80..0xFF
    // are bytes of the document's code page, not Unicode characters.
    RtfTokenizer(QStringView input, bool rawBytes);

    RtfToken next();
    // Skips binary data after \binN (at most to the end of the input).
    void skipBinary(qint64 count);

private:
    RtfToken readControl();

    QStringView m_in;
    qsizetype m_pos = 0;
    bool m_rawBytes;
};

} // namespace richtext
