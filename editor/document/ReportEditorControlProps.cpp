// The door to the properties of report controls: one write goes into the
// engine control, the design control mirrors what the engine accepted, the
// band grows to hold a moved or resized control, and one undo record is
// kept per effective change. A change of type converts the content first.

#include "editor/document/frmReportEditor.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/richtext/RichTextBox.h"
#include "common/utility/UtilityDialogs.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/design/TablControl.h"
#include "editor/document/ControlConversion.h"
#include "editor/document/DoorSteps.h"
#include "editor/document/ReportEditorHost.h"
#include "editor/shell/Globals.h"
#include "editor/shell/ProgramInfo.h"

#include <QFileInfo>
#include <QImage>

#include <functional>
#include <optional>

using document::valuesDiffer;

namespace {

using engine::ControlTypeImage;
using engine::ControlTypeLabel;
using engine::ControlTypeObjectFrame;
using engine::ControlTypeRichText;
using engine::ControlTypeTextBox;

// What the design control takes before the engine is written, and whether
// the change reaches the printed layout.
struct ControlRow {
    // Runs before the engine write, even when the value then proves unchanged and nothing else
    // happens; nullptr means the design control has nothing to show for that property and only the
    // engine takes it.
    std::function<void(TablControl&, const QVariant&)> mirror;
    // Copied into the rebuild flag of SetControlProperty, so RequestPreviewRebuild runs after the
    // undo record of an effective change.
    bool rebuild = false;
};

// Keys are upper case because SetControlProperty looks them up with PropertyName.toUpper(), so
// "Left", "left" and "LEFT" all reach the LEFT row; the table is built once, on the first call.
const QHash<QString, ControlRow>& controlRows()
{
    static const QHash<QString, ControlRow> rows = {
        {"LEFT", {[](TablControl& c, const QVariant& v) { c.setControlLeft(vb::CSng(v)); }, true}},
        {"TOP", {[](TablControl& c, const QVariant& v) { c.setRelativeTop(vb::CSng(v)); }, true}},
        {"WIDTH", {[](TablControl& c, const QVariant& v) { c.setControlWidth(vb::CSng(v)); }, true}},
        {"HEIGHT", {[](TablControl& c, const QVariant& v) { c.setControlHeight(vb::CSng(v)); }, true}},
        {"FORECOLOR", {[](TablControl& c, const QVariant& v) { c.setForeColor(vb::CLng(v)); }, true}},
        {"BACKCOLOR", {[](TablControl& c, const QVariant& v) { c.setBackColor(vb::CLng(v)); }, true}},
        {"BACKSTYLE", {[](TablControl& c, const QVariant& v) { c.setBackStyle(vb::CLng(v)); }, true}},
        {"BORDERSTYLE", {[](TablControl& c, const QVariant& v) { c.setBorderStyle(vb::CLng(v)); }, true}},
        {"BORDERWIDTH", {[](TablControl& c, const QVariant& v) { c.setBorderWidth(vb::CInt(v)); }, true}},
        {"BORDERCOLOR", {[](TablControl& c, const QVariant& v) { c.setBorderColor(vb::CLng(v)); }, false}},
        {"FONTNAME", {[](TablControl& c, const QVariant& v) { c.setFontName(vb::CStr(v)); }, true}},
        {"FONTBOLD", {[](TablControl& c, const QVariant& v) { c.setFontBold(vb::CBool(v)); }, true}},
        {"FONTWEIGHT", {[](TablControl& c, const QVariant& v) { c.setFontBold(vb::CLng(v) == 700); }, true}},
        {"FONTITALIC", {[](TablControl& c, const QVariant& v) { c.setFontItalic(vb::CBool(v)); }, true}},
        {"FONTSIZE", {[](TablControl& c, const QVariant& v) { c.setFontSize(vb::CCur(v)); }, true}},
        {"FONTUNDERLINE", {[](TablControl& c, const QVariant& v) { c.setFontUnderline(vb::CBool(v)); }, false}},
        {"HTMLFORMAT", {nullptr, true}},
        {"FORMAT", {nullptr, true}},
        {"DECIMALPLACES", {nullptr, true}},
        {"ALIGNMENT", {[](TablControl& c, const QVariant& v) { c.setAlignment(vb::CLng(v)); }, false}},
        {"CAPTION", {[](TablControl& c, const QVariant& v) { c.setText(vb::CStr(v)); }, true}},
        {"PICTURE", {[](TablControl& c, const QVariant& v) { c.setPicture(vb::CStr(v)); }, true}},
        {"SIZEMODE", {[](TablControl& c, const QVariant& v) { c.setSizeMode(vb::CLng(v)); }, true}},
        {"VALUESOURCE", {[](TablControl& c, const QVariant& v) { c.setText(vb::CStr(v)); }, true}},
        {"PRINTCONDITION", {nullptr, true}},
        {"CANGROW", {nullptr, true}},
        {"CANSHRINK", {nullptr, true}},
        {"VISIBLE", {nullptr, true}},
        {"SLANTUP", {[](TablControl& c, const QVariant& v) { c.setSlantUp(vb::CBool(v)); }, false}},
        {"SOURCEOBJECT",
         {[](TablControl& c, const QVariant& v) {
              // The design control shows the control's Tag, a line break and the source in
              // brackets, e.g. Tag "Sub1" with value "Orders" shows "Sub1", then "[Orders]" on the
              // next line.
              c.setSourceDoc(vb::CStr(v));
              c.setText(c.Tag() + QStringLiteral("\r\n[") + vb::CStr(v) + QLatin1Char(']'));
          },
          true}},
        {"SOURCEDOCUMENT", {[](TablControl& c, const QVariant& v) { c.setSourceDoc(vb::CStr(v)); }, true}},
    };
    return rows;
}

// Only these four names lead to CheckSize after the write; no other property resizes a band.
bool isGeometry(const QString& upper)
{
    return upper == QLatin1String("LEFT") || upper == QLatin1String("TOP") || upper == QLatin1String("WIDTH") ||
           upper == QLatin1String("HEIGHT");
}

// Any property read as text through CStr; the name is given as a Latin-1 literal.
QString text(const engine::ReportControl& control, const char* name)
{
    return vb::CStr(control.GetProperty(QString::fromLatin1(name)));
}

} // namespace

// Created on first use and then kept as the window's child, hidden; the conversions load rich text
// into it and read plain text or format back from it, so its selection stays between calls.
richtext::RichTextBox* frmReportEditor::rtfControl()
{
    if (!m_rtfControl) {
        m_rtfControl = new richtext::RichTextBox(this);
        m_rtfControl->setObjectName(QStringLiteral("rtfControl"));
        m_rtfControl->hide();
    }
    return m_rtfControl;
}

// ---- ControlProps -----------------------------------------------------------

QVariant frmReportEditor::ControlProps(const QString& sPropName, bool bOnlyFirstControl, const QString& sControlName)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.ControlProps"));
    if (!oReport())
        return {};
    // With a control name, only that engine control is read: the selection and bOnlyFirstControl
    // play no part, and an unknown name leaves the result an invalid QVariant.
    QVariant result;
    if (!sControlName.isEmpty()) {
        goOn([&] {
            if (const engine::ReportControl* control = oReport()->Controls()->Item(sControlName))
                result = control->GetProperty(sPropName);
        });
        return result;
    }
    // Slot 0 is skipped, and a design control counts only when it is selected and its Tag links it
    // to an engine control.
    for (size_t i = 1; i < m_tablCtl.size(); ++i) {
        const TablControl* design = m_tablCtl[i];
        if (!design || !design->Selected() || design->Tag().isEmpty())
            continue;
        goOn([&] {
            const engine::ReportControl* control = engineControlOf(design);
            if (!control)
                return;
            const QVariant value = control->GetProperty(sPropName);
            // The first value is kept; any later different value turns the result into an empty
            // string, e.g. font sizes 10, 10 and 12 give "".
            if (vb::isEmpty(result))
                result = value;
            else if (valuesDiffer(result, value))
                result = QString();
        });
        // Stops after the first selected, tagged design control, whether or not its engine control
        // was found.
        if (bOnlyFirstControl)
            break;
    }
    return result;
}

void frmReportEditor::SetControlProps(const QString& sPropName, bool bOnlyFirstControl, const QString& sControlName,
                                      const QVariant& vNewValue)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetControlProps"));
    // The message filter is off during the writes and is restored to its earlier state at the end,
    // not simply switched on.
    const bool filterWasActive = m_msgFilterActive;
    m_msgFilterActive = false;
    if (oReport() && !sControlName.isEmpty()) {
        goOn([&] {
            engine::ReportControl* control = oReport()->Controls()->Item(sControlName);
            // Left null so SetControlProperty finds the design control through the engine
            // control's EditControlIndex.
            TablControl* design = nullptr;
            if (control)
                SetControlProperty(design, control, sPropName, vNewValue);
        });
    } else if (oReport()) {
        // Unlike ControlProps, an untagged selected control is not skipped here;
        // SetControlProperty returns when it finds no engine control for it.
        for (size_t i = 1; i < m_tablCtl.size(); ++i) {
            TablControl* design = m_tablCtl[i];
            if (!design || !design->Selected())
                continue;
            goOn([&] {
                // Left null so SetControlProperty finds the engine control from the design
                // control.
                engine::ReportControl* control = nullptr;
                SetControlProperty(design, control, sPropName, vNewValue);
            });
            if (bOnlyFirstControl)
                break;
        }
    }
    // One preview refresh after all the writes, even when none of them changed a value.
    RefreshPreview(false, false);
    m_msgFilterActive = filterWasActive;
}

// ---- SetControlProperty -------------------------------------------------------

void frmReportEditor::SetControlProperty(TablControl*& DesignControl, engine::ReportControl*& EngineControl,
                                         const QString& PropertyName, QVariant NewValue)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetControlProperty"));
    if (!oReport())
        return;
    // Either control may be given: the engine control is resolved from the design control when
    // only that is known.
    if (!EngineControl && DesignControl)
        EngineControl = engineControlOf(DesignControl);
    if (!EngineControl)
        return;
    if (!DesignControl) {
        goOn([&] {
            // EditControlIndex on the engine control holds the slot of its design control.
            TablControl* linked = TablCtl(vb::CInt(EngineControl->GetProperty(QStringLiteral("EditControlIndex"))));
            // A stale link never reaches the hidden template or another control.
            if (linked && linked->Index() > 0 && linked->Tag().compare(EngineControl->name(), Qt::CaseInsensitive) == 0)
                DesignControl = linked;
        });
    }
    engine::ReportControl* control = EngineControl;
    const QString upper = PropertyName.toUpper();
    // Read before anything changes: it is both the base of the comparison below and the old value
    // of the undo record.
    const QVariant oldValue = control->GetProperty(PropertyName);
    bool rebuild = false;
    bool forced = false;
    std::optional<QString> pendingSourceDocument; // image -> object frame

    // On success the Tag follows the engine's new name, which keeps the Tag comparison above
    // working for this link. On failure NewValue falls back to oldValue, so the comparison below
    // ends the call with no write and no undo record.
    if (upper == QLatin1String("NAME")) {
        bool ok = false;
        goOn([&] { oReport()->RenameControl(vb::CStr(oldValue), vb::CStr(NewValue), ok); });
        if (ok) {
            if (DesignControl)
                DesignControl->setTag(control->name());
            rebuild = true;
        } else {
            UtilityGlobal::ShowMessageBox(Globals::ResText(QStringLiteral("idErrNameNoUnique")),
                                          UtilityGlobal::mbExclamation | UtilityGlobal::mbOKOnly, Globals::ProgramFileDescription());
            NewValue = oldValue;
        }
    } else if (upper == QLatin1String("CONTROLTYPE")) {
        // The content is converted by nested writes before the type itself is written below, so
        // their undo records come before the type's.
        goOn([&] { convertControlType(DesignControl, EngineControl, vb::CLng(NewValue), pendingSourceDocument); });
    } else if (const auto row = controlRows().constFind(upper); row != controlRows().constEnd()) {
        if (DesignControl && row->mirror)
            goOn([&] { row->mirror(*DesignControl, NewValue); });
        // Rows marked false still write the engine and keep an undo record, but ask for no preview
        // rebuild.
        rebuild = row->rebuild;
        if (upper == QLatin1String("BORDERCOLOR")) {
            // A border colour shows only with a border.
            goOn([&] {
                // The nested BorderStyle write of 1 completes, with its own undo record, before
                // the colour is written, and only when the style is 0.
                if (vb::CLng(control->GetProperty(QStringLiteral("BorderStyle"))) == 0)
                    SetControlProperty(DesignControl, EngineControl, QStringLiteral("BorderStyle"), QVariant::fromValue<qint32>(1));
            });
        } else if (upper == QLatin1String("VALUESOURCE")) {
            // The report is flagged even when the value then proves unchanged, because this runs
            // before the comparison.
            goOn([&] { oReport()->SetProperty(QStringLiteral("NeedRefresh"), true); });
        } else if (upper == QLatin1String("SOURCEDOCUMENT")) {
            // Forced so that writing the same path again still reloads the picture below and keeps
            // an undo record.
            forced = true;
        }
    }

    // An unchanged value ends here: no engine write, no design update, no undo record and no
    // rebuild.
    if (!forced && !valuesDiffer(NewValue, oldValue))
        return;
    goOn([&] { control->SetProperty(PropertyName, NewValue); });
    // Keeps the pair consistent in the engine: bold true writes weight 700 and false writes 400,
    // while weight 700 gives bold true and any other weight false; these extra writes keep no undo
    // record.
    if (upper == QLatin1String("FONTBOLD"))
        goOn([&] { control->SetProperty(QStringLiteral("FontWeight"), QVariant::fromValue<qint16>(vb::CBool(NewValue) ? 700 : 400)); });
    else if (upper == QLatin1String("FONTWEIGHT"))
        goOn([&] { control->SetProperty(QStringLiteral("FontBold"), vb::CLng(NewValue) == 700); });
    if (DesignControl)
        goOn([&] { DesignControl->ApplyProperties(control, -1); });

    // The band of the control's section grows to hold it after a move or resize.
    if (isGeometry(upper)) {
        goOn([&] { CheckSize(qint16(control->sectionType()), false); });
    } else if (upper == QLatin1String("CONTROLTYPE")) {
        // For an image turned into an object frame, OLEType 0 is written before the path, and the
        // forced SourceDocument write then loads the picture; both nested records come before the
        // type's own.
        if (pendingSourceDocument) {
            SetControlProperty(DesignControl, EngineControl, QStringLiteral("OLEType"), QVariant::fromValue<qint32>(0));
            SetControlProperty(DesignControl, EngineControl, QStringLiteral("SourceDocument"), *pendingSourceDocument);
        }
        if (DesignControl && DesignControl->Selected()) {
            // The grab handles are drawn again for the new type.
            DesignControl->setSelected(false);
            DesignControl->setSelected(true);
        }
        // The property grid reads the selection again to show the control under its new type.
        goOn([&] { m_host->RefreshProperties(false, -1); });
    } else if (upper == QLatin1String("SOURCEDOCUMENT")) {
        // The document's picture is what the frame shows and what the
        // engine keeps with it.
        goOn([&] {
            // The path is resolved by the report; an empty result or an unreadable file leaves
            // both pictures as they were, though the write and undo record above still stand.
            const QString path = oReport()->ResolvePath(vb::CStr(NewValue));
            const QImage picture = path.isEmpty() ? QImage() : QImage(path);
            if (picture.isNull())
                return;
            if (DesignControl)
                DesignControl->setImage(picture);
            control->SetImage(picture);
        });
    }
    // The name is read after any rename, so the record of a rename holds the new name; the section
    // type goes with it.
    AddUndoCommand(UndoPropertyChange, control->name(), control->sectionType(), PropertyName, oldValue, NewValue);
    // A type change has no row and never asks for a rebuild itself; only rows marked true and a
    // successful rename do.
    if (rebuild)
        RequestPreviewRebuild();
}

// The content moves to where the new type keeps it, by nested writes (each
// with its own undo record, before the record of the type).
void frmReportEditor::convertControlType(TablControl*& design, engine::ReportControl*& control, qint32 newType,
                                         std::optional<QString>& pendingSourceDocument)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.ConvertControlType"));
    // Read before any nested write.
    const qint32 oldType = control->controlType();
    // Passes both references on, so a nested call can fill in a control that is still null.
    const auto write = [&](const char* name, const QVariant& value) {
        SetControlProperty(design, control, QString::fromLatin1(name), value);
    };
    // A text-literal ValueSource gives its text as the caption; anything else, e.g. an expression,
    // becomes the caption as written. ValueSource is then cleared.
    if (newType == ControlTypeLabel && oldType == ControlTypeTextBox) {
        const QString source = text(*control, "ValueSource");
        write("Caption", document::TextOfLiteral(source).value_or(source));
        write("ValueSource", QString());
    } else if (newType == ControlTypeLabel && oldType == ControlTypeRichText) {
        // The format is taken over first, which also loads the rich text into the hidden box,
        // whose plain text then becomes the caption.
        takeOverRichTextFormat(design, control);
        write("Caption", rtfControl()->Text());
    } else if (newType == ControlTypeTextBox && oldType == ControlTypeLabel) {
        // The caption becomes a text literal in ValueSource, and the caption is cleared.
        write("ValueSource", document::TextLiteral(text(*control, "Caption")));
        write("Caption", QString());
    } else if (newType == ControlTypeTextBox && oldType == ControlTypeRichText) {
        takeOverRichTextFormat(design, control);
        write("ValueSource", document::TextLiteral(rtfControl()->Text()));
    } else if (newType == ControlTypeRichText && (oldType == ControlTypeTextBox || oldType == ControlTypeLabel)) {
        QString source;
        if (oldType == ControlTypeLabel) {
            source = text(*control, "Caption");
        } else {
            const QString valueSource = text(*control, "ValueSource");
            const std::optional<QString> literal = document::TextOfLiteral(valueSource);
            // A literal gives its text; otherwise a leading "=" is dropped, e.g. "=Price*2"
            // becomes "Price*2", and any other text is used as it is.
            source = literal ? *literal : (valueSource.startsWith(QLatin1Char('=')) ? valueSource.mid(1) : valueSource);
        }
        // Defaults used when a read below does not complete: not bold, not italic, not underlined,
        // colour 0.
        bool bold = false, italic = false, underline = false;
        qint32 color = 0;
        goOn([&] { bold = vb::CBool(control->GetProperty(QStringLiteral("FontBold"))); });
        goOn([&] { italic = vb::CBool(control->GetProperty(QStringLiteral("FontItalic"))); });
        goOn([&] { underline = vb::CBool(control->GetProperty(QStringLiteral("FontUnderline"))); });
        goOn([&] { color = vb::CLng(control->GetProperty(QStringLiteral("ForeColor"))); });
        // The plain source is turned into rich text carrying the control's current font name,
        // size, styles and colour.
        write("ValueSource", document::RichTextOf(*rtfControl(), source, text(*control, "FontName"),
                                                        control->GetProperty(QStringLiteral("FontSize")), bold, italic,
                                                        underline, color));
    } else if (newType == ControlTypeObjectFrame && oldType == ControlTypeImage) {
        // Only the picture path is kept here; the frame takes it after the type write. Type pairs
        // not listed change their type with no conversion.
        pendingSourceDocument = text(*control, "Picture");
    }
}

void frmReportEditor::takeOverRichTextFormat(TablControl*& design, engine::ReportControl*& control)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.TakeOverRichTextFormat"));
    // The format is read from the rich text in ValueSource using the hidden box.
    const document::RichTextFormat format =
        document::DetectRichTextFormat(*rtfControl(), text(*control, "ValueSource"));
    // Each of the six writes is a nested SetControlProperty, with its own undo record, in this
    // order.
    const std::pair<const char*, QVariant> writes[] = {
        {"FontName", format.FontName},       {"FontSize", format.FontSize},           {"FontBold", format.FontBold},
        {"FontItalic", format.FontItalic}, {"FontUnderline", format.FontUnderline}, {"ForeColor", format.ForeColor},
    };
    for (const auto& [name, value] : writes)
        goOn([&] { SetControlProperty(design, control, QString::fromLatin1(name), value); });
    // The plain text is read from the whole box afterwards.
    rtfControl()->SetSelStart(0);
}
