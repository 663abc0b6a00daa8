#pragma once
// A conversion over the fixture database: the source database of report
// exports, its Access application, a fresh work database, a recording
// owner, recorded dialogs and a target folder.

#include "converter/Globals.h"
#include "converter/Start.h"

#include "common/access/AccessApplication.h"
#include "common/utility/UtilityDialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace convtest {

inline QString fixtures()
{
    return QStringLiteral(CONVERTER_FIXTURES);
}

inline QString sourceDatabase()
{
    return fixtures() + QStringLiteral("/Sales.accdb.src");
}

class MessageOwner : public converter::ConversionOwner {
public:
    void AddMsg(const QString& message) override { lines << message; }
    QStringList lines;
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
        workDb = Globals::OpenWorkDatabase();
    }
    void TearDown() override
    {
        if (workDb)
            Globals::CloseWorkDatabase(workDb);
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

} // namespace convtest
