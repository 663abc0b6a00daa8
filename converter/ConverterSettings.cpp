/*
 * Moves a window's tagged controls to and from the converter's registry key, sets captions from a
 * language text and fills the Access version list from the profile. Controls are found at call
 * time with findChildren, so nested children count, and are sorted by qobject_cast. QCheckBox is
 * tested before QAbstractButton because a check box is also a button. Restore and save keep the
 * same branches, so each value is read back as the kind that wrote it.
 */
#include "converter/ConverterSettings.h"

#include "common/controls/zcXPButton.h"
#include "common/profiles/Profiles.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityText.h"
#include "common/utility/UtilityValues.h"
#include "converter/Globals.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace converter {
namespace {

// The registry root passed to every read and write in this file, the one the header names as the
// current user's.
constexpr qint64 kCurrentUser = 0x80000001LL;

// A control without a "Tag" property yields an empty string, which restore and save skip.
QString tagOf(const QWidget* w)
{
    return w->property("Tag").toString();
}

// An uncheckable push or tool button keeps no state and is neither read nor written.
bool isCheckableButton(const QWidget* w)
{
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    return button && !qobject_cast<const QCheckBox*>(w) && button->isCheckable();
}

// A negative index takes the first child of that name; otherwise only a child whose Index property
// exists and equals index matches. Null when none does.
QWidget* findControl(QWidget* window, const QString& name, int index)
{
    for (QWidget* w : window->findChildren<QWidget*>(name)) {
        const QVariant i = w->property("Index");
        if (index < 0 || (i.isValid() && i.toInt() == index))
            return w;
    }
    return nullptr;
}

void setCaption(QWidget* control, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(control))
        box->setTitle(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
}

} // namespace

// Falls back to the Qt class name, e.g. "QSpinBox", so such a control never matches the caption
// kinds.
QString ControlKindName(const QWidget* control)
{
    if (qobject_cast<const QLineEdit*>(control))
        return QStringLiteral("TextBox");
    if (qobject_cast<const QCheckBox*>(control))
        return QStringLiteral("CheckBox");
    if (qobject_cast<const QComboBox*>(control))
        return QStringLiteral("ComboBox");
    if (qobject_cast<const QLabel*>(control))
        return QStringLiteral("Label");
    if (qobject_cast<const QGroupBox*>(control))
        return QStringLiteral("Frame");
    if (qobject_cast<const QAbstractButton*>(control))
        return QLatin1String(zcXPButton::KindName);
    return QString::fromLatin1(control->metaObject()->className());
}

void RestoreTaggedControls(QWidget* window)
{
    const QString key = converter::GetRegistryKey();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QString tag = tagOf(w);
        if (tag.isEmpty())
            continue;
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            QString text = UtilityGlobal::ReadRegistryString(kCurrentUser, key, tag, QString(), false);
            if (tag.startsWith(QLatin1Char('~')))
                text = UtilityGlobal::DecodeText(text);
            edit->setText(text);
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            // Only a stored 1 checks the box; 0, a missing value or any other number unchecks it.
            check->setChecked(UtilityGlobal::ReadRegistryInteger(kCurrentUser, key, tag, 0, false) == 1);
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            const int position = UtilityGlobal::ReadRegistryInteger(kCurrentUser, key, tag, 0, false);
            // -1 leaves no entry chosen. For a list of three, 2 selects the third, while 5 or -2
            // keeps the current choice. A missing value reads as 0, the first item.
            if (position >= -1 && position < list->count())
                list->setCurrentIndex(position);
        } else if (isCheckableButton(w)) {
            static_cast<QAbstractButton*>(w)->setChecked(
                UtilityGlobal::ReadRegistryInteger(kCurrentUser, key, tag, 0, false) == 1);
        }
    }
}

void SaveTaggedControls(QWidget* window)
{
    const QString key = converter::GetRegistryKey();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QString tag = tagOf(w);
        if (tag.isEmpty())
            continue;
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            const QString text = tag.startsWith(QLatin1Char('~')) ? UtilityGlobal::EncodeText(edit->text())
                                                                   : edit->text();
            UtilityGlobal::WriteRegistryValue(kCurrentUser, key, tag, text);
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            // Checked states and list positions are written as 16-bit integers; an empty selection
            // writes -1, which restore accepts.
            UtilityGlobal::WriteRegistryValue(kCurrentUser, key, tag, qint16(check->isChecked() ? 1 : 0));
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            UtilityGlobal::WriteRegistryValue(kCurrentUser, key, tag, qint16(list->currentIndex()));
        } else if (isCheckableButton(w)) {
            UtilityGlobal::WriteRegistryValue(kCurrentUser, key, tag,
                                              qint16(static_cast<QAbstractButton*>(w)->isChecked() ? 1 : 0));
        }
    }
}

// Example: "Settings|lblName;Name|optKind;1;Text" sets the title to "Settings", lblName's caption
// to "Name" and that of the optKind child whose Index is 1 to "Text". Parts after the third are
// ignored, and a non-numeric index reads as 0.
void ApplyLanguageTexts(QWidget* window, const QString& texts)
{
    static const QStringList captionKinds = {"LABEL", "CHECKBOX", "ZCXPBUTTON", "FRAME"};
    for (const QString& entry : texts.split(QLatin1Char('|'))) {
        const QStringList parts = entry.split(QLatin1Char(';'));
        if (parts.size() == 1) {
            window->setWindowTitle(parts[0]);
            continue;
        }
        QWidget* control = parts.size() == 2 ? findControl(window, parts[0], -1)
                                             : findControl(window, parts[0], parts[1].toInt());
        if (!control)
            continue;
        // Text boxes, lists and unknown kinds keep their text; the kind name is upper-cased before
        // the comparison.
        if (captionKinds.contains(ControlKindName(control).toUpper()))
            setCaption(control, parts.size() == 2 ? parts[1] : parts[2]);
    }
}

void ApplyLanguageTexts(QWidget* window)
{
    ApplyLanguageTexts(window, converter::LoadLangString(0));
}

QString DefaultAccessVersions()
{
    return QStringLiteral("Access 97;8;Access 2000;9;Access 2002 (XP);10;Access 2003;11;Access 2007;12;"
                          "Access v13;13;Access v14;14");
}

// Parts are read two at a time: with the default list, "Access 97" gets the data converted from
// "8". A name with no number after it (an odd count of parts) is added with no data.
void FillAccessVersions(QComboBox* list, const QString& file)
{
    list->clear();
    const QString value =
        Profiles::ReadIniValue(QStringLiteral("options"), QStringLiteral("access_versions"), DefaultAccessVersions(),
                               true, file);
    const QStringList parts = value.split(QLatin1Char(';'));
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QVariant version;
        if (i + 1 < parts.size()) {
            try {
                version = UtilityGlobal::ConvertValue(3, parts[i + 1]);
            } catch (const std::exception&) {
                version = QVariant(); // a number that is not numeric: the entry is offered without one
            }
        }
        list->addItem(parts[i], version);
    }
    // No entry is chosen until the settings choose one.
    list->setCurrentIndex(-1);
}

} // namespace converter
