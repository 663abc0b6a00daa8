// Committing an edited value: it is checked (unique control name, changed
// at all, a number where numbers go, limits) and written as one undoable
// step; a refusal goes back to the caller with the text that tells why.

#include "editor/properties/PropertyVariant.h"
#include "editor/document/ReportDocument.h"
#include "editor/properties/TablProperties.h"
#include "editor/properties/GroupFieldEntry.h"

#include "editor/foundation/EditorLog.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/shell/FontString.h"
#include "editor/foundation/UiTexts.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportExpressionParser.h"
#include "common/expredit/ExpressionText.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityValues.h"
#include "common/vb/Colors.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"

#include <cmath>
#include <optional>
#include <utility>

namespace {

const char* const CommitProc = "Properties.ChangeProperty";

engine::Report& RequireReport(ReportDocument* document)
{
    engine::Report* report = document ? document->Report() : nullptr;
    if (!report)
        throw vb::Error(91, QStringLiteral("Object variable or With block variable not set"));
    return *report;
}

// The name of the interface type whose registry entry shows that text; the
// text itself when no entry does.
QString InterfaceTypeName(const QString& shownName)
{
    const QString key = foundation::ProductRegistryKey(false) + QStringLiteral("\\Interfaces");
    const QStringList subkeys = UtilityGlobal::GetRegistrySubkeys(UtilityGlobal::HKEY_LOCAL_MACHINE, key);
    for (const QString& subkey : subkeys) {
        const QString shown = UtilityGlobal::ReadRegistryString(UtilityGlobal::HKEY_LOCAL_MACHINE,
                                                                key + QLatin1Char('\\') + subkey, QString(),
                                                                QString(), false);
        if (shown == shownName)
            return subkey;
    }
    return shownName;
}

// A row of numbers: a number format (whole numbers, centimetres), or a
// combo box whose value is a number now (the font size, which the grid shows
// as text). A list row's text names an entry instead.
bool TakesNumbers(const TablProperty& record)
{
    if (record.Kind() == PropertyKind::Combo || record.Kind() == PropertyKind::FontSize)
        return vb::isNumber(record.OldValue) || vb::isNumber(record.Value());
    return !record.IsList && !record.HasTextFormat();
}

// Typed text that is a finite number, with "." or a single "," as the
// decimal sign.
bool IsNumberText(const QString& text)
{
    double value = 0;
    return UtilityGlobal::IsNumberText(text, &value) && std::isfinite(value);
}

// A measure the grid shows in centimetres, typed as shown ("5 cm", "5,5cm")
// or as a bare number: the number; nullopt for a number with another unit
// ("5 in"). Text that is no number with a unit is left to the number check.
std::optional<QString> CentimetresTyped(const QString& text)
{
    const QString typed = text.trimmed();
    qsizetype unitStart = typed.size();
    while (unitStart > 0 && typed.at(unitStart - 1).isLetter())
        --unitStart;
    const QString unit = typed.mid(unitStart);
    const QString number = typed.left(unitStart).trimmed();
    if (unit.isEmpty() || number.isEmpty() || !IsNumberText(number))
        return text;
    if (unit.compare(QLatin1String("cm"), Qt::CaseInsensitive) == 0)
        return number;
    return std::nullopt;
}

// The position of the entry that typed text names (its shown text, case
// and outer blanks aside), -1 for none.
qint32 ListEntryNamed(const std::vector<ValueListItem>& items, const QString& text)
{
    const QString wanted = text.trimmed();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].text.section(QLatin1Char(';'), 0, 0).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return qint32(i);
    return -1;
}

// The record is the field or expression a group level groups by.
bool IsGroupField(const TablProperty& record, int selectionCount, int section)
{
    return selectionCount == 0 && engine::isGroupSection(section) && record.Name == QLatin1String("VALUESOURCE");
}

QStringList FieldsOf(const engine::Report& report)
{
    return vb::DisplayText(report.GetProperty(QStringLiteral("Fields"))).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// A refusal told by that language text (a typed text among its arguments
// comes quoted for a message, foundation::TypedTextForMessage).
PropertyCommitResult Refusal(const char* messageId, QStringList arguments, bool keepsText)
{
    PropertyCommitResult result;
    result.Result = PropertyCommitResult::Outcome::Refused;
    result.MessageId = QLatin1String(messageId);
    result.Arguments = std::move(arguments);
    result.KeepsText = keepsText;
    return result;
}

// Each step of a commit below fills the value typed text becomes (and the
// list entry it names, -1 for none), or ends the commit early with a
// result: no change, or a refusal.
using CommitStep = std::optional<PropertyCommitResult>;

// A control's name must stay unique in its report; a change of case only
// is the control's own name and always allowed.
CommitStep NameValue(const TablProperty& record, const PropertyEdit& edit, ReportDocument* document, QVariant& value)
{
    const bool unique = RequireReport(document).IsUniqueName(edit.Text);
    const bool ownName = edit.Text.compare(PropertyValueText(record.OldValue), Qt::CaseInsensitive) == 0;
    if (!unique && !ownName)
        return Refusal("idCtlNameNotUnique", {}, false);
    value = edit.Text;
    return std::nullopt;
}

CommitStep ColourValue(const PropertyEdit& edit, QVariant& value)
{
    if (!edit.Color)
        throw vb::Error(5, QStringLiteral("No colour was given for a colour property"));
    // -1 or a system colour the palette has no entry for would paint
    // black wherever the colour is used.
    if (!vb::isKnownColor(*edit.Color))
        return Refusal("idNoColor", {foundation::TypedTextForMessage(edit.Text)}, true);
    value = *edit.Color;
    return std::nullopt;
}

CommitStep GroupFieldValue(const PropertyEdit& edit, ReportDocument* document, QVariant& value)
{
    const GroupFieldJudgement judged = JudgeGroupField(edit.Text, FieldsOf(RequireReport(document)));
    switch (judged.Entry) {
    case GroupFieldEntry::Keep:
        return PropertyCommitResult();
    case GroupFieldEntry::Refuse:
        return Refusal("idNoGroupExpression", {foundation::TypedTextForMessage(edit.Text)}, true);
    case GroupFieldEntry::Write:
        break;
    }
    value = judged.Text;
    return std::nullopt;
}

CommitStep TextValue(const TablProperty& record, const PropertyEdit& edit, ReportDocument* document, int selectionCount,
                     QVariant& value)
{
    value = edit.Text;
    if (record.IsCentimetres() && TakesNumbers(record)) {
        const std::optional<QString> centimetres = CentimetresTyped(edit.Text);
        if (!centimetres)
            return Refusal("idNoCentimetres", {foundation::TypedTextForMessage(edit.Text)}, true);
        value = *centimetres;
    }
    // A control's data that begins with "[" and ends with "]" is a
    // reference, never a text to print: one name in brackets is a
    // field, anything else (such as [Page] & " / " & [Pages]) an
    // expression. It is stored as the expression editor stores it
    // (a field by its bare name, anything else with "=").
    const QString typed = edit.Text.trimmed();
    if (selectionCount > 0 && record.Name == QLatin1String("VALUESOURCE") && record.FormatKind() == ValueFormat::Expressions
        && typed.startsWith(QLatin1Char('[')) && typed.endsWith(QLatin1Char(']')))
        value = expredit::storedValueSource(typed, FieldsOf(RequireReport(document)));
    return std::nullopt;
}

// A font name is one the font boxes list, and a font size a whole number of
// points, as in the toolbar's boxes. The size itself is written, not the
// place of its entry in the list of sizes.
CommitStep FontValue(PropertyKind kind, const PropertyEdit& edit, QVariant& value, qint32& listEntry)
{
    if (kind == PropertyKind::FontName) {
        const std::optional<QString> name = shell::FontNameFromText(edit.Text);
        if (!name)
            return Refusal("idNoFontName",
                           {foundation::TypedTextForMessage(edit.Text), QString::number(shell::MaxFontNameLength)}, true);
        value = *name;
        listEntry = -1;
    } else if (kind == PropertyKind::FontSize) {
        const std::optional<qint16> size = shell::FontSizeFromText(edit.Text);
        if (!size)
            return Refusal("idNoFontSize", {foundation::TypedTextForMessage(edit.Text)}, true);
        value = *size;
        listEntry = -1;
    }
    return std::nullopt;
}

// Letters or a number beyond every range would reach the report as 0 or as
// nothing: refused, and the user's text stays to be put right.
CommitStep CheckValue(TablProperty& record, const QVariant& value)
{
    if (value.typeId() == QMetaType::QString && TakesNumbers(record) && !IsNumberText(value.toString()))
        return Refusal("idNoNumber", {foundation::TypedTextForMessage(value.toString())}, true);
    if (!record.CheckLimits(value))
        return Refusal("idValueOutsideLimits", {PropertyValueText(record.MinValue), PropertyValueText(record.MaxValue)}, false);
    return std::nullopt;
}

} // namespace

GroupFieldJudgement JudgeGroupField(const QString& text, const QStringList& fields)
{
    // A level keeps its field when the entry is left empty, wherever it is
    // entered; the placeholder asks for no field. A text that is neither a
    // field nor an expression would leave the level without a grouping
    // unasked. Blanks around the entry are no part of a field's name.
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return {GroupFieldEntry::Keep, QString()};
    if (typed == QLatin1String("="))
        return {GroupFieldEntry::Refuse, QString()};
    if (foundation::ValueSourceOfShown(typed).isEmpty() || fields.contains(typed, Qt::CaseInsensitive))
        return {GroupFieldEntry::Write, typed};
    QString error;
    if (engine::expr::Expression::parse(typed, error) != nullptr && error.isEmpty())
        return {GroupFieldEntry::Write, typed};
    return {GroupFieldEntry::Refuse, QString()};
}

// Typed text in a list row names an entry, or it is refused as a word in a
// number row is: the engine would fail on it.
std::optional<PropertyCommitResult> TablProperties::ListValueOfEdit(TablProperty& record, const PropertyEdit& edit, QVariant& value,
                                                                    qint32& listEntry)
{
    const PropertyKind kind = record.Kind();
    if (listEntry == -1 && kind != PropertyKind::Combo && kind != PropertyKind::FontSize) {
        // The entry shown typed again is no change.
        if (edit.Text == PropertyValueText(record.OldValue))
            return PropertyCommitResult();
        std::vector<ValueListItem> items;
        record.ReadList(items);
        if (!items.empty()) {
            listEntry = ListEntryNamed(items, edit.Text);
            if (listEntry == -1)
                return Refusal("idNoListEntry", {foundation::TypedTextForMessage(edit.Text)}, true);
        }
    }
    value = listEntry == -1 ? QVariant(edit.Text) : QVariant(listEntry);
    return std::nullopt;
}

std::optional<PropertyCommitResult> TablProperties::ValueOfEdit(TablProperty& record, const PropertyEdit& edit, QVariant& value,
                                                                qint32& listEntry) const
{
    const PropertyKind kind = record.Kind();
    if (record.Name == QLatin1String("NAME") && SelectionCount > 0)
        return NameValue(record, edit, activeDocument(), value);
    if (kind == PropertyKind::Colour)
        return ColourValue(edit, value);
    if (kind == PropertyKind::ConnectionType) {
        value = InterfaceTypeName(edit.Text);
        return std::nullopt;
    }
    if (record.IsList)
        return ListValueOfEdit(record, edit, value, listEntry);
    if (IsGroupField(record, SelectionCount, CurrentSection))
        return GroupFieldValue(edit, activeDocument(), value);
    return TextValue(record, edit, activeDocument(), SelectionCount, value);
}

PropertyCommitResult TablProperties::ChangeProperty(const PropertyEdit& edit)
{
    using Outcome = PropertyCommitResult::Outcome;
    QString recordName = m_editProp;
    try {
        const std::shared_ptr<TablProperty> record = Share(m_editProp);
        if (!record) {
            // The set was rebuilt under the open editor: nothing is written,
            // and the user hears why in the language chosen, the text kept.
            foundation::LogProcError(QString::fromLatin1(CommitProc), 91, QStringLiteral("commit without a property being edited"));
            PropertyCommitResult gone;
            gone.Result = Outcome::Failed;
            gone.Failure = foundation::ResText(QStringLiteral("idPropertyGone"));
            if (gone.Failure.isEmpty())
                gone.Failure = QStringLiteral("idPropertyGone");
            return gone;
        }
        recordName = record->Name;

        QVariant v;
        qint32 listEntry = edit.ListIndex;
        if (CommitStep ended = ValueOfEdit(*record, edit, v, listEntry))
            return std::move(*ended);
        // A list position never equals its shown text, so choosing an entry
        // again writes it again; only typed text can match.
        if (PropertyValueText(v) == PropertyValueText(record->OldValue))
            return {};
        if (CommitStep ended = FontValue(record->Kind(), edit, v, listEntry))
            return std::move(*ended);
        if (CommitStep ended = CheckValue(*record, v))
            return std::move(*ended);

        if (!record->IsList || listEntry == -1)
            record->SetNewValue(v);
        else
            record->SetListItem(qint16(vb::CLng(v)));
        WriteProperties(record->Name);
        PropertyCommitResult written;
        written.Result = Outcome::Written;
        return written;
    } catch (const std::exception&) {
        // The log keeps the number and the property, never the value (it
        // may be a connection or a password).
        const vb::Error error = vb::caughtError(std::current_exception());
        foundation::LogProcError(QString::fromLatin1(CommitProc), error.number(),
                              QStringLiteral("commit of property %1 stopped").arg(recordName));
        PropertyCommitResult failed;
        failed.Result = Outcome::Failed;
        failed.Failure = error.description();
        return failed;
    }
}
