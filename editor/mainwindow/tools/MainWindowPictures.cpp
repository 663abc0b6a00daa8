// Pictures of the main window and its menus for review: the sample report
// open, the properties page with a control selected, and each main menu,
// grabbed offscreen with the program's wiring and settings of its own.
//   QT_QPA_PLATFORM=offscreen mainwindow_pictures <output folder>
// Exits with 1 when the sample did not open or a picture was not written.

#include "common/testsupport/PrivateSettings.h"
#include "common/controls/cZCMenuBar.h"
#include "editor/app/EditorProgram.h"
#include "common/utility/GuardedApplication.h"
#include "common/utility/UtilityRegistry.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/foundation/UiTexts.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "editor/properties/TablProperties.h"
#include "editor/session/EditorSession.h"
#include "editor/shell/Application.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

int main(int argc, char** argv)
{
    const testsupport::PrivateSettings settings;
    GuardedApplication qtApp(argc, argv);
    EditorProgram::Install();
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make the folder %s\n", qPrintable(out.path()));
        return 1;
    }
    bool written = true;
    const auto save = [&](const QPixmap& picture, const QString& name) {
        if (!picture.save(out.filePath(name))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(name)));
            written = false;
        }
    };

    UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, foundation::ProductRegistryKey(false),
                                      QStringLiteral("Language"), qint16(1));
    // No update check reaches out while the pictures are taken.
    UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, foundation::ProductRegistryKey(true),
                                      QStringLiteral("AutoUpdate"), qint16(0));
    Application app;
    shell::LoadDocuments();
    QTemporaryDir reports;
    for (const char* name : {"sample.tlp", "sample.sqlite", "sample_customers.tlp"})
        QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/") + QLatin1String(name), reports.filePath(QLatin1String(name)));

    frmMainFrame main;
    main.setAttribute(Qt::WA_DeleteOnClose, false);
    main.InitMainWindow();
    main.resize(1280, 860);
    main.show();
    (void)QTest::qWaitForWindowExposed(&main);
    QString fileName = reports.filePath(QStringLiteral("sample.tlp"));
    if (!app.OpenReport(fileName, false, false)) {
        std::fprintf(stderr, "the sample report did not open\n");
        return 1;
    }
    QTest::qWait(300);
    save(main.grab(), QStringLiteral("main.png"));

    // The properties page with one control selected.
    frmReportEditor* editor = main.ReportHost()->ReportWindows().value(0);
    if (!editor) {
        std::fprintf(stderr, "no report window\n");
        return 1;
    }
    editor->Tools().Selection().SelectControls(false, 2);
    main.Session().SetBatchOpening(false);
    bool add = false, force = true, replace = true;
    main.SetPanelPages(2, add, force, replace);
    QApplication::processEvents();
    QTest::qWait(200);
    save(main.grab(), QStringLiteral("properties.png"));

    for (const char* menu : {"FILE", "EDIT", "VIEW", "HELP"}) {
        QMenu* popup = main.mnuMain()->Item(QString::fromLatin1(menu)).Menu();
        popup->popup(main.mapToGlobal(QPoint(10, 30)));
        QTest::qWait(50);
        save(popup->grab(), QStringLiteral("menu_%1.png").arg(QLatin1String(menu)));
        popup->hide();
    }
    editor->Document().SetChanged(false);
    main.QueryUnload();
    return written ? 0 : 1;
}
