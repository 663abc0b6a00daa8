// The export parser: encodings and value forms against the parsed model,
// and broken inputs with their line.

#include "common/access/AccessErrors.h"
#include "common/access/ExportReader.h"

#include <QDirIterator>
#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace msaccess;

namespace {

QByteArray utf16(const QString& text, bool mark)
{
    QStringEncoder enc(QStringEncoder::Utf16LE);
    return (mark ? QByteArray("\xFF\xFE", 2) : QByteArray()) + QByteArray(enc(text));
}

// 0 and the file when it parses; the error number and text otherwise.
struct Outcome {
    int number = 0;
    QString text;
    ExportFile file;
};

Outcome parse(const QByteArray& bytes)
{
    Outcome o;
    try {
        o.file = parseExport(bytes, QStringLiteral("t.bas"));
    } catch (const vb::Error& e) {
        o.number = e.number();
        o.text = e.description();
    }
    return o;
}

QVariant valueOf(const ExportBlock& block, const char* name)
{
    const ExportProperty* p = block.property(QLatin1String(name));
    return p ? p->value.value : QVariant();
}

} // namespace

TEST(ExportReader, EncodingsGiveTheSameText)
{
    const QString text = QString::fromUtf8("Version =20\r\nBegin Report\r\n    Caption =\"K\xC3\xA4se \xE2\x82\xAC\"\r\nEnd\r\n");
    const QByteArray ansi("Begin Report\n    Caption =\"K\xE4se \x80\"\nEnd\n");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-16LE with mark", utf16(text, true)},
        {"UTF-16LE without mark", utf16(text, false)},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-8 without mark", text.toUtf8()},
        {"Windows-1252", ansi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = parse(c.bytes);
        ASSERT_EQ(o.number, 0) << o.text.toStdString();
        EXPECT_EQ(valueOf(o.file.report, "Caption").toString(), QString::fromUtf8("K\xC3\xA4se \xE2\x82\xAC"));
    }
}

TEST(ExportReader, ValueForms)
{
    const QByteArray text = "Version =20\n"
                            "VersionRequired =20\n"
                            "Checksum =-123\n"
                            "\n"
                            "Begin Report\n"
                            "    Width =9637\n"
                            "    FontSize =8.5\n"
                            "    Caption =\"He said \\\"hi\\\" \\\\ \"\n"
                            "        \"and more\"\n"
                            "        \" and the end\"\n"
                            "\n"
                            "    Visible = NotDefault\n"
                            "    PrtMip = Begin\n"
                            "        0x0102A0ff ,\n"
                            "        0x10\n"
                            "    End\n"
                            "    Tag =\"first\"\n"
                            "    Width =100\n"
                            "    Tag =\"second\"\n"
                            "    Big =5000000000\n"
                            "    Begin\n"
                            "    End\n"
                            "End\n"
                            "CodeBehindForm\n"
                            "Option Compare Database\n"
                            "Begin nonsense\n";
    const Outcome o = parse(text);
    ASSERT_EQ(o.number, 0) << o.text.toStdString();
    EXPECT_EQ(o.file.header.size(), 3);
    const ExportBlock& r = o.file.report;
    EXPECT_EQ(r.kind, "Report");
    QStringList order;
    for (const ExportProperty& p : r.properties)
        order << p.name;
    EXPECT_EQ(order, QStringList({"Width", "FontSize", "Caption", "Visible", "PrtMip", "Tag", "Big"}));
    EXPECT_EQ(valueOf(r, "Width"), QVariant::fromValue(qint32(100)));
    EXPECT_EQ(valueOf(r, "FontSize"), QVariant(8.5));
    EXPECT_EQ(valueOf(r, "Caption").toString(), "He said \"hi\" \\ and more and the end");
    EXPECT_EQ(r.property("Visible")->value.kind, ExportValue::Kind::NotDefault);
    EXPECT_EQ(valueOf(r, "PrtMip").toByteArray(), QByteArray("\x01\x02\xA0\xFF\x10", 5));
    EXPECT_EQ(valueOf(r, "Tag").toString(), "second");
    EXPECT_EQ(valueOf(r, "Big").toLongLong(), 5000000000LL);
    EXPECT_EQ(r.property("Caption")->line, 8);
    ASSERT_EQ(r.blocks.size(), 1u);
    EXPECT_TRUE(r.blocks[0].kind.isEmpty());
}

TEST(ExportReader, EscapesInQuotedValues)
{
    const struct {
        const char* written; // between the quotes
        QString read;
    } cases[] = {
        {"Zeile 1\\015\\012Zeile 2", QStringLiteral("Zeile 1\r\nZeile 2")},
        {"\\011Tab", QStringLiteral("\tTab")},
        {"\\015\\012", QStringLiteral("\r\n")},
        {"end\\012", QStringLiteral("end\n")},
        {"quote \\\" and \\\\015", QStringLiteral("quote \" and \\015")},
        {"\\\\\\015", QStringLiteral("\\\r")},
        {"K\\344se", QString::fromUtf8("K\xC3\xA4se")},
        {"\\303\\244", QString::fromUtf8("\xC3\xA4")},
        {"C:\\Daten\\x.mdb", QStringLiteral("C:\\Daten\\x.mdb")},
        {"\\01x \\8 \\400", QStringLiteral("\\01x \\8 \\400")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const Outcome o = parse(QByteArray("Begin Report\nCaption =\"") + c.written + "\"\nEnd\n");
        ASSERT_EQ(o.number, 0) << o.text.toStdString();
        EXPECT_EQ(valueOf(o.file.report, "Caption").toString(), c.read);
    }
}

// A file is a report export by its first lines, whatever its name.
TEST(ExportReader, AReportExportIsKnownByItsFirstLines)
{
    const struct {
        const char* what;
        QByteArray bytes;
        bool report;
    } cases[] = {
        {"report", "Begin Report\nEnd\n", true},
        {"header lines first", "Version =20\r\nVersionRequired =20\r\nChecksum =-123\r\n\r\nBegin Report\r\n", true},
        {"UTF-16 with mark", utf16(QStringLiteral("Version =20\r\nBegin Report\r\n"), true), true},
        {"form export", "Version =20\nBegin Form\nEnd\n", false},
        {"module export", "Attribute VB_Name = \"Module1\"\nOption Compare Database\n", false},
        {"text", "Notizen zum Export.\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(looksLikeExport(c.bytes), c.report) << c.what;
}

TEST(ExportReader, NamesDifferingInCaseAreOneProperty)
{
    const Outcome o = parse("Begin Report\n    Caption =\"a\"\n    Width =1\n    CAPTION =\"b\"\n"
                            "    caption =\"c\\\"d\"\nEnd\n");
    ASSERT_EQ(o.number, 0) << o.text.toStdString();
    const ExportBlock& r = o.file.report;
    ASSERT_EQ(r.properties.size(), 2);
    EXPECT_EQ(r.properties[0].name, "Caption"); // the first spelling, the last value
    EXPECT_EQ(r.properties[0].value.value.toString(), "c\"d");
    EXPECT_EQ(r.properties[0].line, 5);
    EXPECT_EQ(r.properties[0].key, "CAPTION");
    EXPECT_EQ(r.properties[1].name, "Width");
}

TEST(ExportReader, BrokenInputsNameTheirLine)
{
    const struct {
        const char* name;
        QByteArray bytes;
        int line;
        const char* expected;
    } cases[] = {
        {"unterminated string", "Begin Report\n  Caption =\"abc\nEnd\n", 2, "closing quote"},
        {"text after a string", "Begin Report\n  Caption =\"a\" x\nEnd\n", 2, "end of the line"},
        {"Begin without End", "Begin Report\n  Begin\n    Begin Label\n  End\n", 2, "\"End\""},
        {"bad hex", "Begin Report\n  PrtMip = Begin\n    0x12zz\n  End\nEnd\n", 3, "hexadecimal"},
        {"odd hex", "Begin Report\n  PrtMip = Begin\n    0x123\n  End\nEnd\n", 3, "even number"},
        {"binary without End", "Begin Report\n  PrtMip = Begin\n    0x12\n", 2, "binary data"},
        {"no Begin Report", "Version =20\nBegin Form\nEnd\n", 2, "Begin Report"},
        {"empty file", "", 1, "Begin Report"},
        {"bad value", "Begin Report\n  Width =abc\nEnd\n", 2, "a number"},
        {"stray line", "Begin Report\n  what is this\nEnd\n", 2, "Name =value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = parse(c.bytes);
        EXPECT_EQ(o.number, errBrokenExport);
        EXPECT_TRUE(o.text.startsWith(QStringLiteral("t.bas, line %1: expected").arg(c.line))) << o.text.toStdString();
        EXPECT_TRUE(o.text.contains(QLatin1String(c.expected))) << o.text.toStdString();
    }
}

TEST(ExportReader, DeepNestingIsRefused)
{
    QByteArray text = "Begin Report\n";
    for (int i = 0; i < kMaxExportDepth + 5; ++i)
        text += "Begin\n";
    EXPECT_EQ(parse(text).number, errBrokenExport);
}

TEST(ExportReader, FixtureTreeReadsAndBrokenFixturesFail)
{
    int good = 0;
    QDirIterator it(QStringLiteral(ACCESS_FIXTURES), {"*.bas", "*.txt"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        SCOPED_TRACE(path.toStdString());
        const bool broken = path.contains(QLatin1String("/broken/"));
        try {
            readExport(path);
            EXPECT_FALSE(broken);
            ++good;
        } catch (const vb::Error& e) {
            EXPECT_TRUE(broken) << e.description().toStdString();
            EXPECT_EQ(e.number(), errBrokenExport);
            EXPECT_TRUE(e.description().contains(QLatin1String(", line "))) << e.description().toStdString();
        }
    }
    EXPECT_GE(good, 8);
}
