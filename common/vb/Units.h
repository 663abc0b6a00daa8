#pragma once
// Twips, pixels, millimetres, centimetres and HIMETRIC. The screen has
// 15 twips a pixel (96 dpi); conversions to whole units round halves to even
// (vb::Error 6 when the result does not fit an int).

#include <QPoint>
#include <QRect>
#include <QSize>

namespace vb {

constexpr double TwipsPerInch = 1440.0;
constexpr double TwipsPerMillimetre = 1440.0 / 25.4; // 56.69...
constexpr double TwipsPerCentimetre = 1440.0 / 2.54;
constexpr int TwipsPerPixel = 15;
constexpr double HimetricPerTwip = 2540.0 / 1440.0; // 0.01 mm units

int twipsToPixels(double twips);   // whole pixels, halves to even
double twipsToFractionalPixels(double twips); // for drawing and text layout
double pixelsToTwips(double pixels);
int pixelsToTwipsInt(double pixels);
double twipsToMillimetres(double twips);
double millimetresToTwips(double mm);
int millimetresToTwipsInt(double mm);
double twipsToCentimetres(double twips);
// Centimetres as the user reads them, two decimals: rounded once from the
// twips, so every view of a position or size (the grid, the read-out)
// shows the same digits.
double shownCentimetres(double twips);
double centimetresToTwips(double cm);
int twipsToHimetric(double twips);  // whole HIMETRIC units, halves to even
double himetricToTwips(double himetric);

QRect twipsToPixels(const QRect& twips);
QPoint twipsToPixels(const QPoint& twips);
QSize twipsToPixels(const QSize& twips);
QRect pixelsToTwips(const QRect& pixels);
QPoint pixelsToTwips(const QPoint& pixels);
QSize pixelsToTwips(const QSize& pixels);

} // namespace vb
