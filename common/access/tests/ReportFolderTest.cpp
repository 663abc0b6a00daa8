// A folder given as the source is read an entry at a time: a program's poll
// is called between pieces of the reading (and may stop it), and a folder
// of more entries than any source has is refused before its files are read.

#include "common/access/AccessErrors.h"
#include "common/access/ReportSource.h"
#include "common/testsupport/TestSupport.h"
#include "common/vb/Variant.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <stdexcept>

using namespace msaccess;

namespace {

const QByteArray kFolderExport = "Version =20\r\nBegin Report\r\n    Width =5000\r\nEnd\r\n";

// count empty files "f<i>.txt", made without Qt's file objects (fast).
void makeFiles(const QString& folder, qsizetype count)
{
    const QByteArray base = QFile::encodeName(folder) + "/f";
    for (qsizetype i = 0; i < count; ++i) {
        const int fd = ::open((base + QByteArray::number(i) + ".txt").constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
}

struct PollGuard {
    explicit PollGuard(std::function<void()> poll) { SetFolderReadingPoll(std::move(poll)); }
    ~PollGuard() { SetFolderReadingPoll({}); }
};

TEST(ReportFolder, AFolderIsReadInPiecesWithThePollBetween)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const qsizetype files = 20 * kFolderEntriesBetweenPolls;
    makeFiles(dir.path(), files);
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("Bericht.bas"), kFolderExport));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("Bericht.json"), "{}"));

    // The listing and the look into each file are pieces of their own.
    qsizetype polls = 0;
    {
        const PollGuard guard([&] { ++polls; });
        const std::shared_ptr<ReportSource> source = ReportSource::open(dir.path());
        ASSERT_EQ(source->reports().size(), 1);
        EXPECT_EQ(source->reports().first().printSettings, dir.filePath("Bericht.json"));
        EXPECT_EQ(source->otherFiles().size(), files);
    }
    EXPECT_GE(polls, 2 * (files / kFolderEntriesBetweenPolls));

    // A poll that stops (the user's Esc) ends the reading at once.
    polls = 0;
    {
        const PollGuard guard([&] {
            ++polls;
            throw std::runtime_error("stopped");
        });
        EXPECT_THROW(ReportSource::open(dir.path()), std::runtime_error);
    }
    EXPECT_EQ(polls, 1);
}

// More entries than the bound: refused with the folder and the bound named,
// before any file of it is looked into; the bound itself is read.
TEST(ReportFolder, AFolderOfMoreEntriesThanAnySourceIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    makeFiles(dir.path(), kMaxFolderEntries);
    qsizetype polls = 0;
    const PollGuard guard([&] { ++polls; });
    qint64 before = testsupport::threadCpuMilliseconds();
    EXPECT_EQ(ReportSource::open(dir.path())->otherFiles().size(), kMaxFolderEntries);
    std::cout << "[ info ] " << kMaxFolderEntries << " entries read in " << testsupport::threadCpuMilliseconds() - before
              << " ms, " << polls << " polls" << std::endl;
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("Bericht.bas"), kFolderExport));
    polls = 0;
    before = testsupport::threadCpuMilliseconds();
    try {
        ReportSource::open(dir.path());
        ADD_FAILURE() << "a folder of " << kMaxFolderEntries + 1 << " entries was read";
    } catch (const vb::Error& error) {
        EXPECT_EQ(error.number(), errUnrecognizedFormat);
        EXPECT_TRUE(error.description().contains(dir.path())) << error.description().toStdString();
        EXPECT_TRUE(error.description().contains(QString::number(kMaxFolderEntries))) << error.description().toStdString();
    }
    std::cout << "[ info ] refused after " << testsupport::threadCpuMilliseconds() - before << " ms, " << polls
              << " polls" << std::endl;
    // Only the listing was read: one poll per piece of it.
    EXPECT_LE(polls, kMaxFolderEntries / kFolderEntriesBetweenPolls + 1);
    // A single export in that folder: its settings are looked for among
    // the folder's entries, under the same bound.
    EXPECT_THROW(ReportSource::open(dir.filePath("Bericht.bas")), vb::Error);
}

} // namespace
