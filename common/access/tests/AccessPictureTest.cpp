// The picture renderer: a bitmap without header, a PNG, a presentation
// inside an OLE container, a linked file, and what cannot be rendered.

#include "common/access/AccessPicture.h"
#include "common/testsupport/TestSupport.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace msaccess;

namespace {

QByteArray fixture(const char* name)
{
    QFile f(QStringLiteral(ACCESS_FIXTURES "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A 24-bit bitmap of one colour without file header.
QByteArray dib(int w, int h)
{
    const int stride = (w * 3 + 3) & ~3;
    QByteArray d(40 + stride * h, '\0');
    qToLittleEndian<quint32>(40, d.data());
    qToLittleEndian<qint32>(w, d.data() + 4);
    qToLittleEndian<qint32>(h, d.data() + 8);
    qToLittleEndian<quint16>(1, d.data() + 12);
    qToLittleEndian<quint16>(24, d.data() + 14);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d[40 + y * stride + x * 3 + 2] = char(0xFF); // red
    return d;
}

} // namespace

TEST(AccessPicture, RendersWhatItKnowsAndNothingElse)
{
    const struct {
        const char* name;
        QImage image;
        QSize size;
    } cases[] = {
        {"bitmap without header", renderPicture(dib(5, 3)), QSize(5, 3)},
        {"PNG", renderPicture(fixture("logo.png")), QSize(3, 3)},
        {"presentation in an OLE container", renderOleObject(fixture("ole.cfb")), QSize(3, 2)},
        {"linked file", renderLinkedFile(ACCESS_FIXTURES "/logo.png"), QSize(3, 3)},
        {"metafile presentation", renderOleObject(fixture("wmf.cfb")), QSize(0, 0)},
        {"metafile bytes", renderPicture(QByteArray("\xD7\xCD\xC6\x9A\0\0\0\0", 8)), QSize(0, 0)},
        {"missing linked file", renderLinkedFile(ACCESS_FIXTURES "/missing.png"), QSize(0, 0)},
        {"garbage", renderOleObject(QByteArray(2000, 'x')), QSize(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.image.size(), c.size);
    }
    EXPECT_EQ(renderPicture(dib(2, 2)).pixelColor(0, 0), QColor(Qt::red));
}

TEST(AccessPicture, BitmapHeaderCountsThePalette)
{
    QByteArray d = dib(1, 1);
    qToLittleEndian<quint16>(8, d.data() + 14); // 8 bits: 256 palette entries follow the header
    const QByteArray bmp = bmpFromDib(d);
    EXPECT_EQ(qFromLittleEndian<quint32>(bmp.constData() + 10), 14u + 40u + 1024u);
    EXPECT_TRUE(bmpFromDib("not a bitmap").isEmpty());
}

// A JPEG of a thousand scans (a picture bomb) is no picture to render; an
// ordinary progressive one is.
TEST(AccessPicture, AJpegOfAThousandScansIsNotDecoded)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    EXPECT_EQ(renderPicture(testsupport::jpegWithRepeatedScans(image, 0)).size(), image.size());
    EXPECT_TRUE(renderPicture(testsupport::jpegWithRepeatedScans(image, 1000)).isNull());
}

// A linked picture is read as far as its file holds: the read once asked
// for the whole 64 MB bound and failed for want of memory in a program with
// little address space to spare, for a picture of a few bytes.
TEST(AccessPicture, ALinkedPictureIsReadWithoutRoomForTheWholeBound)
{
    ASSERT_EQ(renderLinkedFile(ACCESS_FIXTURES "/logo.png").size(), QSize(3, 3)); // the decoder is ready
    const pid_t child = ::fork();
    if (child == 0) {
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlim_t room = 16 * 1024 * 1024;
        const rlimit limit{rlim_t(pages * ::sysconf(_SC_PAGESIZE)) + room, rlim_t(pages * ::sysconf(_SC_PAGESIZE)) + room};
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(3);
        try {
            ::_exit(renderLinkedFile(ACCESS_FIXTURES "/logo.png").size() == QSize(3, 3) ? 0 : 1);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = 0;
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not rendered, 2: out of memory, 3: no limit set";
}
