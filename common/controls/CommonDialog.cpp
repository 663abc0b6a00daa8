#include "common/controls/CommonDialog.h"

#include "common/vb/Colors.h"
#include "common/vb/Variant.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>

namespace {

// True when files holds a name that is there but leads round a loop of
// symbolic links, and every other name is a file that can be followed.
bool loopsAmongFiles(const QStringList& files)
{
    bool loop = false;
    for (const QString& file : files) {
        struct stat status {};
        if (::stat(QFile::encodeName(file).constData(), &status) == 0) {
            if (S_ISDIR(status.st_mode))
                return false; // the dialog goes into a folder
            continue;
        }
        if (errno != ELOOP)
            return false;
        loop = true;
    }
    return loop;
}

// The toolkit's open dialog calls a name it cannot follow missing. A loop
// of symbolic links is there, though: it is handed on, and the program's
// own check of the file names it for what it is.
class FileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override
    {
        if (acceptMode() == AcceptOpen && loopsAmongFiles(selectedFiles())) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

} // namespace

CommonDialog::CommonDialog(QWidget* owner)
    : QObject(owner), m_owner(owner)
{
}

bool CommonDialog::cancelled()
{
    if (CancelError)
        throw vb::Error(CancelErrorNumber, QStringLiteral("Cancel was selected."), QStringLiteral("CommonDialog"));
    return false;
}

bool CommonDialog::ShowColor()
{
    QColorDialog dialog(m_owner);
    dialog.setWindowTitle(DialogTitle);
    if (Flags & cdlCCRGBInit)
        dialog.setCurrentColor(vb::oleToColor(Color));
    if (dialog.exec() != QDialog::Accepted)
        return cancelled();
    Color = vb::colorToOle(dialog.selectedColor());
    return true;
}

namespace {

// The installed style of a family that is bold and upright or slanted as
// asked, the plainest of equals ("Book" before "Condensed"); "" when the
// family has none. The dialog would otherwise guess, and may guess a slanted
// style ("Oblique") for an upright font.
QString matchingStyle(const QString& family, bool bold, bool italic)
{
    QString best;
    int bestScore = 0;
    for (const QString& style : QFontDatabase::styles(family)) {
        const QFont font = QFontDatabase::font(family, style, 10);
        if (font.italic() != italic)
            continue;
        const int score = std::abs(font.weight() - (bold ? QFont::Bold : QFont::Normal)) * 100 + int(style.size());
        if (best.isEmpty() || score < bestScore) {
            best = style;
            bestScore = score;
        }
    }
    return best;
}

} // namespace

bool CommonDialog::ShowFont()
{
    QFont start(FontName);
    if (FontSize > 0)
        start.setPointSizeF(FontSize);
    start.setBold(FontBold);
    start.setItalic(FontItalic);
    // The dialog lists installed families only: it shows the one that
    // stands in for the stored name, in the style the font has.
    const QString shownFamily = QFontInfo(start).family();
    start.setFamily(shownFamily);
    start.setStyleName(matchingStyle(shownFamily, FontBold, FontItalic));
    QFontDialog dialog(start, m_owner);
    dialog.setWindowTitle(DialogTitle);
    const QFont shown = dialog.currentFont();
    if (dialog.exec() != QDialog::Accepted)
        return cancelled();
    // What the user did not change keeps its stored value: the stored family
    // is not replaced by the one standing in for it, nor the style by the
    // dialog's nearest match.
    const QFont chosen = dialog.selectedFont();
    if (QFontInfo(chosen).family() != QFontInfo(shown).family())
        FontName = QFontInfo(chosen).family();
    if (chosen.pointSizeF() != shown.pointSizeF())
        FontSize = chosen.pointSizeF();
    if (chosen.bold() != shown.bold())
        FontBold = chosen.bold();
    if (chosen.italic() != shown.italic())
        FontItalic = chosen.italic();
    return true;
}

namespace {

class QtFileDialogRunner : public CommonDialog::FileDialogRunner {
public:
    bool Run(CommonDialog& dialog, bool save) override;
};

QtFileDialogRunner& qtRunner()
{
    static QtFileDialogRunner runner;
    return runner;
}

CommonDialog::FileDialogRunner* g_runner = nullptr;

QString withoutDot(const QString& suffix)
{
    return suffix.startsWith(QLatin1Char('.')) ? suffix.mid(1) : suffix;
}

} // namespace

CommonDialog::FileDialogRunner* CommonDialog::SetFileDialogRunner(FileDialogRunner* runner)
{
    FileDialogRunner* previous = g_runner;
    g_runner = runner;
    return previous;
}

QStringList CommonDialog::NameFilters(const QString& filter)
{
    // A description that names its patterns already has them once.
    static const QRegularExpression namedPatterns(QStringLiteral(R"(\s*\([^()]*\)\s*$)"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters.append(QString(parts.at(i)).remove(namedPatterns) + QStringLiteral(" (") + patterns.trimmed() + QLatin1Char(')'));
    }
    return filters;
}

QStringList CommonDialog::ChosenFiles() const
{
    const QStringList parts = FileName.split(QChar(0));
    if (parts.size() < 2)
        return FileName.isEmpty() ? QStringList() : QStringList{FileName};
    QString folder = parts.first();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QStringList files;
    for (qsizetype i = 1; i < parts.size(); ++i)
        files.append(folder + parts.at(i));
    return files;
}

bool CommonDialog::ShowOpen()
{
    return showFile(false);
}

bool CommonDialog::ShowSave()
{
    return showFile(true);
}

bool CommonDialog::showFile(bool save)
{
    FileDialogRunner& runner = g_runner ? *g_runner : qtRunner();
    if (!runner.Run(*this, save))
        return cancelled();
    return true;
}

bool QtFileDialogRunner::Run(CommonDialog& dialog, bool save)
{
    FileDialog box(dialog.parent() ? qobject_cast<QWidget*>(dialog.parent()) : nullptr, dialog.DialogTitle);
    box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    const bool multi = !save && (dialog.Flags & CommonDialog::cdlOFNAllowMultiselect);
    if (save)
        box.setFileMode(QFileDialog::AnyFile);
    else if (multi)
        box.setFileMode(QFileDialog::ExistingFiles);
    else
        box.setFileMode((dialog.Flags & CommonDialog::cdlOFNFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (save && !(dialog.Flags & CommonDialog::cdlOFNOverwritePrompt))
        box.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = CommonDialog::NameFilters(dialog.Filter);
    if (!filters.isEmpty()) {
        box.setNameFilters(filters);
        box.selectNameFilter(filters.value(std::max(dialog.FilterIndex, 1) - 1, filters.first()));
    }
    if (!dialog.DefaultExt.isEmpty())
        box.setDefaultSuffix(withoutDot(dialog.DefaultExt));
    if (!dialog.InitDir.isEmpty())
        box.setDirectory(dialog.InitDir);
    if (!dialog.FileName.isEmpty() && !dialog.FileName.contains(QChar(0)))
        box.selectFile(dialog.FileName);
    if (box.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = box.selectedFiles();
    if (chosen.isEmpty())
        return false;
    dialog.FilterIndex = int(filters.indexOf(box.selectedNameFilter())) + 1;
    if (chosen.size() == 1) {
        dialog.FileName = chosen.first();
        return true;
    }
    // Several files: the folder, then the names, as the common dialog gives them.
    QStringList parts{box.directory().absolutePath()};
    for (const QString& path : chosen)
        parts.append(QFileInfo(path).fileName());
    dialog.FileName = parts.join(QChar(0));
    return true;
}

bool CommonDialogRecorder::Run(CommonDialog& dialog, bool save)
{
    calls.push_back({save, dialog.Filter, dialog.FilterIndex, dialog.FileName, dialog.InitDir, dialog.DefaultExt,
                     dialog.Flags, dialog.DialogTitle});
    if (answers.empty())
        return false;
    const std::optional<QString> answer = answers.front();
    answers.pop_front();
    if (!answer)
        return false;
    dialog.FileName = *answer;
    return true;
}
