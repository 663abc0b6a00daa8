#pragma once
// The version number of the update tools: Major x 1000000 + Minor x 10000 +
// Revision, shown as "##0\.00\.0000" (5060120 reads "5.06.0120").

#include <QString>

double UpdateVersionNumber(qint32 major, qint32 minor, qint32 revision);
// The number in its display form.
QString UpdateVersionText(double number);
// A display form read back: every "." removed, then the leading number
// ("5.6.121" reads 56121; nothing numeric reads 0).
double ReadUpdateVersion(const QString& text);
// The display form of number with the characters it shares from the left
// with the display form of other blanked, so only the changed digits show
// (5060125 against 5060120 gives eight blanks and "5"); other 0 or less
// gives the plain display form.
QString UpdateVersionChange(double number, double other);
