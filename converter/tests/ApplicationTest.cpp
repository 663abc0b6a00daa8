// The automation class: its log lines, the log folder and the subreport
// list, and the owner contract.

#include "converter/Application.h"
#include "converter/ConverterLog.h"

#include "common/testsupport/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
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

// The log is a regular file or nothing: a pipe, a folder or a device of its
// name is left alone at once (a pipe kept the service waiting for a reader
// for ever), and the log stops at its bound; a long message is cut.
TEST(ConverterLog, OnlyARegularFileOfBoundedSizeIsWritten)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("TLCnv.LOG");
    ASSERT_EQ(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
    const QDateTime when(QDate(2009, 3, 5), QTime(14, 7, 9));
    for (bool newLog : {true, false})
        EXPECT_FALSE(converter::WriteLogLine(log, "x", newLog, when)) << newLog;
    QFile::remove(log);
    ASSERT_TRUE(QDir(dir.path()).mkdir("TLCnv.LOG"));
    EXPECT_FALSE(converter::WriteLogLine(log, "x", true, when));
    EXPECT_FALSE(converter::WriteLogLine("/dev/null", "x", false, when));
    QDir(dir.path()).rmdir("TLCnv.LOG");

    const QString huge(10 * 1024 * 1024, QLatin1Char('a'));
    ASSERT_TRUE(converter::WriteLogLine(log, huge, true, when));
    const qint64 one = QFileInfo(log).size();
    EXPECT_LT(one, converter::kMaxLogMessageChars + 100);
    EXPECT_TRUE(testsupport::readFile(log).endsWith(" [...]\r\n"));
    // A log just short of its bound (sparse, so nothing is written for it)
    // takes a short line, and then no line that would pass the bound.
    ASSERT_TRUE(QFile(log).resize(converter::kMaxLogBytes - 100));
    EXPECT_TRUE(converter::WriteLogLine(log, "kurz", false, when));
    EXPECT_FALSE(converter::WriteLogLine(log, QString(100, QLatin1Char('b')), false, when));
    EXPECT_EQ(QFileInfo(log).size(), converter::kMaxLogBytes - 100 + 27);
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

// A message holds names from outside (a report's name, a client's own
// text through AddMsg): its line breaks and other control characters are
// escaped, so it stays the one line it was written as.
TEST(ConverterLog, ControlCharactersOfAMessageAreEscapedOnItsOneLine)
{
    QTemporaryDir dir;
    Application app;
    app.SetLogFolder(dir.path());
    const struct {
        QString message;
        QString written;
    } cases[] = {
        {QStringLiteral("Konvertiere 'a\n05-03-2009 14:07:09  Konvertierung abgeschlossen.' ..."),
         QStringLiteral("Konvertiere 'a\\n05-03-2009 14:07:09  Konvertierung abgeschlossen.' ...")},
        {QStringLiteral("a\r\nb\tc"), QStringLiteral("a\\r\\nb\\tc")},
        {QString(QChar(0)) + QStringLiteral("\x1b[2K\x7f") + QChar(0x85), QStringLiteral("\\x00\\x1B[2K\\x7F\\x85")},
        {QStringLiteral("a") + QChar(0x2028) + QChar(0x202E) + QStringLiteral("b"), QStringLiteral("a\\u2028\\u202Eb")},
        {QStringLiteral("C:\\Berichte\\x.tlp"), QStringLiteral("C:\\Berichte\\x.tlp")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        app.AddMsg(c.message, true);
        const QString log = QString::fromUtf8(testsupport::readFile(dir.filePath("TLCnv.LOG")));
        EXPECT_TRUE(log.endsWith(QStringLiteral("  ") + c.written + QStringLiteral("\r\n"))) << log.toStdString();
        EXPECT_EQ(log.count(QLatin1Char('\n')), 1) << log.toStdString();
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
    // A log of no run never lies in the program's folder.
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    app.SetLogFolder("");
    EXPECT_EQ(app.LogFolder(), state.path() + "/tabulon/");
    EXPECT_EQ(Application().LogFolder(), state.path() + "/tabulon/");
    qunsetenv("XDG_STATE_HOME");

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
