// Pictures of the search dialog at a find, with the control marked on the
// design surface, for review.
//   QT_QPA_PLATFORM=offscreen search_pictures <output folder>
// Exits with 1 when a picture could not be written.

#include "common/testsupport/PrivateSettings.h"
#include "editor/designer/tests/SearchFixture.h"

#include "common/engine/ui/ReportUi.h"
#include "common/utility/GuardedApplication.h"

#include <QDir>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    const testsupport::PrivateSettings settings;
    GuardedApplication app(argc, argv);
    engine::ReportUi::install();
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    if (!out.mkpath(QStringLiteral(".")))
        return 1;

    bool written = true;
    const auto save = [&](QWidget* widget, const char* name) {
        written = widget->grab().save(out.filePath(QLatin1String(name))) && written;
    };
    {
        Search s;
        s.load();
        s.script = {[&](frmSearchReplace& d) {
            save(s.editor, "search-highlight.png");
            save(&d, "search-dialog.png");
            d.cmdNewSearch()->click();
        }};
        s.run("nan", "NAN");
        save(s.dialog.get(), "search-start.png");
    }
    return written ? 0 : 1;
}
