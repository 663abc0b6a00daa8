/*
 * Converts between Windows-1252 bytes and QString through one shared 256-entry table, and checks
 * whether bytes are well-formed UTF-8. FromAnsi maps each byte to its character. ToAnsi writes
 * characters below 0x80 as they are, looks the rest up in the reverse hash, and writes "?" for any
 * character the table lacks. IsUtf8 uses no table and stops at the first malformed sequence.
 */
#include "common/vb/Ansi.h"

#include <QHash>
#include <QStringDecoder>

#include <array>

namespace vb {
namespace {

// The characters of the 256 bytes, from the system's converter when it knows
// the page (bytes it leaves undefined keep their code point), else Latin-1.
struct AnsiTable {
    std::array<char16_t, 256> chars{};
    // ToAnsi writes lower characters straight, so only these need a lookup; if two bytes decoded
    // to one character, QHash::insert keeps the later byte.
    QHash<char16_t, char> bytes; // characters 0x80 and above
    AnsiTable()
    {
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        QStringDecoder decoder("windows-1252");
        const QString text = decoder.isValid() ? decoder(all) : QString::fromLatin1(all);
        for (int i = 0; i < 256; ++i) {
            // If the decoded text is not exactly 256 characters, its positions cannot be matched
            // to bytes, so every byte falls back to its own code point.
            const char16_t c = text.size() == 256 && text[i] != QChar::ReplacementCharacter ? text[i].unicode()
                                                                                              : char16_t(i);
            chars[i] = c;
            if (c >= 0x80)
                bytes.insert(c, char(i));
        }
    }
};

const AnsiTable& table()
{
    // A function-local static is built once, with initialization C++ makes thread-safe, so the
    // decoder runs only on the first call.
    static const AnsiTable t;
    return t;
}

} // namespace

QString FromAnsi(const QByteArray& bytes)
{
    const AnsiTable& t = table();
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char b : bytes)
        *out++ = QChar(t.chars[uchar(b)]);
    return text;
}

QByteArray ToAnsi(const QString& text, bool* lossless)
{
    const AnsiTable& t = table();
    // Each UTF-16 unit gives at most one byte, but a surrogate pair gives one "?" for two units,
    // so n can end below the size and is truncated later.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    bool all = true;
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            bytes[n++] = char(c);
            continue;
        }
        const auto it = t.bytes.constFind(c);
        if (it != t.bytes.constEnd()) {
            bytes[n++] = *it;
            continue;
        }
        all = false;
        bytes[n++] = '?';
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one "?" for the whole character
    }
    bytes.truncate(n);
    if (lossless)
        *lossless = all;
    return bytes;
}

bool IsUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        int follow = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            follow = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            follow = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            follow = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        // All follow bytes must exist at i+1..i+follow: with n = 2 and a three-byte lead at 0,
        // index 2 is missing.
        if (i + follow >= n)
            return false;
        for (int k = 1; k <= follow; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((follow == 2 && cp < 0x800) || (follow == 3 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += follow + 1;
    }
    return true;
}

} // namespace vb
