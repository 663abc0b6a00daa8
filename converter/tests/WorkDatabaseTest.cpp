// The work database: copies in the private folder, usable side by side,
// gone after close; a missing template is reported.

#include "converter/Globals.h"

#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(WorkDatabase, CopyLiesInThePrivateFolderAndIsGoneAfterClose)
{
    const QString folder = converter::PrivateTempFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther |
                                                   QFileDevice::ReadGroup | QFileDevice::WriteGroup),
              QFileDevice::Permissions());
    ASSERT_TRUE(QFileInfo::exists(converter::WorkTemplatePath())) << converter::WorkTemplatePath().toStdString();

    auto first = converter::OpenWorkDatabase();
    auto second = converter::OpenWorkDatabase(); // within the same tenth of a second
    const QString a = first->Name(), b = second->Name();
    EXPECT_NE(a, b);
    for (const QString& path : {a, b}) {
        EXPECT_TRUE(path.startsWith(folder));
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("TLCONV."));
        EXPECT_TRUE(path.endsWith(".WRK"));
    }
    for (auto* db : {&first, &second}) {
        auto rs = (*db)->OpenRecordset(dao::kWorkTable);
        rs->AddNew();
        rs->Fields("ReportName").setValue((*db)->Name());
        rs->Update();
        rs->Close();
    }
    EXPECT_EQ(first->OpenCrosstab(0, a)->RecordCount(), 0);
    converter::CloseWorkDatabase(first);
    EXPECT_EQ(first, nullptr);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    converter::CloseWorkDatabase(second);
    EXPECT_FALSE(QFileInfo::exists(b));
}

TEST(WorkDatabase, MissingTemplateIsReported)
{
    UtilityGlobal::RecordingDialogProvider recorder;
    UtilityGlobal::ScopedDialogProvider scope(&recorder);
    EXPECT_EQ(converter::CopyWorkDatabase(converter::PrivateTempFolder() + "missing/TLCONV.MDB"), "");
    const auto errors = recorder.callsOf("ShowError");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].args.value(2).toString(), "GLOBALS.CopyWorkDatabase");
}
