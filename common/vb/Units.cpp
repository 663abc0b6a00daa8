// Twips and the other measures; whole results round halves to even.

#include "common/vb/Units.h"

#include "common/vb/Variant.h"

#include <cmath>
#include <limits>

namespace vb {

namespace {
int wholeUnits(double v)
{
    const double r = roundHalfEven(v);
    if (!(r >= double(std::numeric_limits<int>::min()) && r <= double(std::numeric_limits<int>::max())))
        throw Error(errOverflow);
    return int(r);
}
} // namespace

int twipsToPixels(double twips) { return wholeUnits(twips / TwipsPerPixel); }
double twipsToFractionalPixels(double twips) { return twips / TwipsPerPixel; }
double pixelsToTwips(double pixels) { return pixels * TwipsPerPixel; }
int pixelsToTwipsInt(double pixels) { return wholeUnits(pixels * TwipsPerPixel); }
double twipsToMillimetres(double twips) { return twips / TwipsPerMillimetre; }
double millimetresToTwips(double mm) { return mm * TwipsPerMillimetre; }
int millimetresToTwipsInt(double mm) { return wholeUnits(mm * TwipsPerMillimetre); }
double twipsToCentimetres(double twips) { return twips / TwipsPerCentimetre; }
double shownCentimetres(double twips) { return std::round(twips / TwipsPerCentimetre * 100) / 100; }
double centimetresToTwips(double cm) { return cm * TwipsPerCentimetre; }
int twipsToHimetric(double twips) { return wholeUnits(twips * HimetricPerTwip); }
double himetricToTwips(double himetric) { return himetric / HimetricPerTwip; }

// Position and size convert each on their own, as Left/Top/Width/Height do.
QRect twipsToPixels(const QRect& twips)
{
    return QRect(twipsToPixels(twips.x()), twipsToPixels(twips.y()), twipsToPixels(twips.width()),
                 twipsToPixels(twips.height()));
}

QPoint twipsToPixels(const QPoint& twips) { return QPoint(twipsToPixels(twips.x()), twipsToPixels(twips.y())); }
QSize twipsToPixels(const QSize& twips) { return QSize(twipsToPixels(twips.width()), twipsToPixels(twips.height())); }

QRect pixelsToTwips(const QRect& pixels)
{
    return QRect(pixels.x() * TwipsPerPixel, pixels.y() * TwipsPerPixel, pixels.width() * TwipsPerPixel,
                 pixels.height() * TwipsPerPixel);
}

QPoint pixelsToTwips(const QPoint& pixels) { return pixels * TwipsPerPixel; }
QSize pixelsToTwips(const QSize& pixels) { return pixels * TwipsPerPixel; }

} // namespace vb
