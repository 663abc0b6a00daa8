// The colour drop-down of the property grid: opened from the colour input,
// the grid's double-click or a toolbar's colour button; a chosen colour is
// written to the selection, a back colour making a transparent back style
// opaque.

#include "editor/propertygrid/PropertyGridView.h"

#include "common/controls/ColorCombo.h"
#include "common/controls/ColorInput.h"
#include "common/controls/FlexGrid.h"
#include "common/utility/UtilityValues.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/Variant.h"
#include "editor/session/EditorSession.h"
#include "editor/session/ReportWindowInterface.h"
#include "editor/document/ReportDocument.h"
#include "common/engine/ReportControl.h"
#include "editor/properties/TablProperties.h"
#include "editor/propertygrid/PropertyGridHost.h"
#include "editor/foundation/EditorLog.h"

#include <QCoreApplication>

namespace {

qint32 startColor(const QVariant& value)
{
    return UtilityGlobal::IsBlank(value) ? 0 : vb::CLng(UtilityGlobal::ConvertValue(3, value));
}

// A step that fails is logged and the next one runs.
template <typename Step> void goOn(const char* proc, Step&& step)
{
    try {
        step();
    } catch (const vb::Error& error) {
        foundation::LogProcError(QString::fromLatin1(proc), error);
    }
}

} // namespace

void PropertyGridView::dropColorList(qint32 color, QWidget* alignTo, bool flag, const QString& name, int left)
{
    m_colorTarget = colorTarget();
    m_dropDown.DropDown(m_host.OwnerWindow(), color, alignTo, flag, name, left);
}

PropertyGridView::ColorTarget PropertyGridView::colorTarget() const
{
    ColorTarget target;
    target.window = m_model.Session().ActiveWindow();
    target.section = m_model.CurrentSection;
    if (target.window)
        for (const engine::ReportControl* control : target.window->Document().SelectedControls())
            target.controls << control->name();
    return target;
}

void PropertyGridView::closeColorListForOtherTarget(bool refilling)
{
    if (!m_dropDown.IsDroppedDown() || colorTarget() == m_colorTarget)
        return;
    // As Esc: nothing the colour input held is written.
    m_propertyEditDirty = false;
    m_closingForRefill = refilling;
    m_dropDown.CloseList();
    m_closingForRefill = false;
}

void PropertyGridView::DropColorList(const QString& key, QWidget* alignTo, int left)
{
    m_busy = true;
    qint32 color = 0;
    goOn("frmMainFrame.DropColorList", [&] { color = startColor(m_model.SelectionProperty(key)); });
    dropColorList(color, alignTo, false, key, left);
}

void PropertyGridView::DropDownClick()
{
    const char* proc = "frmMainFrame.cliProperty_DropDownClick";
    goOn(proc, [&] { UtilityGlobal::SetFocusTo(&m_grid); });
    if (!m_cliProperty->isVisible() || m_busy) {
        ShowPropertyEditor(true, true);
        return;
    }
    m_colorDropDownOpening = true;
    m_busy = true;
    // The row whose colour input is open.
    const int row = m_grid.Row();
    TablProperty* p = nullptr;
    goOn(proc, [&] { p = rowProperty(row); });
    if (p) {
        qint32 color = 0;
        goOn(proc, [&] { color = startColor(p->Value()); });
        goOn(proc, [&] { dropColorList(color, m_cliProperty, true, p->Name, -1); });
    }
    goOn(proc, [&] {
        if (m_grid.Row() != row)
            m_grid.SetRow(row);
    });
    // The colour input's focus loss runs now, and finds the flag set.
    QCoreApplication::processEvents();
    m_cliProperty->show();
    m_cliProperty->setFocus(Qt::OtherFocusReason);
    m_colorDropDownOpening = false;
}

void PropertyGridView::ColorSelected(qint32 color, QString& name)
{
    const char* proc = "frmMainFrame.ccbColProp_ColorSelected";
    // A colour goes only to the selection the list was opened for; the
    // property set now describes another one.
    const bool sameTarget = colorTarget() == m_colorTarget;
    if (!sameTarget)
        m_propertyEditDirty = false;
    TablProperty* p = sameTarget ? m_model.Item(name.toLower()) : nullptr;
    if (p) {
        p->SetValue(color);
        m_cliProperty->SetColor(color);
        if (name != QLatin1String("BACKCOLOR")) {
            goOn(proc, [&] {
                m_model.WriteProperties(name);
                m_model.ReadProperties(name);
            });
        } else {
            const QVariant style = m_model.Properties(QStringLiteral("BackStyle"));
            bool isNumber = false;
            const double number = vb::CStr(style).toDouble(&isNumber);
            if (isNumber && number == 0) {
                goOn(proc, [&] {
                    if (TablProperty* backStyle = m_model.Item(QStringLiteral("backstyle")))
                        backStyle->SetValue(QVariant::fromValue<qint16>(1));
                });
                goOn(proc, [&] {
                    m_model.WriteProperties(QStringLiteral("backcolor,backstyle,"));
                    m_model.ReadProperties(QStringLiteral("BACKCOLOR"));
                    m_model.ReadProperties(QStringLiteral("BACKSTYLE"));
                });
            } else if (isNumber || !m_model.Item(QStringLiteral("backstyle"))) {
                goOn(proc, [&] {
                    m_model.WriteProperties(name);
                    m_model.ReadProperties(name);
                });
            } else {
                // The selected controls differ in back style: each
                // transparent one becomes opaque, in the colour's step.
                goOn(proc, [&] { writeBackColorToMixedStyles(color); });
            }
        }
    }
    // A toolbar's colour beside the program options goes to the selection
    // all the same: the set holds no record of it then.
    if (sameTarget && !p && m_model.IsSelectionProperty(name))
        goOn(proc, [&] { m_model.SetSelectionProperty(name, color); });
    CloseUp();
    if (m_cliProperty->isVisible())
        UtilityGlobal::SetFocusTo(m_cliProperty);
}

void PropertyGridView::writeBackColorToMixedStyles(qint32 color)
{
    ReportWindowInterface* editor = m_model.Session().ActiveWindow();
    if (!editor)
        return;
    ReportDocument& document = editor->Document();
    document.InitNewUndoGroup();
    for (const engine::ReportControl* control : document.SelectedControls()) {
        const QString name = control->name();
        const QVariant style = document.ControlProps(QStringLiteral("BACKSTYLE"), false, name);
        if (!UtilityGlobal::IsBlank(style) && vb::CStr(style).toDouble() == 0)
            document.SetControlProps(QStringLiteral("BACKSTYLE"), false, name, QVariant::fromValue<qint16>(1));
    }
    document.SetControlProps(QStringLiteral("BACKCOLOR"), false, QString(), color);
    // The grid and the commands follow the document's notice of the write.
}

void PropertyGridView::CloseUp()
{
    if (m_closingForRefill) {
        HidePropertyEditors(false);
        return;
    }
    QCoreApplication::processEvents();
    m_busy = false;
    HidePropertyEditors(false);
}
