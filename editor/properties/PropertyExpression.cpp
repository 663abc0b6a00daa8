// The hand-off to the expression editor beside the grid: which property it
// belongs to, and the value of that property prepared for editing.

#include "editor/properties/MainWindowInterface.h"
#include "editor/session/EditorSession.h"
#include "editor/properties/PropertyVariant.h"
#include "editor/document/ReportDocument.h"
#include "editor/properties/TablProperties.h"

#include "common/engine/Report.h"
#include "common/expredit/ExpressionText.h"
#include "common/vb/Variant.h"

namespace {

constexpr qint32 RichTextControlType = 161;

const QString& ExpressionPlaceholder()
{
    static const QString text = QStringLiteral("{Expression}");
    return text;
}

// A script editor needs this first line to know the text is JavaScript.
QString EmptyPdfActionScript()
{
    return QStringLiteral("// Javascript (<< Diesen Kommentar bitte nicht entfernen!)\r\n");
}

bool IsRichText(const QString& value)
{
    return value.startsWith(QLatin1String("{\\rtf")) && value.indexOf(QLatin1Char('}'), 5) >= 0;
}

bool IsScriptLikeProperty(const QString& name)
{
    return name == QLatin1String("valuesource") || name == QLatin1String("eventsectionbefore")
        || name == QLatin1String("eventsectionafter") || name == QLatin1String("pdfactionscript");
}

// The record the editor loads from; its absence is the caller's error.
const TablProperty& RequireRecord(const TablProperties& set, const QString& name)
{
    const TablProperty* record = set.Item(name);
    if (!record)
        throw vb::Error(91, QStringLiteral("The selection has no property \"%1\"").arg(name),
                        QStringLiteral("TablProperties.LoadExpressionEditor"));
    return *record;
}

// A data field's value without "=" as the editor shows it: a field of the
// record source in brackets, a text the page prints as it stands in quotes,
// so that checking or applying it unchanged gives what the page prints.
QString BareValueForEditing(const ReportDocument* document, const QString& value)
{
    const engine::Report* report = document ? document->Report() : nullptr;
    const QStringList fields = report ? vb::DisplayText(report->GetProperty(QStringLiteral("Fields"))).split(QLatin1Char('|'), Qt::SkipEmptyParts)
                                      : QStringList();
    return expredit::valueSourceForEditing(value, fields);
}

// The value of a script-like property as the editor shows it: no
// placeholder, a start text for an empty rich text or script, and for a
// data field the expression without its "=" or the field name in brackets.
QString PrepareScriptValue(const ReportDocument* document, const QString& name, QString value)
{
    if (value == ExpressionPlaceholder())
        value.clear();
    if (value.isEmpty()) {
        if (document && document->SelectedControlType() == RichTextControlType)
            value = QStringLiteral("{\\rtf1 }");
        else if (name == QLatin1String("pdfactionscript"))
            value = EmptyPdfActionScript();
    }
    if (name == QLatin1String("valuesource") && !IsRichText(value)) {
        if (value.startsWith(QLatin1Char('=')))
            value.remove(0, 1);
        else if (!value.isEmpty())
            value = BareValueForEditing(document, value);
    }
    return value;
}

} // namespace

void TablProperties::SetExpressionProperty(const QString& name)
{
    StoreExpressionProperty(name);
    LoadExpressionEditor();
}

void TablProperties::LoadExpressionEditor()
{
    MainWindowInterface* main = mainWindow();
    if (!main || !main->ExpressionEditorShown())
        return;

    const QString controlName = PropertyValueText(Properties(QStringLiteral("Name")));
    const QString& name = m_expressionProperty;
    bool load = false;
    QString caption;
    QString value;

    if (name == QLatin1String("printcondition") || name == QLatin1String("filter")) {
        caption = RequireRecord(*this, name).Caption;
        value = PropertyValueText(Properties(name));
        load = true;
    } else if (name == QLatin1String("picture")) {
        if (SamePropertyValue(Properties(QStringLiteral("PictureType")), 2)) {
            caption = RequireRecord(*this, name).Caption;
            value = PropertyValueText(Properties(name));
            load = true;
        }
    } else if (IsScriptLikeProperty(name)) {
        const QVariant raw = Properties(name);
        if (!vb::isEmpty(raw)) {
            caption = RequireRecord(*this, name).Caption;
            value = PrepareScriptValue(activeDocument(), name, PropertyValueText(raw));
            load = true;
        }
    }

    if (load)
        Q_EMIT ExpressionChanged(controlName + QStringLiteral(" (") + caption + QStringLiteral(")|=") + value, true);
    else
        Q_EMIT ExpressionChanged(QString(), false);
}
