// Broken report files give one clear Error and no report; a failed save
// leaves the old file as it was.

#include "common/engine/tests/EngineTestSupport.h"

#include "common/engine/EngineTexts.h"
#include "common/engine/EngineTypes.h"
#include "common/engine/ReportArchive.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportFile.h"
#include "common/engine/ReportSection.h"
#include "common/engine/ReportXml.h"
#include "common/vb/GermanTexts.h"
#include "common/vb/SystemError.h"
#include "common/testsupport/TestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
using namespace enginetest;

namespace {

QByteArray validReport()
{
    return R"(<report name="ok"><section sectiontype="12" height="300"/>)"
           R"(<control name="A" sectiontype="12" controltype="100" caption="x"/></report>)";
}

QByteArray zipOf(const QByteArray& document, const char* entry = ArchiveDocumentEntry)
{
    QByteArray out;
    QString error;
    EXPECT_TRUE(writeZip({{QString::fromLatin1(entry), document}}, out, error)) << error.toStdString();
    return out;
}

struct BrokenCase {
    const char* name;
    const char* extension;
    QByteArray (*content)();
    qint32 error;
};

const BrokenCase brokenCases[] = {
    {"empty", ".tlp", [] { return QByteArray(); }, errNotXml},
    {"truncated", ".tlp", [] { return validReport().left(validReport().size() / 2); }, errNotXml},
    {"not_xml", ".tlp", [] { return QByteArray("\x00\x01" "binary junk", 13); }, errNotXml},
    {"wrong_root", ".tlp", [] { return QByteArray("<rapport><section sectiontype=\"12\"/></rapport>"); }, errNotReport},
    {"bad_zip", ".tlz", [] { return QByteArray("PK\x03\x04 this is not really a zip archive"); }, errBadArchive},
    {"truncated_zip", ".tlz", [] { const QByteArray z = zipOf(validReport()); return z.left(z.size() - 30); }, errBadArchive},
    {"damaged_zip_entry", ".tlz",
     [] {
         // The document entry's compressed data is spoilt past its header.
         QByteArray z = zipOf(validReport());
         const int data = 30 + int(quint8(z[26])) + 256 * int(quint8(z[27])) + int(quint8(z[28])) + 256 * int(quint8(z[29]));
         z[data + 4] = char(z[data + 4] ^ 0x5a);
         return z;
     },
     errBadArchive},
    {"zip_without_document", ".tlz", [] { return zipOf(validReport(), "other.xml"); }, errBadArchive},
    {"zip_with_broken_document", ".tlz", [] { return zipOf("<report><section"); }, errNotXml},
    {"unknown_control_type", ".tlp",
     [] { return QByteArray(R"(<report><control name="A" sectiontype="12" controltype="999"/></report>)"); }, errUnknownControlType},
    {"boolean_control_type", ".tlp",
     [] { return QByteArray(R"(<report><control name="A" sectiontype="12" controltype="True"/></report>)"); }, errUnknownControlType},
    {"text_control_type", ".tlp",
     [] { return QByteArray(R"(<report><control name="A" sectiontype="12" controltype="label"/></report>)"); }, errUnknownControlType},
    {"duplicate_names", ".tlp",
     [] {
         return QByteArray(R"(<report><control name="Total" sectiontype="12" controltype="109"/>)"
                           R"(<control name="TOTAL" sectiontype="12" controltype="100"/></report>)");
     },
     errDuplicateName},
    {"huge_attribute", ".tlp",
     [] {
         return QByteArray(R"(<report><control name="A" sectiontype="12" controltype="100" caption=")")
             + QByteArray(MaxAttributeBytes + 10, 'x') + QByteArray(R"("/></report>)");
     },
     errValueTooLarge},
    {"bad_section_type", ".tlp", [] { return QByteArray(R"(<report><section sectiontype="26"/></report>)"); }, errBadStructure},
    {"duplicate_section", ".tlp",
     [] { return QByteArray(R"(<report><section sectiontype="12"/><section sectiontype="12"/></report>)"); }, errBadStructure},
    {"control_in_missing_group", ".tlp",
     [] { return QByteArray(R"(<report><control name="A" sectiontype="5" controltype="100"/></report>)"); }, errNoSuchSection},
    {"nameless_control", ".tlp", [] { return QByteArray(R"(<report><control sectiontype="12" controltype="100"/></report>)"); }, errBadStructure},
    {"broken_picture", ".tlp",
     [] { return QByteArray(R"(<report><control name="A" sectiontype="12" controltype="103" imagedata="AAAA"/></report>)"); },
     errBadStructure},
    {"missing_picture_entry", ".tlz",
     [] { return zipOf(R"(<report><control name="A" sectiontype="12" controltype="103" imagefile="pictures/9.png"/></report>)"); },
     errBadStructure},
};

class BrokenFile : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFile, GivesOneErrorAndNoReport)
{
    const BrokenCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken") + c.extension);
    ASSERT_TRUE(testsupport::writeFile(path, c.content()));
    const int openBefore = ReportEngine::instance()->Reports().Count();
    ErrorRecorder errors;
    Report* report = ReportEngine::instance()->OpenReport(path);
    EXPECT_EQ(report, nullptr);
    ASSERT_EQ(errors.errors().size(), 1u);
    EXPECT_EQ(errors.errors().front().first, c.error) << errors.errors().front().second.toStdString();
    EXPECT_FALSE(errors.errors().front().second.isEmpty());
    EXPECT_EQ(ReportEngine::instance()->Reports().Count(), openBefore);
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenFile, ::testing::ValuesIn(brokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BrokenFile, MissingFileGivesError)
{
    ErrorRecorder errors;
    EXPECT_EQ(ReportEngine::instance()->OpenReport(QDir::tempPath() + "/no/such/report.tlp"), nullptr);
    ASSERT_EQ(errors.errors().size(), 1u);
    EXPECT_EQ(errors.errors().front().first, errFileNotFound);

    // A link that leads nowhere is missing too (a loop of links is not).
    QTemporaryDir dir;
    const QString dangling = dir.filePath("dangling.tlp");
    ASSERT_TRUE(QFile::link(dir.filePath("gone.tlp"), dangling));
    errors.clear();
    EXPECT_EQ(ReportEngine::instance()->OpenReport(dangling), nullptr);
    ASSERT_EQ(errors.errors().size(), 1u);
    EXPECT_EQ(errors.errors().front().first, errFileNotFound);
}

// A name that is there but is no file is told for what it is; a named pipe
// is never opened (a read would wait for a writer for ever).
TEST(BrokenFile, AFolderPipeOrDeviceIsNotAReportFile)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("folder.tlp");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pipe = dir.filePath("pipe.tlp");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString link = dir.filePath("link.tlp");
    ASSERT_TRUE(QFile::link(pipe, link));
    // A link to itself, and two links to each other: there, but no file.
    const QString loop = dir.filePath("loop.tlp");
    ASSERT_EQ(::symlink(QFile::encodeName(loop).constData(), QFile::encodeName(loop).constData()), 0);
    const QString ping = dir.filePath("ping.tlp");
    ASSERT_TRUE(QFile::link(dir.filePath("pong.tlp"), ping));
    ASSERT_TRUE(QFile::link(ping, dir.filePath("pong.tlp")));
    const struct {
        QString path;
        const char* what;
    } cases[] = {
        {folder, "is not a report file: it is a folder"},
        {pipe, "is not a report file: it is a named pipe"},
        {link, "is not a report file: it is a named pipe"},
        {QStringLiteral("/dev/null"), "is not a report file: it is a device"},
        {loop, "is not read: it is a loop of symbolic links"},
        {ping, "is not read: it is a loop of symbolic links"},
    };
    const testsupport::Deadline deadline(30, "opening a folder, pipe or device");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ErrorRecorder errors;
        EXPECT_EQ(ReportEngine::instance()->OpenReport(c.path), nullptr);
        ASSERT_EQ(errors.errors().size(), 1u);
        EXPECT_EQ(errors.errors().front().first, errNotReport);
        EXPECT_TRUE(errors.errors().front().second.contains(QLatin1String(c.what))) << errors.errors().front().second.toStdString();
        EXPECT_TRUE(errors.errors().front().second.contains(c.path)) << errors.errors().front().second.toStdString();
    }
}

// Every other file a report names is read only when it is a regular file
// within the report file's bound: the pictures beside it (".tlx"), a
// picture chosen for a control or for the report, a sub-report and its
// database. A pipe is never opened (a read would wait for a writer), a
// device never read, a file beyond the bound never taken whole; each is
// told for what it is, and the report itself stays usable.
TEST(BrokenFile, EveryFileAReportNamesIsReadOnlyWhenItIsAFile)
{
    const struct {
        const char* kind;
        const char* told;
    } kinds[] = {
        {"pipe", "is not read: it is a named pipe"},
        {"folder", "is not read: it is a folder"},
        {"device", "is not read: it is a device"},
        {"too large", "is larger than 512 MB; it is not read"},
        {"loop of links", "is not read: it is a loop of symbolic links"},
    };
    // Makes `path` the kind of thing; a device is a link to one.
    const auto make = [](const char* kind, const QString& path) {
        const std::string k = kind;
        if (k == "loop of links")
            return ::symlink(QFile::encodeName(path).constData(), QFile::encodeName(path).constData()) == 0;
        if (k == "pipe")
            return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        if (k == "folder")
            return QDir().mkpath(path);
        if (k == "device")
            return QFile::link(QStringLiteral("/dev/null"), path);
        QFile file(path); // sparse: it takes no room on the disk
        return file.open(QIODevice::WriteOnly) && file.resize(MaxReportFileBytes + 1);
    };
    const QByteArray plain = R"(<report name="r"><section sectiontype="12" height="300"/>)"
                             R"(<control name="A" sectiontype="12" controltype="100" caption="x"/></report>)";
    const testsupport::Deadline deadline(60, "reading the files a report names");
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        const auto expectTold = [&](const QString& text, const QString& path) {
            EXPECT_TRUE(text.contains(QLatin1String(k.told))) << text.toStdString();
            EXPECT_TRUE(text.contains(path)) << text.toStdString();
        };
        QTemporaryDir dir;
        // The pictures beside the report: the report opens without them.
        {
            const QString tlp = dir.filePath("r.tlp");
            ASSERT_TRUE(testsupport::writeFile(tlp, plain));
            ASSERT_TRUE(make(k.kind, dir.filePath("r.tlx")));
            ErrorRecorder errors;
            ScopedReport report(ReportEngine::instance()->OpenReport(tlp));
            ASSERT_TRUE(report);
            ASSERT_EQ(errors.errors().size(), 1u);
            EXPECT_EQ(errors.errors().front().first, errPicturesNotShown);
            expectTold(errors.errors().front().second, dir.filePath("r.tlx"));
        }
        // The pictures beside a sub-report: the report prints it without
        // them and says so, naming the side file; both files stay as they are.
        {
            const QString subFile = dir.filePath("unter.tlp");
            ASSERT_TRUE(testsupport::writeFile(subFile, plain));
            const QString side = dir.filePath("unter.tlx");
            ASSERT_TRUE(make(k.kind, side));
            const QFileInfo sideBefore(side);
            ScopedReport report(ReportEngine::instance()->OpenReport());
            ReportControl* sub = report->AddControl(SectionDetail, ControlTypeSubReport, "Unter");
            ASSERT_TRUE(sub->SetProperty("SourceObject", subFile));
            ErrorRecorder errors;
            errors.watch(report.report);
            EXPECT_TRUE(report->Export("PDF", dir.filePath("subpictures.pdf"), "", false));
            ASSERT_EQ(errors.errors().size(), 1u);
            EXPECT_EQ(errors.errors().front().first, errPicturesNotShown);
            expectTold(errors.errors().front().second, side);
            EXPECT_TRUE(errors.errors().front().second.contains("Unter")) << errors.errors().front().second.toStdString();
            EXPECT_EQ(testsupport::readFile(subFile), plain);
            const QFileInfo sideAfter(side);
            EXPECT_EQ(sideAfter.size(), sideBefore.size());
            EXPECT_EQ(sideAfter.isFile(), sideBefore.isFile());
        }
        const QString named = dir.filePath("named");
        ASSERT_TRUE(make(k.kind, named));
        // A picture chosen for an image control, for an object frame's
        // document and for the report: none is read, none is shown, and
        // the print names each, its owner and what the file is.
        {
            ScopedReport report(ReportEngine::instance()->OpenReport());
            ReportControl* image = report->AddControl(SectionDetail, ControlTypeImage, "Bild");
            ASSERT_TRUE(image->SetProperty("PictureType", 0));
            ASSERT_TRUE(image->SetProperty("Picture", named));
            EXPECT_TRUE(image->picture().isNull());
            EXPECT_TRUE(image->Image().isNull());
            ReportControl* frame = report->AddControl(SectionDetail, ControlTypeObjectFrame, "Objekt");
            ASSERT_TRUE(frame->SetProperty("SourceDocument", named));
            EXPECT_TRUE(frame->Image().isNull());
            ASSERT_TRUE(report->SetProperty("Picture", named));
            ASSERT_TRUE(report->SetProperty("Name", "Hintergrund"));
            ErrorRecorder errors;
            errors.watch(report.report);
            EXPECT_TRUE(report->Export("PDF", dir.filePath("picture.pdf"), "", false));
            // One warning names the pictures, a line each.
            QStringList lines;
            for (const auto& [number, text] : errors.errors())
                if (number == errPicturesNotShown)
                    lines << text.split(QLatin1Char('\n'));
            for (const char* owner : {"Bild", "Objekt", "Hintergrund"}) {
                SCOPED_TRACE(owner);
                const auto told = std::find_if(lines.begin(), lines.end(), [owner](const QString& line) {
                    return line.startsWith(QLatin1String(owner) + QLatin1String(": The picture is not shown"));
                });
                ASSERT_NE(told, lines.end()) << (errors.errors().empty() ? std::string("no error") : errors.errors().front().second.toStdString());
                expectTold(*told, named);
            }
        }
        // A sub-report and a database: the print says what they are.
        {
            ScopedReport report(ReportEngine::instance()->OpenReport());
            ReportControl* sub = report->AddControl(SectionDetail, ControlTypeSubReport, "Unter");
            ASSERT_TRUE(sub->SetProperty("SourceObject", named));
            ErrorRecorder errors;
            errors.watch(report.report);
            EXPECT_TRUE(report->Export("PDF", dir.filePath("sub.pdf"), "", false));
            ASSERT_FALSE(errors.errors().empty());
            EXPECT_TRUE(errors.errors().front().second.contains("Unter")) << errors.errors().front().second.toStdString();
            if (std::string(k.kind) == "too large") // refused by its size as a report file
                EXPECT_TRUE(errors.errors().front().second.contains(named)) << errors.errors().front().second.toStdString();
            else
                expectTold(errors.errors().front().second, named);

            errors.clear();
            ASSERT_TRUE(report->SetProperty("Connection", named));
            ASSERT_TRUE(report->SetProperty("RecordSource", "t"));
            EXPECT_FALSE(report->Export("PDF", dir.filePath("data.pdf"), "", false));
            ASSERT_FALSE(errors.errors().empty());
            if (std::string(k.kind) != "too large") // a database is read in pages, not whole
                expectTold(errors.errors().front().second, named);
        }
        // A database whose journal beside it is no file: SQLite would open
        // the journal to roll it back, and wait on a pipe for ever.
        if (std::string(k.kind) != "too large") {
            const QString database = dir.filePath("journal.sqlite");
            ASSERT_TRUE(QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/sample.sqlite"), database));
            for (const char* side : {"-journal", "-wal", "-shm"}) {
                SCOPED_TRACE(side);
                const QString beside = database + QLatin1String(side);
                ASSERT_TRUE(make(k.kind, beside));
                ScopedReport report(ReportEngine::instance()->OpenReport());
                ErrorRecorder errors;
                errors.watch(report.report);
                ASSERT_TRUE(report->SetProperty("Connection", database));
                ASSERT_TRUE(report->SetProperty("RecordSource", "Customers"));
                EXPECT_FALSE(report->Export("PDF", dir.filePath("journal.pdf"), "", false));
                ASSERT_FALSE(errors.errors().empty());
                expectTold(errors.errors().front().second, beside);
                QFile::remove(beside);
                QDir(beside).removeRecursively();
            }
        }
    }
}

// How a small file fares when it is read within a large bound, in a child
// process whose address space may grow by `room` bytes only: 0 when it was
// read whole, 1 when it was refused, 2 when the memory ran out.
int readUnderAddressSpaceLimit(const QString& path, qint64 bound, qint64 room, qint64 expected)
{
    const pid_t child = ::fork();
    if (child == 0) {
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlimit limit{rlim_t(pages * ::sysconf(_SC_PAGESIZE) + room), rlim_t(pages * ::sysconf(_SC_PAGESIZE) + room)};
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(3);
        try {
            QByteArray bytes;
            LoadFailure failure;
            const bool read = readNamedFile(path, bound, bytes, failure);
            ::_exit(read && bytes.size() == expected ? 0 : 1);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A file is read as far as it holds, not into room for the whole bound: a
// few kilobytes within the bound of a report (half a gigabyte) open with
// 64 MB of address space to spare; a file over a small bound is refused.
TEST(BrokenFile, ASmallFileIsReadWithoutRoomForTheWholeBound)
{
    QTemporaryDir dir;
    const QString small = dir.filePath("small.tlp");
    ASSERT_TRUE(testsupport::writeFile(small, QByteArray(10000, 'x')));
    const QString big = dir.filePath("big.tlp");
    ASSERT_TRUE(testsupport::writeFile(big, QByteArray(3 * 65536 + 7, 'x')));
    constexpr qint64 Room = 64LL * 1024 * 1024;
    const struct {
        const QString& path;
        qint64 bound;
        int expected;
    } cases[] = {
        {small, MaxReportFileBytes, 0},
        {small, 10000, 0},
        {small, 9999, 1},
        {big, MaxReportFileBytes, 0},
        {big, 3 * 65536 + 7, 0},
        {big, 3 * 65536 + 6, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " within " + std::to_string(c.bound));
        EXPECT_EQ(readUnderAddressSpaceLimit(c.path, c.bound, Room, QFileInfo(c.path).size()), c.expected);
    }
}

// Saves with the process's file size bound to `limit` bytes; SIGXFSZ is
// ignored meanwhile, so a write past the bound fails instead of ending the
// test (the bound stops root too).
void saveUnderFileSizeLimit(Report& report, const QString& path, qint64 limit, bool& saved)
{
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = rlim_t(limit);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    saved = report.Save(path);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

// A save that cannot complete (here: the file size limit of the process is
// reached, which stops root too) must leave the old file byte for byte.
TEST(FailedSave, LeavesTheOldFileUntouched)
{
    for (const char* extension : {".tlp", ".tlz"}) {
        SCOPED_TRACE(extension);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report") + extension);
        ScopedReport report(ReportEngine::instance()->OpenReport());
        ASSERT_TRUE(report->Save(path));
        const QByteArray before = testsupport::readFile(path);
        ASSERT_FALSE(before.isEmpty());

        // Captions that do not compress, so that the archive grows as well.
        for (int i = 0; i < 400; ++i) {
            const QByteArray noise = QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha512).toBase64();
            report->AddControl(SectionDetail, ControlTypeLabel)->SetProperty("Caption", QString::fromLatin1(noise));
        }
        ErrorRecorder errors;
        errors.watch(report.report);

        bool saved = true;
        saveUnderFileSizeLimit(*report.report, path, before.size() + 1024, saved);

        EXPECT_FALSE(saved);
        ASSERT_EQ(errors.errors().size(), 1u);
        EXPECT_EQ(errors.errors().front().first, errSaveFailed);
        EXPECT_EQ(testsupport::readFile(path), before);
        EXPECT_TRUE(report->Changed());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no temporary left behind
    }
}

// Every file and folder below `root` with its contents ("" for a folder).
std::map<QString, QByteArray> treeOf(const QString& root)
{
    std::map<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        tree[entry.filePath()] = entry.isDir() ? QByteArray() : testsupport::readFile(entry.filePath());
    }
    return tree;
}

// Targets whose folder refuses the file for every user, root included; the
// reason is the system's, in the language the user chose.
TEST(FailedSave, RefusedTargetIsReported)
{
    const struct {
        const char* name;
        const char* target;               // below the test folder
        void (*prepare)(const QDir& dir); // lays down what refuses
        int reason;                       // the system's error the description tells
    } targets[] = {
        {"folder is a regular file", "blocker/report.tlp",
         [](const QDir& dir) { ASSERT_TRUE(testsupport::writeFile(dir.filePath("blocker"), "not a folder")); }, ENOTDIR},
        {"folder does not exist", "missing/deeper/report.tlz", [](const QDir&) {}, ENOENT},
        {"target is a folder", "folder.tlp", [](const QDir& dir) { ASSERT_TRUE(dir.mkdir("folder.tlp")); }, EISDIR},
    };
    vb::addGermanTexts(engine::germanTexts());
    for (const int language : {1, 2})
    for (const auto& c : targets) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(language);
        const auto german = vb::makeGermanTranslator();
        if (language == 1)
            QCoreApplication::installTranslator(german.get());
        QTemporaryDir temp;
        const QDir dir(temp.path());
        const QString saved = dir.filePath("report.tlp");
        ScopedReport report(ReportEngine::instance()->OpenReport());
        ASSERT_TRUE(report->Save(saved));
        c.prepare(dir);
        report->AddControl(SectionDetail, ControlTypeLabel);
        const std::map<QString, QByteArray> before = treeOf(dir.path());

        ErrorRecorder errors;
        errors.watch(report.report);
        EXPECT_FALSE(report->Save(dir.filePath(c.target)));
        ASSERT_EQ(errors.errors().size(), 1u);
        EXPECT_EQ(errors.errors().front().first, errSaveFailed);
        EXPECT_TRUE(errors.errors().front().second.contains(dir.filePath(c.target)))
            << errors.errors().front().second.toStdString();
        const QString description = errors.errors().front().second;
        EXPECT_TRUE(description.startsWith(language == 1 ? QStringLiteral("Der Bericht kann nicht als \"")
                                                         : QStringLiteral("The report cannot be saved as \""))
                    && description.endsWith(vb::SystemErrorText(c.reason, language)))
            << description.toStdString();
        QCoreApplication::removeTranslator(german.get());
        EXPECT_TRUE(report->Changed());
        EXPECT_EQ(report->FileName(), saved);
        EXPECT_EQ(treeOf(dir.path()), before); // nothing written, created or left behind
    }
}

// A folder of its own for the test: a small file system mounted on it
// (nothing when this process may not mount), unmounted at the end.
class ScopedMount {
public:
    ScopedMount(const QString& folder, const char* options) : m_folder(QFile::encodeName(folder))
    {
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options) == 0;
    }
    ~ScopedMount()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;
    bool mounted() const { return m_mounted; }
    // Makes the mounted file system read-only.
    bool makeReadOnly() { return ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// A save that cannot complete says why, as the file system told it: a full
// disk, a file beyond the size the process may write, a folder that takes no
// new file. The old file stays as it was.
TEST(FailedSave, TellsTheReasonOfTheFailure)
{
    enum class Cause { FileSizeLimit, FullDisk, ReadOnlyFolder };
    const struct {
        const char* name;
        Cause cause;
        QString reason; // the description holds it
    } cases[] = {
        {"beyond the file size limit", Cause::FileSizeLimit, QString::fromLocal8Bit(std::strerror(EFBIG))},
        {"full file system", Cause::FullDisk, QString::fromLocal8Bit(std::strerror(ENOSPC))},
        {"read-only folder", Cause::ReadOnlyFolder, QStringLiteral("is read-only")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        std::optional<ScopedMount> mount;
        if (c.cause != Cause::FileSizeLimit) {
            mount.emplace(temp.path(), "size=64k");
            if (!mount->mounted() && (c.cause == Cause::FullDisk || geteuid() == 0)) {
                std::cout << "[ SKIPPED  ] " << c.name << ": this process cannot mount a file system\n";
                continue;
            }
        }
        const QString path = QDir(temp.path()).filePath(QStringLiteral("report.tlp"));
        ScopedReport report(ReportEngine::instance()->OpenReport());
        ASSERT_TRUE(report->Save(path));
        const QByteArray before = testsupport::readFile(path);
        // A few kilobytes more: less than the file's write buffer holds, so
        // the failure shows only when the file is completed.
        for (int i = 0; i < 20; ++i) {
            const QByteArray noise = QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha512).toBase64();
            report->AddControl(SectionDetail, ControlTypeLabel)->SetProperty("Caption", QString::fromLatin1(noise));
        }
        if (c.cause == Cause::FullDisk) {
            QFile filler(QDir(temp.path()).filePath(QStringLiteral("filler")));
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size()) {
            }
        }
        ErrorRecorder errors;
        errors.watch(report.report);

        bool saved = true;
        if (c.cause == Cause::FileSizeLimit) {
            saveUnderFileSizeLimit(*report.report, path, before.size() + 1024, saved);
        } else {
            if (c.cause == Cause::ReadOnlyFolder) {
                if (mount->mounted())
                    ASSERT_TRUE(mount->makeReadOnly());
                else
                    ASSERT_TRUE(QFile::setPermissions(temp.path(), QFile::ReadOwner | QFile::ExeOwner));
            }
            saved = report->Save(path);
            QFile::setPermissions(temp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }

        EXPECT_FALSE(saved);
        ASSERT_EQ(errors.errors().size(), 1u);
        EXPECT_EQ(errors.errors().front().first, errSaveFailed);
        const QString description = errors.errors().front().second;
        EXPECT_TRUE(description.contains(c.reason)) << description.toStdString();
        EXPECT_FALSE(description.contains(QStringLiteral("Unknown error"))) << description.toStdString();
        if (c.cause == Cause::ReadOnlyFolder) {
            EXPECT_TRUE(description.contains(temp.path())) << description.toStdString();
        }
        EXPECT_EQ(testsupport::readFile(path), before);
        // No temporary left behind.
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files).size(), c.cause == Cause::FullDisk ? 2 : 1);
    }
}

} // namespace
