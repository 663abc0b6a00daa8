// File names, relative paths, time stamps and byte lengths.

#include "converter/Globals.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(FileNames, MakeRelativePath)
{
    // Each case gives a base folder, a path and the expected result. The "reports" case shows that
    // folder names are compared case-sensitively. A relative path, or a relative base, leaves the
    // path as it is.
    const struct {
        const char* base;
        const char* path;
        const char* expected;
    } cases[] = {
        {"/Reports/Out/", "/Reports/Out/logo.bmp", "logo.bmp"},
        {"/Reports/Out/", "/Reports/Pics/logo.bmp", "../Pics/logo.bmp"},
        {"/Reports/Out/", "/Reports/Out/sub/a.mdb", "sub/a.mdb"},
        {"/Reports/Out/", "/reports/out/sub/a.mdb", "../../reports/out/sub/a.mdb"}, // other folders here
        {"/Reports/Out/", "logo.bmp", "logo.bmp"},                                  // no separator
        {"/Reports/Out/", "Data/a.mdb", "Data/a.mdb"},                              // relative against absolute
        {"Reports/", "/Reports/a.mdb", "/Reports/a.mdb"},
        {"/a/b/c/", "/a/x.txt", "../../x.txt"},                                     // deeper base
        {"/a/b/", "/a", "/a"},                                                      // path ends early
        {"/", "/x.txt", "x.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(converter::MakeRelativePath(c.base, c.path), c.expected) << c.base << " " << c.path;
}

TEST(FileNames, MakeValidFileName)
{
    // Both '/' and ':' become '_', while spaces stay as they are.
    EXPECT_EQ(converter::MakeValidFileName("Umsatz 1/2: Q3"), "Umsatz 1_2_ Q3");
    EXPECT_EQ(converter::MakeValidFileName(QString::fromUtf8("a\\b|c<d>e;f{g}h*i?j\xC2\xA7k$l%m&n\"o")),
              "a_b_c_d_e_f_g_h_i_j_k_l_m_n_o");
    // Letters beyond ASCII and the dot come back unchanged, so only the characters in the case
    // above are replaced.
    EXPECT_EQ(converter::MakeValidFileName(QString::fromUtf8("Gr\xC3\xB6\xC3\x9F" "e v.2")),
              QString::fromUtf8("Gr\xC3\xB6\xC3\x9F" "e v.2"));
    // Different forbidden characters give the same name, so two report names can map to one file.
    EXPECT_EQ(converter::MakeValidFileName("A/B"), converter::MakeValidFileName("A:B"));
}

TEST(FileNames, TimeStampAndTempName)
{
    // The stamp counts tenths of a second since midnight as six uppercase hex digits, rounding
    // halves to even: 50 ms gives 0 and 150 ms gives 2. 23:59:59.9 is 863999 tenths, which is
    // 0D2EFF.
    const struct {
        QTime time;
        const char* stamp;
    } cases[] = {{QTime(0, 0, 1, 500), "00000F"}, {QTime(0, 0, 0), "000000"}, {QTime(23, 59, 59, 900), "0D2EFF"},
                 {QTime(0, 0, 0, 50), "000000"}, {QTime(0, 0, 0, 150), "000002"}};
    for (const auto& c : cases)
        EXPECT_EQ(converter::TimeStamp(c.time), c.stamp) << c.time.toString("HH:mm:ss.zzz").toStdString();
    const QString name = converter::MakeTempFileName("TLWMF");
    // The name is the private temp folder, then the prefix, then a six-digit stamp and ".TMP".
    EXPECT_TRUE(name.startsWith(converter::PrivateTempFolder() + "TLWMF"));
    EXPECT_TRUE(QRegularExpression("TLWMF[0-9A-F]{6}\\.TMP$").match(name).hasMatch()) << name.toStdString();
}

TEST(FileNames, LongToBytes)
{
    // Four bytes, most significant first: 258 is 0x0102, so it gives 00 00 01 02.
    EXPECT_EQ(converter::LongToBytes(258), QByteArray("\x00\x00\x01\x02", 4));
    EXPECT_EQ(converter::LongToBytes(1234), QByteArray("\x00\x00\x04\xD2", 4));
    EXPECT_EQ(converter::LongToBytes(0x7F000080), QByteArray("\x7F\x00\x00\x80", 4));
}
