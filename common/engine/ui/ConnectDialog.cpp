/*
 * Lets the user pick a SQLite database file and then either a table or view from a list, or a
 * typed SELECT statement, returning the result as a ConnectionChoice. Browsing for a file, or
 * finishing an edit of its path, reloads the list of record sources through ReportData. Every
 * change to the mode, the list selection or the SELECT text reruns updateButtons. That call
 * enables only the input of the chosen mode, and enables OK only when choice() has both a path and
 * a source. setChoice sets the path and loads the list before trying to select a table, since the
 * table can only be found once the list is filled.
 */
#include "common/engine/ui/ConnectDialog.h"

#include "common/engine/ReportData.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace engine {

// The widgets are children of the dialog, so Qt deletes them with it.
ConnectDialog::ConnectDialog(QWidget* parent)
    : QDialog(parent)
    , m_file(new QLineEdit(this))
    , m_useTable(new QRadioButton(tr("&Table or view:"), this))
    , m_useSelect(new QRadioButton(tr("&SELECT statement:"), this))
    , m_tables(new QListWidget(this))
    , m_select(new QPlainTextEdit(this))
{
    setWindowTitle(tr("Data connection"));
    auto* browse = new QPushButton(tr("&Browse..."), this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);

    auto* layout = new QVBoxLayout(this);
    auto* fileLabel = new QLabel(tr("SQLite &database file:"), this);
    // Without a buddy the label shows its "&" instead of the shortcut.
    fileLabel->setBuddy(m_file);
    layout->addWidget(fileLabel);
    layout->addLayout(fileRow);
    layout->addWidget(m_useTable);
    layout->addWidget(m_tables, 1);
    layout->addWidget(m_useSelect);
    layout->addWidget(m_select, 1);
    layout->addWidget(buttons);
    // Both radio buttons share this parent and are auto-exclusive, so checking one unchecks the
    // other; table mode is the default.
    m_useTable->setChecked(true);
    // The title bar shows the title and the program's name; the dialog is
    // wide enough for both, so neither is cut.
    const QString shownTitle = QGuiApplication::applicationDisplayName().isEmpty()
                                   ? windowTitle()
                                   : windowTitle() + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
    // The width is the larger of the layout's own minimum and the shown title's width plus a fixed
    // 160.
    setMinimumWidth(std::max(minimumSizeHint().width(), fontMetrics().horizontalAdvance(shownTitle) + 160));

    connect(browse, &QPushButton::clicked, this, &ConnectDialog::browse);
    // editingFinished fires on Return or loss of focus, so a typed path loads its tables without
    // using Browse.
    connect(m_file, &QLineEdit::editingFinished, this, &ConnectDialog::loadTables);
    // Watching one button is enough, since toggling either radio button toggles this one too.
    connect(m_useTable, &QRadioButton::toggled, this, &ConnectDialog::updateButtons);
    connect(m_tables, &QListWidget::currentRowChanged, this, &ConnectDialog::updateButtons);
    connect(m_select, &QPlainTextEdit::textChanged, this, &ConnectDialog::updateButtons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateButtons();
}

void ConnectDialog::setChoice(const ConnectionChoice& choice)
{
    m_file->setText(choice.databasePath);
    loadTables();
    // If a table name is not in the list, nothing is selected and OK stays disabled until the user
    // picks one.
    if (ReportData::isSelectStatement(choice.recordSource)) {
        m_useSelect->setChecked(true);
        m_select->setPlainText(choice.recordSource);
    } else {
        // MatchFixedString compares the whole text without regard to case.
        const QList<QListWidgetItem*> found = m_tables->findItems(choice.recordSource, Qt::MatchFixedString);
        if (!found.isEmpty())
            m_tables->setCurrentItem(found.first());
    }
    updateButtons();
}

ConnectionChoice ConnectDialog::choice() const
{
    ConnectionChoice c;
    c.databasePath = m_file->text().trimmed();
    if (m_useSelect->isChecked())
        c.recordSource = m_select->toPlainText().trimmed();
    else if (m_tables->currentItem())
        c.recordSource = m_tables->currentItem()->text();
    return c;
}

void ConnectDialog::browse()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Database"), m_file->text(),
                                                      tr("SQLite databases (*.sqlite *.sqlite3 *.db);;All files (*)"));
    // A cancelled file dialog returns an empty path, which leaves the field and list as they were.
    if (path.isEmpty())
        return;
    m_file->setText(path);
    loadTables();
}

void ConnectDialog::loadTables()
{
    // Clearing first drops the previous file's entries. On failure the error is shown as an item
    // with no flags, so it cannot be selected as a source. An empty path shows no error at all.
    m_tables->clear();
    ReportData data;
    QString error;
    if (data.open(m_file->text().trimmed(), error))
        m_tables->addItems(data.recordSources());
    else if (!m_file->text().trimmed().isEmpty()) {
        auto* message = new QListWidgetItem(error, m_tables);
        message->setFlags(Qt::NoItemFlags);
    }
    updateButtons();
}

void ConnectDialog::updateButtons()
{
    // Only the input of the checked mode accepts edits.
    m_tables->setEnabled(m_useTable->isChecked());
    m_select->setEnabled(m_useSelect->isChecked());
    if (m_ok)
        m_ok->setEnabled(!choice().databasePath.isEmpty() && !choice().recordSource.isEmpty());
}

} // namespace engine
