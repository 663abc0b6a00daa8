// Embedded pictures are decoded within a budget per report: identical
// pictures are decoded once, a picture beyond the budget shows a placeholder
// (never nothing) and the open says so, and every picture keeps the bytes it
// was read with, which a save writes back unchanged.

#include "common/engine/tests/EngineTestSupport.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportArchive.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportExport.h"
#include "common/engine/ReportPages.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportXml.h"
#include "common/testsupport/TestSupport.h"
#include "common/vb/PictureBomb.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QMap>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>
#include <iostream>

using namespace engine;
using namespace enginetest;

namespace {

// A picture file of one colour, as Qt writes it: a palette PNG, or a JPEG.
QByteArray pictureFile(int width, int height, QRgb colour, const char* format = "PNG")
{
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable({colour});
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(QByteArray(format) == "PNG" ? image : image.convertToFormat(QImage::Format_RGB32)));
    return bytes;
}

struct Shown {
    QString control;
    QByteArray bytes;
};

// A report whose image controls show the pictures, as ".tlp" (inline),
// ".tlz" (one archive entry per distinct picture) or ".tlx" (a ".tlp" of
// object frames with the converter's side file beside it), in boxes of
// `box` twips square. Returns the file to open.
QString writeReport(const QString& folder, const QString& kind, const std::vector<Shown>& pictures, int box = 500)
{
    const bool side = kind == ".tlx";
    QString xml = R"(<report name="Pictures"><section sectiontype="12" height="3000"/>)";
    std::vector<std::pair<QString, QByteArray>> entries;
    QByteArray sideFile;
    int left = 0;
    int top = 0;
    for (const Shown& p : pictures) {
        // In rows across the printable width of A4, so that each is on the page.
        if (left > 0 && left + box > 9000) {
            left = 0;
            top += box + 50;
        }
        QString picture;
        if (kind == ".tlp") {
            picture = QStringLiteral(R"( imagedata="%1")").arg(QString::fromLatin1(p.bytes.toBase64()));
        } else if (kind == ".tlz") {
            auto entry = std::find_if(entries.begin(), entries.end(), [&p](const auto& e) { return e.second == p.bytes; });
            if (entry == entries.end())
                entry = entries.insert(entries.end(), {QStringLiteral("pictures/%1.png").arg(entries.size() + 1), p.bytes});
            picture = QStringLiteral(R"( imagefile="%1")").arg(entry->first);
        } else {
            sideFile += sideFileRecord(p.control.toLatin1(), p.bytes);
        }
        xml += QStringLiteral(R"(<control name="%1" sectiontype="12" controltype="%2" left="%3" top="%6" width="%4" height="%4"%5/>)")
                   .arg(p.control)
                   .arg(side ? ControlTypeObjectFrame : ControlTypeImage)
                   .arg(left)
                   .arg(box)
                   .arg(picture)
                   .arg(top);
        left += box + 50;
    }
    xml += "</report>";
    const QString file = folder + "/pictures" + (side ? QStringLiteral(".tlp") : kind);
    if (kind == ".tlz") {
        entries.insert(entries.begin(), {QString::fromLatin1(ArchiveDocumentEntry), xml.toUtf8()});
        QByteArray zip;
        QString error;
        EXPECT_TRUE(writeZip(entries, zip, error)) << error.toStdString();
        EXPECT_TRUE(testsupport::writeFile(file, zip));
    } else {
        EXPECT_TRUE(testsupport::writeFile(file, xml.toUtf8()));
    }
    if (side) {
        EXPECT_TRUE(testsupport::writeFile(folder + "/pictures.tlx", sideFile));
    }
    return file;
}

// The picture file of each control as a saved report holds it, and how many
// picture entries a saved archive has.
QMap<QString, QByteArray> savedPictures(const QString& file, int* archiveEntries = nullptr)
{
    const QByteArray bytes = testsupport::readFile(file);
    ZipReader zip;
    QByteArray document = bytes;
    QString error;
    const bool archive = file.endsWith(".tlz");
    if (archive) {
        EXPECT_TRUE(zip.open(bytes, error) && zip.read(ArchiveDocumentEntry, document, error)) << error.toStdString();
    }
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(document.constData(), size_t(document.size())));
    QMap<QString, QByteArray> out;
    QSet<QString> entries;
    for (const pugi::xml_node& control : doc.document_element().children("control")) {
        const QString name = QString::fromUtf8(control.attribute("name").value());
        if (archive) {
            const QString entry = QString::fromUtf8(control.attribute("imagefile").value());
            entries.insert(entry);
            EXPECT_TRUE(zip.read(entry, out[name], error)) << error.toStdString();
        } else {
            out[name] = QByteArray::fromBase64(control.attribute("imagedata").value());
        }
    }
    if (archiveEntries)
        *archiveEntries = int(entries.size());
    return out;
}

// Every control's picture file is the one it was read with, byte for byte.
void expectSameBytes(const QMap<QString, QByteArray>& saved, const std::vector<Shown>& pictures)
{
    EXPECT_EQ(saved.size(), qsizetype(pictures.size()));
    for (const Shown& p : pictures) {
        const QByteArray written = saved.value(p.control);
        EXPECT_TRUE(written == p.bytes) << p.control.toStdString() << ": " << written.size() << " bytes written for "
                                        << p.bytes.size() << " read";
    }
}

// The largest amount of memory the process held since the last reset.
qint64 peakKilobytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void resetPeak()
{
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

class Pictures : public ::testing::Test {
protected:
    void TearDown() override { PictureDecoder::setPixelBudget(0); }
    QTemporaryDir dir;
};

// 100 image controls showing one stored 5000 x 5000 picture: one decoded
// image for all of them, of the part their boxes show, and a save writes the
// one picture file back as it was.
TEST_F(Pictures, OneHugePictureShownManyTimesIsDecodedOnceAndSavedAsItWas)
{
    const QByteArray huge = pictureFile(5000, 5000, qRgb(32, 128, 192));
    std::vector<Shown> pictures;
    for (int i = 0; i < 100; ++i)
        pictures.push_back({QStringLiteral("Bild%1").arg(i), huge});
    const QString file = writeReport(dir.path(), ".tlz", pictures);
    std::cout << "[ info ] the archive: " << QFileInfo(file).size() / 1024 << " KB, the picture " << huge.size() / 1024 << " KB\n";

    ErrorRecorder errors;
    resetPeak();
    const qint64 before = peakKilobytes();
    // The thread's own time: a busy machine does not make it longer.
    const qint64 start = testsupport::threadCpuMilliseconds();
    ScopedReport report(ReportEngine::instance()->OpenReport(file));
    const qint64 openMs = testsupport::threadCpuMilliseconds() - start;
    const qint64 peak = peakKilobytes();
    ASSERT_TRUE(report);
    std::cout << "[ info ] opened in " << openMs << " ms of the thread's time, peak memory " << peak / 1024 << " MB (" << before / 1024
              << " MB before)\n";
    EXPECT_LT(openMs, 10000);
    if (peak > 0) {
        EXPECT_LT(peak - before, 600 * 1024) << "one decoded picture, not a hundred";
    }

    QSet<qint64> images;
    for (const ReportControl* control : *report->Controls()) {
        EXPECT_FALSE(control->picture().isPlaceholder());
        // Clipped in its box of 500 twips: the part the box shows (34 pixels
        // at 15 twips each), never the whole picture.
        EXPECT_LE(control->Image().width(), 36);
        EXPECT_LE(control->Image().height(), 36);
        EXPECT_GE(control->Image().width(), 34);
        images.insert(control->Image().cacheKey());
    }
    EXPECT_EQ(images.size(), 1) << "one image shared by every control";
    EXPECT_EQ(report->GetProperty("PicturesNotShown").toInt(), 0);
    EXPECT_TRUE(errors.errors().empty());

    const QString saved = dir.filePath("saved.tlz");
    ASSERT_TRUE(report->Save(saved));
    int entries = 0;
    const QMap<QString, QByteArray> written = savedPictures(saved, &entries);
    EXPECT_EQ(entries, 1) << "the shared picture is stored once";
    expectSameBytes(written, pictures);
}

// Beyond the budget a picture keeps its bytes and shows a placeholder; the
// open succeeds and says how many; a save loses nothing, and with room
// enough the saved report shows every picture. Pictures within the budget
// decode and show as always.
TEST_F(Pictures, BeyondTheBudgetAPictureShowsAPlaceholderAndKeepsItsBytes)
{
    const QByteArray red = pictureFile(100, 100, qRgb(255, 0, 0));
    const QByteArray green = pictureFile(100, 100, qRgb(0, 255, 0), "JPEG");
    const QByteArray blue = pictureFile(200, 200, qRgb(0, 0, 255));
    const QByteArray grey = pictureFile(120, 120, qRgb(128, 128, 128));
    const std::vector<Shown> pictures = {{"Red", red}, {"RedAgain", red}, {"Green", green}, {"Blue", blue}, {"Grey", grey}};
    // Red and green: 20,000 pixels; blue (40,000) and grey (14,400) do not fit any more.
    const QMap<QString, QRgb> decoded = {{"Red", qRgb(255, 0, 0)}, {"RedAgain", qRgb(255, 0, 0)}, {"Green", qRgb(0, 255, 0)}};
    const QMap<QString, QRgb> all = {{"Red", qRgb(255, 0, 0)},
                                     {"RedAgain", qRgb(255, 0, 0)},
                                     {"Green", qRgb(0, 255, 0)},
                                     {"Blue", qRgb(0, 0, 255)},
                                     {"Grey", qRgb(128, 128, 128)}};
    const auto expectShown = [](Report& report, const QMap<QString, QRgb>& shown) {
        for (const ReportControl* control : *report.Controls()) {
            SCOPED_TRACE(control->name().toStdString());
            const QImage image = control->Image();
            ASSERT_FALSE(image.isNull()) << "never an empty picture";
            if (!shown.contains(control->name())) {
                EXPECT_TRUE(control->picture().isPlaceholder());
                EXPECT_EQ(image, ReportPicture::placeholder());
                continue;
            }
            EXPECT_FALSE(control->picture().isPlaceholder());
            const QRgb pixel = image.pixel(image.width() / 2, image.height() / 2);
            const QRgb expected = shown.value(control->name());
            // JPEG is close, not exact.
            EXPECT_LE(std::abs(qRed(pixel) - qRed(expected)) + std::abs(qGreen(pixel) - qGreen(expected))
                          + std::abs(qBlue(pixel) - qBlue(expected)),
                      12);
        }
        EXPECT_EQ(report.GetProperty("PicturesNotShown").toInt(), report.Controls()->Count() - int(shown.size()));
    };

    for (const char* kind : {".tlp", ".tlz", ".tlx"}) {
        SCOPED_TRACE(kind);
        PictureDecoder::setPixelBudget(25000);
        QTemporaryDir folder;
        ErrorRecorder errors;
        // Boxes that show every picture whole, at one pixel for 15 twips.
        ScopedReport report(ReportEngine::instance()->OpenReport(writeReport(folder.path(), kind, pictures, 3000)));
        ASSERT_TRUE(report);
        expectShown(*report.report, decoded);
        EXPECT_EQ(report->Controls()->Item("Red")->Image().cacheKey(), report->Controls()->Item("RedAgain")->Image().cacheKey());
        ASSERT_EQ(errors.errors().size(), 1u);
        EXPECT_EQ(errors.errors().front().first, errPicturesNotShown);
        EXPECT_TRUE(errors.errors().front().second.contains(" 2 ")) << errors.errors().front().second.toStdString();

        // The preview draws the placeholders where the pictures would be.
        int drawn = 0;
        for (const DrawItem& item : report->renderer(true).page(1).items) {
            if (item.kind == DrawItem::Kind::Picture && item.control) {
                EXPECT_FALSE(item.image.isNull());
                ++drawn;
            }
        }
        EXPECT_EQ(drawn, 5);

        // A paste of a placeholder's control is still beyond the budget: said again.
        errors.watch(report.report);
        errors.clear();
        ReportControl* pasted = report->AddControl(SectionDetail, ControlTypeNone, "Pasted");
        ASSERT_TRUE(pasted->SetProperty("XMLStream", report->Controls()->Item("Blue")->GetProperty("XMLStream")));
        EXPECT_TRUE(pasted->picture().isPlaceholder());
        EXPECT_EQ(pasted->picture().bytes(), blue);
        ASSERT_EQ(errors.errors().size(), 1u);
        EXPECT_EQ(errors.errors().front().first, errPicturesNotShown);
        ASSERT_TRUE(report->RemoveControl("Pasted"));

        for (const char* savedKind : {".tlp", ".tlz"}) {
            SCOPED_TRACE(savedKind);
            const QString saved = folder.filePath(QStringLiteral("saved") + savedKind);
            ASSERT_TRUE(report->Save(saved));
            expectSameBytes(savedPictures(saved), pictures);
            PictureDecoder::setPixelBudget(0);
            ScopedReport reopened(ReportEngine::instance()->OpenReport(saved));
            ASSERT_TRUE(reopened);
            expectShown(*reopened.report, all);
            PictureDecoder::setPixelBudget(25000);
        }
    }
}

} // namespace

// A picture 10 by 6 pixels in a box of 1500 twips square (100 pixels at one
// pixel for 15 twips), centred: clipped at its own size, stretched, or
// zoomed to the box's width keeping its shape (2, as the design view and
// converted reports write it, or 3).
// A newly chosen "Picture" is what the image control shows and saves: an
// embedded control embeds the new file in place of the old picture, a linked
// one shows the file; a file that is no picture leaves no old picture behind.
TEST_F(Pictures, ANewlyChosenPictureReplacesTheEmbeddedOne)
{
    const QByteArray blue = pictureFile(4, 4, qRgb(0, 0, 255));
    const QByteArray red = pictureFile(6, 6, qRgb(255, 0, 0));
    const QString file = writeReport(dir.path(), ".tlp", {{QStringLiteral("Bild"), blue}});
    QFile chosen(dir.filePath("neu.png"));
    ASSERT_TRUE(chosen.open(QIODevice::WriteOnly) && chosen.write(red) == red.size());
    chosen.close();
    QFile text(dir.filePath("notiz.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("no picture") > 0);
    text.close();
    const struct {
        const char* name;
        int pictureType;
        const char* path;
        QSize shown;     // what the control shows
        bool embedded;   // the saved report holds picture data
    } cases[] = {
        {"embedded, a new picture", 0, "neu.png", QSize(6, 6), true},
        {"linked, a new picture", 1, "neu.png", QSize(6, 6), false},
        {"embedded, a file that is no picture", 0, "notiz.png", QSize(0, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedReport report(ReportEngine::instance()->OpenReport(file));
        ASSERT_TRUE(report);
        ReportControl* control = report->Controls()->Item(QStringLiteral("Bild"));
        ASSERT_TRUE(control);
        ASSERT_EQ(control->Image().size(), QSize(4, 4));
        control->SetProperty(QStringLiteral("PictureType"), c.pictureType);
        ASSERT_TRUE(control->SetProperty(QStringLiteral("Picture"), dir.filePath(QLatin1String(c.path))));
        EXPECT_EQ(control->Image().size(), c.shown);
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(control->Image().pixel(0, 0), qRgb(255, 0, 0));
        }
        EXPECT_EQ(control->picture().bytes(), c.embedded ? red : QByteArray());

        const QString saved = dir.filePath("gespeichert.tlp");
        ASSERT_TRUE(report->Save(saved));
        ScopedReport reopened(ReportEngine::instance()->OpenReport(saved));
        ASSERT_TRUE(reopened);
        const ReportControl* again = reopened->Controls()->Item(QStringLiteral("Bild"));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->Image().size(), c.shown);
        EXPECT_EQ(again->picture().bytes(), c.embedded ? red : QByteArray());
    }
}

// What a report and an image control name as their picture, drawn as the
// preview and a print draw it: Access's texts for no picture ("(none)",
// also when a file of that name lies beside the report, and a Null as the
// converter writes it) draw nothing and name nothing; a file draws, a
// missing one is named; an embedded picture draws.
TEST_F(Pictures, AccessesTextsForNoPictureAreNoFile)
{
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("da.png"), pictureFile(4, 3, qRgb(255, 0, 0))));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("(none)"), pictureFile(4, 3, qRgb(0, 0, 255))));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("#NULL#"), pictureFile(4, 3, qRgb(0, 0, 255))));
    const QString embedded = QStringLiteral(R"( imagedata="%1")")
                                 .arg(QString::fromLatin1(pictureFile(4, 3, qRgb(0, 255, 0)).toBase64()));
    const struct {
        const char* label;
        QString picture;
        QString imageData;  // of the control; the report's picture is set as a picture
        int drawn;          // pictures on the page
        int named;          // "pictures not shown"
    } cases[] = {
        {"empty", "", "", 0, 0},
        {"none", "(none)", "", 0, 0},
        {"none spelt otherwise", " (None) ", "", 0, 0},
        {"Null", "#NULL#", "", 0, 0},
        {"missing file", "fehlt.png", "", 0, 2},
        {"present file", "da.png", "", 2, 0},
        {"embedded", "(none)", embedded, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString xml =
            QStringLiteral(R"(<report name="Bild" picture="%1" picturetype="0" picturesizemode="1" picturepages="0">)"
                           R"(<section sectiontype="12" height="1000"/>)"
                           R"(<control name="imgBild" sectiontype="12" controltype="103" left="0" top="0" width="600" )"
                           R"(height="450" picture="%1" picturetype="0"%2/></report>)")
                .arg(c.picture.toHtmlEscaped(), c.imageData);
        const QString file = dir.filePath("bild.tlp");
        ASSERT_TRUE(testsupport::writeFile(file, xml.toUtf8()));
        Report* report = ReportEngine::instance()->OpenReport(file);
        ASSERT_TRUE(report);
        {
            ReportRenderer renderer(*report);
            QString error;
            ASSERT_TRUE(renderer.layout(error)) << error.toStdString();
            int drawn = 0;
            for (const DrawItem& item : renderer.page(1).items)
                drawn += item.kind == DrawItem::Kind::Picture ? 1 : 0;
            EXPECT_EQ(drawn, c.drawn);
            int named = 0;
            for (qsizetype i = 0; i < renderer.errors().size(); ++i)
                named += renderer.errorNumber(i) == errPicturesNotShown ? 1 : 0;
            EXPECT_EQ(named, c.named) << renderer.errors().join('\n').toStdString();
        }
        EXPECT_EQ(report->Controls()->Item(QStringLiteral("imgBild"))->Image().isNull(), c.drawn == 0);
        ReportEngine::instance()->CloseReport(report);
    }
}

TEST(PictureSizeModes, ClipStretchAndZoom)
{
    QImage red(10, 6, QImage::Format_RGB32);
    red.fill(Qt::red);
    const struct {
        int mode;
        QRect painted;
    } cases[] = {{0, {45, 47, 10, 6}}, {1, {0, 0, 100, 100}}, {2, {0, 20, 100, 60}}, {3, {0, 20, 100, 60}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ReportPage page;
        DrawItem item;
        item.kind = DrawItem::Kind::Picture;
        item.rect = QRect(0, 0, 1500, 1500);
        item.image = red;
        item.sizeMode = c.mode;
        page.items.push_back(item);
        QImage canvas(100, 100, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        paintPage(painter, page, 1.0 / 15);
        painter.end();
        QRect painted;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (qRed(canvas.pixel(x, y)) > 200 && qGreen(canvas.pixel(x, y)) < 128)
                    painted |= QRect(x, y, 1, 1);
        EXPECT_EQ(painted, c.painted);
    }
}

namespace {

// A hand-made hostile archive: `entries` picture entries, each a 1 x 1 PNG
// followed by `zeros` bytes of zeros (a few hundred KB once deflated), and
// `controls` image controls naming them in turn.
QString pictureBomb(const QString& folder, const QString& name, int entries, int controls, qsizetype zeros)
{
    const QByteArray bomb = pictureFile(1, 1, qRgb(255, 0, 0)) + QByteArray(zeros, '\0');
    QString xml = R"(<report name="Bomb"><section sectiontype="12" height="3000"/>)";
    for (int i = 0; i < controls; ++i) {
        xml += QStringLiteral(R"(<control name="Bild%1" sectiontype="12" controltype="%2" left="%3" top="0" width="100" height="100")"
                              R"( imagefile="pictures/%4.bin"/>)")
                   .arg(i)
                   .arg(ControlTypeImage)
                   .arg(i * 120)
                   .arg(i % entries + 1);
    }
    xml += "</report>";
    std::vector<std::pair<QString, QByteArray>> files{{QString::fromLatin1(ArchiveDocumentEntry), xml.toUtf8()}};
    for (int i = 0; i < entries; ++i)
        files.emplace_back(QStringLiteral("pictures/%1.bin").arg(i + 1), bomb); // deflated, unlike ".png"
    QByteArray zip;
    QString error;
    EXPECT_TRUE(writeZip(files, zip, error)) << error.toStdString();
    const QString file = folder + "/" + name;
    EXPECT_TRUE(testsupport::writeFile(file, zip));
    return file;
}

// An archive is unpacked within a bound for the whole report: pictures that
// unpack beyond it together make a clear error and no report; an entry that
// many controls name is unpacked (and its picture decoded) once, so such a
// report opens as fast as one that names it once.
TEST_F(Pictures, AnArchiveUnpacksEachEntryOnceAndWithinABound)
{
    constexpr qsizetype Zeros = 100 * 1024 * 1024;
    {
        const QString file = pictureBomb(dir.path(), "many.tlz", 3, 3, Zeros);
        ErrorRecorder errors;
        EXPECT_EQ(ReportEngine::instance()->OpenReport(file), nullptr);
        ASSERT_EQ(errors.errors().size(), 1u);
        EXPECT_EQ(errors.errors().front().first, errValueTooLarge);
        const QString text = errors.errors().front().second;
        EXPECT_TRUE(text.contains("unpacks to more than 256 MB") && text.contains("many.tlz")) << text.toStdString();
    }
    const QString once = pictureBomb(dir.path(), "once.tlz", 1, 1, Zeros / 5);
    const QString often = pictureBomb(dir.path(), "often.tlz", 1, 64, Zeros / 5);
    std::cout << "[ info ] the archive of 64 controls: " << QFileInfo(often).size() / 1024 << " KB\n";
    qint64 cpu[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        const qint64 before = testsupport::threadCpuMilliseconds();
        ScopedReport report(ReportEngine::instance()->OpenReport(run ? often : once));
        cpu[run] = testsupport::threadCpuMilliseconds() - before;
        ASSERT_TRUE(report);
        const QByteArray& first = report->Controls()->Item("Bild0")->picture().bytes();
        EXPECT_EQ(first.size(), Zeros / 5 + pictureFile(1, 1, qRgb(255, 0, 0)).size());
        for (const ReportControl* control : *report->Controls()) {
            EXPECT_EQ(control->Image().size(), QSize(1, 1));
            EXPECT_TRUE(control->picture().bytes().isSharedWith(first)) << "one copy of the entry";
        }
    }
    std::cout << "[ info ] opened with 1 control in " << cpu[0] << " ms CPU, with 64 in " << cpu[1] << " ms CPU\n";
    EXPECT_LT(cpu[1], 3 * cpu[0] + 200) << "the entry was unpacked for each control";
}

// A picture of coloured blocks, each block its own colour: a part taken from
// the wrong place, or a picture scaled wrongly, shows other colours.
QByteArray blocksPicture(int width, int height, int block)
{
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours << qRgb((i * 37) % 256, (i * 91 + 60) % 256, (i * 151 + 120) % 256);
    image.setColorTable(colours);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; x += block)
            std::memset(line + x, ((x / block) + (y / block) * 7) % 256, size_t(std::min(block, width - x)));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

struct Box {
    const char* name;
    int sizeMode;
    int alignment;
    int width = 1134; // 2 cm
    int height = 1134;
};

// An archive report whose image controls show one picture entry, each in
// its box (side by side in the detail band).
QString boxesReport(const QString& file, const QByteArray& picture, const std::vector<Box>& boxes)
{
    QString xml = R"(<report name="Boxes"><section sectiontype="12" height="3000"/>)";
    int left = 0;
    for (const Box& box : boxes) {
        xml += QStringLiteral(R"(<control name="%1" sectiontype="12" controltype="%2" left="%3" top="0" width="%4" height="%5")"
                              R"( sizemode="%6" picturealignment="%7" imagefile="pictures/1.png"/>)")
                   .arg(QLatin1String(box.name))
                   .arg(ControlTypeImage)
                   .arg(left)
                   .arg(box.width)
                   .arg(box.height)
                   .arg(box.sizeMode)
                   .arg(box.alignment);
        left += box.width + 100;
    }
    xml += "</report>";
    QByteArray zip;
    QString error;
    EXPECT_TRUE(writeZip({{QString::fromLatin1(ArchiveDocumentEntry), xml.toUtf8()}, {QStringLiteral("pictures/1.png"), picture}}, zip,
                         error))
        << error.toStdString();
    EXPECT_TRUE(testsupport::writeFile(file, zip));
    return file;
}

// The most pixels a picture shown in a box of `twips` needs: at the finest
// output for a scaled picture, one for 15 twips (and one either side) for a
// clipped one.
int boundOf(int twips, int sizeMode)
{
    return sizeMode == 0 ? twips / 15 + 3 : (twips * PictureShownDpi + 1439) / 1440;
}

// Page 1 as a PNG export draws it at `dpi`, and as it is drawn from the whole
// picture decoded (the way every picture was shown before): per control the
// share of its box's pixels that differ clearly, and the mean difference.
struct Difference {
    double clearly = 0;
    double mean = 0;
};
std::map<QString, Difference> compareWithWholePicture(Report& report, const QImage& whole, const QString& folder, int dpi)
{
    ReportRenderer& renderer = report.renderer(true);
    const QString file = folder + "/page.png";
    QString error;
    EXPECT_TRUE(exportPng(renderer, file, 1, 1, dpi, error)) << error.toStdString();
    const QImage exported = QImage(file).convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(exported.isNull());

    ReportPage page = renderer.page(1);
    for (DrawItem& item : page.items) {
        if (item.kind == DrawItem::Kind::Picture && item.control) {
            item.image = whole;
            item.pictureSize = QSize();
            item.picturePart = QRect();
        }
    }
    QImage reference(exported.size(), QImage::Format_RGB32);
    reference.fill(Qt::white);
    {
        QPainter painter(&reference);
        paintPage(painter, page, dpi / 1440.0);
    }
    std::map<QString, Difference> out;
    for (const DrawItem& item : page.items) {
        if (item.kind != DrawItem::Kind::Picture || !item.control)
            continue;
        const double scale = dpi / 1440.0;
        const QRect box = QRectF(item.rect.left() * scale, item.rect.top() * scale, item.rect.width() * scale, item.rect.height() * scale)
                              .toAlignedRect()
                              .adjusted(1, 1, -1, -1)
                              .intersected(exported.rect());
        qint64 clearly = 0;
        qint64 sum = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const QRgb a = exported.pixel(x, y);
                const QRgb b = reference.pixel(x, y);
                const int d = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
                sum += d;
                clearly += d > 96 ? 1 : 0;
            }
        }
        const double pixels = std::max<qint64>(1, qint64(box.width()) * box.height());
        out[item.control->name()] = {clearly / pixels, sum / pixels};
    }
    return out;
}

} // namespace

// A 5000 x 3000 picture in boxes of 2 cm is decoded no larger than each box
// shows it: a scaled picture at the box's size at the finest output (1200
// dpi), a clipped one only the part inside its box. The pages look as they
// did when the whole picture was decoded, the bytes are saved unchanged, and
// controls that show the picture alike share one image.
TEST_F(Pictures, APictureIsDecodedAtTheSizeItIsShown)
{
    // Blocks a scaled picture keeps apart, and blocks smaller than a box
    // that tell a clipped part taken from a wrong place.
    for (const int block : {400, 7}) {
    SCOPED_TRACE(block);
    const QByteArray bytes = blocksPicture(5000, 3000, block);
    QImage whole;
    ASSERT_TRUE(whole.loadFromData(bytes));
    std::vector<Box> boxes = {{"ClipTopLeft", 0, 0}, {"ClipCentre", 0, 2}, {"ClipBottomRight", 0, 4}, {"ClipNarrow", 0, 3, 400, 1134}};
    if (block > 100) {
        boxes.insert(boxes.end(), {{"Stretch", 1, 2}, {"Zoom", 2, 2}, {"ZoomAccess", 3, 4}, {"StretchAgain", 1, 2}, {"Flat", 2, 0, 1134, 400}});
    }
    const QString file = boxesReport(dir.filePath("boxes.tlz"), bytes, boxes);
    ErrorRecorder errors;
    ScopedReport report(ReportEngine::instance()->OpenReport(file));
    ASSERT_TRUE(report);
    EXPECT_TRUE(errors.errors().empty());
    qint64 bound = 0;
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.name);
        const ReportControl* control = report->Controls()->Item(QLatin1String(box.name));
        ASSERT_TRUE(control);
        EXPECT_FALSE(control->picture().isPlaceholder());
        const QSize most(boundOf(box.width, box.sizeMode), boundOf(box.height, box.sizeMode));
        for (const QImage& image : {control->Image(), control->fittedPicture().drawnImage()}) {
            EXPECT_FALSE(image.isNull());
            EXPECT_LE(image.width(), most.width());
            EXPECT_LE(image.height(), most.height());
        }
        EXPECT_EQ(control->fittedPicture().pixelSize(), QSize(5000, 3000));
        bound += 2LL * most.width() * most.height();
    }
    if (report->Controls()->Item("Stretch")) {
        EXPECT_EQ(report->Controls()->Item("Stretch")->Image().cacheKey(), report->Controls()->Item("StretchAgain")->Image().cacheKey())
            << "shown alike, decoded once";
    }
    EXPECT_LE(report->pictureDecoder().decodedPixels(), bound);

    for (const auto& [name, difference] : compareWithWholePicture(*report.report, whole, dir.path(), 300)) {
        SCOPED_TRACE(name.toStdString());
        std::cout << "[ info ] " << name.toStdString() << ": " << difference.clearly * 100 << " % of the pixels differ clearly, by "
                  << difference.mean << " on average\n";
        EXPECT_LT(difference.clearly, 0.03);
        EXPECT_LT(difference.mean, 8.0);
    }

    EXPECT_FALSE(report->GetProperty("Changed").toBool()) << "showing the pictures changes nothing";
    const QString saved = dir.filePath("saved.tlz");
    ASSERT_TRUE(report->Save(saved));
    std::vector<Shown> shown;
    for (const Box& box : boxes)
        shown.push_back({QLatin1String(box.name), bytes});
    expectSameBytes(savedPictures(saved), shown);
    }
}

// A control made larger, or shown otherwise, decodes its picture again from
// the bytes it keeps: finer, still no larger than its new box shows it; the
// design view's picture and the page follow.
TEST_F(Pictures, AControlMadeLargerDecodesItsPictureAgain)
{
    const QByteArray bytes = blocksPicture(5000, 3000, 400);
    QImage whole;
    ASSERT_TRUE(whole.loadFromData(bytes));
    ScopedReport report(ReportEngine::instance()->OpenReport(
        boxesReport(dir.filePath("grow.tlz"), bytes, {{"Stretch", 1, 2, 600, 600}, {"Clip", 0, 2, 600, 600}})));
    ASSERT_TRUE(report);
    ReportControl* stretch = report->Controls()->Item("Stretch");
    ReportControl* clip = report->Controls()->Item("Clip");
    ASSERT_TRUE(stretch && clip);
    EXPECT_LE(stretch->Image().width(), boundOf(600, 1));
    EXPECT_LE(clip->Image().width(), boundOf(600, 0));

    ASSERT_TRUE(stretch->SetProperty("Width", 4000));
    ASSERT_TRUE(stretch->SetProperty("Height", 2400));
    EXPECT_GT(stretch->Image().width(), boundOf(600, 1)) << "finer for the larger box";
    EXPECT_LE(stretch->Image().width(), boundOf(4000, 1));
    EXPECT_LE(stretch->Image().height(), boundOf(2400, 1));
    ASSERT_TRUE(clip->SetProperty("Left", 4200));
    ASSERT_TRUE(clip->SetProperty("Width", 3000));
    ASSERT_TRUE(clip->SetProperty("PictureAlignment", 4));
    EXPECT_GE(clip->Image().width(), 3000 / 15);
    EXPECT_LE(clip->Image().width(), boundOf(3000, 0));
    for (const auto& [name, difference] : compareWithWholePicture(*report.report, whole, dir.path(), 200)) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_LT(difference.clearly, 0.03);
        EXPECT_LT(difference.mean, 8.0);
    }

    // Shown whole again (clip to stretch) it is scaled, not a part of it.
    ASSERT_TRUE(clip->SetProperty("SizeMode", 1));
    EXPECT_EQ(clip->fittedPicture().drawnPart(), QRect(0, 0, 5000, 3000));
    EXPECT_EQ(clip->Image().height(), boundOf(clip->GetProperty("Height").toInt(), 1));
    EXPECT_EQ(report->GetProperty("PicturesNotShown").toInt(), 0);
}

// Eight different 5000 x 5000 pictures in boxes of 2 cm: decoded at the
// size they are shown, all of them fit the budget together and show.
TEST_F(Pictures, ManyLargePicturesShowWithinTheBudget)
{
    std::vector<std::pair<QString, QByteArray>> files;
    QString xml = R"(<report name="Eight"><section sectiontype="12" height="3000"/>)";
    for (int i = 0; i < 8; ++i) {
        files.emplace_back(QStringLiteral("pictures/%1.png").arg(i + 1), blocksPicture(5000, 5000, 300 + i));
        xml += QStringLiteral(R"(<control name="Bild%1" sectiontype="12" controltype="%2" left="%3" top="0" width="1134" height="1134")"
                              R"( sizemode="1" imagefile="pictures/%4.png"/>)")
                   .arg(i)
                   .arg(ControlTypeImage)
                   .arg(i * 1200)
                   .arg(i + 1);
    }
    xml += "</report>";
    files.insert(files.begin(), {QString::fromLatin1(ArchiveDocumentEntry), xml.toUtf8()});
    QByteArray zip;
    QString error;
    ASSERT_TRUE(writeZip(files, zip, error)) << error.toStdString();
    const QString file = dir.filePath("eight.tlz");
    ASSERT_TRUE(testsupport::writeFile(file, zip));

    ErrorRecorder errors;
    resetPeak();
    const qint64 before = peakKilobytes();
    const qint64 start = testsupport::threadCpuMilliseconds();
    ScopedReport report(ReportEngine::instance()->OpenReport(file));
    const qint64 openMs = testsupport::threadCpuMilliseconds() - start;
    ASSERT_TRUE(report);
    std::cout << "[ info ] eight pictures opened in " << openMs << " ms of the thread's time, peak memory " << peakKilobytes() / 1024
              << " MB (" << before / 1024 << " MB before), " << report->pictureDecoder().decodedPixels() << " pixels held\n";
    EXPECT_EQ(report->GetProperty("PicturesNotShown").toInt(), 0);
    EXPECT_TRUE(errors.errors().empty());
    for (const ReportControl* control : *report->Controls()) {
        EXPECT_FALSE(control->picture().isPlaceholder()) << control->name().toStdString();
        EXPECT_LE(control->Image().width(), boundOf(1134, 1));
    }
    EXPECT_LE(report->pictureDecoder().decodedPixels(), 8LL * boundOf(1134, 1) * boundOf(1134, 1));
}

namespace {

// Opening a report of many large pictures asks the handler before each
// picture and again after every piece of a picture's file it reads, and a
// cancel there ends the opening: no report, an error that says so, nothing
// more read. What the opening still does after the cancel is counted in
// those asks: not one more piece, not one more picture.
TEST(PictureOpening, OpeningManyLargePicturesCanBeCancelled)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("pictures.tlp");
    constexpr int Pictures = 8;
    // Files of about 300 KB: each is read in several pieces.
    ASSERT_TRUE(testsupport::writeFile(file, pictureReportXml(Pictures, 1200, 320)));

    // Each ask, by the pictures read before it, in a whole opening.
    std::vector<int> whole;
    Report::setRenderProgressHandler([&](Report&, RenderProgress& p) {
        EXPECT_EQ(p.stage, RenderProgress::Stage::Open);
        whole.push_back(p.pages);
    });
    bool openedWhole = false;
    {
        ScopedReport report(ReportEngine::instance()->OpenReport(file));
        openedWhole = bool(report);
    }
    Report::setRenderProgressHandler(nullptr);
    ASSERT_TRUE(openedWhole);
    for (int picture = 0; picture < Pictures; ++picture) {
        EXPECT_GE(std::count(whole.begin(), whole.end(), picture), 4) << "picture " << picture << " is read in too few pieces";
    }

    const int before = ReportEngine::instance()->Reports().Count();
    // Cancelled at an ask of the third picture, with six unread.
    constexpr int CancelledPicture = 2;
    const struct {
        const char* what;
        int ask; // of the third picture's asks
    } cases[] = {
        {"before the picture is read", 1},
        {"after its first piece", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> told;
        int asksOfPicture = 0;
        std::size_t cancelledAt = 0;
        Report::setRenderProgressHandler([&](Report&, RenderProgress& p) {
            told.push_back(p.pages);
            if (p.pages == CancelledPicture && ++asksOfPicture == c.ask && cancelledAt == 0)
                cancelledAt = told.size();
            p.cancel = cancelledAt > 0;
        });
        ErrorRecorder errors;
        Report* opened = ReportEngine::instance()->OpenReport(file);
        Report::setRenderProgressHandler(nullptr);
        EXPECT_EQ(opened, nullptr);
        ASSERT_GT(cancelledAt, 0u);
        std::cout << "[ info ] cancelled at ask " << cancelledAt << " of " << whole.size() << ", asked " << told.size() - cancelledAt
                  << " times after\n";
        EXPECT_EQ(told.size() - cancelledAt, 0u) << "the opening went on after the cancel";
        // The same asks as the whole opening up to the cancel.
        EXPECT_TRUE(std::equal(told.begin(), told.end(), whole.begin(), whole.begin() + std::min(told.size(), whole.size())));
        EXPECT_EQ(ReportEngine::instance()->Reports().Count(), before);
        ASSERT_EQ(errors.errors().size(), 1u);
        EXPECT_EQ(errors.errors().front().first, errCancelled);
    }
}

} // namespace

namespace {

// A JPEG of hundreds of scans is never given to the decoder, which would
// pass over the whole picture once a scan: it keeps its bytes and shows the
// placeholder, as a control's picture, a picture file and a picture that
// leaves the report alike. Ordinary JPEGs, baseline or progressive (about
// ten scans), are decoded. The scans are counted from the markers alone.
TEST(PictureBombs, AJpegOfHundredsOfScansIsNotDecoded)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QByteArray plain = testsupport::imageFile(image, "JPEG");
    const QByteArray progressive = testsupport::jpegWithRepeatedScans(image, 0);
    const int ownScans = vb::jpegScanCount(progressive);
    EXPECT_EQ(vb::jpegScanCount(plain), 1);
    EXPECT_GT(ownScans, 1);
    EXPECT_LT(ownScans, 20);
    const QByteArray atBound = testsupport::jpegWithRepeatedScans(image, vb::MaxJpegScans - ownScans);
    const QByteArray overBound = testsupport::jpegWithRepeatedScans(image, vb::MaxJpegScans - ownScans + 1);
    const QByteArray bomb = testsupport::jpegWithRepeatedScans(image, 1000);
    EXPECT_EQ(vb::jpegScanCount(atBound), vb::MaxJpegScans);
    EXPECT_EQ(vb::jpegScanCount(bomb, 10000), 1000 + ownScans);
    EXPECT_EQ(vb::jpegScanCount(bomb), vb::MaxJpegScans + 1); // counting stops there
    EXPECT_EQ(vb::jpegScanCount(testsupport::imageFile(image, "PNG")), 0);
    EXPECT_EQ(vb::jpegScanCount(bomb.left(bomb.size() / 2)), vb::MaxJpegScans + 1);
    EXPECT_EQ(vb::jpegScanCount(QByteArray("\xFF\xD8\xFF\xDA", 4)), 1);

    QTemporaryDir dir;
    const struct {
        const char* name;
        const QByteArray& bytes;
        bool decoded;
    } cases[] = {
        {"baseline", plain, true},
        {"progressive", progressive, true},
        {"at the bound of scans", atBound, true},
        {"one scan more", overBound, false},
        {"a thousand scans more", bomb, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDecoder decoder;
        ReportPicture picture;
        EXPECT_EQ(decoder.decode(c.bytes, picture),
                  c.decoded ? PictureDecoder::Result::Decoded : PictureDecoder::Result::Placeholder);
        EXPECT_EQ(picture.bytes(), c.bytes) << "the bytes were not kept";
        const QString file = dir.filePath(QStringLiteral("%1.jpg").arg(&c - cases));
        ASSERT_TRUE(testsupport::writeFile(file, c.bytes));
        for (const QImage& read : {PictureDecoder::readWhole(c.bytes), PictureDecoder::readFile(file)}) {
            if (c.decoded)
                EXPECT_EQ(read.size(), image.size());
            else
                EXPECT_TRUE(read == ReportPicture::placeholder());
        }
    }
}

} // namespace

// Whether a picture file is taken (the editor's check) and what the print
// says of it answer the same question, for every way a report shows a file:
// a file the check takes prints its picture without a word; one it refuses
// is named at print for the same reason (no picture, too complex, beyond the
// memory for pictures). A file whose header passes but whose data does not
// decode is no picture to both.
TEST(PictureFiles, TheCheckAndThePrintAgree)
{
    const auto encoded = [](const char* format, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, format));
        return bytes;
    };
    // A small budget makes a small picture one beyond it.
    struct Budget {
        Budget() { PictureDecoder::setPixelBudget(100 * 100); }
        ~Budget() { PictureDecoder::setPixelBudget(0); }
    } budget;
    using Why = PictureDecoder::Refusal;
    const QByteArray png = encoded("PNG", QSize(40, 30));
    const QByteArray cutShort = png.left(png.size() - 20);
    ASSERT_GT(cutShort.size(), 60) << "its header whole";
    const struct {
        const char* what;
        const char* file;
        QByteArray bytes;
        Why why;
        const char* told; // what the print says, "" nothing
    } cases[] = {
        {"a png", "a.png", png, Why::None, ""},
        {"a jpeg", "a.jpg", encoded("JPEG", QSize(40, 30)), Why::None, ""},
        {"a drawing", "a.svg", testsupport::svgOfRectangles(60, 20), Why::None, ""},
        {"a png beyond the budget", "b.png", encoded("PNG", QSize(200, 100)), Why::TooLarge, "beyond the memory"},
        {"a drawing of too many elements", "c.svg", testsupport::svgOfRectangles(60, 20000), Why::TooManyElements,
         "too complex"},
        {"a text named .png", "notapic.png", QByteArray("This is a text, no picture.\n"), Why::NotAPicture,
         "holds no picture"},
        {"an empty file", "leer.png", QByteArray(), Why::NotAPicture, "holds no picture"},
        {"a png cut short after its header", "kurz.png", cutShort, Why::NotAPicture, "holds no picture"},
    };
    // Each way a report shows a picture file that is read when printed.
    const struct {
        const char* what;
        const char* xml; // %1 the file
    } owners[] = {
        {"the report's picture",
         R"(<report name="Bild" picture="%1" picturetype="1" picturesizemode="1" picturepages="0">)"
         R"(<section sectiontype="12" height="1000"/></report>)"},
        {"a linked image",
         R"(<report name="Bild"><section sectiontype="0" height="1000"/>)"
         R"(<control name="BildA" sectiontype="0" controltype="103" left="0" top="0" width="1000" height="800" )"
         R"(sizemode="1" picturetype="1" picture="%1"/></report>)"},
        {"an object frame's document",
         R"(<report name="Bild"><section sectiontype="0" height="1000"/>)"
         R"(<control name="Anlage" sectiontype="0" controltype="114" left="0" top="0" width="1000" height="800" )"
         R"(sizemode="1" oletype="0" sourcedocument="%1"/></report>)"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.file));
        ASSERT_TRUE(testsupport::writeFile(path, c.bytes));
        EXPECT_EQ(PictureDecoder::refusalOfDecoded(c.bytes).why, c.why) << c.what;
        for (const auto& owner : owners) {
            SCOPED_TRACE(std::string(c.what) + ", " + owner.what);
            const QString xml = QString::fromLatin1(owner.xml).arg(path.toHtmlEscaped());
            const QString file = dir.filePath("bild.tlp");
            ASSERT_TRUE(testsupport::writeFile(file, xml.toUtf8()));
            Report* report = ReportEngine::instance()->OpenReport(file);
            ASSERT_TRUE(report);
            {
                ReportRenderer renderer(*report);
                QString error;
                ASSERT_TRUE(renderer.layout(error)) << error.toStdString();
                int drawn = 0;
                for (const DrawItem& item : renderer.page(1).items)
                    drawn += item.kind == DrawItem::Kind::Picture ? 1 : 0;
                EXPECT_EQ(drawn, c.why == Why::None || c.why == Why::TooLarge || c.why == Why::TooManyElements ? 1 : 0)
                    << "the picture or its placeholder";
                const QString told = renderer.errors().join('\n');
                if (*c.told)
                    EXPECT_TRUE(told.contains(QLatin1String(c.told))) << told.toStdString();
                else
                    EXPECT_TRUE(told.isEmpty()) << told.toStdString();
            }
            ReportEngine::instance()->CloseReport(report);
        }
    }
}
