// The automation class: its log lines, the log folder and the subreport
// list, and the owner contract.

#include "converter/Application.h"
#include "converter/ConverterLog.h"

#include "common/testsupport/TestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using converter::Application;

namespace {

// A window-like owner: takes messages, keeps no subreport list.
class TextOwner : public converter::ConversionOwner {
public:
    void AddMsg(const QString& message) override { lines << message; }
    bool Attended() const override { return true; }
    QStringList lines;
};

} // namespace

TEST(ConverterLog, NewLogThenAppendGivesExactlyTwoLines)
{
    QTemporaryDir dir;
    Application app;
    app.SetLogFolder(dir.path());
    app.AddMsg("Starte Konvertierung", true);
    app.AddMsg("");
    app.AddMsg(QString::fromUtf8("K\xC3\xA4se"), false);
    app.AddMsg("neu", true);
    app.AddMsg("");
    const QByteArray log = testsupport::readFile(dir.filePath("TLCnv.LOG"));
    const QList<QByteArray> lines = log.split('\n');
    ASSERT_EQ(lines.size(), 3) << log.constData(); // two lines and the empty rest
    EXPECT_TRUE(lines[0].endsWith("  neu\r"));
    EXPECT_TRUE(lines[1].endsWith("  \r"));
    EXPECT_TRUE(lines[2].isEmpty());
    EXPECT_EQ(converter::LogLine(QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9)), "x"), "05-03-2009 14:07:09  x\r\n");
}

// The system's code page is UTF-8: names from any script survive, those of
// Windows-1252 as well as the rest.
TEST(ConverterLog, EveryNameSurvivesInUtf8)
{
    QTemporaryDir dir;
    Application app;
    app.SetLogFolder(dir.path() + "/");
    for (const char* name : {"K\xC3\xA4se \xE2\x82\xAC", "\xE5\xA0\xB1\xE5\x91\x8A \xCE\xA9"}) {
        app.AddMsg(QString::fromUtf8(name), true);
        const QByteArray log = testsupport::readFile(dir.filePath("TLCnv.LOG"));
        EXPECT_TRUE(log.endsWith("  " + QByteArray(name) + "\r\n")) << log.constData();
        EXPECT_FALSE(log.startsWith("\xEF\xBB\xBF"));
    }
}

TEST(ConverterApplication, LogFolderAndSubReports)
{
    Application app;
    const struct {
        const char* target;
        const char* folder;
    } cases[] = {{"/tmp/out", "/tmp/out/"}, {"/tmp/out/", "/tmp/out/"}, {"/tmp//a///b", "/tmp/a/b/"}};
    for (const auto& c : cases) {
        app.SetLogFolder(c.target);
        EXPECT_EQ(app.LogFolder(), c.folder);
    }
    app.SetLogFolder("");
    EXPECT_EQ(app.LogFolder(), QCoreApplication::applicationDirPath() + "/");

    EXPECT_EQ(app.SubReports(), "");
    converter::NoteSubReport(app, "A");
    app.AddSubReport("B");
    EXPECT_EQ(app.SubReports(), "A|B");
    app.SetLogFolder("/tmp"); // a later run keeps the list
    app.AddSubReport("A|C");
    EXPECT_EQ(app.SubReports(), "A|B|A|C");

    TextOwner window;
    converter::NoteSubReport(window, "X"); // not an Application: no list
    window.AddMsg("x");
    EXPECT_EQ(window.lines, QStringList({"x"}));
}
