// Committing the grid's in-place editor: the new value is taken from the
// editor control, checked (unique control name, changed at all, limits) and
// written as one undoable step.

#include "editor/properties/PropertyVariant.h"
#include "editor/properties/ReportWindowInterface.h"
#include "editor/properties/TablProperties.h"

#include "editor/shell/EditorLog.h"
#include "editor/shell/EditorOptions.h"
#include "editor/shell/ProgramInfo.h"
#include "editor/shell/UiTexts.h"

#include "common/engine/Report.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityText.h"
#include "common/utility/UtilityValues.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"

#include <QComboBox>
#include <QLineEdit>

#include <cmath>

namespace {

const char* const CommitProc = "Properties.ChangeProperty";

[[noreturn]] void MissingMember(const char* member)
{
    throw vb::Error(438, QStringLiteral("Object doesn't support property or method '%1'").arg(QLatin1String(member)));
}

// The editor's members: a text box's text, a combo's text and position;
// the maker's combo and colour input, and any other object, answer through
// their Qt properties of the member's name.
QString EditorText(QObject* source)
{
    if (auto* edit = qobject_cast<QLineEdit*>(source))
        return edit->text();
    if (const QVariant value = source->property("Text"); value.isValid())
        return value.toString();
    if (auto* combo = qobject_cast<QComboBox*>(source))
        return combo->currentText();
    MissingMember("Text");
}

qint32 EditorListIndex(QObject* source)
{
    if (const QVariant value = source->property("ListIndex"); value.isValid())
        return vb::CLng(value);
    if (auto* combo = qobject_cast<QComboBox*>(source))
        return combo->currentIndex();
    MissingMember("ListIndex");
}

qint32 EditorColor(QObject* source)
{
    const QVariant value = source->property("Color");
    if (!value.isValid())
        MissingMember("Color");
    return vb::CLng(value);
}

engine::Report& RequireReport(ReportWindowInterface* editor)
{
    engine::Report* report = editor ? editor->EngineReport() : nullptr;
    if (!report)
        throw vb::Error(91, QStringLiteral("Object variable or With block variable not set"));
    return *report;
}

// The name of the interface type whose registry entry shows that text; the
// text itself when no entry does.
QString InterfaceTypeName(const QString& shownName)
{
    const QString key = Globals::ProductRegistryKey(false) + QStringLiteral("\\Interfaces");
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
// combo box whose value is a number now (the font size). A list row's text
// names an entry instead.
bool TakesNumbers(const TablProperty& record)
{
    if (record.PType() == QLatin1String("COMBO"))
        return vb::isNumber(record.OldValue);
    return !record.IsList && !record.HasTextFormat();
}

// Typed text that is a finite number, with "." or a single "," as the
// decimal sign.
bool IsNumberText(const QString& text)
{
    double value = 0;
    return UtilityGlobal::IsNumberText(text, &value) && std::isfinite(value);
}

} // namespace

bool TablProperties::ChangeProperty(QObject* oSource, QString* failure)
{
    QString recordName = m_editProp;
    try {
        const std::shared_ptr<TablProperty> record = Share(m_editProp);
        if (!record)
            throw vb::Error(91, QStringLiteral("No property is being edited"));
        if (!oSource)
            throw vb::Error(91, QStringLiteral("No editor control"));
        recordName = record->Name;

        QVariant v;
        const QString type = record->PType();
        if (record->Name == QLatin1String("NAME") && SelectionCount > 0) {
            // A control's name must stay unique in its report; a change of
            // case only is the control's own name and always allowed.
            const QString text = EditorText(oSource);
            const bool unique = RequireReport(activeEditor()).IsUniqueName(text);
            const bool ownName = text.compare(PropertyValueText(record->OldValue), Qt::CaseInsensitive) == 0;
            if (!unique && !ownName) {
                UtilityGlobal::ShowMessage(
                    QStringLiteral("Name nicht eindeutig"),
                    QStringLiteral("Der Steuerelementname wird in diesem Bericht bereits verwendet. "
                                   "Bitte geben Sie einen anderen Namen ein."),
                    UtilityGlobal::mbExclamation, Globals::ProgramFileDescription(), 0, 10, true);
                v = record->OldValue;
            } else {
                v = text;
            }
        } else if (type == QLatin1String("COLOR")) {
            v = EditorColor(oSource);
        } else if (type == QLatin1String("CONNTYPE")) {
            v = InterfaceTypeName(EditorText(oSource));
        } else if (record->IsList) {
            const qint32 index = EditorListIndex(oSource);
            v = index == -1 ? QVariant(EditorText(oSource)) : QVariant(index);
        } else {
            v = EditorText(oSource);
        }

        // A list position never equals its shown text, so choosing an entry
        // again writes it again; only typed text can match.
        if (PropertyValueText(v) == PropertyValueText(record->OldValue))
            return true;

        // Letters or a number beyond every range would reach the report as
        // 0 or as nothing: refused, and the user's text stays to be put right.
        if (v.typeId() == QMetaType::QString && TakesNumbers(*record) && !IsNumberText(v.toString()))
            throw vb::Error(13, UtilityGlobal::FormatText(Globals::ResText(QStringLiteral("idNoNumber")), QStringList{v.toString()}));

        if (!record->CheckLimits(v)) {
            UtilityGlobal::ShowMessageBox(QStringLiteral("Für diesen Eigenschaftswert wurden Grenzwerte vorgegeben.")
                                              + QStringLiteral("\r\n") + QStringLiteral("Es sind nur Werte zwischen ")
                                              + PropertyValueText(record->MinValue) + QStringLiteral(" und ")
                                              + PropertyValueText(record->MaxValue) + QStringLiteral(" zulässig."),
                                          UtilityGlobal::mbOKOnly | UtilityGlobal::mbExclamation,
                                          Globals::ProgramFileDescription());
            return true;
        }
        if (!record->IsList || EditorListIndex(oSource) == -1)
            record->SetNewValue(v);
        else
            record->SetListItem(qint16(vb::CLng(v)));
        WriteProperties(record->Name);
        return true;
    } catch (...) {
        // The log keeps the number and the property, never the value (it
        // may be a connection or a password).
        const vb::Error error = vb::caughtError(std::current_exception());
        Globals::LogProcError(QString::fromLatin1(CommitProc), error.number(),
                              QStringLiteral("commit of property %1 stopped").arg(recordName));
        if (failure)
            *failure = error.description();
        return false;
    }
}
