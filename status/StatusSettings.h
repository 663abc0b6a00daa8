#pragma once
// StatusWindowSettings: where a status window keeps its options and its
// rectangle. The key is the caller's sub key followed by
// "\Positions\Status\" and the window's name; the options lie under the
// caller's hive, the rectangle under HKEY_CURRENT_USER.

#include <QRect>
#include <QString>

namespace StatusWindowSettings {

QString KeyName(const QString& name); // "\Positions\Status\" & name
QString Key(const QString& subKey, const QString& name);

// A flag reads True only when the stored text is exactly "1".
bool ReadFlag(qint64 hive, const QString& key, const QString& value, bool defaultValue);
// A failed write goes to the error log (LogError).
void WriteFlag(qint64 hive, const QString& key, const QString& value, bool on);
qint32 ReadMaxLines(qint64 hive, const QString& key);
void WriteMaxLines(qint64 hive, const QString& key, qint32 maxLines);

// The outer rectangle in screen pixels; current gives the defaults. Right
// and Bottom are stored as left + width and top + height.
QRect ReadRect(const QString& key, const QRect& current);
void WriteRect(const QString& key, const QRect& rect);

} // namespace StatusWindowSettings
