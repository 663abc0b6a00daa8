// Drawings (SVG) among a report's pictures: judged by their elements before
// anything draws them, drawn with bounded work, a band at a time, with the
// opening's cancel heard between the bands; a large raster picture hears it
// between the pieces its decoder reads.

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/EngineTypes.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportPicture.h"
#include "common/engine/VectorPicture.h"
#include "common/testsupport/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>

#include <algorithm>
#include <iostream>

using namespace engine;
using namespace enginetest;

namespace {

QByteArray gzipped(const QByteArray& text)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray packed(qsizetype(deflateBound(&stream, uLong(text.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    packed.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return packed;
}

QByteArray svg(const QByteArray& body)
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="400" height="300">)" + body
           + "</svg>";
}

// A drawing of more elements than the bound, counted with what <use>
// repeats, or one that repeats itself or fetches a picture from a file, is
// never given to Qt's reader: it keeps its bytes and shows the placeholder,
// as a control's picture, a picture file and a picture that leaves the
// report alike. One within the bound is drawn at its size.
TEST(Drawings, AreJudgedByTheirElementsBeforeAnythingDrawsThem)
{
    using Why = PictureDecoder::Refusal;
    const QByteArray repeated = testsupport::svgOfRectangles(2000, 20000, true);
    EXPECT_LT(repeated.size(), 5000);
    const struct {
        const char* what;
        QByteArray bytes;
        Why why;
    } cases[] = {
        {"20,000 rectangles repeated by <use>", repeated, Why::TooManyElements},
        {"20,000 rectangles written out", testsupport::svgOfRectangles(2000, 20000), Why::TooManyElements},
        {"20,000 rectangles compressed", gzipped(repeated), Why::TooManyElements},
        {"a <use> that repeats itself", svg(R"(<g id="a"><rect width="9" height="9"/><use xlink:href="#a"/></g>)"), Why::Unsafe},
        {"a picture from a file", svg(R"(<image xlink:href="/etc/passwd" width="9" height="9"/>)"), Why::Unsafe},
        {"2,000 rectangles", testsupport::svgOfRectangles(2000, 2000, true), Why::None},
        {"200 rectangles", testsupport::svgOfRectangles(400, 200), Why::None},
        {"a plain drawing", svg(R"(<rect width="400" height="300" fill="#336699"/>)"), Why::None},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PictureDecoder::refusalOf(c.bytes).why, c.why);
        PictureDecoder decoder;
        ReportPicture picture;
        const qint64 start = testsupport::threadCpuMilliseconds();
        const PictureDecoder::Result result = decoder.decode(c.bytes, picture);
        const qint64 spent = testsupport::threadCpuMilliseconds() - start;
        std::cout << "[ info ] " << c.what << ": " << spent << " ms CPU\n";
        EXPECT_EQ(result, c.why == Why::None ? PictureDecoder::Result::Decoded : PictureDecoder::Result::Placeholder);
        EXPECT_EQ(picture.bytes(), c.bytes) << "the bytes were not kept";
        const QString file = dir.filePath(QStringLiteral("%1.svg").arg(&c - cases));
        ASSERT_TRUE(testsupport::writeFile(file, c.bytes));
        for (const QImage& read : {PictureDecoder::readWhole(c.bytes), PictureDecoder::readFile(file)}) {
            if (c.why == Why::None) {
                EXPECT_EQ(read.size(), picture.image().size());
                EXPECT_FALSE(read.isNull());
            } else {
                EXPECT_TRUE(read == ReportPicture::placeholder());
            }
        }
    }
}

// However many elements a drawing within the bound has, it is drawn with
// no more than MaxDrawingWork (elements times pixels), in bands of at most
// DrawingWorkPerBand, each after a cancel check; a cancel ends it at once.
TEST(Drawings, AreDrawnWithBoundedWorkInBandsThatHearCancel)
{
    for (const int rectangles : {20, 200, 2000}) {
        SCOPED_TRACE(rectangles);
        Drawing drawing(testsupport::svgOfRectangles(2000, rectangles, true));
        ASSERT_FALSE(drawing.refused());
        EXPECT_GE(drawing.elements(), rectangles);
        ASSERT_EQ(drawing.size(), QSize(2000, 2000));
        int checks = 0;
        const Drawing::Drawn drawn = drawing.draw(QRect(0, 0, 2000, 2000), QSize(2000, 2000), [&checks] {
            ++checks;
            return false;
        });
        ASSERT_FALSE(drawn.image.isNull());
        const qint64 pixels = qint64(drawn.image.width()) * drawn.image.height();
        EXPECT_LE(pixels * drawing.elements(), MaxDrawingWork);
        EXPECT_EQ(checks, drawn.bands);
        EXPECT_LE(pixels * drawing.elements() / drawn.bands, 2 * DrawingWorkPerBand);
        // Half-transparent rectangles over all of it: nothing left blank.
        EXPECT_GT(qAlpha(drawn.image.pixel(drawn.image.width() / 2, drawn.image.height() / 2)), 0);
        int asked = 0;
        const Drawing::Drawn cancelled = drawing.draw(QRect(0, 0, 2000, 2000), QSize(2000, 2000), [&asked] { return ++asked >= 2; });
        EXPECT_TRUE(cancelled.cancelled);
        EXPECT_TRUE(cancelled.image.isNull());
        EXPECT_EQ(cancelled.bands, 1);
    }
}

// A noisy photograph: its file is large, so its decoder reads many pieces.
QByteArray noisyJpeg(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = 0xFF000000u | (state >> 8);
        }
    }
    return testsupport::imageFile(image, "JPEG");
}

// A report whose picture takes long to decode (a drawing of 2,000
// rectangles over 2000 x 2000 pixels, a large photograph) tells the
// progress handler while it is decoded, not once before it, and a cancel
// there ends the opening: no report, one error that says so.
TEST(Drawings, OpeningAPictureHearsCancelWhileItIsDecoded)
{
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"a drawing of 2,000 rectangles", testsupport::svgOfRectangles(2000, 2000, true)},
        {"a JPEG of 2000 x 2000 noisy pixels", noisyJpeg(2000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString file = dir.filePath("picture.tlp");
        const QByteArray xml = QStringLiteral(R"(<report name="Picture"><section sectiontype="12" height="3000"/>)"
                                              R"(<control name="D" sectiontype="12" controltype="%1" left="0" top="0" width="30000")"
                                              R"( height="30000" sizemode="1" imagedata="%2"/></report>)")
                                   .arg(ControlTypeImage)
                                   .arg(QString::fromLatin1(c.bytes.toBase64()))
                                   .toUtf8();
        ASSERT_TRUE(testsupport::writeFile(file, xml));

        int heard = 0;
        qint64 last = 0;
        qint64 longestSilence = 0;
        Report::setRenderProgressHandler([&](Report&, RenderProgress& p) {
            EXPECT_EQ(p.stage, RenderProgress::Stage::Open);
            EXPECT_EQ(p.pages, 0);
            ++heard;
            const qint64 now = testsupport::threadCpuMilliseconds();
            longestSilence = std::max(longestSilence, now - last);
            last = now;
        });
        {
            ErrorRecorder errors;
            last = testsupport::threadCpuMilliseconds();
            const qint64 start = last;
            ScopedReport report(ReportEngine::instance()->OpenReport(file));
            const qint64 end = testsupport::threadCpuMilliseconds();
            longestSilence = std::max(longestSilence, end - last);
            ASSERT_TRUE(report);
            EXPECT_TRUE(errors.errors().empty());
            const ReportControl* control = report->Controls()->Item(QStringLiteral("D"));
            ASSERT_TRUE(control);
            EXPECT_FALSE(control->picture().isPlaceholder());
            EXPECT_EQ(control->picture().pixelSize(), QSize(2000, 2000));
            std::cout << "[ info ] " << c.what << " opened in " << end - start << " ms CPU, " << heard
                      << " progress calls, longest silence " << longestSilence << " ms CPU\n";
            EXPECT_GE(heard, 8) << "the picture was not decoded in pieces that hear cancel";
        }

        int calls = 0;
        Report::setRenderProgressHandler([&](Report&, RenderProgress& p) { p.cancel = ++calls >= 3; });
        ErrorRecorder errors;
        const int before = ReportEngine::instance()->Reports().Count();
        Report* opened = ReportEngine::instance()->OpenReport(file);
        Report::setRenderProgressHandler(nullptr);
        EXPECT_EQ(opened, nullptr);
        EXPECT_EQ(calls, 3) << "the decode went on after the cancel";
        EXPECT_EQ(ReportEngine::instance()->Reports().Count(), before);
        ASSERT_EQ(errors.errors().size(), 1u);
        EXPECT_EQ(errors.errors().front().first, errCancelled);
    }
}

// The patterns the open dialogs offer for a picture file and the formats the
// engine draws agree: a file of every pattern offered, the drawings among
// them, is decoded to its image.
TEST(Drawings, EveryPictureFilePatternNamesAFormatTheEngineDraws)
{
    const auto raster = [](const char* format) {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, format)) << format;
        return bytes;
    };
    // One pixel, as GIF writers write it (Qt reads GIF but does not write it).
    static const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                        0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x00,
                                        0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                                        0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    const QByteArray drawing = svg(R"(<rect x="0" y="0" width="400" height="300" fill="red"/>)");
    const std::map<QString, QByteArray> files = {
        {"*.png", raster("PNG")},
        {"*.jpg", raster("JPEG")},
        {"*.jpeg", raster("JPEG")},
        {"*.bmp", raster("BMP")},
        {"*.gif", QByteArray(reinterpret_cast<const char*>(gif), sizeof gif)},
        {"*.svg", drawing},
        {"*.svgz", gzipped(drawing)},
    };
    const QStringList patterns = pictureFilePatterns().split(QLatin1Char(';'));
    for (const char* drawn : {"*.svg", "*.svgz"})
        EXPECT_TRUE(patterns.contains(QLatin1String(drawn))) << drawn;
    for (const QString& pattern : patterns) {
        const auto file = files.find(pattern);
        ASSERT_NE(file, files.end()) << "no sample file for " << pattern.toStdString();
        PictureDecoder decoder;
        ReportPicture picture;
        EXPECT_EQ(decoder.decode(file->second, picture), PictureDecoder::Result::Decoded) << pattern.toStdString();
        EXPECT_FALSE(picture.image().isNull()) << pattern.toStdString();
    }
}

} // namespace
