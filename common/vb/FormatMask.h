#pragma once
// Shared scanning of display masks: escapes and quotes become literal
// characters, sections split at ";".

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

namespace vb::format {

struct MaskChar {
    QChar ch;
    bool literal = false; // came from "\x" or a quoted run
};
using Mask = QList<MaskChar>;

QList<Mask> splitSections(const QString& mask);
bool isPlaceholder(const MaskChar& c); // unescaped 0 or #

QString formatNumber(double value, const QList<Mask>& sections, const QLocale& locale);
// A date as CStr shows it: short date, long time, either alone when the
// other is zero.
QString generalDateText(const QDateTime& dt, const QLocale& locale);
QString timeText(const QTime& t, const QLocale& locale);

QString formatDate(const QDateTime& value, const Mask& mask, const QLocale& locale);

} // namespace vb::format
