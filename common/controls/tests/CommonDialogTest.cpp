#include "common/controls/CommonDialog.h"
#include "common/vb/Variant.h"

#include <gtest/gtest.h>

TEST(CommonDialogTest, FilterBecomesOneEntryPerDescription)
{
    EXPECT_EQ(CommonDialog::NameFilters(QStringLiteral("Reports|*.tlp;*.tlz|All files|*.*")),
              (QStringList{QStringLiteral("Reports (*.tlp *.tlz)"), QStringLiteral("All files (*.*)")}));
    EXPECT_TRUE(CommonDialog::NameFilters(QString()).isEmpty());
}

TEST(CommonDialogTest, ChosenFilesJoinFolderAndNames)
{
    CommonDialog dialog(nullptr);
    const struct {
        QString fileName;
        QStringList files;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral("/r/a.tlp"), {QStringLiteral("/r/a.tlp")}},
        {QStringLiteral("/r") + QChar(0) + QStringLiteral("a.tlp") + QChar(0) + QStringLiteral("b.tlt"),
         {QStringLiteral("/r/a.tlp"), QStringLiteral("/r/b.tlt")}},
        {QStringLiteral("/r/") + QChar(0) + QStringLiteral("a.tlp") + QChar(0) + QStringLiteral("b.tlt"),
         {QStringLiteral("/r/a.tlp"), QStringLiteral("/r/b.tlt")}},
    };
    for (const auto& c : cases) {
        dialog.FileName = c.fileName;
        EXPECT_EQ(dialog.ChosenFiles(), c.files) << c.fileName.toStdString();
    }
}

TEST(CommonDialogTest, RecorderSeesTheSettingsAndCancelRaisesWhenAsked)
{
    CommonDialogRecorder recorder;
    CommonDialog dialog(nullptr);
    dialog.Filter = QStringLiteral("A|*.a");
    dialog.FilterIndex = 3;
    dialog.InitDir = QStringLiteral("/r/");
    dialog.DefaultExt = QStringLiteral(".a");
    dialog.Flags = CommonDialog::cdlOFNOverwritePrompt;
    dialog.DialogTitle = QStringLiteral("T");
    recorder.answers.push_back(QStringLiteral("/r/x.a"));
    EXPECT_TRUE(dialog.ShowSave());
    EXPECT_EQ(dialog.FileName, QStringLiteral("/r/x.a"));
    ASSERT_EQ(recorder.calls.size(), 1u);
    const CommonDialogRecorder::Call& call = recorder.calls[0];
    EXPECT_TRUE(call.save);
    EXPECT_EQ(call.filterIndex, 3);
    EXPECT_EQ(call.initDir, QStringLiteral("/r/"));
    EXPECT_EQ(call.defaultExt, QStringLiteral(".a"));
    EXPECT_EQ(call.title, QStringLiteral("T"));

    // A cancel keeps the values of the previous use.
    EXPECT_FALSE(dialog.ShowOpen());
    EXPECT_EQ(dialog.FileName, QStringLiteral("/r/x.a"));
    EXPECT_EQ(recorder.calls.back().fileName, QStringLiteral("/r/x.a"));
    EXPECT_FALSE(recorder.calls.back().save);
    dialog.CancelError = true;
    try {
        dialog.ShowOpen();
        ADD_FAILURE() << "no error";
    } catch (const vb::Error& error) {
        EXPECT_EQ(error.number(), CommonDialog::CancelErrorNumber);
    }
}
