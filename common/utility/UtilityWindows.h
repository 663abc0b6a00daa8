#pragma once
// Windows and controls: placement kept in the registry, owner and parent
// windows, focus, busy pointer, lists, waiting, finding windows.

#include <QSize>
#include <QString>

class QWidget;

namespace UtilityGlobal {

// A text box (QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QLabel): its
// text is tested. A null widget is blank.
bool IsBlank(const QWidget* textBox);

// Window placement, kept under <key>\Positions\Forms\<name> of the hive:
//   "Left", "Top", "Width", "Height": 32-bit, twips, the normal (not
//   maximised) geometry of the window frame; "Maximized", "Minimized":
//   16-bit 1 or 0.
// Save: false when the widget is null or the write fails.
bool SaveWindowPlacement(QWidget* window, const QString& name, qint64 hive, const QString& key);
// Restore: applies the stored position and size (a stored width or height
// of 0 or less keeps the window's size; a place that no screen shows moves
// the window onto the primary screen). The stored state is remembered for
// GetStateValue. flag True also applies the state (shows the window
// maximised or minimised); False leaves the state to the caller. Returns
// false when no placement is stored (the state values are then 0).
bool RestoreWindowPlacement(QWidget* window, const QString& name, qint64 hive, const QString& key, bool flag = false);
// Maximises a top-level window. It first takes the screen's available area,
// so it fills the screen even where no window manager carries out the state.
void MaximizeWindow(QWidget* window);
// A value of the last RestoreWindowPlacement: "Maximized" or "Minimized"
// (True when stored as non-zero); false for other names.
bool GetStateValue(const QString& name);

// Places a control as its form lays it out in twips: each of the four
// numbers in whole pixels of the screen.
void PlaceTwips(QWidget* widget, int left, int top, int width, int height);

// The client area's width and height in twips (size gets them too).
QSize GetClientSize(QWidget* window);
QSize GetClientSize(QWidget* window, QSize& size);

// Makes window an owned top-level window of owner: it stays above owner
// and is minimised with it. show True also shows and raises it. nullptr
// owner makes it stand alone.
void SetOwnerWindow(QWidget* window, QWidget* owner, bool show = false);
// Ties window to parent: a top-level window becomes owned by parent (as
// SetOwnerWindow, not shown); a child widget is moved into parent at the
// same screen place.
void SetParentWindow(QWidget* window, QWidget* parent);
// Makes window a top-level window of its own again, at the same screen place.
void DetachWindow(QWidget* window);

// Gives the control the focus; false (never an error) when it is null,
// hidden or disabled.
bool SetFocusTo(QWidget* control);

// Selects the text of a text box (QLineEdit, QTextEdit, QPlainTextEdit,
// editable QComboBox, spin box) from position start (0 = the beginning) to
// its end; focusFirst, when given, receives the focus first.
void SelectAllText(QWidget* textBox, int start = 0, QWidget* focusFirst = nullptr);

// List styles, the bits the callers pass:
//   1 grid lines, 4 check boxes, 8 hot tracking, 16 column headers can be
//   dragged, 32 full-row selection.
// Applies to QTreeView/QTreeWidget, QTableView/QTableWidget and
// QListView/QListWidget, as far as each offers it; the resulting bits are
// kept in the widget's property "listViewStyle".
enum ListViewStyle : int {
    lvsGridLines = 1, lvsCheckBoxes = 4, lvsHotTracking = 8, lvsHeaderDragDrop = 16, lvsFullRowSelect = 32
};
void SetListViewStyle(QWidget* list, int styleBits, bool on);
int GetListViewStyle(const QWidget* list);

// Fits a column (1 = the first) of a QTreeView/QTableView to its contents;
// withHeader True also fits the header text. Nothing for other widgets or
// a column that does not exist.
void AutoSizeColumn(QWidget* list, int column, bool withHeader = true);

// Busy pointer on (True) or off: a counted override cursor, so nested
// on/off pairs keep it until the last off; an off without an on does
// nothing. The target arguments are accepted for the callers; the pointer is
// application-wide.
void SetBusyPointer(QWidget* target, bool busy);
void SetBusyPointer(QWidget* form, QWidget* control, bool busy);
bool IsBusyPointer();

// Waits ms milliseconds; with processMessages True the event loop runs
// meanwhile (timers fire, windows paint), otherwise the thread sleeps.
void WaitMilliseconds(int ms, bool processMessages = true);

// FindWindowByPattern: the first widget of this process (top-level widgets
// and, below them, their children, depth first; hidden ones included) that
// matches both patterns, searching after start when it is given; nullptr
// when none. Only this process's widgets can be reached.
//  parent:  search only below this widget; nullptr for all windows.
//  classPattern: matches the widget's class name (metaObject className) or
//           its objectName, case-insensitively; "*" stands for any text.
//  captionPattern: matches the caption exactly (case-sensitive); "*" stands
//           for any text. The caption is the window title of a window and
//           the text of a QLineEdit, QLabel or button.
QWidget* FindWindowByPattern(QWidget* parent, const QString& classPattern, const QString& captionPattern,
                             QWidget* start = nullptr);

// Prepares a form at its load. flags bits:
//   1 the form gets the application's window icon when it has none;
//   2 the form gets the properties "productKey" (the key passed) and
//     "language" (GetLanguage of the key), which language-aware code reads.
// Every form of the programs is prepared with 3. A null form does nothing.
void InitializeForm(QWidget* form, int flags, const QString& productKey);

} // namespace UtilityGlobal
