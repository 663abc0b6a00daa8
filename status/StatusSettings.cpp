/*
 * Reads and writes a status window's settings through the registry layer. Flags are stored as the
 * text "1" or "0", the line limit as a number with a default of 20, and the rectangle as four
 * edges under HKEY_CURRENT_USER. Each read hands a default to the registry layer, and each write
 * goes through one helper that ignores the result.
 */
#include "status/StatusSettings.h"

#include "common/utility/UtilityRegistry.h"

namespace StatusWindowSettings {

namespace {

// The line limit passed as the default when MaxLines is read.
constexpr qint32 kDefaultMaxLines = 20;

// A failed write is reported to the error log by the registry layer.
void write(qint64 hive, const QString& key, const QString& name, const QVariant& value)
{
    UtilityGlobal::WriteRegistryValue(hive, key, name, value);
}

} // namespace

QString KeyName(const QString& name)
{
    // The name is appended as given: an empty name leaves the key ending in a backslash.
    return QStringLiteral("\\Positions\\Status\\") + name;
}

QString Key(const QString& subKey, const QString& name)
{
    return subKey + KeyName(name);
}

bool ReadFlag(qint64 hive, const QString& key, const QString& value, bool defaultValue)
{
    // The default goes in as the same text that a flag is stored as, and only a result equal to
    // "1" reads as true.
    const QString fallback = defaultValue ? QStringLiteral("1") : QStringLiteral("0");
    return UtilityGlobal::ReadRegistryString(hive, key, value, fallback, true) == QLatin1String("1");
}

void WriteFlag(qint64 hive, const QString& key, const QString& value, bool on)
{
    write(hive, key, value, on ? QStringLiteral("1") : QStringLiteral("0"));
}

qint32 ReadMaxLines(qint64 hive, const QString& key)
{
    return UtilityGlobal::ReadRegistryLong(hive, key, QStringLiteral("MaxLines"), kDefaultMaxLines, true);
}

void WriteMaxLines(qint64 hive, const QString& key, qint32 maxLines)
{
    write(hive, key, QStringLiteral("MaxLines"), QVariant(maxLines));
}

QRect ReadRect(const QString& key, const QRect& current)
{
    using UtilityGlobal::HKEY_CURRENT_USER;
    using UtilityGlobal::ReadRegistryLong;
    // Right and Bottom default to the current far edges. For a rectangle at (10, 20) sized 300 by
    // 200 they are 310 and 220, so reading the defaults gives the same rectangle back.
    const qint32 left = ReadRegistryLong(HKEY_CURRENT_USER, key, QStringLiteral("Left"), current.left(), true);
    const qint32 top = ReadRegistryLong(HKEY_CURRENT_USER, key, QStringLiteral("Top"), current.top(), true);
    const qint32 right = ReadRegistryLong(HKEY_CURRENT_USER, key, QStringLiteral("Right"),
                                          current.left() + current.width(), true);
    const qint32 bottom = ReadRegistryLong(HKEY_CURRENT_USER, key, QStringLiteral("Bottom"),
                                           current.top() + current.height(), true);
    // Width and height are edge differences, so a stored Right below Left gives a negative width.
    return QRect(left, top, right - left, bottom - top);
}

void WriteRect(const QString& key, const QRect& rect)
{
    using UtilityGlobal::HKEY_CURRENT_USER;
    write(HKEY_CURRENT_USER, key, QStringLiteral("Left"), QVariant(qint32(rect.left())));
    write(HKEY_CURRENT_USER, key, QStringLiteral("Top"), QVariant(qint32(rect.top())));
    // Stored as left + width, one past QRect::right(), which is what ReadRect subtracts back.
    write(HKEY_CURRENT_USER, key, QStringLiteral("Right"), QVariant(qint32(rect.left() + rect.width())));
    write(HKEY_CURRENT_USER, key, QStringLiteral("Bottom"), QVariant(qint32(rect.top() + rect.height())));
}

} // namespace StatusWindowSettings
