#pragma once
// Code pages of rich text: the \fcharset of a font names a Windows character
// set, the \ansicpg of a document a Windows code page. Bytes written as \'hh
// are decoded through the code page of the font in effect.

#include <QByteArray>
#include <QString>

#include <memory>

namespace richtext {

// Windows charset number -> code page; 0 and 1 (ANSI, default) give the
// document's code page, 2 (symbol) gives CodePageSymbol.
constexpr int CodePageSymbol = -2;
int codePageForCharset(int charset, int documentCodePage);

// Decodes bytes of one code page into text. Windows-1252 and the symbol page
// are built in; other code pages go through Qt's converters and fall back to
// Windows-1252 where Qt does not know them. Multi-byte pages need the bytes of
// a character together, so callers collect consecutive \'hh bytes first.
class ByteDecoder {
public:
    explicit ByteDecoder(int codePage = 1252);
    ~ByteDecoder();
    ByteDecoder(ByteDecoder&&) noexcept;
    ByteDecoder& operator=(ByteDecoder&&) noexcept;

    int codePage() const { return m_codePage; }
    QString decode(const QByteArray& bytes) const;

private:
    struct QtDecoder;
    int m_codePage;
    std::unique_ptr<QtDecoder> m_qt; // null for the built-in pages
};

// Windows-1252 byte of a character, or 0 when the page has none for it.
unsigned char cp1252Byte(QChar c);
// Character of a Windows-1252 byte (bytes the page leaves undefined map to
// the same code point, as Windows does).
QChar cp1252Char(unsigned char byte);

} // namespace richtext
