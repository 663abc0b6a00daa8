// Pictures of the converter window after a run over the fixture database,
// in both languages, for review.
//   QT_QPA_PLATFORM=offscreen converter_pictures <output folder>
// Exits with 1 when a picture could not be written.

#include "common/testsupport/PrivateSettings.h"
#include "converter/tests/RunTestSupport.h"

#include "common/controls/zcXPButton.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityResources.h"
#include "converter/Globals.h"
#include "converter/frmMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

// The language is stored as a 16-bit value under the product version key of the current user, then
// converter::ForgetLanguage is called.
void setLanguage(int language)
{
    UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, UtilityGlobal::ProductVersionKey(),
                                      QStringLiteral("Language"), qint16(language));
    converter::ForgetLanguage();
}

} // namespace

int main(int argc, char** argv)
{
    const testsupport::PrivateSettings settings;
    QApplication app(argc, argv);
    // The first argument names the output folder, else the current one; mkpath creates it when
    // missing, and the run ends with 1 if that fails or no temporary folder could be made.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    QTemporaryDir target;
    if (!out.mkpath(QStringLiteral(".")) || !target.isValid())
        return 1;
    // The run's messages are recorded, not shown.
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped{&dialogs};
    runtest::installTlAccess();

    bool written = true;
    // One pass for each of the language values 1 and 2, giving converter-1.png and
    // converter-2.png.
    for (int language : {1, 2}) {
        setLanguage(language);
        // A new window in each pass, built after that pass's language was written.
        converter::frmMain w;
        w.txtField(0)->setText(runtest::sourceDatabase());
        w.txtField(2)->setText(QStringLiteral("Admin"));
        w.txtField(3)->setText(QStringLiteral("geheim"));
        w.txtField(4)->setText(target.path());
        w.cmdBrowse(5)->click();
        w.show();
        // Only reports whose text is "Preise" or "Umsatz" are checked; the others keep their
        // state.
        for (int i = 0; i < w.lboReports()->count(); ++i) {
            QListWidgetItem* report = w.lboReports()->item(i);
            if (report->text() == QLatin1String("Preise") || report->text() == QLatin1String("Umsatz"))
                report->setCheckState(Qt::Checked);
        }
        w.cmdOK()->click();
        // Set after the run, so the picture shows this text in field 4 rather than the temporary
        // folder's path.
        w.txtField(4)->setText(QStringLiteral("/nowhere"));
        // Pending events are handled before the window is grabbed.
        QCoreApplication::processEvents();
        // The save comes before && written, so each language's picture is still written after an
        // earlier failure, and one failure keeps the result at false.
        written = w.grab().save(out.filePath(QStringLiteral("converter-%1.png").arg(language))) && written;
    }
    return written ? 0 : 1;
}
