#pragma once
// The editor options: 31 named values (colours, snapping steps, ruler size,
// fonts, menu colours, switches) kept under HKEY_CURRENT_USER in the
// product key's "Editor" subkey, one record for the process. Windows read
// the record's fields; every change goes through Application::SetOption.

#include <QString>
#include <QVariant>

#include <array>
#include <variant>

namespace foundation {

// "SOFTWARE\VORLENK\Tabulon\5.0", with "\Editor" when editor is true; the
// same under both hives.
QString ProductRegistryKey(bool editor);
// The editor's own key: ProductRegistryKey(true).
QString EditorRegistryKey();

} // namespace foundation

// Colours are OLE colours (red in the low byte; &H800000nn a system colour),
// grid steps and ruler size twips, fonts font strings ("FONT;Tahoma;8;0;0").
struct EditorOptions {
    qint32 PropertyBackColor = 0;
    qint32 PropertyForeColor = 0;
    qint32 PropertyGroupBackColor = 0;
    qint32 PropertyGroupForeColor = 0;
    qint32 ControlSelectionColor = 0;
    qint32 SectionSelectionColor = 0;
    qint32 SectionSelectionTextColor = 0;
    qint32 GridColor = 0;
    float GridX = 0;
    float GridY = 0;
    qint32 RulerSize = 0;
    qint32 RulerBackColor = 0;
    qint32 RulerForeColor = 0;
    qint16 MaxRecentFiles = 0;
    bool OpenLastReportAtStartup = false;
    bool MinimizeOnLast = false;
    qint32 ToolbarBackColor = 0;
    qint32 ToolbarForeColor = 0;
    qint32 PropsTBBackColor = 0;
    qint32 PropsTBForeColor = 0;
    qint32 MenuLeftCol = 0;
    qint32 MenuRightCol = 0;
    qint32 MenuSelCol = 0;
    qint32 MenuSelBrdCol = 0;
    qint32 MenuFillCol = 0;
    QString MenuFont;
    bool MenuColBar = false;
    QString PropFont;
    QString TabFont;
    QString ListFont;
    // The automatic update check; kept with the options, offered beside them.
    bool AutoUpdate = false;

    // Every option at its default.
    static EditorOptions Defaults();
};

// How an option is held in the record and stored in the registry.
enum class OptionStorage {
    Switch16, // Boolean, stored as the 16-bit number 1 or 0
    Long32,   // 32-bit integer, stored as 32-bit number
    Color32,  // OLE colour, stored as 32-bit number; a stored value that is
              // no colour (-1) reads as the default
    Single,   // float, stored as text
    Integer16,
    YesNo,    // Boolean, stored as "YES" or "NO" (only exactly "YES" is on)
    Text,     // font string, stored as text
};

using OptionField = std::variant<bool EditorOptions::*, qint32 EditorOptions::*, float EditorOptions::*,
                                 qint16 EditorOptions::*, QString EditorOptions::*>;

struct OptionRow {
    const char* key;          // lower case, as GetOption and SetOption take it
    const char* registryName; // the registry value, in this case
    OptionStorage storage;
    OptionField field;
    qint64 defaultNumber;     // numbers and switches
    const char* defaultText;  // texts ("" for numbers)
};

constexpr int EditorOptionCount = 31;

// The options in the order they are loaded and saved.
const std::array<OptionRow, EditorOptionCount>& EditorOptionTable();

// The option of a name (any case), nullptr when it is none.
const OptionRow* FindEditorOption(const QString& name);

// The option's value typed as held: bool, qint32, float, qint16 or QString.
QVariant GetEditorOption(const EditorOptions& options, const OptionRow& row);
// Converts value to the option's type and stores it; a value that does not
// convert throws vb::Error and stores nothing.
void SetEditorOption(EditorOptions& options, const OptionRow& row, const QVariant& value);

// Registry: one option read (missing -> default, which is then laid down)
// and written; the write reports whether it succeeded.
void ReadEditorOption(EditorOptions& options, const OptionRow& row);
bool WriteEditorOption(const EditorOptions& options, const OptionRow& row);
