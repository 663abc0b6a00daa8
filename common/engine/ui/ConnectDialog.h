#pragma once
// The connection dialog of Report::Connect(True, ...): pick a SQLite database
// file, then a table or view of it, or type a SELECT statement.

#include "common/engine/Report.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace engine {

class ConnectDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConnectDialog(QWidget* parent = nullptr);

    void setChoice(const ConnectionChoice& choice);
    ConnectionChoice choice() const;

private:
    void browse();
    void loadTables();
    void updateButtons();

    QLineEdit* m_file;
    QRadioButton* m_useTable;
    QRadioButton* m_useSelect;
    QListWidget* m_tables;
    QPlainTextEdit* m_select;
    QPushButton* m_ok = nullptr;
};

} // namespace engine
