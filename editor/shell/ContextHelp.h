#pragma once
// F1 help: the help "file" and the page that fits what the user works on.
// The pages are shown by the editor's own HelpViewer.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace shell {

// What F1 reads of the active report window's selection.
struct HelpSelection {
    qint16 SelCount = 0;          // selected design controls
    qint16 SelectedSection = -1;  // first selected band, -1 none
    qint32 FirstControlType = 0;  // ControlType of the first selected control
};

// The report window side installs the source; nullopt (or no source) means
// no report window is active. Returns the previous source.
using HelpSelectionSource = std::function<std::optional<HelpSelection>()>;
HelpSelectionSource SetHelpSelectionSource(HelpSelectionSource source);

// The dynamic property that carries a widget's help context id; the
// property grid's in-place editors set it to the edited property's id.
inline constexpr char HelpContextIdProperty[] = "HelpContextID";
qint32 WidgetHelpContextId(const QWidget* widget);

// Help context ids of a band (section index) and of a control type; 0 for
// a type without a page of its own (the barcode included).
qint32 SectionHelpContextId(int sectionIndex);
qint32 ControlHelpContextId(int controlType);
// The id of a report window's selection: the first selected control's type,
// else the band, else the report (681).
qint32 SelectionHelpContextId(const HelpSelection& selection);

// True for the names of the property grid's in-place editors: any three
// characters followed by "property" (the name in lower case).
bool IsPropertyEditorName(const QString& lowerCaseName);

// What F1 opens: HelpContentsId without a report window, the focused
// widget's own id in a property editor, else the selection's id (0: none).
inline constexpr qint32 HelpContentsId = -1;
qint32 ContextHelpIdFor(const std::optional<HelpSelection>& selection, const QWidget* focusWidget);

// The program's help-file setting: "TABULON.HLP" until HelpFilePath made it
// the full path.
QString HelpFileSetting();
void SetHelpFileSetting(const QString& setting);
// The help file beside the program; joined once per process, and from then
// on also the help-file setting.
QString HelpFilePath();

// Opens the help at the page for the focused widget and the active report
// window's selection (see ContextHelpIdFor); opens nothing when the id is 0.
// Never throws.
void ShowContextHelp();

} // namespace shell
