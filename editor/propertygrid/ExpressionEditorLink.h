#pragma once
// The main window's link to its one expression editor: opening it on the
// active report for the current property or only replacing its text,
// writing an applied text back into the expression property, checking an
// expression with the report engine, and the editor's close and leave.
// The main window holds one link and forwards InitExprEdit and oExprEdit
// to it; the editor's four events are connected to the link's handlers.

#include "editor/interaction/DesignerViews.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

#include "common/expredit/ExpressionEditor.h"
class EditorSession;
class QWidget;
class ReportWindowInterface;
class TablProperties;

namespace engine {
class Report;
}

// What the link asks of the main window.
class ExpressionLinkHost {
public:
    virtual ~ExpressionLinkHost() = default;
    // The window that owns the editor.
    virtual QWidget* OwnerWindow() = 0;
    // Whether the main window shows (closing the editor then only hides it).
    virtual bool MainWindowVisible() = 0;
    // Whether a change of the active report window is still pending.
    virtual bool ChangeTimerRunning() = 0;
    // The user interface's language number.
    virtual int Language() = 0;
    // The active report window's report; nullptr without one.
    virtual engine::Report* ActiveReport() = 0;
    // Evaluates a text for a check on the report (EvaluateForCheck), as the
    // value of `control` or a text of the band `section` (-1 none).
    virtual QVariant Evaluate(engine::Report& report, const QString& text, QString& error, int section, const QString& control) = 0;
};

// Evaluates a text for a check on report: "ParseFromEdit" is set first.
// The value, with error empty; or the engine's error text in error. An
// exception of the engine is passed on. With a control or band, as that
// control's value or that band's text where the band first prints.
QVariant EvaluateForCheck(engine::Report& report, const QString& text, QString& error, int section = -1,
                          const QString& control = QString());

// The report windows show an expression in the editor through it directly
// (interaction::ExpressionEditing).
class ExpressionEditorLink : public QObject, public interaction::ExpressionEditing {
    Q_OBJECT
public:
    ExpressionEditorLink(ExpressionLinkHost& host, TablProperties& model, QObject* parent = nullptr);

    // The editor the link works on (the main window's m_oExpEdt); its
    // events are connected to the handlers below. nullptr detaches.
    void Attach(ExpressionEditor* editor);
    // The property grid, whose editors hide before an expression is
    // applied (none: there is no grid).
    void SetPropertyEditing(interaction::PropertyEditing* grid) { m_grid = grid; }
    ExpressionEditor* oExprEdit() const { return m_editor.data(); }

    // Opens the editor on Source with the text, or only replaces its text
    // (see the .cpp). An Empty text clears the open flag and disables it.
    void InitExprEdit(engine::Report* Source, const QVariant& vExpression, bool bForceInit) override;
    void InitExprEdit(engine::Report* Source, const QString& expression, bool bForceInit) override
    {
        InitExprEdit(Source, QVariant(expression), bForceInit);
    }
    // Allows or blocks the editor (none attached: nothing).
    void SetExpressionEditorEnabled(bool enabled) override;
    void FocusExpressionEditor() override;
    // The property model's text with its heading "Name (Caption)|=".
    void ShowExpression(const QString& text, bool enabled);
    // The editor shows the current property's expression whenever the model
    // tells it changed, and follows the session's active report.
    void ListenTo(EditorSession& session);
    bool ExpressionEditorOpen() const { return m_open; }
    void SetExpressionEditorOpen(bool open) { m_open = open; }

    // The editor's events.
    void Apply(const QString& vExpression);
    void CheckExpression(const QString& vExpression, bool& ResultOK, QString& ErrorMessage);
    void Closed(bool& Cancel);
    void ExitFocus();

    // The text written for an applied text: the heading last sent to the
    // editor, with its "|=" or "|:", is dropped when the text begins with
    // it; any other text stays whole.
    static QString StripHeading(const QString& applied, const QString& heading);
    // The text a report window opens the editor with for a property's
    // value: "{Expression}" as empty, rich text and scripts unchanged, a
    // leading "=" dropped, any other bare field name put in square brackets.
    static QString PrepareForEditing(const QString& text);
    // The value an applied text is stored as where an expression carries its
    // "=": the name of a field of `fields` (bare or in brackets) as the bare
    // name; rich text, scripts, the placeholder and a text with its "="
    // unchanged; any other text, being an expression, with a leading "=" -
    // also a name that is no field ("[Page]", a control, a built-in value),
    // which stored bare would print as the word itself.
    static QString StoredForm(const QString& applied, const QStringList& fields);
    // The fields of a report's record source; none without a report.
    static QStringList FieldsOf(const engine::Report* report);

private:
    // What an applied text is written into: the property and the controls,
    // band or report whose value the editor was given, in its window.
    struct Target {
        ReportWindowInterface* window = nullptr;
        QString property;   // lower case
        QString recordName; // the name the window's doors take
        QStringList controls;
        int section = -1;
        bool operator==(const Target&) const = default;
    };
    // The active window's selection with property.
    Target currentTarget(const QString& property) const;
    // The editor got a text for property: an apply writes into what it
    // belongs to now.
    void rememberTarget(const QString& property);
    // The editor's text belongs nowhere: emptied and disabled.
    void forgetTarget();
    // Writes into the remembered target after the selection moved on; false
    // (and the user told why) when its window or controls are gone.
    bool writeToRememberedTarget(const QString& value);
    void sendText(const QString& text);
    // The host's active report; nullptr without one or when asking fails.
    engine::Report* activeReport() const;
    // A shown editor offers the fields, record source and plug-ins of report
    // (none without one) when it was showing another report's.
    // The active window is the report's and the property model has read
    // its selection.
    bool modelReadSelectionOf(const engine::Report* report) const;
    void followReport(engine::Report* report);

    ExpressionLinkHost& m_host;
    TablProperties& m_model;
    interaction::PropertyEditing* m_grid = nullptr;
    QPointer<ExpressionEditor> m_editor;
    QList<QMetaObject::Connection> m_connections;
    bool m_open = false;
    // The heading of the text last sent to the editor ("" for none).
    QString m_heading;
    QString m_sentValue; // the value part of the text last sent
    std::optional<Target> m_target;
};
