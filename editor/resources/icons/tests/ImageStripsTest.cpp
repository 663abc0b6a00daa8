#include "editor/resources/icons/ImageStrips.h"
#include "editor/resources/icons/tests/StripCases.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using ImageStrips::Strip;

namespace {

QImage imageAt(const QIcon& icon, int size)
{
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

int coveredPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                ++n;
        }
    }
    return n;
}

bool isOneColour(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
        }
    }
    return true;
}

QString label(const StripCase& c, int index)
{
    return QStringLiteral("%1 %2 (%3)")
        .arg(QLatin1String(c.name))
        .arg(index)
        .arg(ImageStrips::detail::SvgPath(c.strip, index));
}

} // namespace

// Every defined index has our own picture, at every size a toolbar asks for,
// drawn (neither blank nor one flat colour) and distinct from the
// rest of its strip.
TEST(ImageStrips, EveryIndexHasItsOwnDistinctPicture)
{
    for (const StripCase& c : stripCases()) {
        EXPECT_EQ(ImageStrips::Indices(c.strip), c.indices) << c.name;
        std::map<int, QImage> seen;
        for (int index : c.indices) {
            const QIcon icon = ImageStrips::OwnIcon(c.strip, index);
            EXPECT_FALSE(icon.isNull()) << qPrintable(label(c, index));
            if (icon.isNull())
                continue;
            const QList<QSize> sizes = icon.availableSizes();
            for (int size : {16, 20, 24, 32, 48})
                EXPECT_TRUE(sizes.contains(QSize(size, size))) << qPrintable(label(c, index)) << " " << size;

            const QImage image = imageAt(icon, 16);
            EXPECT_EQ(image.size(), QSize(16, 16)) << qPrintable(label(c, index));
            const int covered = coveredPixels(image);
            EXPECT_GE(covered, 12) << qPrintable(label(c, index));
            EXPECT_FALSE(isOneColour(image)) << qPrintable(label(c, index));

            // The toolbox repeats the alignment pictures of the main strip
            // in its own strip only once each, so any match is a mistake.
            for (const auto& [other, otherImage] : seen)
                EXPECT_NE(image, otherImage) << qPrintable(label(c, index)) << " looks like index " << other;
            seen.emplace(index, image);
        }
    }
}

// Our SVG drawn at that size, as a toolbar of that size shows it.
QImage svgAt(const QString& path, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(path).render(&painter, QRectF(0, 0, size, size));
    return image;
}

// However a picture is first asked for, it answers as one with every size
// drawn: each size drawn from the SVG itself, a size in between scaled from
// the next larger one, none larger than the largest, the disabled look,
// and painting into a button's rectangle.
TEST(ImageStrips, OwnPictureAnswersLikeOneWithEverySizeDrawn)
{
    const QString path = ImageStrips::detail::SvgPath(Strip::Main, 2);
    const QIcon icon = ImageStrips::OwnIcon(Strip::Main, 2);
    ASSERT_FALSE(icon.isNull());
    const struct {
        int asked;
        int drawn; // the size of the answer
    } cases[] = {{64, 48}, {32, 32}, {18, 18}, {16, 16}, {40, 40}, {24, 24}, {20, 20}, {48, 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(icon.actualSize(QSize(c.asked, c.asked)), QSize(c.drawn, c.drawn));
        const QImage image = imageAt(icon, c.asked);
        EXPECT_EQ(image.size(), QSize(c.drawn, c.drawn));
        if (c.asked == c.drawn && QList<int>{16, 20, 24, 32, 48}.contains(c.asked))
            EXPECT_EQ(image, svgAt(path, c.asked));
        else
            EXPECT_GE(coveredPixels(image), c.drawn);
    }

    const QImage normal = imageAt(icon, 16);
    const QImage disabled = icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(disabled.size(), QSize(16, 16));
    EXPECT_GE(coveredPixels(disabled), 12);
    EXPECT_NE(disabled, normal);

    QImage button(24, 24, QImage::Format_ARGB32_Premultiplied);
    button.fill(Qt::transparent);
    QPainter painter(&button);
    icon.paint(&painter, QRect(0, 0, 24, 24));
    painter.end();
    EXPECT_EQ(button, svgAt(path, 24));
}

// The toolbox's alignment and sizing buttons show exactly the main strip's.
TEST(ImageStrips, ToolboxAlignmentReusesMainPictures)
{
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(ImageStrips::detail::SvgPath(Strip::Toolbox, 13 + i), ImageStrips::detail::SvgPath(Strip::Main, 27 + i));
        EXPECT_EQ(imageAt(ImageStrips::OwnIcon(Strip::Toolbox, 13 + i), 16),
                  imageAt(ImageStrips::OwnIcon(Strip::Main, 27 + i), 16))
            << "toolbox " << 13 + i;
    }
}

TEST(ImageStrips, UndefinedIndexGivesNullIcon)
{
    const struct {
        Strip strip;
        int index;
    } cases[] = {
        {Strip::Main, -1}, {Strip::Main, 54}, {Strip::Format, 10}, {Strip::Toolbox, 21},
        {Strip::Groups, 0}, {Strip::Groups, 3}, {Strip::Groups, 8}, {Strip::Objects, 4},
        {Strip::ShowPos, 2}, {Strip::ShowPos, 1000000},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ImageStrips::Icon(c.strip, c.index).isNull()) << int(c.strip) << "/" << c.index;
        EXPECT_TRUE(ImageStrips::OwnIcon(c.strip, c.index).isNull()) << int(c.strip) << "/" << c.index;
        EXPECT_TRUE(ImageStrips::ThemeName(c.strip, c.index).isEmpty()) << int(c.strip) << "/" << c.index;
    }
}

// Each test gets a theme of its own, so Qt's theme lookup cache never hands
// one test's answer to another.
class ImageStripsTheme : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedName = QIcon::themeName();
        savedPaths = QIcon::themeSearchPaths();
        savedFallbackPaths = QIcon::fallbackSearchPaths();
        QIcon::setFallbackSearchPaths({});
    }
    void TearDown() override
    {
        QIcon::setThemeSearchPaths(savedPaths);
        QIcon::setFallbackSearchPaths(savedFallbackPaths);
        QIcon::setThemeName(savedName);
    }

    // A theme at `dir` that has only the given names, each a solid square.
    static void writeTheme(const QString& dir, const QString& theme, const QStringList& names, QColor colour)
    {
        QDir().mkpath(dir + "/" + theme + "/16x16/actions");
        QFile index(dir + "/" + theme + "/index.theme");
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write(("[Icon Theme]\nName=" + theme + "\nDirectories=16x16/actions\n\n"
                     "[16x16/actions]\nSize=16\nType=Fixed\n")
                        .toUtf8());
        index.close();
        QImage square(16, 16, QImage::Format_ARGB32);
        square.fill(colour);
        for (const QString& name : names)
            ASSERT_TRUE(square.save(dir + "/" + theme + "/16x16/actions/" + name + ".png"));
    }

    QString savedName;
    QStringList savedPaths;
    QStringList savedFallbackPaths;
};

// Without a theme that knows the name, the themed lookup yields our own picture.
TEST_F(ImageStripsTheme, FallsBackToOwnPictureWhenThemeLacksTheName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeTheme(dir.path(), "tabulon-empty-theme", {}, Qt::red);
    QIcon::setThemeSearchPaths({dir.path()});
    QIcon::setThemeName("tabulon-empty-theme");

    const QIcon own = ImageStrips::OwnIcon(Strip::Main, 0);
    EXPECT_EQ(imageAt(ImageStrips::detail::ThemedOrOwn("tabulon-no-such-icon-x9", own), 16), imageAt(own, 16));
    EXPECT_EQ(imageAt(ImageStrips::detail::ThemedOrOwn(QString(), own), 16), imageAt(own, 16));

    for (const auto& [strip, index] : {std::pair{Strip::Main, 0}, {Strip::Main, 22}, {Strip::Format, 0},
                                       {Strip::Groups, 6}, {Strip::Objects, 3}}) {
        ASSERT_FALSE(ImageStrips::ThemeName(strip, index).isEmpty());
        const QIcon icon = ImageStrips::Icon(strip, index);
        ASSERT_FALSE(icon.isNull()) << int(strip) << "/" << index;
        EXPECT_EQ(imageAt(icon, 16), imageAt(ImageStrips::OwnIcon(strip, index), 16)) << int(strip) << "/" << index;
    }
}

// A theme that has the standard name wins for Icon, never for OwnIcon, and
// never for a picture that has no standard name.
TEST_F(ImageStripsTheme, ThemeIconWinsWhereTheThemeHasTheName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeTheme(dir.path(), "tabulon-red-theme", {"document-new", "edit-delete", "list-add"}, Qt::red);
    QIcon::setThemeSearchPaths({dir.path()});
    QIcon::setThemeName("tabulon-red-theme");

    const QRgb red = qRgb(255, 0, 0);
    for (const auto& [strip, index] : {std::pair{Strip::Main, 0}, {Strip::Main, 22}, {Strip::Objects, 0}, {Strip::Groups, 6}}) {
        const QImage themed = imageAt(ImageStrips::Icon(strip, index), 16);
        ASSERT_FALSE(themed.isNull()) << int(strip) << "/" << index;
        EXPECT_EQ(themed.pixel(8, 8), red) << int(strip) << "/" << index;
        EXPECT_NE(imageAt(ImageStrips::OwnIcon(strip, index), 16).pixel(8, 8), red) << int(strip) << "/" << index;
    }
    // Names the theme lacks, and pictures that are always ours, stay ours.
    for (const auto& [strip, index] : {std::pair{Strip::Main, 1}, {Strip::Main, 11}, {Strip::Toolbox, 0}}) {
        EXPECT_EQ(imageAt(ImageStrips::Icon(strip, index), 16), imageAt(ImageStrips::OwnIcon(strip, index), 16))
            << int(strip) << "/" << index;
    }
}
