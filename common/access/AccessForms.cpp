/*
 * Implements temporary forms and the copy path that fills the application's picture slot.
 * CreateForm registers each form under its upper-case name, CreateControl adds image or
 * object-frame controls to it, and SelectObject makes it active. RunCommand with select-all and
 * then copy fills the slot from the form's last control. Failures raise Access errors through the
 * helpers here.
 */
#include "common/access/AccessApplication.h"

#include "common/access/AccessErrors.h"
#include "common/access/AccessPicture.h"
#include "common/vb/Variant.h"

namespace msaccess {
namespace {

const QString kSource = QStringLiteral("Access");

[[noreturn]] void invalidSetting()
{
    raise(errInvalidSetting, QStringLiteral("The value you entered isn't valid for this property."), kSource);
}

[[noreturn]] void notOpen(const QString& name)
{
    raise(errObjectNotOpen, QStringLiteral("The object '%1' isn't open.").arg(name), kSource);
}

[[noreturn]] void notAvailable()
{
    raise(errCommandNotAvailable, QStringLiteral("The command or action isn't available now."), kSource);
}

} // namespace

void FormControl::setPictureData(const QVariant& value)
{
    // Only a QByteArray is kept; Null or any other type raises 2101 and leaves the previous value
    // in place.
    if (value.typeId() != QMetaType::QByteArray)
        invalidSetting();
    m_pictureData = value;
}

void FormControl::setOleData(const QVariant& value)
{
    if (value.typeId() != QMetaType::QByteArray)
        invalidSetting();
    m_oleData = value;
}

std::shared_ptr<Form> AccessApplication::CreateForm()
{
    auto form = std::make_shared<Form>();
    do
        form->m_name = QStringLiteral("Form%1").arg(++m_formsMade);
    while (m_forms.count(form->m_name.toUpper()));
    m_forms[form->m_name.toUpper()] = form;
    return form;
}

std::shared_ptr<FormControl> AccessApplication::CreateControl(const QString& formName, int controlType, int,
                                                              const QString&, const QString&, int, int, int width,
                                                              int height)
{
    const auto it = m_forms.find(formName.toUpper());
    if (it == m_forms.end())
        notOpen(formName);
    // Section, parent, column, left and top are accepted but unused; only width and height are
    // stored, and a negative one becomes 1440.
    if (controlType != acImage && controlType != acObjectFrame)
        invalidSetting();
    auto control = std::make_shared<FormControl>();
    control->m_type = controlType;
    control->m_width = width >= 0 ? width : 1440;
    control->m_height = height >= 0 ? height : 1440;
    it->second->m_controls.push_back(control);
    return control;
}

void DoCmdObject::SelectObject(int objectType, const QString& name)
{
    if (objectType != acForm || !m_app->m_forms.count(name.toUpper()))
        notOpen(name);
    // Stored upper case to match the keys of m_forms; RunCommand looks the form up again, so a
    // form closed in between makes commands raise 2046.
    m_activeForm = name.toUpper();
}

void DoCmdObject::RunCommand(int command)
{
    const auto it = m_app->m_forms.find(m_activeForm);
    if (it == m_app->m_forms.end())
        notAvailable();
    Form& form = *it->second;
    if (command == acCmdSelectAll) {
        form.m_allSelected = true;
        return;
    }
    // Copy needs a select-all on this form first and at least one control.
    if (command != acCmdCopy || !form.m_allSelected || form.m_controls.empty())
        notAvailable();
    // The last control copied stands for the selection, as one picture.
    PictureSlot slot;
    const FormControl& control = *form.m_controls.back();
    if (control.ControlType() == acImage) {
        slot.picture = renderPicture(control.PictureData().toByteArray());
    } else {
        const QVariant data = control.OleData();
        slot.object = data.toByteArray();
        // holdsObject stays false when the frame never received OLE data; the slot is replaced
        // whole, which drops any earlier picture or object.
        slot.holdsObject = data.isValid() && !vb::isNull(data);
    }
    m_app->m_slot = slot;
}

} // namespace msaccess
