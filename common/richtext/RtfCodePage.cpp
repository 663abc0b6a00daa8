/*
 * Turns the charset and code page numbers of rich text into decoded text. codePageForCharset picks
 * a code page for a font's charset and falls back to the document's page. ByteDecoder then turns
 * bytes of that page into text. For 1252 and the symbol page it decodes byte by byte, either
 * through cp1252Char or by taking the byte's own value. For pages that qtNameForCodePage names and
 * Qt can open, it keeps only the codec name; any other page becomes 1252, so codePage() reports
 * the page actually used.
 */
#include "common/richtext/RtfCodePage.h"

#include <QStringDecoder>

namespace richtext {

namespace {

// 0x80..0x9F of Windows-1252; the rest of the page equals Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Null for any page not listed here, including 1252 itself, which ByteDecoder handles without Qt.
const char* qtNameForCodePage(int codePage)
{
    switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 10000: return "macintosh";
    default: return nullptr;
    }
}

} // namespace

// For example, \fcharset204 gives 1251 whatever the document's page, while charsets 0 and 1 and
// any unlisted number give the document's page unchanged.
int codePageForCharset(int charset, int documentCodePage)
{
    switch (charset) {
    case 0:
    case 1: return documentCodePage;
    case 2: return CodePageSymbol;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return documentCodePage;
    }
}

struct ByteDecoder::QtDecoder {
    QByteArray name;
};

ByteDecoder::ByteDecoder(int codePage)
    : m_codePage(codePage)
{
    // The built-in pages need no Qt codec, so m_qt stays null.
    if (codePage == 1252 || codePage == CodePageSymbol)
        return;
    if (const char* name = qtNameForCodePage(codePage)) {
        // The probe only checks that Qt can open the codec; it is not kept, because decode()
        // builds its own decoder.
        QStringDecoder probe(name);
        if (probe.isValid()) {
            m_qt = std::make_unique<QtDecoder>();
            m_qt->name = name;
            return;
        }
    }
    // A page that has no name here or that Qt cannot open is decoded as Windows-1252, and
    // codePage() then returns 1252.
    m_codePage = 1252;
}

ByteDecoder::~ByteDecoder() = default;
ByteDecoder::ByteDecoder(ByteDecoder&&) noexcept = default;
ByteDecoder& ByteDecoder::operator=(ByteDecoder&&) noexcept = default;

QString ByteDecoder::decode(const QByteArray& bytes) const
{
    if (m_qt) {
        // A fresh decoder on each call means no state carries from one call to the next, and
        // decode can stay const.
        QStringDecoder decoder(m_qt->name.constData());
        return decoder.decode(bytes);
    }
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        // Symbol fonts keep the byte itself as the character.
        out += m_codePage == CodePageSymbol ? QChar(byte) : cp1252Char(byte);
    }
    return out;
}

QChar cp1252Char(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kCp1252High[byte - 0x80]);
    return QChar(byte);
}

unsigned char cp1252Byte(QChar c)
{
    const char16_t u = c.unicode();
    // Below 0x80 and from 0xA0 to 0xFF, Windows-1252 and Latin-1 give the same byte.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<unsigned char>(u);
    for (int i = 0; i < 32; ++i) {
        // The undefined bytes are not written back as themselves: other
        // readers would not agree on them.
        if (kCp1252High[i] == u && u > 0xFF)
            return static_cast<unsigned char>(0x80 + i);
    }
    // Also 0 for U+0080..U+009F themselves, e.g. U+0081, so cp1252Byte inverts cp1252Char only for
    // the bytes the page defines.
    return 0;
}

} // namespace richtext
