// The work database: copies in the private folder, usable side by side,
// gone after close; a missing template is reported.

#include "converter/Globals.h"

#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(WorkDatabase, CopyLiesInThePrivateFolderAndIsGoneAfterClose)
{
    const QString folder = converter::PrivateTempFolder();
    ASSERT_FALSE(folder.isEmpty());
    // The private folder must grant no read or write access to group or others, so the masked
    // permissions come out empty.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther |
                                                   QFileDevice::ReadGroup | QFileDevice::WriteGroup),
              QFileDevice::Permissions());
    ASSERT_TRUE(QFileInfo::exists(converter::WorkTemplatePath())) << converter::WorkTemplatePath().toStdString();

    auto first = converter::OpenWorkDatabase();
    auto second = converter::OpenWorkDatabase(); // within the same tenth of a second
    const QString a = first->Name(), b = second->Name();
    // Two copies opened back to back still get different names, so both can be open side by side.
    EXPECT_NE(a, b);
    for (const QString& path : {a, b}) {
        EXPECT_TRUE(path.startsWith(folder));
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("TLCONV."));
        EXPECT_TRUE(path.endsWith(".WRK"));
    }
    // Each copy gets one row in the work table, with its own path as the report name, to show that
    // both can be written.
    for (auto* db : {&first, &second}) {
        auto rs = (*db)->OpenRecordset(dao::kWorkTable);
        rs->AddNew();
        rs->Fields("ReportName").setValue((*db)->Name());
        rs->Update();
        rs->Close();
    }
    // The row holds nothing but a report name, so crosstab 0 for report a finds no records.
    EXPECT_EQ(first->OpenCrosstab(0, a)->RecordCount(), 0);
    // Closing sets the pointer to null and deletes only that copy's file; the second copy stays
    // until its own close.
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
    // The template's folder does not exist, so the copy returns an empty name and raises exactly
    // one error dialog.
    EXPECT_EQ(converter::CopyWorkDatabase(converter::PrivateTempFolder() + "missing/TLCONV.MDB"), "");
    const auto errors = recorder.callsOf("ShowError");
    ASSERT_EQ(errors.size(), 1u);
    // The third argument of the ShowError call names the routine that failed.
    EXPECT_EQ(errors[0].args.value(2).toString(), "GLOBALS.CopyWorkDatabase");
}

// A template is copied up to its bound and no further: a larger file is
// refused with the reason, and nothing of it is left in the private folder.
TEST(WorkDatabase, ATemplateBeyondItsBoundIsRefusedAndLeavesNoCopy)
{
    QTemporaryDir dir;
    const QString folder = converter::PrivateTempFolder();
    // This counts the copies in the private folder, so a refused copy can be shown to leave no
    // file behind.
    const auto copies = [&] { return QDir(folder).entryList({"TLCONV.*.WRK"}, QDir::Files).size(); };
    const struct {
        const char* name;
        qint64 size;
        bool copied;
    } cases[] = {{"at the bound", converter::kMaxWorkTemplateBytes, true},
                 {"one byte over", converter::kMaxWorkTemplateBytes + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".MDB");
        QFile file(path); // sparse: it takes no room on the disk
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(c.size));
        file.close();
        UtilityGlobal::RecordingDialogProvider recorder;
        UtilityGlobal::ScopedDialogProvider scope(&recorder);
        const qsizetype before = copies();
        const QString copy = converter::CopyWorkDatabase(path);
        const auto errors = recorder.callsOf("ShowError");
        if (c.copied) {
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(QFileInfo(copy).size(), c.size);
            // The accepted copy is removed so that it is not left in the private folder.
            QFile::remove(copy);
            continue;
        }
        EXPECT_EQ(copy, "");
        EXPECT_EQ(copies(), before);
        ASSERT_EQ(errors.size(), 1u);
        // The second argument is the message text, which must name the refused path and the bound.
        const QString told = errors[0].args.value(1).toString();
        EXPECT_TRUE(told.contains(path)) << told.toStdString();
        EXPECT_TRUE(told.contains(" 16 MB")) << told.toStdString();
    }
}
