#include "common/vb/PictureBomb.h"

namespace vb {

int jpegScanCount(QByteArrayView bytes, int stopAfter)
{
    const auto at = [&bytes](qsizetype i) { return quint8(bytes[i]); };
    if (bytes.size() < 4 || at(0) != 0xFF || at(1) != 0xD8)
        return 0;
    int scans = 0;
    qsizetype i = 2;
    while (i + 1 < bytes.size()) {
        // The coded data of a scan, and fill bytes, are passed over a byte
        // at a time up to the next marker.
        if (at(i) != 0xFF || at(i + 1) == 0xFF) {
            ++i;
            continue;
        }
        const quint8 marker = at(i + 1);
        // A stuffed 0xFF, a restart marker or TEM stands alone.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (marker == 0xD9) // end of the picture
            break;
        if (marker == 0xDA && ++scans > stopAfter)
            break;
        if (i + 3 >= bytes.size())
            break;
        // Every other marker starts a segment that gives its own length.
        i += 2 + ((qsizetype(at(i + 2)) << 8) | at(i + 3));
    }
    return scans;
}

bool isPictureBomb(QByteArrayView bytes)
{
    return jpegScanCount(bytes, MaxJpegScans) > MaxJpegScans;
}

} // namespace vb
