/*
 * Shows real Qt dialogs behind the provider interface, each modal and placed over the active
 * window unless the request names an owner. Integer flags become QMessageBox icons and buttons.
 * Pipe-separated filter strings become Qt name filters. Each paragraph of a message gets a
 * direction mark. Only the progress window outlives a call: it is kept in m_progress, built by the
 * first showProgress, updated by later ones, and closed by closeProgress or the destructor.
 */
#include "common/utility/UtilityDialogs.h"

#include "common/utility/UtilityFiles.h"
#include "common/vb/GermanTexts.h"
#include "common/vb/Units.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace UtilityGlobal {
namespace {

const vb::GermanText dialogTexts[] = {
    {"Copy", "Kopieren"},
    {"Error %1 (%2)", "Fehler %1 (%2)"},
};

// The dialogs' own texts in the language the program installed.
QString tr(const char* text)
{
    // The table goes to vb::addGermanTexts on every call, before the lookup under this class's
    // context name.
    vb::addGermanTexts(dialogTexts);
    return QCoreApplication::translate("UtilityGlobal::QtDialogProvider", text);
}

QMessageBox::Icon iconOf(int value)
{
    // The bits under 0x70 pick the icon; any other value gives none.
    switch (value & 0x70) {
    case mbCritical: return QMessageBox::Critical;
    case mbQuestion: return QMessageBox::Question;
    case mbExclamation: return QMessageBox::Warning;
    case mbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

struct ButtonSet {
    std::vector<std::pair<QMessageBox::StandardButton, int>> buttons; // in order, with the answer
    // Returned when the clicked button is none of the set, as when the box is closed without one:
    // Cancel where the set has it, otherwise Abort, No or OK.
    int escapeAnswer;
};

ButtonSet buttonSet(int buttons)
{
    switch (buttons & 0xF) {
    case mbOKCancel: return {{{QMessageBox::Ok, idOK}, {QMessageBox::Cancel, idCancel}}, idCancel};
    case mbAbortRetryIgnore:
        return {{{QMessageBox::Abort, idAbort}, {QMessageBox::Retry, idRetry}, {QMessageBox::Ignore, idIgnore}}, idAbort};
    case mbYesNoCancel:
        return {{{QMessageBox::Yes, idYes}, {QMessageBox::No, idNo}, {QMessageBox::Cancel, idCancel}}, idCancel};
    case mbYesNo: return {{{QMessageBox::Yes, idYes}, {QMessageBox::No, idNo}}, idNo};
    case mbRetryCancel: return {{{QMessageBox::Retry, idRetry}, {QMessageBox::Cancel, idCancel}}, idCancel};
    default: return {{{QMessageBox::Ok, idOK}}, idOK};
    }
}

// "RTF-Datei|*.rtf|Alle|*.*" -> "RTF-Datei (*.rtf);;Alle (*)". A
// description that names its patterns already ("Bilder (*.png;*.jpg)") has
// them once, in the form the dialog reads.
QString qtFilter(const QString& filter)
{
    static const QRegularExpression namedPatterns(QStringLiteral(R"(\s*\([^()]*\)\s*$)"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Description and patterns come in pairs; a trailing description without patterns is dropped,
    // and an empty filter gives an empty string. "Bilder (*.png;*.jpg)|*.png;*.jpg" becomes
    // "Bilder (*.png *.jpg)". ";" is replaced before "*.*", so "*.*;*.txt" becomes "* *.txt".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' ')).replace(QStringLiteral("*.*"), QStringLiteral("*"));
        QString description = parts[i];
        description.remove(namedPatterns);
        entries.append(QStringLiteral("%1 (%2)").arg(description, patterns.simplified()));
    }
    return entries.join(QStringLiteral(";;"));
}

// The progress text may carry RTF control words; the window shows plain text.
QString plainFromRichText(const QString& text)
{
    // Removes a backslash with letters, an optional minus and digits and one following space, or a
    // brace: "{\b Fortschritt\b0 }" becomes "Fortschritt".
    static const QRegularExpression controlWord(QStringLiteral(R"(\\[a-zA-Z]+-?\d* ?|[{}])"));
    QString plain = text;
    return plain.remove(controlWord).trimmed();
}

// Every paragraph opens with the mark of the interface's direction: the box
// lays out its lines as the interface reads, whatever a quoted argument
// (typed right-to-left text, isolate or not) holds, as the box's text
// layout takes a paragraph's direction from its first strong character.
QString inInterfaceDirection(const QString& text)
{
    // U+200F is the right-to-left mark, U+200E the left-to-right mark.
    const QChar mark = QGuiApplication::layoutDirection() == Qt::RightToLeft ? QChar(0x200F) : QChar(0x200E);
    QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (QString& paragraph : paragraphs)
        paragraph.prepend(mark);
    return paragraphs.join(QLatin1Char('\n'));
}

} // namespace

struct QtDialogProvider::Progress {
    // The QPointer turns null once the dialog is deleted, which WA_DeleteOnClose does after
    // closing; label and bar are its children and valid only while it lives.
    QPointer<QDialog> dialog;
    QLabel* label = nullptr;
    QProgressBar* bar = nullptr;
};

QtDialogProvider::QtDialogProvider() : m_progress(std::make_unique<Progress>()) {}

QtDialogProvider::~QtDialogProvider()
{
    // Only a dialog still alive is deleted, so one already closed and deleted is not deleted
    // twice.
    if (m_progress->dialog)
        delete m_progress->dialog.data();
}

void QtDialogProvider::showMessage(const MessageRequest& request)
{
    // Escaped because the box shows rich text; the string is wrapped in <b> just below, replacing
    // the text the constructor got.
    const QString heading = inInterfaceDirection(request.heading).toHtmlEscaped();
    QMessageBox box(iconOf(request.icon), request.title, heading, QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::RichText);
    box.setText(QStringLiteral("<b>%1</b>").arg(heading));
    box.setInformativeText(
        inInterfaceDirection(request.text).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    // Style bit 1 makes the text selectable with the mouse; bit 4, below, adds the Copy button.
    if (request.style & 1)
        box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (request.widthCm > 0) {
        // Only the text column takes the width (the icon keeps its own), and
        // never more than the screen leaves, so the box shows all its text.
        int width = vb::twipsToPixels(vb::centimetresToTwips(request.widthCm));
        if (const QScreen* screen = box.screen())
            width = std::min(width, screen->availableGeometry().width() * 2 / 3);
        box.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label, QLabel#qt_msgbox_informativelabel "
                                         "{ min-width: %1px; }")
                              .arg(width));
    }
    // The copied text is the request's raw heading and text, without direction marks or markup.
    QPushButton* copy = (request.style & 4) ? box.addButton(tr("Copy"), QMessageBox::ActionRole) : nullptr;
    if (request.beep)
        QApplication::beep();
    // The copy button keeps the window open until the user closes it.
    while (box.exec(), copy && box.clickedButton() == copy)
        QApplication::clipboard()->setText(request.heading + QLatin1Char('\n') + request.text);
}

int QtDialogProvider::messageBox(const QString& prompt, int buttons, const QString& title)
{
    QMessageBox box(iconOf(buttons), title, inInterfaceDirection(prompt), QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Prompts carry names and typed text: never read as markup.
    box.setTextFormat(Qt::PlainText);
    const ButtonSet set = buttonSet(buttons);
    // mbDefaultButton3 is tested first; an index past the set's buttons, such as Button3 on an OK
    // box, sets no default button.
    const size_t defaultIndex = (buttons & mbDefaultButton3) ? 2 : (buttons & mbDefaultButton2) ? 1 : 0;
    for (size_t i = 0; i < set.buttons.size(); ++i) {
        QPushButton* button = box.addButton(set.buttons[i].first);
        if (i == defaultIndex)
            box.setDefaultButton(button);
    }
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& [button, answer] : set.buttons) {
        if (button == clicked)
            return answer;
    }
    return set.escapeAnswer;
}

bool QtDialogProvider::askYesNo(const QString& prompt, const QString& title, bool defaultYes)
{
    // Any result other than Yes returns false.
    return QMessageBox::question(QApplication::activeWindow(), title, inInterfaceDirection(prompt),
                                 QMessageBox::Yes | QMessageBox::No,
                                 defaultYes ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
}

bool QtDialogProvider::inputText(const QString& prompt, const QString& title, QString& value)
{
    bool ok = false;
    const QString entered =
        QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, value, &ok);
    // On Cancel, value keeps what the caller passed in.
    if (ok)
        value = entered;
    return ok;
}

bool QtDialogProvider::editText(const QString& title, QString& text, QWidget* owner)
{
    QDialog dialog(owner);
    dialog.setWindowTitle(title);
    // The layout, editor and buttons are children of the stack dialog and are destroyed with it on
    // return.
    auto* layout = new QVBoxLayout(&dialog);
    auto* editor = new QPlainTextEdit(text, &dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(editor);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // 7200 × 4800 twips, 5 × 3⅓ inches, in pixels.
    dialog.resize(vb::twipsToPixels(QSize(7200, 4800)));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = editor->toPlainText();
    return true;
}

bool QtDialogProvider::fileDialog(FileDialogRequest& request)
{
    // With no folder, the file name alone is the start. A bare name is joined to the folder, so
    // "/tmp" and "a.rtf" go through CombinePath. A name holding '/' is ignored when a folder is
    // given.
    QString start = request.folder;
    if (start.isEmpty())
        start = request.fileName;
    else if (!request.fileName.isEmpty() && !request.fileName.contains(QLatin1Char('/')))
        start = CombinePath(start, request.fileName);
    QFileDialog dialog(request.owner, request.title, start, qtFilter(request.filter));
    // Mode 2 saves and accepts any name; any other mode opens, and flag then demands an existing
    // file.
    if (request.mode == 2) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.flag ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    const QStringList filters = dialog.nameFilters();
    // filterIndex counts from 1; 0 or an index past the filters selects nothing.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(request.filterIndex - 1));
    dialog.setDefaultSuffix(request.defaultSuffix);
    // On Cancel, request.fileName is left as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    request.fileName = dialog.selectedFiles().constFirst();
    return true;
}

QString QtDialogProvider::browseForFolder(const QString& start, const QString& prompt)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), prompt, start);
}

void QtDialogProvider::showProgress(const ProgressRequest& request)
{
    Progress& p = *m_progress;
    // Built only on the first call after a close; later calls reuse the window, so its size comes
    // from that first request.
    if (!p.dialog) {
        p.dialog = new QDialog(request.owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        p.dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(p.dialog);
        p.label = new QLabel(p.dialog);
        p.label->setWordWrap(true);
        p.bar = new QProgressBar(p.dialog);
        layout->addWidget(p.label);
        layout->addWidget(p.bar);
        p.dialog->resize(vb::twipsToPixels(QSize(request.widthTwips, request.heightTwips)));
    }
    p.dialog->setWindowTitle(request.caption);
    p.label->setText(plainFromRichText(request.text));
    // The maximum is raised to at least the minimum, and the position is bounded to that range:
    // minimum 0, maximum -5 and position 7 show range 0..0 at 0.
    p.bar->setRange(request.minimum, qMax(request.minimum, request.maximum));
    p.bar->setValue(qBound(request.minimum, request.position, qMax(request.minimum, request.maximum)));
    if (!p.dialog->isVisible())
        p.dialog->show();
    // Lets the window paint while the caller keeps working, without taking the user's clicks or
    // keys meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtDialogProvider::closeProgress()
{
    // With WA_DeleteOnClose the window is deleted after closing; clearing the pointer at once
    // makes the next showProgress build a new one even before that deletion.
    if (m_progress->dialog)
        m_progress->dialog->close();
    m_progress->dialog = nullptr;
}

void QtDialogProvider::showError(int number, const QString& description, const QString& source)
{
    QMessageBox box(QMessageBox::Critical, source, inInterfaceDirection(description), QMessageBox::Ok,
                    QApplication::activeWindow());
    // source is the window title and is repeated with the number in the informative line.
    box.setInformativeText(tr("Error %1 (%2)").arg(number).arg(source));
    box.exec();
}

std::span<const vb::GermanText> QtDialogProvider::germanTexts()
{
    // The same table that tr() hands to vb::addGermanTexts.
    return dialogTexts;
}

} // namespace UtilityGlobal
