/*
 * Builds and checks the export dialog. The constructor turns an ExportSettings into widgets,
 * settings() reads them back over a copy of the settings it was given, and accept() keeps the
 * dialog open until the file name, the page range and any files to be replaced are settled.
 * Browsing, the format box and the range buttons keep each other consistent: a browsed file's
 * filter or extension picks the format, a format change rewrites the extension, and updateStates
 * enables the page and resolution boxes only when they apply. The dialog's minimum width also
 * leaves room for its whole title.
 */
#include "common/engine/ui/ReportExportDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace engine {

namespace {

// The width a title bar needs for the dialog's whole title beside its
// buttons, as the style lays one out; a quarter more for window managers
// that draw titles larger than the style does. The title bar shows the
// program's name after the title.
int titleBarWidth(const QDialog& dialog)
{
    // The bar is laid out at a fixed probe width; subtracting the label's width from it leaves
    // what the buttons and frame take in the current style.
    constexpr int probe = 1000;
    const QString program = QGuiApplication::applicationDisplayName();
    const QString title = program.isEmpty() ? dialog.windowTitle() : dialog.windowTitle() + QStringLiteral(" \u2014 ") + program;
    QStyleOptionTitleBar bar;
    bar.initFrom(&dialog);
    bar.text = title;
    bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    bar.rect = QRect(0, 0, probe, dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &dialog));
    const QRect label = dialog.style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, &dialog);
    // The title is measured in the bold title-bar font of the application, not the dialog's own
    // font.
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    // For example, a label 880 wide leaves 120 for the buttons, and a title 400 wide adds 500,
    // giving 620.
    return probe - label.width() + QFontMetrics(bold).horizontalAdvance(title) * 5 / 4;
}

} // namespace

ReportExportDialog::ReportExportDialog(const ExportSettings& settings, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
{
    setWindowTitle(tr("Export report"));
    auto* form = new QFormLayout(this);

    m_file = new QLineEdit(settings.fileName, this);
    m_file->setObjectName(QStringLiteral("ExportFile"));
    auto* browseButton = new QPushButton(tr("Browse..."), this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browseButton);
    form->addRow(tr("File:"), fileRow);

    m_format = new QComboBox(this);
    m_format->addItem(tr("PDF document"), QStringLiteral("PDF"));
    m_format->addItem(tr("PNG pictures, one per page"), QStringLiteral("PNG"));
    QString format = settings.format;
    // A format that normalizeExportFormat rejects or leaves empty falls back to the file's
    // extension: "out.PNG" gives PNG, anything else PDF.
    if (!normalizeExportFormat(format) || format.isEmpty())
        format = QFileInfo(settings.fileName).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 ? QStringLiteral("PNG") : QStringLiteral("PDF");
    // findData gives -1 for a format the box does not list; max then keeps the first item, PDF.
    m_format->setCurrentIndex(std::max(0, m_format->findData(format)));
    form->addRow(tr("Format:"), m_format);

    m_range = new QButtonGroup(this);
    auto* all = new QRadioButton(
        settings.pageCount == 1 ? tr("The only page") : tr("All %1 pages").arg(settings.pageCount), this);
    auto* one = new QRadioButton(tr("Page"), this);
    auto* from = new QRadioButton(tr("From page to the last"), this);
    m_range->addButton(all, ExportSettings::AllPages);
    m_range->addButton(one, ExportSettings::OnePage);
    m_range->addButton(from, ExportSettings::FromPage);
    // A stored range outside the button ids is clamped to the nearest end of them.
    const int range = std::clamp(settings.range, int(ExportSettings::AllPages), int(ExportSettings::FromPage));
    m_range->button(range)->setChecked(true);
    m_page = new QSpinBox(this);
    // The upper bound is at least 1, so a report without pages still gets a valid range.
    m_page->setRange(1, std::max(1, settings.pageCount));
    // Without a stored page, "From page" starts at page 1 and the other ranges at the page the
    // preview shows.
    const int firstChoice = range == ExportSettings::FromPage ? 1 : settings.previewPage;
    m_page->setValue(settings.page > 0 ? settings.page : firstChoice);
    auto* pages = new QVBoxLayout;
    pages->addWidget(all);
    pages->addWidget(one);
    pages->addWidget(from);
    pages->addWidget(m_page);
    form->addRow(tr("Pages:"), pages);

    m_resolution = new QSpinBox(this);
    m_resolution->setRange(MinExportResolution, MaxExportResolution);
    m_resolution->setSuffix(tr(" dpi"));
    m_resolution->setValue(std::clamp(settings.resolution, MinExportResolution, MaxExportResolution));
    form->addRow(tr("Resolution:"), m_resolution);

    m_openAfter = new QCheckBox(tr("Open the file after the export"), this);
    m_openAfter->setChecked(settings.openAfter);
    form->addRow(m_openAfter);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &ReportExportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ReportExportDialog::reject);
    connect(browseButton, &QPushButton::clicked, this, &ReportExportDialog::browse);
    connect(m_format, &QComboBox::currentIndexChanged, this, &ReportExportDialog::formatChanged);
    connect(m_range, &QButtonGroup::idClicked, this, &ReportExportDialog::updateStates);
    updateStates();
    // The dialog is at least as wide as both its layout and its title need.
    setMinimumWidth(std::max(minimumSizeHint().width(), titleBarWidth(*this)));
}

ExportSettings ReportExportDialog::settings() const
{
    // Starting from the copy keeps the fields the dialog does not show, such as overwrite.
    ExportSettings chosen = m_settings;
    chosen.fileName = m_file->text().trimmed();
    chosen.format = m_format->currentData().toString();
    chosen.range = m_range->checkedId();
    // All pages stores page 0, whatever the spin box shows.
    chosen.page = chosen.range == ExportSettings::AllPages ? 0 : m_page->value();
    chosen.resolution = m_resolution->value();
    chosen.openAfter = m_openAfter->isChecked();
    return chosen;
}

void ReportExportDialog::accept()
{
    const ExportSettings chosen = settings();
    if (chosen.fileName.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), tr("Please enter the name of the file to write."));
        return;
    }
    int from = 0;
    int to = 0;
    QString error;
    // resolveExportPages checks the chosen pages and fills `from` and `to`, which exportTargets
    // then needs to name the files.
    if (!resolveExportPages(chosen, from, to, error)) {
        QMessageBox::warning(this, windowTitle(), error);
        return;
    }
    QStringList existing;
    // Each target file that exists already is collected in native form; one export can name
    // several files.
    for (const QString& target : exportTargets(chosen, from, to)) {
        if (QFileInfo::exists(target))
            existing << QDir::toNativeSeparators(target);
    }
    if (!existing.isEmpty()) {
        // At most five names are listed, then "..." for the rest: seven files give five names and
        // a sixth line "...".
        const QString list = existing.mid(0, 5).join(QLatin1Char('\n')) + (existing.size() > 5 ? QStringLiteral("\n...") : QString());
        const bool one = existing.size() == 1;
        // Without overwrite, existing files only bring a warning and the dialog stays open.
        if (!chosen.overwrite) {
            QMessageBox::warning(this, windowTitle(),
                                 (one ? tr("This file exists already and is not replaced:\n%1")
                                      : tr("These files exist already and are not replaced:\n%1"))
                                     .arg(list));
            return;
        }
        // With overwrite the user still confirms; any answer but Yes keeps the dialog open.
        if (QMessageBox::question(this, windowTitle(), (one ? tr("Replace this file?\n%1") : tr("Replace these files?\n%1")).arg(list))
            != QMessageBox::Yes)
            return;
    }
    QDialog::accept();
}

void ReportExportDialog::browse()
{
    // The current format picks the filter the file dialog starts with; `filter` comes back holding
    // the one the user chose.
    const bool png = m_format->currentData().toString() == QLatin1String("PNG");
    const QString pdfFilter = tr("PDF document (*.pdf)");
    const QString pngFilter = tr("PNG pictures (*.png)");
    QString filter = png ? pngFilter : pdfFilter;
    // Replacing is confirmed once, when the dialog is confirmed.
    const QString name = QFileDialog::getSaveFileName(this, windowTitle(), m_file->text(), pdfFilter + QStringLiteral(";;") + pngFilter,
                                                      &filter, QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty())
        return;
    m_file->setText(name);
    // Either the PNG filter or a .png name chooses PNG; when that changes the index, formatChanged
    // follows and fixes the extension.
    const bool pngChosen = filter == pngFilter || QFileInfo(name).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
    m_format->setCurrentIndex(m_format->findData(pngChosen ? QStringLiteral("PNG") : QStringLiteral("PDF")));
}

void ReportExportDialog::formatChanged()
{
    // The file's extension follows the format.
    const QString suffix = m_format->currentData().toString().toLower();
    const QString name = m_file->text().trimmed();
    if (!name.isEmpty()) {
        const QFileInfo info(name);
        const QString old = info.suffix().toLower();
        // An old pdf or png extension is swapped in place: "a.PDF" becomes "a.png".
        if (old == QLatin1String("pdf") || old == QLatin1String("png"))
            m_file->setText(name.left(name.size() - old.size()) + suffix);
        else if (old != suffix)
            m_file->setText(name + QLatin1Char('.') + suffix);
    }
    updateStates();
}

void ReportExportDialog::updateStates()
{
    // The page number matters only for one page or a starting page, the resolution only for PNG
    // pictures.
    m_page->setEnabled(m_range->checkedId() != ExportSettings::AllPages);
    m_resolution->setEnabled(m_format->currentData().toString() == QLatin1String("PNG"));
}

} // namespace engine
