/*
 * Turns fonts into font strings and back, and checks typed sizes and names. ApplyFontString
 * changes only the fields it can read. FontDisplayText throws vb::Error when a field is missing or
 * not a number. wholeNumber rounds half to even into the 16-bit range and serves both.
 * FontNameFromText matches against the printer font cache and fills that cache first when it is
 * empty.
 */
#include "editor/shell/FontString.h"

#include "common/vb/Variant.h"
#include "editor/foundation/NumberText.h"
#include "editor/shell/PrinterFonts.h"

#include <QFont>
#include <QStringList>

#include <cmath>
#include <limits>
#include <optional>

namespace {

const QString fontPrefix = QStringLiteral("FONT;");
const QChar separator = QLatin1Char(';');

enum Field { FieldWord, FieldName, FieldSize, FieldBold, FieldItalic, FieldCount };

// 96 pixels per inch against 72 points per inch: 12 pixels make 9 points.
constexpr double PixelsPerPoint = 96.0 / 72.0;
constexpr int SizeDecimals = 4;

// A field as a 16-bit whole number (halves to even), nullopt when it is
// no number or out of range.
std::optional<qint16> wholeNumber(const QString& text)
{
    const std::optional<double> value = foundation::ReadDecimal(text);
    if (!value)
        return std::nullopt;
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    const double rounded = vb::roundHalfEven(*value);
    // Only -32768 to 32767 fit; 40000 gives nullopt rather than a wrapped value.
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(rounded);
}

// For the display text: an unusable field is an error of the caller's value.
qint16 requiredNumber(const QStringList& fields, int index)
{
    // A field missing because the text has too few ";" parts raises error 9 rather than reading
    // past the list.
    if (index >= fields.size())
        throw vb::Error(9, QStringLiteral("Subscript out of range"));
    if (const std::optional<qint16> number = wholeNumber(fields[index]))
        return *number;
    throw vb::Error(vb::errTypeMismatch);
}

} // namespace

bool FontString::IsFontString(const QString& text)
{
    return text.startsWith(fontPrefix);
}

QString FontString::Make(const QString& name, double pointSize, bool bold, bool italic)
{
    return QStringList{QStringLiteral("FONT"), name, foundation::DoubleToText(pointSize, SizeDecimals),
                       bold ? QStringLiteral("1") : QStringLiteral("0"), italic ? QStringLiteral("1") : QStringLiteral("0")}
        .join(separator);
}

namespace shell {

QString FontToString(const QFont& font)
{
    double size = font.pointSizeF();
    // A font sized in pixels reports no positive point size, so its size is converted from pixels
    // instead.
    if (size <= 0 && font.pixelSize() > 0) // a font sized in pixels
        size = font.pixelSize() / PixelsPerPoint;
    return FontString::Make(font.family(), size, font.bold(), font.italic());
}

void ApplyFontString(QFont& font, const QString& text)
{
    if (!FontString::IsFontString(text))
        return;
    const QStringList fields = text.split(separator);
    // An empty name field keeps the current family.
    if (fields.size() > FieldName && !fields[FieldName].isEmpty())
        font.setFamily(fields[FieldName]);
    if (fields.size() > FieldSize) {
        const std::optional<qint16> size = wholeNumber(fields[FieldSize]);
        // A size that rounds to 0 or below is ignored, and "8.5" sets 8 because halves go to even.
        if (size && *size > 0)
            font.setPointSize(*size);
    }
    if (fields.size() > FieldBold) {
        if (const std::optional<qint16> bold = wholeNumber(fields[FieldBold]))
            font.setBold(*bold == 1);
    }
    if (fields.size() > FieldItalic) {
        if (const std::optional<qint16> italic = wholeNumber(fields[FieldItalic]))
            font.setItalic(*italic == 1);
    }
}

QString FontDisplayText(const QVariant& value)
{
    if (vb::isNull(value) || vb::isEmpty(value))
        return {};
    const QString text = vb::CStr(value);
    if (!FontString::IsFontString(text))
        return {};
    const QStringList fields = text.split(separator);
    // Every field is checked before the text is built, as the size, bold and
    // italic conversions would each fail on their own.
    const qint16 size = requiredNumber(fields, FieldSize);
    const qint16 bold = requiredNumber(fields, FieldBold);
    const qint16 italic = requiredNumber(fields, FieldItalic);
    // The name field surely exists here, because the size field after it was already read.
    // "FONT;Arial;10;1;0" gives "Arial; 10pt; Bold".
    QString display = fields[FieldName] + QStringLiteral("; ") + QString::number(size) + QStringLiteral("pt");
    if (bold == 1)
        display += QStringLiteral("; Bold");
    if (italic == 1)
        display += QStringLiteral("; Italic");
    return display;
}

QVariant NormalizeNumber(const QVariant& value)
{
    if (vb::isNull(value) || vb::isEmpty(value))
        return vb::Empty();
    // Text that is not numeric is returned as it came.
    if (!vb::IsNumeric(value))
        return value;
    const double number = vb::Val(vb::CStr(value));
    // A whole value such as 2.0 keeps the original value, text included. Only "1.5" and the like
    // become a double.
    if (number == std::trunc(number))
        return value;
    return number;
}

} // namespace shell

namespace shell {

std::optional<qint16> FontSizeFromText(const QString& text)
{
    const std::optional<double> size = foundation::ReadDecimal(text);
    // Rejects fractions ("12.5"), zero and negatives, infinities, NaN, and anything above 32767.
    if (!size || !std::isfinite(*size) || *size != std::trunc(*size) || *size < 1
        || *size > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(*size);
}

std::optional<QString> FontNameFromText(const QString& text)
{
    const QString name = text.trimmed();
    if (name.isEmpty() || name.size() > MaxFontNameLength)
        return std::nullopt;
    PrinterFontCache& cache = ThePrinterFontCache();
    // The list the boxes show, read once when no report filled it yet.
    if (cache.Fonts().isEmpty())
        cache.FillPrinterFontList(nullptr, QString());
    // The list's own spelling is returned, so "arial" gives "Arial" when the list holds "Arial".
    for (const QString& font : cache.Fonts())
        if (font.compare(name, Qt::CaseInsensitive) == 0)
            return font;
    return std::nullopt;
}

} // namespace shell
