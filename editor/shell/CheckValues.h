#pragma once
// The state of check-like controls several windows share.

class QWidget;

namespace shell {

// Check-like controls: a check box (on only when fully checked, so the
// partly checked state reads false), an option button (QRadioButton) and
// the maker's button "zcXPButton" in its check style (checked state, or
// its "Value" property when it is no button). Any other control reads
// false and ignores SetCheckValue.
bool GetCheckValue(const QWidget* control);
void SetCheckValue(QWidget* control, bool checked);

} // namespace shell
