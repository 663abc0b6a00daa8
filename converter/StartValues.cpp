/*
 * Turns stored values into the texts written as XML attributes. Printer blobs become
 * semicolon-joined field lists, variants become text according to their type, and floating-point
 * numbers get a locale-free shortest round-trip form. Every Set helper goes through SetAttribute,
 * which writes UTF-8 and replaces an attribute of the same name.
 */
#include "converter/Start.h"

#include "common/vb/Ansi.h"
#include "common/vb/Variant.h"

#include <QtEndian>

#include <charconv>

namespace Start {
namespace {

// Reads a little-endian value: 2 bytes, sign-extended, or 4 bytes for any other size. A field that
// runs past the end gives 0 rather than a partial read.
qint32 signedAt(const QByteArray& bytes, int offset, int size)
{
    if (offset + size > bytes.size())
        return 0;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + offset);
    return size == 2 ? qint32(qFromLittleEndian<qint16>(p)) : qFromLittleEndian<qint32>(p);
}

// Takes up to size bytes, cuts them at the first NUL and decodes them as ANSI. Near the end, mid
// returns fewer bytes or none, so the name comes out shorter or empty.
QString nameAt(const QByteArray& bytes, int offset, int size)
{
    QByteArray field = bytes.mid(offset, size);
    const qsizetype zero = field.indexOf('\0');
    if (zero >= 0)
        field.truncate(zero);
    return vb::FromAnsi(field);
}

} // namespace

QString PrtDevModeText(const QByteArray& devMode, const QVariant& devNames)
{
    // Byte 12 of DEVNAMES (the low byte of its seventh 16-bit character).
    const QByteArray names = devNames.typeId() == QMetaType::QByteArray ? devNames.toByteArray() : QByteArray();
    const bool namesReadable = devNames.typeId() == QMetaType::QByteArray && names.size() > 12;
    // The first name is left empty only when devNames is a byte array longer than 12 bytes whose
    // byte 12 is nonzero.
    const bool withName = !namesReadable || names.at(12) == '\0';

    QStringList items;
    // There are 26 fields: a name, four 16-bit values at 32 to 38, a 32-bit value at 40, thirteen
    // 16-bit values at 44 to 68, a second name from 70 to 101, and six 32-bit values at 104 to
    // 124. Bytes 102 and 103 are not read.
    items.reserve(26);
    items << (withName ? nameAt(devMode, 0, 32) : QString());
    for (int offset = 32; offset <= 38; offset += 2)
        items << QString::number(signedAt(devMode, offset, 2));
    items << QString::number(signedAt(devMode, 40, 4));
    for (int offset = 44; offset <= 68; offset += 2)
        items << QString::number(signedAt(devMode, offset, 2));
    items << nameAt(devMode, 70, 32);
    for (int offset = 104; offset <= 124; offset += 4)
        items << QString::number(signedAt(devMode, offset, 4));
    return items.join(QLatin1Char(';'));
}

QString PrtMipText(const QByteArray& mip)
{
    QStringList items;
    items.reserve(14);
    // Reads fourteen 32-bit values at offsets 0 to 52. A 40-byte blob gives ten values followed by
    // four zeros.
    for (int i = 0; i < 14; ++i)
        items << QString::number(signedAt(mip, i * 4, 4));
    return items.join(QLatin1Char(';'));
}

QString EncodeValue(const QVariant& value)
{
    // An invalid variant is written the same way as a Null.
    if (!value.isValid() || vb::isNull(value))
        return kNullText;
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Float: return SingleText(value.toFloat());
    case QMetaType::Double: return DoubleText(value.toDouble());
    case QMetaType::QByteArray: return vb::FromAnsi(value.toByteArray());
    default: return vb::DisplayText(value);
    }
}

void SetAttribute(pugi::xml_node element, const char* name, const QString& text)
{
    // Reusing an existing attribute means a second call overwrites the value instead of adding a
    // duplicate name.
    pugi::xml_attribute a = element.attribute(name);
    if (!a)
        a = element.append_attribute(name);
    a.set_value(text.toUtf8().constData());
}

void SetBoolean(pugi::xml_node element, const char* name, bool value)
{
    SetAttribute(element, name, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void SetInteger(pugi::xml_node element, const char* name, qint32 value)
{
    SetAttribute(element, name, QString::number(value));
}

QString SingleText(float value)
{
    char buffer[64];
    // std::to_chars gives the shortest text that reads back as the same float, always with a
    // period, so 0.1f gives 0.1 whatever the locale.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString DoubleText(double value)
{
    char buffer[64];
    // As with SingleText, this is the shortest round-trip double text, independent of the locale.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

void SetSingle(pugi::xml_node element, const char* name, float value)
{
    SetAttribute(element, name, SingleText(value));
}

void SetDouble(pugi::xml_node element, const char* name, double value)
{
    SetAttribute(element, name, DoubleText(value));
}

} // namespace Start
