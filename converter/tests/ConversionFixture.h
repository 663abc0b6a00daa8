#pragma once
// A conversion over the fixture database: the source database of report
// exports, its Access application, a fresh work database, a recording
// owner, recorded dialogs and a target folder.

#include "converter/Globals.h"
#include "converter/Start.h"

#include "common/access/AccessApplication.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "converter/tests/FixturePaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace convtest {


class MessageOwner : public converter::ConversionOwner {
public:
    void AddMsg(const QString& message) override { lines << message; }
    bool Attended() const override { return attended; }
    QStringList lines;
    bool attended = true;
};

class ConversionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(target.isValid());
        dao::DBEngine engine;
        source = engine.CreateWorkspace(QStringLiteral("#S#"), QStringLiteral("Admin"), QString())
                     ->OpenDatabase(sourceDatabase());
        access = std::make_unique<msaccess::AccessApplication>(source);
        workDb = converter::OpenWorkDatabase();
    }
    void TearDown() override
    {
        if (workDb)
            converter::CloseWorkDatabase(workDb);
    }

    const msaccess::Report& open(const QString& name)
    {
        access->DoCmd().OpenReport(name, msaccess::acViewDesign);
        reports.push_back(access->Reports(name));
        return *reports.back();
    }

    // Converts one report of the fixture database into the target folder.
    void convert(const QString& name, const QString& folder = QString())
    {
        Start::ConvertReport(owner, run, *access, open(name), *workDb, sourceDatabase(), QString(),
                             QStringLiteral("Admin"), QStringLiteral("geheim"),
                             folder.isEmpty() ? target.path() : folder);
    }

    QString output(const QString& file) const { return target.filePath(file); }

    QTemporaryDir target;
    std::shared_ptr<dao::Database> source;
    std::unique_ptr<msaccess::AccessApplication> access;
    std::shared_ptr<dao::Database> workDb;
    std::vector<std::shared_ptr<msaccess::Report>> reports;
    MessageOwner owner;
    Start::ConversionRun run;
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scopedDialogs{&dialogs};
};

// The lines of a binary block of an export, 32 bytes a line.
inline QString hexBlock(const QString& name, const QByteArray& bytes)
{
    QStringList lines;
    for (qsizetype at = 0; at < bytes.size(); at += 32)
        lines << QStringLiteral("0x") + QString::fromLatin1(bytes.mid(at, 32).toHex());
    return name + QStringLiteral(" = Begin\n") + lines.join(QStringLiteral(" ,\n")) + QStringLiteral("\nEnd\n");
}

// A source database of one report export, "<name>.txt" in the folder: the
// report's property lines, then a detail section with the control blocks.
inline QString writeSingleReport(const QString& folder, const QString& name, const QString& properties,
                                 const QString& controls = QString())
{
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write((QStringLiteral("Version =20\nBegin Report\nWidth =5000\n") + properties
                + QStringLiteral("Begin\nBegin Section\nHeight =1000\nName =\"Detail\"\nBegin\n") + controls
                + QStringLiteral("End\nEnd\nEnd\nEnd\n"))
                   .toUtf8());
    return path;
}

// The application on a source database of its own.
struct OtherDatabase {
    explicit OtherDatabase(const QString& path)
        : db(dao::DBEngine().CreateWorkspace(QStringLiteral("#S#"), QStringLiteral("Admin"), QString())->OpenDatabase(path))
        , access(db)
    {
    }
    std::shared_ptr<msaccess::Report> open(const QString& name)
    {
        access.DoCmd().OpenReport(name, msaccess::acViewDesign);
        return access.Reports(name);
    }
    std::shared_ptr<dao::Database> db;
    msaccess::AccessApplication access;
};

} // namespace convtest
