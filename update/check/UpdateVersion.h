#pragma once
// The version number of the update tools: Major x 1000000 + Minor x 10000 +
// Revision, shown as "##0\.00\.0000" (5060120 reads "5.06.0120").

#include <QString>

// The leading number of a text from outside (a header, the server's answer,
// a command line) as vb::Val reads it, except that a number too large to
// hold reads as an infinity of its sign instead of raising an overflow, so
// no text can end the program.
double ReadOutsideNumber(const QString& text);

double UpdateVersionNumber(qint32 major, qint32 minor, qint32 revision);
// The number in its display form.
QString UpdateVersionText(double number);
// A display form read back: every "." removed, then the leading number
// ("5.6.121" reads 56121; nothing numeric, or a number too large to hold,
// reads 0).
double ReadUpdateVersion(const QString& text);
// The display form of number with the characters it shares from the left
// with the display form of other blanked, so only the changed digits show
// (5060125 against 5060120 gives eight blanks and "5"); other 0 or less
// gives the plain display form.
QString UpdateVersionChange(double number, double other);
