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

// Whole twips to whole pixels in integers, as the double path rounds them:
// with an odd number of twips to the pixel no whole number of twips lies
// halfway, so rounding to nearest is a floor of (2t + P) / 2P. Every design
// control converts its rectangles at each paint: the floor is taken of the
// value raised by a multiple of 2P above any |2t + P|, which an unsigned
// division floors without a sign's correction.
static_assert(TwipsPerPixel % 2 == 1);
int wholeTwipsToPixels(int twips)
{
    constexpr qint64 Twice = 2 * TwipsPerPixel;
    constexpr qint64 Raised = qint64(1) << 32;
    const quint64 shifted = quint64(2 * qint64(twips) + TwipsPerPixel + Twice * Raised);
    return int(qint64(shifted / quint64(Twice)) - Raised);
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
    return QRect(wholeTwipsToPixels(twips.x()), wholeTwipsToPixels(twips.y()), wholeTwipsToPixels(twips.width()),
                 wholeTwipsToPixels(twips.height()));
}

QPoint twipsToPixels(const QPoint& twips) { return QPoint(wholeTwipsToPixels(twips.x()), wholeTwipsToPixels(twips.y())); }
QSize twipsToPixels(const QSize& twips)
{
    return QSize(wholeTwipsToPixels(twips.width()), wholeTwipsToPixels(twips.height()));
}

QRect pixelsToTwips(const QRect& pixels)
{
    return QRect(pixels.x() * TwipsPerPixel, pixels.y() * TwipsPerPixel, pixels.width() * TwipsPerPixel,
                 pixels.height() * TwipsPerPixel);
}

QPoint pixelsToTwips(const QPoint& pixels) { return pixels * TwipsPerPixel; }
QSize pixelsToTwips(const QSize& pixels) { return pixels * TwipsPerPixel; }

} // namespace vb
