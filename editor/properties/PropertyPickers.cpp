// The pickers behind the grid's "..." button: open dialogs for pictures,
// objects and files, and the engine's connection dialog.

#include "editor/properties/PropertyVariant.h"
#include "editor/document/ReportDocument.h"
#include "editor/properties/TablProperties.h"

#include "editor/foundation/UiTexts.h"

#include "common/engine/Report.h"
#include "common/engine/ReportPicture.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityFiles.h"
#include "common/utility/UtilityText.h"
#include "common/vb/ResumeNext.h"

#include <QDir>

namespace {

// The open dialog as every picker sets it up: an existing file, starting in
// the folder of the current value, or in the current directory without one.
// Any failure, the user's cancel included, answers cancelResult.
QString PickExistingFile(const QString& title, const QString& filter, const QString& currentValue,
                         const QString& cancelResult, const engine::Report* report = nullptr)
{
    try {
        // A file the report names relative to its folder is shown where the
        // report finds it.
        const QString shown = report && !currentValue.trimmed().isEmpty() ? report->ResolvePath(currentValue) : currentValue;
        QString folder;
        if (!shown.isEmpty()) {
            UtilityGlobal::PathParts parts;
            UtilityGlobal::SplitPath(shown, parts);
            folder = parts.Folder;
        }
        // SplitPath gives no folder for a bare file name: that file is
        // looked for in the current directory too.
        if (folder.isEmpty())
            folder = QDir::currentPath();
        QString fileName = shown;
        // Open mode with a file that must exist: read-only box, path and file
        // checks of the platform's open dialog.
        if (!UtilityGlobal::FileDialog(filter, title, fileName, 0, nullptr, folder, true))
            return cancelResult;
        return fileName;
    } catch (const std::exception&) {
        vb::ResumeNext(QStringLiteral("Properties.PickExistingFile")).handleCaught();
        return cancelResult;
    }
}

// A picker's filter text with the engine's picture patterns put in: the
// descriptions are the language's, the patterns one list for every picker.
QString PictureFilter(const char* textId)
{
    const QString patterns = engine::pictureFilePatterns();
    return UtilityGlobal::FormatText(foundation::ResText(QString::fromLatin1(textId)), QStringList{patterns, patterns});
}

} // namespace

const engine::Report* TablProperties::linkingReport() const
{
    const ReportDocument* document = activeDocument();
    return document ? document->Report() : nullptr;
}

QString TablProperties::PickImageFile(const QString& currentValue)
{
    return PickExistingFile(foundation::ResText(QStringLiteral("idTitleOpenImage")),
                            PictureFilter("idFilterOpenImage"), currentValue, QString(), linkingReport());
}

QString TablProperties::PickObjectFile(const QString& currentValue)
{
    return PickExistingFile(foundation::ResText(QStringLiteral("idTitleOpenObject")),
                            PictureFilter("idFilterOpenObject"), currentValue, QString(), linkingReport());
}

QString TablProperties::PickFile(const TablProperty& property)
{
    const QString current = PropertyValueText(property.Value());
    const QString filter = property.FileDesc + QStringLiteral(" (") + property.FileFilter + QStringLiteral(")|")
        + property.FileFilter;
    // A sub-report is a file the report links to; other files are named
    // as they are.
    const bool linked = property.Name.compare(QLatin1String("SOURCEOBJECT"), Qt::CaseInsensitive) == 0;
    return PickExistingFile(property.Caption, filter, current, current, linked ? linkingReport() : nullptr);
}

std::optional<engine::ConnectionChoice> TablProperties::EditConnection(const TablProperty& /*property*/)
{
    try {
        ReportDocument* document = activeDocument();
        engine::Report* report = document ? document->Report() : nullptr;
        if (!report)
            return std::nullopt;
        return report->ChooseConnection();
    } catch (const std::exception&) {
        vb::ResumeNext(QStringLiteral("Properties.EditConnection")).handleCaught();
        return std::nullopt;
    }
}
