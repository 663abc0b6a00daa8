/*
 * Turns text into a reversible scrambled form with a fixed prefix, and back again. The UTF-8 bytes
 * are XOR-scrambled, then written as URL-safe Base64 without padding. DecodeText returns its input
 * unchanged whenever it lacks the prefix, fails to decode, or is not valid UTF-8, so plain stored
 * text passes through.
 */
#include "common/utility/UtilityText.h"

#include <QByteArray>
#include <QStringDecoder>

namespace UtilityGlobal {
namespace {

const QString kPrefix = QStringLiteral("~E1:");

// Keeps the value unreadable at a glance; not meant to withstand an attacker.
QByteArray scramble(QByteArray bytes)
{
    static const QByteArray key = QByteArrayLiteral("Tabulon/Settings");
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(uchar(bytes[i]) ^ uchar(key[i % key.size()]) ^ uchar((i * 37) & 0xFF));
    return bytes;
}

constexpr auto kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

} // namespace

QString EncodeText(const QString& text)
{
    if (text.isEmpty())
        return QString();
    return kPrefix + QString::fromLatin1(scramble(text.toUtf8()).toBase64(kBase64));
}

QString DecodeText(const QString& text)
{
    if (!text.startsWith(kPrefix))
        return text;
    const QByteArray body = text.mid(kPrefix.size()).toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(
        body, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return text;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString result = utf8(scramble(decoded.decoded));
    return utf8.hasError() ? text : result;
}

} // namespace UtilityGlobal
