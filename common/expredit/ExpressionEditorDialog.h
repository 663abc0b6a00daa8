#pragma once
// The expression editor's window: the text (plain, script or rich text), the
// report's fields and the expression functions to insert, the buttons and a
// status line. It only shows and edits; what an apply, a check or a close
// means is decided by ExpressionEditor, which owns it.

#include "common/expredit/ExpressionCatalog.h"
#include "common/expredit/ExpressionText.h"

#include <QDialog>
#include <QStringList>

class QHBoxLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace richtext {
class RichTextBox;
}

namespace expredit {

class ExpressionEditorDialog : public QDialog {
    Q_OBJECT

public:
    enum class Mode { Plain, Script, RichText };

    explicit ExpressionEditorDialog(QWidget* parent = nullptr);

    int language() const { return m_language; }
    void setLanguage(int language);

    void setHeading(const QString& heading);
    // Shows a value in the mode its form asks for and takes it as unchanged.
    void loadValue(const QString& value);
    // The edited value; exactly the loaded one while nothing was edited, so
    // that showing a text never rewrites it.
    QString value() const;
    Mode mode() const { return m_mode; }
    bool isModified() const;
    // The current value becomes the unchanged one (after an apply).
    void markApplied();

    bool editingEnabled() const { return m_editingEnabled; }
    void setEditingEnabled(bool enabled);

    void setFields(const QStringList& fields, const QString& recordSource);
    void setPlugIns(const QStringList& names);

    void setStatus(Caption id, const QString& argument = QString());
    void clearStatus();
    // The status line as the user reads it (the label holds it as markup).
    QString statusText() const;

    // Puts before and after around the selection (or at the caret) of the
    // text; the caret lands between them when nothing was selected.
    void insertAtCaret(const QString& before, const QString& after = QString());
    void focusEditor();
    bool editorHasFocus() const;

    QPlainTextEdit* plainEditor() const { return m_plain; }
    richtext::RichTextBox* richEditor() const { return m_rich; }
    QListWidget* fieldList() const { return m_fields; }
    QTreeWidget* functionList() const { return m_functions; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* checkButton() const { return m_check; }
    QPushButton* closeButton() const { return m_close; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* headingLabel() const { return m_heading; }
    QLabel* fieldsLabel() const { return m_fieldsLabel; }

signals:
    void applyRequested();
    void checkRequested();
    // The window's close button or the title bar's: the owner decides.
    void closeRequested();
    // Escape: the user leaves the editor.
    void leaveRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void reject() override;

private:
    void buildFunctionList();
    void updateEnabling();
    void updateFieldsLabel();
    // Steps of the construction.
    void createRichTextPage();
    QWidget* createLists();
    QHBoxLayout* createButtonRow();
    void fitLabelsToFont();
    void insertField(QListWidgetItem* item);
    void insertEntry(QTreeWidgetItem* item);
    QString editorContent() const;

    int m_language = kGerman;
    Mode m_mode = Mode::Plain;
    QString m_loadedValue;
    // The editor's content right after loading: what differs from it was edited.
    QString m_loadedContent;
    LineBreaks m_breaks = LineBreaks::CrLf;
    bool m_editingEnabled = true;
    QString m_recordSource;
    QStringList m_plugIns;
    bool m_hasStatus = false;
    Caption m_statusId = Caption::StatusApplied;
    QString m_statusArgument;
    QString m_statusText;

    QLabel* m_heading;
    QStackedWidget* m_editors;
    QPlainTextEdit* m_plain;
    QWidget* m_richPage;
    richtext::RichTextBox* m_rich;
    QToolButton* m_bold;
    QToolButton* m_italic;
    QToolButton* m_underline;
    QLabel* m_fieldsLabel;
    QListWidget* m_fields;
    QLabel* m_functionsLabel;
    QTreeWidget* m_functions;
    QLabel* m_status;
    QPushButton* m_check;
    QPushButton* m_apply;
    QPushButton* m_close;
};

} // namespace expredit
