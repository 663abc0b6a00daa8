#pragma once
// Centimetre properties: the editor stores twips, the grid shows centimetres.
// The exact factor 1440 / 2.54 is used both ways, so a value typed with two
// decimals reads back unchanged.

#include <QVariant>

// Centimetres of a twips value, three decimals; when the twips are exactly
// those of the value with two decimals, that value (1417 twips read as 2.5,
// not 2.499). A value that is no number comes back unchanged.
QVariant TwipsToCentimetres(const QVariant& twips);
// Whole twips of a centimetre value.
double CentimetresToTwips(double centimetres);
