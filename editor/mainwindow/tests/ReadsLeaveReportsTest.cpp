// Reading a report leaves it as it was: opening it, showing every band and
// every control in the property grid, the side panel and the command state
// of the running main window changes nothing, asks nothing at the close,
// and a save gives the document the report held when it was opened. A file with values that do
// not fit their properties opens with their defaults and names them.

#include "MainWindowFixture.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportFile.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/vb/Variant.h"
#include "editor/design/SectionControl.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"

#include <QDir>
#include <QFileInfo>

namespace {

class ReadsLeaveReportsTest : public MainWindowFixture {
protected:
    // What a save of the report writes now.
    QByteArray saved(const engine::Report& report, const QString& name)
    {
        const QString path = m_dir.filePath(QStringLiteral("saved_") + name);
        QString error;
        if (!engine::saveReportFile(report, path, error))
            return "not saved: " + error.toUtf8();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The sample with every grouping level and a control in the page
    // layout band: every band and every control type.
    QString everyBandReport()
    {
        const QString path = m_dir.filePath(QStringLiteral("every_band.tlp"));
        engine::Report* report =
            engine::ReportEngine::instance()->OpenReport(QStringLiteral(TABULON_EXAMPLES_DIR "/sample.tlp"));
        if (!report)
            return QString();
        for (int level = engine::SectionFirstGroupHeader + 1; level <= engine::SectionLastGroupHeader; ++level)
            report->AddGroup(level, QStringLiteral("=[city]"));
        if (engine::ReportControl* mark = report->AddControl(engine::SectionPageLayout, engine::ControlTypeLabel,
                                                            QStringLiteral("Seitenmarke")))
            mark->SetProperty(QStringLiteral("Caption"), QStringLiteral("Entwurf"));
        QString error;
        const bool written = engine::saveReportFile(*report, path, error);
        engine::ReportEngine::instance()->CloseReport(report);
        return written ? path : QString();
    }
};

TEST_F(ReadsLeaveReportsTest, ShowingEveryBandAndControlChangesNoReport)
{
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    QStringList files;
    for (const char* name : {"sample.tlp", "sample.sqlite", "sample_customers.tlp"})
        QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/") + QLatin1String(name), m_dir.filePath(QLatin1String(name)));
    files << m_dir.filePath(QStringLiteral("sample.tlp"));
    const QDir golden(QStringLiteral(TABULON_CONVERTER_GOLDEN_DIR));
    for (const QString& name : golden.entryList({QStringLiteral("*.tlp")}, QDir::Files, QDir::Name)) {
        QFile::copy(golden.filePath(name), m_dir.filePath(name));
        files << m_dir.filePath(name);
    }
    ASSERT_GE(files.size(), 5);
    const QString everyBand = everyBandReport();
    ASSERT_FALSE(everyBand.isEmpty());
    files << everyBand;
    bool add = false, force = true, replace = true;
    m_main->SetPanelPages(2, add, force, replace);

    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString name = QFileInfo(file).fileName();
        QString fileName = file;
        ASSERT_TRUE(m_app->OpenReport(fileName, false, false));
        frmReportEditor* editor = m_main->ReportHost()->ActiveEditor();
        ASSERT_TRUE(editor);
        settle();
        engine::Report* report = editor->Document().Report();
        ASSERT_TRUE(report);
        EXPECT_FALSE(report->Changed()) << "opened";
        const QByteArray asOpened = saved(*report, QStringLiteral("opened_") + name);

        // The report, each band, each control, as a user clicks through them.
        QStringList visited{QStringLiteral("report")};
        editor->Tools().Selection().SelectControls(false, -1);
        TheProperties().RefreshProperties(false, -1);
        m_main->UpdateCommandState();
        for (int band = 0; band < engine::SectionCount; ++band) {
            if (!editor->TablSectionCtrl(band))
                continue;
            editor->Tools().Selection().SelectSectionBand(false, band);
            TheProperties().RefreshProperties(false, -1);
            m_main->UpdateCommandState();
            visited << QStringLiteral("band %1").arg(band);
            EXPECT_FALSE(report->Changed()) << visited.last().toStdString();
        }
        editor->Tools().Selection().SelectSectionBand(false, -1);
        for (int i = 1; i <= editor->TablCtlUBound(); ++i) {
            const TablControl* control = editor->TablCtl(i);
            if (!control)
                continue;
            editor->Tools().Selection().SelectControls(false, i);
            TheProperties().RefreshProperties(false, -1);
            m_main->UpdateCommandState();
            visited << control->Tag();
            EXPECT_FALSE(report->Changed()) << visited.last().toStdString();
        }
        settle();
        EXPECT_GT(visited.size(), 3);
        EXPECT_FALSE(report->Changed());
        EXPECT_FALSE(editor->Document().CanUndo());
        // A save writes what it would have written right after the opening.
        EXPECT_EQ(QString::fromUtf8(saved(*report, name)), QString::fromUtf8(asOpened));

        // Closed untouched: no question whether to save.
        const size_t questions = dialogs.callsOf(QStringLiteral("MessageBox")).size();
        EXPECT_TRUE(editor->QueryUnload());
        QApplication::processEvents();
        EXPECT_EQ(dialogs.callsOf(QStringLiteral("MessageBox")).size(), questions);
    }
}

TEST_F(ReadsLeaveReportsTest, ValuesThatDoNotFitOpenAsTheirDefaultsAndAreNamed)
{
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    QFile sample(QStringLiteral(TABULON_EXAMPLES_DIR "/sample.tlp"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    QByteArray text = sample.readAll();
    // A word where a number belongs, in a control, a band and the report.
    const struct {
        QByteArray from, to;
    } spoilt[] = {
        {R"(name="Titel" sectiontype="0" controltype="100" left="0" top="100" width="6000" height="500" caption="Bestellungen je Kunde" fontsize="16")",
         R"(name="Titel" sectiontype="0" controltype="100" left="0" top="100" width="6000" height="500" caption="Bestellungen je Kunde" fontsize="gross")"},
        {R"(name="Seitenkopf" specialeffect="0")", R"(name="Seitenkopf" specialeffect="flach")"},
        {R"(pagecolumns="1")", R"(pagecolumns="eine")"},
    };
    for (const auto& s : spoilt) {
        ASSERT_TRUE(text.contains(s.from)) << s.from.toStdString();
        text.replace(s.from, s.to);
    }
    const QString path = m_dir.filePath(QStringLiteral("spoilt.tlp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    QString fileName = path;
    ASSERT_TRUE(m_app->OpenReport(fileName, false, false));
    frmReportEditor* editor = m_main->ReportHost()->ActiveEditor();
    ASSERT_TRUE(editor);
    settle();
    // One message, naming the file, each element and attribute.
    const auto boxes = dialogs.callsOf(QStringLiteral("MessageBox"));
    ASSERT_EQ(boxes.size(), 1u);
    const QString message = boxes.front().args.value(0).toString();
    for (const char* part : {"spoilt.tlp", "Titel", "fontsize", "gross", "Seitenkopf", "specialeffect", "pagecolumns"})
        EXPECT_TRUE(message.contains(QLatin1String(part))) << part << " in " << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("13"))) << "no type mismatch";

    // The rest of the report is there; the spoilt values read their defaults.
    engine::Report* report = editor->Document().Report();
    EXPECT_GT(editor->ControlCount(), 20);
    EXPECT_EQ(report->Controls()->Item(QStringLiteral("Titel"))->GetProperty(QStringLiteral("Caption")).toString(),
              QStringLiteral("Bestellungen je Kunde"));
    EXPECT_EQ(vb::CInt(report->Controls()->Item(QStringLiteral("Titel"))->GetProperty(QStringLiteral("FontSize"))), 10)
        << "the report's font size";
    EXPECT_EQ(vb::CInt(report->GetProperty(QStringLiteral("PageColumns"))), 1);
    // Every control shows in the grid without an error.
    for (int i = 1; i <= editor->TablCtlUBound(); ++i) {
        if (!editor->TablCtl(i))
            continue;
        editor->Tools().Selection().SelectControls(false, i);
        TheProperties().RefreshProperties(false, -1);
    }
    EXPECT_EQ(dialogs.callsOf(QStringLiteral("MessageBox")).size(), 1u);

    // A save writes a well-formed file that opens without a word of it.
    const QString again = m_dir.filePath(QStringLiteral("mended.tlp"));
    ASSERT_TRUE(editor->SaveReport(again));
    QFile mended(again);
    ASSERT_TRUE(mended.open(QIODevice::ReadOnly));
    const QByteArray written = mended.readAll();
    for (const char* word : {"gross", "flach", "eine"})
        EXPECT_FALSE(written.contains(word)) << word;
    engine::Report* reopened = engine::ReportEngine::instance()->OpenReport(again);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->badValues().isEmpty());
    engine::ReportEngine::instance()->CloseReport(reopened);
}

} // namespace
