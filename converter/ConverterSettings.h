#pragma once
// The converter window's stores, written against any window's controls so
// that the window only calls them: the tagged controls in the registry
// (ConverterSettings), the language captions and the Access version list
// from the profile.
//
// Controls are found by object name; a control array is the set of children
// of one name told apart by their "Index" property; a control's tag is its
// "Tag" property. Kind names: "TextBox" (QLineEdit), "CheckBox",
// "ComboBox", "Label", "Frame" (QGroupBox) and "ZCXPBUTTON" (the maker's
// button in any style, or another push or tool button; styles 2 and 3, the
// checkable ones, keep a state).

#include <QString>

class QComboBox;
class QWidget;

namespace converter {

QString ControlKindName(const QWidget* control);

// Every child with a non-empty tag from the registry (HKCU, the
// converter's key): texts (a tag beginning with "~" stored encoded),
// check boxes and checkable buttons (1 checked), drop-down lists (the
// position; one the list lacks leaves it unchanged).
void RestoreTaggedControls(QWidget* window);
// Writes every tagged child's value back, changed or not.
void SaveTaggedControls(QWidget* window);

// Sets the captions from text 0: one part the window's title, two parts a
// control and its caption, three parts an array element. Labels, check
// boxes, frames and buttons take captions; an entry whose control the
// window lacks is skipped.
void ApplyLanguageTexts(QWidget* window, const QString& texts);
void ApplyLanguageTexts(QWidget* window);

// The default version list of the profile.
QString DefaultAccessVersions();
// Fills the list from the profile's "options"/"access_versions" (writing
// the default back when missing): name entries with their version number
// as item data, and no entry chosen. file "" is the standard profile.
void FillAccessVersions(QComboBox* list, const QString& file = QString());

} // namespace converter
