// Moving values between the property set and what it describes: the editor
// options, the report, a band or the selected report controls.

#include "editor/properties/MainWindowInterface.h"
#include "editor/properties/PropertyUnits.h"
#include "editor/properties/PropertyVariant.h"
#include "editor/document/ReportDocument.h"
#include "editor/properties/TablProperties.h"

#include "editor/session/EditorSession.h"
#include "editor/shell/RuntimeErrorBox.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/utility/UtilityValues.h"
#include "common/vb/Like.h"
#include "common/vb/ResumeNext.h"

#include <algorithm>
#include <optional>
#include "common/vb/Variant.h"

namespace {

constexpr int ErrBadDllCallingConvention = 49; // logged, never shown by writes

// A failed write step is shown in the runtime-error box under the source of
// the error, else that of the step.
void showWriteError(const vb::Error& error, const QString& source)
{
    if (error.number() == ErrBadDllCallingConvention)
        vb::logError(error.number(), error.description(), source);
    else
        shell::ShowRuntimeError(error.number(), error.description(), error.source().isEmpty() ? source : error.source());
}

// What the engine answers for a property the object does not have.
bool IsMissingProperty(const QVariant& value)
{
    return value.typeId() == QMetaType::QString && value.toString() == QLatin1String("#NAME");
}

ReportDocument& RequireDocument(ReportDocument* document)
{
    if (!document)
        throw vb::Error(91, QStringLiteral("Object variable or With block variable not set"));
    return *document;
}

// The program page reads and writes the options the session's application
// serves; a model without an application has none to show.
EditorOptionStore& RequireOptions(const EditorSession& session)
{
    if (!session.Options())
        throw vb::Error(91, QStringLiteral("Object variable or With block variable not set"));
    return *session.Options();
}

// The selected controls a read compares, each found once for all records:
// a record reads every control that agrees with the first, so a lookup by
// name per record and control costs more than the reads. Each control is
// read as the document's door shows it.
class SelectedControlValues {
public:
    SelectedControlValues(const ReportDocument& document, const QStringList& tags) : m_document(document)
    {
        m_controls.reserve(size_t(tags.size()));
        const engine::Report* report = document.Report();
        const engine::ReportControls* controls = report ? report->Controls() : nullptr;
        for (const QString& tag : tags)
            m_controls.push_back(controls ? controls->Item(tag) : nullptr);
    }

    qsizetype Count() const { return qsizetype(m_controls.size()); }

    // The property of control i; Empty for a control the report lacks.
    QVariant Value(qsizetype i, const QString& name) const
    {
        const engine::ReportControl* control = m_controls[size_t(i)];
        return control ? m_document.ShownControlValue(*control, name) : QVariant();
    }

private:
    const ReportDocument& m_document;
    std::vector<const engine::ReportControl*> m_controls;
};

// Empties the record's value when a selected control holds another.
void CompareSelectedControls(TablProperty& record, const SelectedControlValues& controls)
{
    const bool centimetres = record.IsCentimetres();
    // Controls of one size hold the same twips: each run of one value is
    // converted once.
    QVariant twips;
    QVariant shown;
    bool converted = false;
    for (qsizetype i = 0; i < controls.Count(); ++i) {
        QVariant value = controls.Value(i, record.Name);
        if (centimetres) {
            if (!converted || value.typeId() != twips.typeId() || value != twips) {
                twips = value;
                shown = TwipsToCentimetres(value);
                converted = true;
            }
            value = shown;
        }
        if (!SamePropertyValue(record.Value(), value)) {
            record.IntValue = -1;
            record.SetValue(QString());
            return;
        }
    }
}

} // namespace

bool TablProperties::ProgramPageOpen() const
{
    return (m_session->PanelPages() & PanelProgramPage) != 0;
}

QVariant TablProperties::ReadRoute(const TablProperty& record, FirstSelected* first)
{
    if (ProgramPageOpen())
        return RequireOptions(*m_session).GetOption(record.Name);
    ReportDocument& document = RequireDocument(activeDocument());
    if (SelectionCount > 0 && first) {
        // Finding the first control walks the whole selection.
        if (!first->has_value())
            *first = document.FirstSelectedControl();
        const engine::ReportControl* control = **first;
        return control ? document.ControlProps(record.Name, std::vector<const engine::ReportControl*>{control}) : QVariant();
    }
    if (SelectionCount > 0)
        return document.ControlProps(record.Name, true, QString());
    if (CurrentSection == -1)
        return document.Properties(record.Name);
    return document.SectionProps(CurrentSection, record.Name);
}

void TablProperties::WriteRoute(const TablProperty& record, const QVariant& value)
{
    if (SelectionCount > 0) {
        RequireDocument(activeDocument()).SetControlProps(record.Name, false, QString(), value);
    } else if (CurrentSection != -1) {
        RequireDocument(activeDocument()).SetSectionProps(CurrentSection, record.Name, value);
    } else if (ProgramPageOpen()) {
        RequireOptions(*m_session).SetOption(record.Name, value);
    } else {
        RequireDocument(activeDocument()).SetProperties(record.Name, value);
    }
}

void TablProperties::ReadProperties(const QString& sPropName)
{
    const vb::ResumeNext goOn(QStringLiteral("Properties.ReadProperties"));
    // The rules of the records may touch other records, never the set itself.
    const std::vector<std::shared_ptr<TablProperty>> records = m_records;
    // A read changes no selection: every record reads the same first control.
    FirstSelected first;
    for (const auto& record : records) {
        if (!sPropName.isEmpty() && record->Name != sPropName)
            continue;
        goOn([&] {
            QVariant value = ReadRoute(*record, &first);
            if (IsMissingProperty(value)) {
                value = QString();
                record->ReadOnly = true;
                record->FixedReadOnly = true;
            }
            if (record->IsCentimetres())
                value = TwipsToCentimetres(value);
            record->IsList = record->HasValueList() && record->Name != QLatin1String("VALUESOURCE")
                && record->Name != QLatin1String("RECORDSOURCE");
            record->IntValue = 0;
            record->SetNewValue(value);
        });
    }
    if (SelectionCount < 2)
        return;
    goOn([&] {
        const ReportDocument& document = RequireDocument(activeDocument());
        // The selection is the same for every record: its controls are
        // found once. Their order does not matter to a comparison.
        const SelectedControlValues controls(document, document.Selection().Controls());
        for (const auto& record : records) {
            if (!sPropName.isEmpty() && record->Name != sPropName)
                continue;
            goOn([&] { CompareSelectedControls(*record, controls); });
        }
    });
}

void TablProperties::WriteProperties(const QString& sPropName)
{
    const vb::ResumeNext goOn(QStringLiteral("Properties.WriteProperties"), showWriteError);
    struct Writing {
        int& depth;
        explicit Writing(int& d) : depth(++d) {}
        ~Writing() { --depth; }
    };
    std::optional<Writing> writing(std::in_place, m_writing);
    goOn([&] {
        if (ReportDocument* document = activeDocument())
            document->InitNewUndoGroup();
    });
    const QString pattern = sPropName.toLower();
    bool patternUsable = true;
    goOn([&] {
        patternUsable = false;
        vb::Like(QString(), pattern); // a malformed pattern is reported once
        patternUsable = true;
    });
    // A list of names, each followed by ",", names each property it lists
    // and no other: a name inside another ("width" in "borderwidth,") is
    // not listed.
    QStringList listed = pattern.split(QLatin1Char(','));
    listed.removeLast();
    const std::vector<std::shared_ptr<TablProperty>> records = m_records;
    const auto selected = [&](const TablProperty& record) {
        const QString name = record.Name.toLower();
        return (patternUsable && vb::Like(name, pattern)) || listed.contains(name);
    };
    // One record per property and selected control: a write too large for
    // the undo history is asked about first; given up, the grid shows the
    // values the report keeps.
    bool room = true;
    goOn([&] {
        ReportDocument* document = activeDocument();
        if (!document)
            return;
        const qsizetype written = std::count_if(records.begin(), records.end(), [&](const auto& r) { return selected(*r); });
        room = document->RoomForUndo(written * std::max(1, document->Selection().Count()));
    });
    for (const auto& record : records) {
        if (!room || !selected(*record))
            continue;
        QVariant value;
        goOn([&] {
            value = record->AbsValue();
            if (!record->HasTextFormat()) {
                value = UtilityGlobal::ParseDouble(PropertyValueText(value));
                if (record->IsCentimetres())
                    value = CentimetresToTwips(value.toDouble());
            }
        });
        goOn([&] { WriteRoute(*record, value); });
        goOn([&] { ReadProperties(record->Name); });
    }
    writing.reset();
    // The grid shows what the report took at the next turn, once for all
    // the writes of this turn; the editor options tell no fact of their own.
    oweRefresh(true);
}

QVariant TablProperties::Properties(const QString& sPropName) const
{
    const TablProperty* record = Item(sPropName.toLower());
    return record ? record->AbsValue() : QVariant();
}

void TablProperties::SetProperties(const QString& sPropName, const QVariant& vNewValue)
{
    const QString name = sPropName.toLower();
    // A colour is only seen once the style that shows it is on.
    auto switchOn = [this](const char* style) {
        const TablProperty* record = Item(QString::fromLatin1(style));
        if (record && !vb::isEmpty(record->Value()) && SamePropertyValue(record->Value(), 0))
            SetProperties(QString::fromLatin1(style), QVariant::fromValue<qint16>(1));
    };
    if (name == QLatin1String("backcolor"))
        switchOn("backstyle");
    else if (name == QLatin1String("bordercolor"))
        switchOn("borderstyle");
    if (TablProperty* record = Item(name))
        record->SetNewValue(vNewValue);
    WriteProperties(sPropName);
}

bool TablProperties::IsProperty(const QString& sPropName) const
{
    return Item(sPropName) != nullptr;
}

QVariant TablProperties::SelectionValue(const QString& sPropName) const
{
    ReportDocument* document = activeDocument();
    if (!document)
        return {};
    QVariant value;
    if (document->Selection().Count() > 0)
        value = document->ControlProps(sPropName, false, QString());
    else if (const int band = document->SelectedBand(); band != -1)
        value = document->SectionProps(band, sPropName);
    else
        value = document->Properties(sPropName);
    return IsMissingProperty(value) ? QVariant(QString()) : value;
}

bool TablProperties::IsSelectionProperty(const QString& sPropName) const
{
    if (m_currentType != QLatin1String("Program"))
        return IsProperty(sPropName);
    return SelectionPropertyNames().contains(sPropName.toUpper());
}

QVariant TablProperties::SelectionProperty(const QString& sPropName) const
{
    if (m_currentType != QLatin1String("Program"))
        return Properties(sPropName);
    return IsSelectionProperty(sPropName) ? SelectionValue(sPropName) : QVariant();
}

void TablProperties::SetSelectionProperty(const QString& sPropName, const QVariant& vNewValue)
{
    if (m_currentType != QLatin1String("Program")) {
        SetProperties(sPropName, vNewValue);
        return;
    }
    ReportDocument* document = activeDocument();
    if (!document)
        return;
    const QStringList names = SelectionPropertyNames();
    const QString name = sPropName.toUpper();
    if (!names.contains(name))
        return;
    const vb::ResumeNext goOn(QStringLiteral("Properties.WriteProperties"), showWriteError);
    // A colour is only seen once the style that shows it is on.
    QString style;
    if (name == QLatin1String("BACKCOLOR"))
        style = QStringLiteral("BACKSTYLE");
    else if (name == QLatin1String("BORDERCOLOR"))
        style = QStringLiteral("BORDERSTYLE");
    if (!names.contains(style))
        style.clear();
    const auto styleOff = [](const QVariant& value) {
        return !UtilityGlobal::IsBlank(value) && !IsMissingProperty(value) && SamePropertyValue(value, 0);
    };
    const QVariant on = QVariant::fromValue<qint16>(1);
    const int controls = document->Selection().Count();
    const int band = document->SelectedBand();
    document->InitNewUndoGroup();
    if (!document->RoomForUndo(qsizetype(std::max(1, controls)) * (style.isEmpty() ? 1 : 2)))
        return;
    const ReportDocument::Operation operation(*document);
    goOn([&] {
        if (controls > 0) {
            if (!style.isEmpty())
                for (const engine::ReportControl* control : document->SelectedControls()) {
                    const QString controlName = control->name();
                    if (styleOff(document->ControlProps(style, false, controlName)))
                        document->SetControlProps(style, false, controlName, on);
                }
            document->SetControlProps(name, false, QString(), vNewValue);
        } else if (band != -1) {
            if (!style.isEmpty() && styleOff(document->SectionProps(band, style)))
                document->SetSectionProps(band, style, on);
            document->SetSectionProps(band, name, vNewValue);
        } else {
            if (!style.isEmpty() && styleOff(document->Properties(style)))
                document->SetProperties(style, on);
            document->SetProperties(name, vNewValue);
        }
    });
}

bool TablProperties::IsWriteableProperty(const QString& sPropName) const
{
    const TablProperty* record = Item(sPropName);
    return record && !record->ReadOnly;
}
