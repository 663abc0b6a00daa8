#pragma once
// The expression editor the designer keeps beside its property grid: a
// non-modal tool window, owned by the main window and staying above it, in
// which the user writes an expression, a script or a rich text for one
// property, has it checked and applies it.
//
// The editor never evaluates or runs what it edits. Checking is the owner's
// business (CheckExpression), and so is writing an applied text back
// (Apply). A script (a text starting with "// Javascript") is only text here.
//
// Properties by name (GetProperty / SetProperty, names in any case):
//   "Text"          the full text: heading and value as Apply would carry it
//   "Expression"    the value alone, as the text area shows it
//   "Heading"       "<name> (<caption>)" of the property being edited, or ""
//   "Language"      1 German, 2 English; other numbers are refused
//   "Visible"       whether the window shows; False hides it, True shows it
//   "Enabled"       whether the text, the lists, Apply and Check can be used
//   "Focus"         True activates the window and puts the caret in the text
//   "Report"        the report object the editor was opened for (QObject*)
//   "RecordSource"  the report's record source, named above the field list
//   "PlugIns"       the report's plug-in list, "|", ";" or "," separated
//   "Fields"        the field names of the list: QStringList or "|"-joined
// Read only: "RichText", "Script", "Modified", "Status" (the status line),
// "Caption" (the window title), "Owner" (the owning window).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QWidget;

namespace expredit {
class ExpressionEditorDialog;
}

class ExpressionEditor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)

public:
    explicit ExpressionEditor(QObject* parent = nullptr);
    ~ExpressionEditor() override;

    // Shows the editor for a report, owned by Owner, starting with
    // Expression. Reserved has no meaning here and is ignored. A different
    // report empties the field list until "Fields" is set for it.
    Q_INVOKABLE void Open(QObject* Report, const QString& RecordSource, const QString& Expression,
                          const QString& Reserved = QString(), QWidget* Owner = nullptr,
                          const QString& PlugIns = QString());
    // Replaces the text; a leading "<name> (<caption>)|=" becomes the heading.
    Q_INVOKABLE void SetText(const QString& Text);
    Q_INVOKABLE QString GetText() const;
    // Replaces the heading only: the text being edited stays as it is.
    Q_INVOKABLE void SetHeading(const QString& Heading);

    Q_INVOKABLE bool Enabled() const { return m_enabled; }
    Q_INVOKABLE void SetEnabled(bool enabled);

    Q_INVOKABLE QVariant GetProperty(const QString& Name) const;
    // False for an unknown name or a value the property cannot take.
    Q_INVOKABLE bool SetProperty(const QString& Name, const QVariant& Value);

    // Hides the window and nothing else: the owner hides it on its own close
    // request and expects its own state to stay as it is, so no Closed.
    Q_INVOKABLE void Hide();
    // Called by the owner's Apply handler when it does not take the text:
    // the window tells message (as a check of the text would) instead of
    // "applied".
    Q_INVOKABLE void RefuseApply(const QString& message);

    // The window, created on first use; its parts are reachable for tests.
    expredit::ExpressionEditorDialog* dialog();

signals:
    // The user applies: the full text (see joinForApply), the owner writes it.
    void Apply(const QString& vExpression);
    // The user asks for a check of the value. The owner sets ResultOK and
    // leaves ErrorMessage empty, or puts the value the expression gives
    // into it when valid, or the error text when not.
    void CheckExpression(const QString& vExpression, bool& ResultOK, QString& ErrorMessage);
    // The user closes the window. Cancel True keeps the editor as it is
    // (only hidden); False lets it close: it forgets report, fields and text.
    void Closed(bool& Cancel);
    // The user leaves the editor (Escape); it hides itself afterwards.
    void ExitFocus();

private:
    void applyRequested();
    void checkRequested();
    void closeRequested();
    void leaveRequested();
    void show();
    void setFieldNames(const QStringList& fields);
    void setPlugInText(const QString& plugIns);
    QString currentValue() const;

    QPointer<expredit::ExpressionEditorDialog> m_dialog;
    QPointer<QWidget> m_owner;
    QPointer<QObject> m_report;
    QString m_recordSource;
    QString m_plugIns;
    QStringList m_fields;
    QString m_heading;
    QString m_value; // as loaded or last applied; the dialog holds the edits
    int m_language = 1;
    bool m_enabled = true;
    bool m_closing = false;
    // The owner refused the apply under way, with that message.
    std::optional<QString> m_applyRefusal;
};
