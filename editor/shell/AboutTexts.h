#pragma once
// The texts the about box and the splash show: description, version line,
// rights notice and web address.

#include <QString>

class QLabel;
class QWidget;

namespace shell {

// "Rev. 5.06.0120 (Engine <engineVersion>)".
QString VersionLine(int major, int minor, int revision, const QString& engineVersion);
// The line of this program with the report engine's "Version".
QString ProgramVersionLine();

// Fills the labels of form by name: labDescription (index 0 and 1, the
// label's "Index" property), labVersion, labCopyright, labHyperlink. A
// label the form lacks is skipped. Nothing for a null form.
void FillAboutTexts(QWidget* form);

// The label of a control array: the child named name whose "Index" is index.
QLabel* FindIndexedLabel(QWidget* form, const QString& name, int index = -1);

// True for an http or https address; the about box opens nothing else.
bool IsWebAddress(const QString& text);

} // namespace shell
