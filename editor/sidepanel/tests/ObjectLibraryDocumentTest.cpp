#include "editor/sidepanel/ObjectLibraryDocument.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/xml/Xml.h"
#include "editor/shell/ControlPropertyNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using sidepanel::ObjectLibraryDocument;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList attributeNames(const pugi::xml_node& node)
{
    QStringList names;
    for (const pugi::xml_attribute a : node.attributes())
        names << QString::fromUtf8(a.name());
    return names;
}

class ObjectLibraryFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath(QStringLiteral("ObjList.XML"));
    }
    void TearDown() override
    {
        if (report)
            engine::ReportEngine::instance()->CloseReport(report);
    }
    engine::ReportControl* control(int type, const QString& name)
    {
        if (!report)
            report = engine::ReportEngine::instance()->OpenReport();
        return report->AddControl(engine::SectionDetail, type, name);
    }

    QTemporaryDir folder;
    QString path;
    engine::Report* report = nullptr;
};

TEST_F(ObjectLibraryFileTest, EntryHoldsTheStoredPropertiesOfItsTypeInOrder)
{
    struct Case {
        int type;
        bool image;
    };
    for (const Case c : {Case{100, false}, Case{103, true}, Case{109, false}, Case{102, false}}) {
        SCOPED_TRACE(c.type);
        engine::ReportControl* ctl = control(c.type, QStringLiteral("Ctl%1").arg(c.type));
        ASSERT_NE(ctl, nullptr);
        ctl->SetProperty(QStringLiteral("Left"), 240);
        if (c.image) {
            QImage picture(4, 3, QImage::Format_ARGB32);
            picture.fill(Qt::red);
            ctl->SetImage(picture);
        }
        ObjectLibraryDocument library(path);
        const pugi::xml_node entry = ObjectLibraryDocument::NewEntry(library.NewFolder("F"), *ctl);

        QStringList expected{QStringLiteral("name")};
        for (const QString& p : shell::ControlPropertyNames(c.type)) {
            if (ctl->GetProperty(p).toString() != QLatin1String("#NAME") && !expected.contains(p.toLower()))
                expected << p.toLower();
        }
        if (c.image)
            expected << QStringLiteral("image");
        EXPECT_EQ(attributeNames(entry), expected);
        EXPECT_EQ(xml::attr(entry, "name"), ctl->name());
        EXPECT_EQ(xml::attr(entry, "controltype"), QString::number(c.type));
        EXPECT_EQ(xml::attr(entry, "left"), QStringLiteral("240"));
        for (const pugi::xml_attribute a : entry.attributes())
            EXPECT_STRNE(a.value(), "#NAME") << a.name();
        if (c.image) {
            EXPECT_FALSE(xml::attr(entry, "image").isEmpty());
            EXPECT_EQ(xml::attr(entry, "image"), ctl->GetProperty(QStringLiteral("XMLImage")).toString());
        }
    }
}

TEST_F(ObjectLibraryFileTest, TextBoxStoresOneForeColourAndNumbersWithAFullStop)
{
    engine::ReportControl* ctl = control(109, QStringLiteral("Amount"));
    ASSERT_NE(ctl, nullptr);
    ctl->SetProperty(QStringLiteral("FontSize"), 8.5);
    ctl->SetProperty(QStringLiteral("ValueSource"), QStringLiteral("=[Total]"));
    ObjectLibraryDocument library(path);
    const pugi::xml_node entry = ObjectLibraryDocument::NewEntry(library.NewFolder("F"), *ctl);
    EXPECT_EQ(attributeNames(entry).count(QStringLiteral("forecolor")), 1);
    EXPECT_EQ(xml::attr(entry, "fontsize"), QStringLiteral("8.5"));
    EXPECT_EQ(ObjectLibraryDocument::EntryTip(entry), QStringLiteral("=[Total]"));
    EXPECT_FALSE(attributeNames(entry).contains(QStringLiteral("image")));
}

TEST_F(ObjectLibraryFileTest, MissingFileGivesAnEmptyCollectionAndSavesWithoutDeclaration)
{
    ObjectLibraryDocument library(path);
    EXPECT_FALSE(library.Load());
    ASSERT_TRUE(library.Root());
    EXPECT_TRUE(library.Folders().empty());
    library.NewFolder(QStringLiteral("Mine"));
    QString error;
    ASSERT_TRUE(library.Save(&error)) << error.toStdString();
    const QByteArray bytes = readAll(path);
    EXPECT_FALSE(bytes.contains("<?xml"));
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_TRUE(bytes.startsWith("<collection><folder name=\"Mine\""));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bak")));

    ObjectLibraryDocument again(path);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Folders().size(), 1u);
}

TEST_F(ObjectLibraryFileTest, LoadedDeclarationAndUtf8TextStay)
{
    writeAll(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<collection/>");
    ObjectLibraryDocument library(path);
    ASSERT_TRUE(library.Load());
    library.NewFolder(QStringLiteral("Größe €"));
    ASSERT_TRUE(library.Save());
    const QByteArray bytes = readAll(path);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(bytes.contains(QStringLiteral("Größe €").toUtf8()));
}

TEST_F(ObjectLibraryFileTest, NamesWithQuotesBracketsAndBackslashesFindTheirOwnElements)
{
    const QStringList names{QStringLiteral("say \"hi\""), QStringLiteral("it's"), QStringLiteral("a]b"),
                            QStringLiteral("c:\\x\\y"), QStringLiteral("\"']\\")};
    engine::ReportControl* ctl = control(100, QStringLiteral("Caption1"));
    ASSERT_NE(ctl, nullptr);
    ObjectLibraryDocument library(path);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        pugi::xml_node folder = library.NewFolder(name);
        pugi::xml_node entry = ObjectLibraryDocument::NewEntry(folder, *ctl);
        ASSERT_TRUE(ObjectLibraryDocument::Rename(entry, name));
        EXPECT_EQ(library.Folder(name), folder);
        EXPECT_EQ(library.Entry(name, name), entry);
        EXPECT_EQ(library.Entries(name).size(), 1u);
    }
    ASSERT_TRUE(library.Save());
    ObjectLibraryDocument loaded(path);
    ASSERT_TRUE(loaded.Load());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString renamed = name + QStringLiteral("\\2");
        pugi::xml_node folder = loaded.Folder(name);
        ASSERT_TRUE(folder);
        EXPECT_EQ(ObjectLibraryDocument::Name(folder), name);
        ASSERT_TRUE(ObjectLibraryDocument::Rename(folder, renamed));
        EXPECT_FALSE(loaded.Folder(name));
        pugi::xml_node entry = loaded.Entry(renamed, name);
        ASSERT_TRUE(entry);
        EXPECT_TRUE(ObjectLibraryDocument::Remove(entry));
        EXPECT_TRUE(loaded.Entries(renamed).empty());
        EXPECT_TRUE(ObjectLibraryDocument::Remove(loaded.Folder(renamed)));
    }
    EXPECT_TRUE(loaded.Folders().empty());
}

TEST_F(ObjectLibraryFileTest, FailedSaveLeavesTheOldFileByteForByte)
{
    // A file name that leaves no room for the temporary name beside it.
    const QString longPath = folder.filePath(QString(250, QLatin1Char('L')));
    const QByteArray old = "<collection><folder name=\"Old\"/></collection>\n";
    writeAll(longPath, old);
    ObjectLibraryDocument library(longPath);
    ASSERT_TRUE(library.Load());
    library.NewFolder(QStringLiteral("New"));
    QString error;
    EXPECT_FALSE(library.Save(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(longPath), old);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(ObjectLibraryFileTest, BrokenFileIsKeptAsBackupAtTheFirstSave)
{
    const QByteArray broken = "<collection><folder name=\"A\">";
    writeAll(path, broken);
    ObjectLibraryDocument library(path);
    EXPECT_FALSE(library.Load());
    ASSERT_TRUE(library.Root());
    EXPECT_TRUE(library.Folders().empty());
    EXPECT_EQ(readAll(path), broken);

    library.NewFolder(QStringLiteral("B"));
    ASSERT_TRUE(library.Save());
    EXPECT_EQ(readAll(path + QStringLiteral(".bak")), broken);
    library.NewFolder(QStringLiteral("C"));
    ASSERT_TRUE(library.Save());
    EXPECT_EQ(readAll(path + QStringLiteral(".bak")), broken);
    ObjectLibraryDocument loaded(path);
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.Folders().size(), 2u);
}

// A broken library larger than a library can be, found so at the load or
// grown so before the save, is neither read whole nor copied as its backup:
// the save says why, in the user's language, and leaves the file as it was,
// with no backup beside it.
TEST_F(ObjectLibraryFileTest, ABrokenFileLargerThanTheBoundIsNotCopiedAndStays)
{
    const qint64 tooLarge = ObjectLibraryDocument::MaxFileBytes + 1;
    for (const bool grownAfterTheLoad : {false, true}) {
        SCOPED_TRACE(grownAfterTheLoad ? "grown after the load" : "too large at the load");
        const QByteArray head = "<collection><folder name=\"A\">";
        writeAll(path, head);
        // Sparse: the length costs no disk.
        if (!grownAfterTheLoad) {
            ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), tooLarge), 0);
        }
        ObjectLibraryDocument library(path);
        EXPECT_FALSE(library.Load());
        if (grownAfterTheLoad) {
            ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), tooLarge), 0);
        }
        library.NewFolder(QStringLiteral("B"));
        QString error;
        EXPECT_FALSE(library.Save(&error));
        EXPECT_TRUE(error.contains(QString::number(ObjectLibraryDocument::MaxFileBytes))) << error.toStdString();
        EXPECT_TRUE(error.contains(path + QStringLiteral(".bak"))) << error.toStdString();
        EXPECT_EQ(QFileInfo(path).size(), tooLarge);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.read(head.size()), head);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bak")));
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
        ASSERT_TRUE(QFile::remove(path));
    }
}

// The library file is opened once and judged by what was opened, while
// another program replaces it over and over (a good library, a named pipe,
// nothing): each load reads the library whole, or finds no file, or finds
// none at all, as a file that never was there; a pipe is never waited on
// nor read as a broken library, and a file gone is no reading error.
TEST_F(ObjectLibraryFileTest, AFileReplacedWhileItIsOpenedIsJudgedByWhatWasOpened)
{
    const QString good = folder.filePath(QStringLiteral("good.xml"));
    const QString pipe = folder.filePath(QStringLiteral("pipe"));
    const QString swap = folder.filePath(QStringLiteral("swap"));
    writeAll(good, "<collection><folder name=\"A\"/></collection>");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // What a library at a pipe says, in the language the run speaks.
    ObjectLibraryDocument atPipe(pipe);
    ASSERT_FALSE(atPipe.Load());
    const QString notAFile = atPipe.LoadError();
    ASSERT_FALSE(notAFile.isEmpty());
    const QByteArray target = QFile::encodeName(path);
    std::atomic<bool> done = false;
    // Puts the good file, the pipe and nothing in turn at the library's
    // name, each in one step; a reader left waiting on the pipe is let go.
    std::thread replacer([&] {
        const QByteArray goodName = QFile::encodeName(good);
        const QByteArray pipeName = QFile::encodeName(pipe);
        const QByteArray swapName = QFile::encodeName(swap);
        while (!done) {
            for (const QByteArray& from : {goodName, pipeName}) {
                ::unlink(swapName.constData());
                if (::link(from.constData(), swapName.constData()) == 0)
                    ::rename(swapName.constData(), target.constData());
            }
            if (const int writer = ::open(pipeName.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0)
                ::close(writer);
            ::unlink(target.constData());
        }
    });
    QStringList wrong;
    for (int i = 0; i < 3000; ++i) {
        ObjectLibraryDocument library(path);
        if (library.Load()) {
            if (library.Folders().size() != 1)
                wrong << QStringLiteral("read, but not whole");
        } else if (!library.LoadError().isEmpty() && library.LoadError() != notAFile) {
            wrong << library.LoadError();
        }
        if (!library.Root())
            wrong << QStringLiteral("no collection");
    }
    done = true;
    replacer.join();
    wrong.removeDuplicates();
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1String("; ")).toStdString();
}

// A broken library whose file becomes a named pipe before the save: the
// save keeps no copy of the pipe and never waits on it.
TEST_F(ObjectLibraryFileTest, ABrokenFileReplacedByAPipeBeforeTheSaveIsNotWaitedOn)
{
    writeAll(path, "<collection><folder name=\"A\">");
    ObjectLibraryDocument library(path);
    ASSERT_FALSE(library.Load());
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    library.NewFolder(QStringLiteral("B"));
    std::atomic<bool> done = false;
    std::atomic<bool> waited = false;
    // A reader of the pipe waits for a writer: one is let in, and seen.
    std::thread watcher([&] {
        const QByteArray name = QFile::encodeName(path);
        while (!done) {
            if (const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0) {
                // Once the save has put the new file in the pipe's place,
                // this open finds that file: only an open pipe had a reader.
                struct stat status {};
                if (::fstat(writer, &status) == 0 && S_ISFIFO(status.st_mode))
                    waited = true;
                ::close(writer);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    QString error;
    const bool saved = library.Save(&error);
    done = true;
    watcher.join();
    EXPECT_FALSE(waited) << "the pipe was opened for reading";
    EXPECT_TRUE(saved) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bak")));
    ObjectLibraryDocument again(path);
    ASSERT_TRUE(again.Load());
    EXPECT_TRUE(again.Folder(QStringLiteral("B")));
}

// An installed program's folder is read-only for its users: the shipped
// library is read there until the user saves; the save goes to the user's
// data folder (made when missing) and is read from there afterwards.
TEST_F(ObjectLibraryFileTest, TheUsersLibraryStartsAsTheShippedOneAndIsSavedInTheUsersFolder)
{
    const QString program = folder.filePath(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(program));
    const QString shipped = program + QStringLiteral("/ObjList.XML");
    const QByteArray original = "<collection><folder name=\"Shipped\"/></collection>";
    writeAll(shipped, original);
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(shipped, QFile::ReadOwner);
    const QString own = folder.filePath(QStringLiteral("data/Tabulon/ObjList.XML"));

    ObjectLibraryDocument library(own, shipped);
    ASSERT_TRUE(library.Load());
    ASSERT_TRUE(library.Folder(QStringLiteral("Shipped")));
    library.NewFolder(QStringLiteral("Mine"));
    QString error;
    EXPECT_TRUE(library.Save(&error)) << error.toStdString();
    EXPECT_EQ(readAll(shipped), original) << "the shipped library stays";
    EXPECT_FALSE(QFile::exists(shipped + QStringLiteral(".bak")));

    ObjectLibraryDocument again(own, shipped);
    ASSERT_TRUE(again.Load());
    EXPECT_TRUE(again.Folder(QStringLiteral("Shipped")));
    EXPECT_TRUE(again.Folder(QStringLiteral("Mine")));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The program's library is the user's one, read from the shipped file
    // until then.
    EXPECT_EQ(QFileInfo(ObjectLibraryDocument::DefaultPath()).absolutePath(),
              QFileInfo(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/x")).absolutePath());
    EXPECT_EQ(QFileInfo(ObjectLibraryDocument::ShippedPath()).absolutePath(), QCoreApplication::applicationDirPath());
}

} // namespace


// The library reached through a link is saved where the link leads, as
// long as a library file can lie there: a device, a pipe or a folder there
// is not replaced (a link to /dev/zero would otherwise put the library in
// the device's place), the save says why in the user's language, and the
// link stays.
TEST_F(ObjectLibraryFileTest, ALinkToWhatIsNoFileIsNotReplacedBySaving)
{
    const QString device = folder.filePath(QStringLiteral("zero"));
    const bool haveDevice = ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 5)) == 0;
    const QString pipe = folder.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString sub = folder.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString regular = folder.filePath(QStringLiteral("lib.xml"));
    writeAll(regular, "<collection/>");
    const struct {
        const char* what;
        QString target;
        bool saved;
        mode_t kind; // of the target afterwards
    } cases[] = {
        {"a device", device, false, S_IFCHR},
        {"a pipe", pipe, false, S_IFIFO},
        {"a folder", sub, false, S_IFDIR},
        {"a file", regular, true, S_IFREG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.target == device && !haveDevice)
            continue; // no right to make a device here
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(c.target, path));
        ObjectLibraryDocument library(path);
        library.Load();
        library.NewFolder(QStringLiteral("B"));
        QString error;
        EXPECT_EQ(library.Save(&error), c.saved) << error.toStdString();
        struct stat target {};
        ASSERT_EQ(::lstat(QFile::encodeName(c.target).constData(), &target), 0);
        EXPECT_EQ(target.st_mode & S_IFMT, c.kind);
        EXPECT_TRUE(QFileInfo(path).isSymLink());
        if (!c.saved) {
            EXPECT_EQ(error, QStringLiteral("Die Objektbibliothek „%1“ kann nicht gespeichert werden: sie ist keine Datei.").arg(path));
        }
    }
    EXPECT_TRUE(readAll(regular).contains("name=\"B\""));
}
