/*
 * Sets the enabled, checked and pressed states of the main window's toolbar buttons, font boxes
 * and Edit menu items from the active report window and the selected controls' properties. Each
 * public update first reads a Values snapshot through readValues under its own rule set, then
 * applies rule tables and helpers to the targets. Every step runs through a vb::ResumeNext call,
 * so one failing step does not stop the rest. A missing window, property source, menu or toolbar
 * skips the parts needing it, and the clipboard tests fall back to the system clipboard when no
 * hook is given.
 */
#include "editor/mainwindow/CommandState.h"

#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcToolbar.h"
#include "common/engine/EngineTypes.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/document/ReportDocument.h"
#include "editor/properties/ReportWindowState.h"
#include "editor/sidepanel/StructureSelection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <optional>

namespace {

// The two values ToolbarButton::SetValue receives for a pressed and a raised button.
constexpr int Pressed = 1;
constexpr int Up = 2;

// The rules' patterns are a fixed text before or after one "*", matched
// as Like matches them (case counts); the keys are tested many times per
// update, so without parsing a pattern each time.
bool like(const QString& key, const char* pattern)
{
    // "FONT*" matches "FONTBOLD" by its prefix and "*COLOR" matches "BACKCOLOR" by its suffix; a
    // star anywhere else is compared as plain text.
    const QLatin1String text(pattern);
    if (text.endsWith(QLatin1Char('*')))
        return key.startsWith(text.chopped(1));
    if (text.startsWith(QLatin1Char('*')))
        return key.endsWith(text.sliced(1));
    return key == text;
}

// Exact, case-sensitive comparison against each listed key in turn.
bool oneOf(const QString& key, std::initializer_list<const char*> keys)
{
    for (const char* candidate : keys)
        if (key == QLatin1String(candidate))
            return true;
    return false;
}

// A value as a truth or a number; nullopt when it is neither (a mixed
// selection shows "", a missing property nothing).
std::optional<bool> truth(const QVariant& value)
{
    // An invalid variant and Empty both mean "no single value", so the caller falls back rather
    // than reading false.
    if (!value.isValid() || vb::isEmpty(value))
        return std::nullopt;
    // A value CBool rejects with vb::Error, such as a non-numeric string, counts as neither true
    // nor false.
    try {
        return vb::CBool(value);
    } catch (const vb::Error&) {
        return std::nullopt;
    }
}

std::optional<double> number(const QVariant& value)
{
    if (!value.isValid() || vb::isEmpty(value))
        return std::nullopt;
    bool ok = false;
    const double result = value.toDouble(&ok);
    return ok ? std::optional<double>(result) : std::nullopt;
}

// The Data model's values, read once at the start of an operation.
struct Values {
    // With no window every field keeps these defaults, so all rules see an empty selection; nText
    // and textControlsSelectable are filled only under the toolbar rules, selType only under the
    // Edit menu rules.
    bool window = false;
    int nSel = 0;
    int nText = 0;
    bool inPlaceEditorShown = false;
    bool controlsSelectable = false;
    bool textControlsSelectable = false;
    bool moreSections = false;
    bool preview = false;
    bool clipboardData = false;
    bool bandSelected = false;
    qint32 selType = 0;
};

// A hook in sources takes precedence over the system clipboard.
bool clipboard(const CommandStateSources& sources)
{
    return sources.clipboardHasData ? sources.clipboardHasData() : CommandState::ClipboardHoldsTextOrPicture();
}

bool clipboardControls(const CommandStateSources& sources)
{
    return sources.clipboardHasControls ? sources.clipboardHasControls() : CommandState::ClipboardHoldsControls();
}

// The toolbar rules count the colour input as an in-place editor and take
// MoreSections as it is; the Edit menu's rules do not count it, and read
// MoreSections only for selectable controls. Both offer a paste by the same
// test: a text or a picture from elsewhere needs a selected band to go into,
// copied controls go back into their own bands.
enum class Rules { Toolbar, EditMenu };

// Reads the window once so that all rules of one update agree on the same selection.
Values readValues(const CommandStateSources& sources, Rules rules)
{
    Values v;
    ReportWindowState* window = sources.window;
    v.window = window != nullptr;
    if (!window)
        return v;
    const bool toolbar = rules == Rules::Toolbar;
    v.nSel = window->SelCount();
    // The colour input blocks controls only under the toolbar rules.
    v.inPlaceEditorShown = window->InputBoxShown() || sources.gridEditorShown || (toolbar && sources.colorInputShown);
    v.controlsSelectable = v.nSel >= 1 && !v.inPlaceEditorShown;
    v.preview = window->PreviewVisible();
    if (toolbar) {
        v.nText = window->SelCountText();
        v.textControlsSelectable = v.nText >= 1 && !v.inPlaceEditorShown;
        v.moreSections = window->SelMoreSections();
        v.bandSelected = window->SelectedSection() != -1;
        // The clipboard itself is read last and only when a band is selected or controls are
        // copied; e.g. plain text with no band selected gives false.
        v.clipboardData = (v.bandSelected || clipboardControls(sources)) && clipboard(sources);
    } else {
        // Unlike the toolbar, MoreSections counts here only when controls are selectable, so the
        // spacing items below stay enabled while an editor is shown.
        v.moreSections = v.controlsSelectable && window->SelMoreSections();
        v.bandSelected = window->SelectedSection() != -1;
        v.clipboardData = (v.bandSelected || clipboardControls(sources)) && !v.inPlaceEditorShown && clipboard(sources);
        // The selected type feeds the CHANGETO rules; -1 disables the whole submenu.
        v.selType = window->SelectedControlType();
    }
    return v;
}

bool has(const CommandStateSources& sources, const QString& name)
{
    return sources.properties && sources.properties->IsProperty(name);
}

QVariant valueOf(const CommandStateSources& sources, const char* name)
{
    return sources.properties ? sources.properties->Value(QLatin1String(name)) : QVariant();
}

// Rule table of the toolbar buttons; nullopt leaves the button as it is.
std::optional<bool> buttonEnabled(const QString& key, const Values& v, const CommandStateSources& sources)
{
    if (like(key, "CONTROLTYPE_*"))
        return !v.preview;
    if (oneOf(key, {"CLOSE", "SAVE", "PREVIEW", "EDITPREVIEW", "PRINT", "EXPORT", "SETUP", "LAYOUT"}))
        return true;
    if (oneOf(key, {"COPY", "CUT"}))
        return v.controlsSelectable;
    if (key == QLatin1String("PASTE"))
        return v.clipboardData && !v.inPlaceEditorShown;
    if (key == QLatin1String("FONTBOLD"))
        return has(sources, QStringLiteral("FontWeight")) || has(sources, QStringLiteral("FontBold"));
    if (oneOf(key, {"FONTITALIC", "FONTUNDERLINE", "BACKCOLOR", "BORDERCOLOR", "FORECOLOR"}))
        return has(sources, key);
    if (oneOf(key, {"TEXTALIGNLEFT", "TEXTALIGNRIGHT", "TEXTALIGNCENTER", "TEXTALIGNJUSTIFY"}))
        return has(sources, QStringLiteral("Alignment"));
    // Aligning to the grid works on one control; the others compare controls and need two.
    if (key == QLatin1String("ALIGNGRID"))
        return v.nSel >= 1;
    if (oneOf(key, {"ALIGNLEFT", "ALIGNRIGHT", "SIZEWIDTH", "SIZEHEIGHT", "SIZEBOTH"}))
        return v.nSel >= 2;
    // Top and bottom alignment also need every selected control in one section.
    if (oneOf(key, {"ALIGNTOP", "ALIGNBOTTOM"}))
        return v.nSel >= 2 && !v.moreSections;
    return std::nullopt;
}

// Without a report window: what is disabled. Besides the listed patterns
// the size buttons and undo and redo, which have nothing to act on.
bool disabledWithoutWindow(const QString& key)
{
    // "ALIGN*" also covers ALIGNGRID, and "*COLOR" covers all three colour buttons.
    for (const char* pattern : {"FONT*", "TEXTALIGN*", "*COLOR", "ALIGN*", "CONTROLTYPE_*"})
        if (like(key, pattern))
            return true;
    return oneOf(key, {"CLOSE", "SAVE", "PREVIEW", "EDITPREVIEW", "PRINT", "EXPORT", "SETUP", "LAYOUT", "COPY", "CUT",
                       "PASTE", "SIZEWIDTH", "SIZEHEIGHT", "SIZEBOTH", "UNDO", "REDO"});
}

ToolbarButton* findButton(const CommandStateTargets& targets, int toolbar, const char* key)
{
    // at() throws for a toolbar index past the end; a null toolbar or an unknown key gives null,
    // which setValue ignores.
    zcToolbar* bar = targets.toolbars.at(size_t(toolbar));
    return bar ? bar->Buttons().Find(QLatin1String(key)) : nullptr;
}

void setValue(ToolbarButton* button, bool pressed)
{
    if (button)
        button->SetValue(pressed ? Pressed : Up);
}

void fontButtons(const CommandStateSources& sources, const CommandStateTargets& targets)
{
    ToolbarButton* bold = findButton(targets, 1, "FONTBOLD");
    ToolbarButton* italic = findButton(targets, 1, "FONTITALIC");
    ToolbarButton* underline = findButton(targets, 1, "FONTUNDERLINE");
    // A disabled bold button means no font properties apply, so all three show raised; a missing
    // bold button falls through to the property reads.
    if (bold && !bold->Enabled()) {
        for (ToolbarButton* button : {bold, italic, underline})
            setValue(button, false);
        return;
    }
    // Bold as the page prints it: by its weight or by FontBold.
    if (has(sources, QStringLiteral("FontWeight")) || has(sources, QStringLiteral("FontBold"))) {
        // Pressed when the weight is at least engine::BoldWeight or FontBold is true; a mixed
        // selection shows "" for both and leaves the button raised.
        const auto weight = has(sources, QStringLiteral("FontWeight")) ? number(valueOf(sources, "FontWeight")) : std::nullopt;
        const auto flag = has(sources, QStringLiteral("FontBold")) ? truth(valueOf(sources, "FontBold")) : std::nullopt;
        setValue(bold, (weight && *weight >= engine::BoldWeight) || flag.value_or(false));
    }
    const std::pair<ToolbarButton*, const char*> styles[] = {{italic, "FontItalic"}, {underline, "FontUnderline"}};
    // A property the selection lacks leaves its button as it was.
    for (const auto& [button, name] : styles)
        if (has(sources, QLatin1String(name)))
            setValue(button, truth(valueOf(sources, name)).value_or(false));
}

void alignmentButtons(const CommandStateSources& sources, const CommandStateTargets& targets)
{
    const char* const keys[] = {"TEXTALIGNLEFT", "TEXTALIGNCENTER", "TEXTALIGNRIGHT", "TEXTALIGNJUSTIFY"};
    const std::optional<double> alignment =
        has(sources, QStringLiteral("Alignment")) ? number(valueOf(sources, "Alignment")) : std::nullopt;
    // Alignment 1 to 4 presses left, center, right or justify in that order; e.g. 2 presses
    // TEXTALIGNCENTER and raises the rest, and a missing or mixed value raises all four.
    for (int i = 0; i < 4; ++i)
        setValue(findButton(targets, 1, keys[i]), alignment && *alignment == i + 1);
}

void fontCombos(const CommandStateSources& sources, const CommandStateTargets& targets, const Values& v)
{
    const std::pair<zcCombo*, const char*> combos[] = {{targets.fontName, "FontName"}, {targets.fontSize, "FontSize"}};
    for (const auto& [combo, name] : combos) {
        if (!combo)
            continue;
        // A selection without a font (a band, a line) shows none and takes
        // none: a box left with the last font would offer a write that goes
        // nowhere.
        const bool hasFont = has(sources, QLatin1String(name));
        combo->SetText(hasFont ? valueOf(sources, name).toString() : QString());
        // With nothing selected the boxes stay usable; with a selection they need a selectable
        // text control.
        combo->SetEnabled(hasFont && (v.nSel == 0 || v.textControlsSelectable));
    }
}

// The Edit menu's items by key path; a path the menu lacks is passed over.
class MenuStates {
public:
    // A null menu bar makes every lookup null, so enable and check then do nothing.
    explicit MenuStates(cZCMenuBar* menu) : m_menu(menu) {}
    MenuItem* find(const QString& path) const { return m_menu ? m_menu->Find(path) : nullptr; }
    void enable(const char* path, bool enabled) const
    {
        if (MenuItem* item = find(QLatin1String(path)))
            item->SetEnabled(enabled);
    }
    void check(const char* path, bool checked) const
    {
        if (MenuItem* item = find(QLatin1String(path)))
            item->SetChecked(checked);
    }

private:
    cZCMenuBar* m_menu;
};

// The target types each CHANGETO item converts from.
struct Conversion {
    // Each row lists the selected control types for which its item is enabled; other types disable
    // it.
    const char* key;
    std::initializer_list<qint32> from;
};
const Conversion conversions[] = {
    {"CHANGETO_LAB", {101, 109, 161}},
    {"CHANGETO_RCT", {100, 102, 103, 105, 106, 109, 114}},
    {"CHANGETO_LIN", {101}},
    {"CHANGETO_IMG", {101}},
    {"CHANGETO_OPT", {101, 106}},
    {"CHANGETO_CHK", {101, 105}},
    {"CHANGETO_TXT", {100, 101, 160, 161}},
    {"CHANGETO_OLE", {101, 103}},
    {"CHANGETO_BAR", {101, 109}},
    {"CHANGETO_RTF", {100, 101, 109}},
};

void grouping(const CommandStateSources& sources, const MenuStates& menu, const Values& v)
{
    MenuItem* add = menu.find(QStringLiteral("EDIT|GROUPADD"));
    if (!add)
        return;
    // Grouping needs two or more controls in one section outside preview; otherwise the add item
    // shows disabled.
    if (v.nSel < 2 || v.moreSections || v.preview) {
        add->SetEnabled(false);
        add->SetVisible(true);
    } else {
        add->SetEnabled(true);
        // A missing, non-numeric or zero group means the selection is ungrouped, so adding a group
        // is offered; any other number offers deleting it instead.
        const std::optional<double> group = number(sources.window->FirstSelectedGroup());
        add->SetVisible(!group || *group == 0);
    }
    // The delete item always shows exactly when the add item is hidden.
    if (MenuItem* del = menu.find(QStringLiteral("EDIT|GROUPDEL")))
        del->SetVisible(!add->Visible());
}

void conversion(const MenuStates& menu, const Values& v)
{
    MenuItem* changeTo = menu.find(QStringLiteral("EDIT|CHANGETO"));
    if (!changeTo)
        return;
    // When disabled, the sub items keep their previous states.
    const bool enabled = v.controlsSelectable && v.selType != -1;
    changeTo->SetEnabled(enabled);
    if (!enabled)
        return;
    for (const Conversion& row : conversions)
        if (MenuItem* item = changeTo->FindSubItem(QLatin1String(row.key)))
            item->SetEnabled(std::find(row.from.begin(), row.from.end(), v.selType) != row.from.end());
}

} // namespace

namespace CommandState {

bool ClipboardHoldsTextOrPicture()
{
    // mimeData() can be null, which counts as holding nothing.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && (data->hasText() || data->hasImage());
}

QString RichTextOf(const QMimeData& data)
{
    // The first rich-text format present wins; none gives an empty string.
    for (const char* format : {"text/rtf", "application/rtf", "Rich Text Format"}) {
        const QString name = QLatin1String(format);
        if (data.hasFormat(name))
            return QString::fromUtf8(data.data(name));
    }
    return QString();
}

bool ClipboardHoldsControls()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Copied controls travel as plain text; any rich text alongside means the text came from
    // elsewhere.
    return data && data->hasText() && RichTextOf(*data).isEmpty() && ReportDocument::IsControlClipboardText(data->text());
}

void UpdateCommandState(const CommandStateSources& sources, const CommandStateTargets& targets)
{
    // goOn reports whether its step ran without error; a failed read aborts the whole update
    // because every rule needs the snapshot.
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.UpdateCommandState"));
    Values v;
    if (!goOn([&] { v = readValues(sources, Rules::Toolbar); }))
        return;
    // Without a window only disabling happens: buttons outside the list keep their state, and the
    // structure view is disabled along with the font boxes.
    if (!v.window) {
        for (zcToolbar* bar : targets.toolbars)
            if (bar)
                for (const auto& button : bar->Buttons())
                    if (disabledWithoutWindow(button->Key()))
                        goOn([&] { button->SetEnabled(false); });
        for (QWidget* widget : {static_cast<QWidget*>(targets.fontName), static_cast<QWidget*>(targets.fontSize),
                                static_cast<QWidget*>(targets.structure)})
            if (widget)
                widget->setEnabled(false);
        return;
    }
    for (zcToolbar* bar : targets.toolbars) {
        if (!bar)
            continue;
        for (const auto& button : bar->Buttons())
            goOn([&] {
                if (const auto enabled = buttonEnabled(button->Key().toUpper(), v, sources))
                    button->SetEnabled(*enabled);
            });
    }
    // The toolbox hook runs after the rule table, so the CONTROLTYPE_* rule does not overwrite
    // what it sets in this pass.
    goOn([&] {
        if (targets.reapplyToolbox)
            targets.reapplyToolbox();
    });
    goOn([&] { fontCombos(sources, targets, v); });
    // Must follow the table loop, since it reads the bold button's enabled state that the loop has
    // just set.
    goOn([&] { fontButtons(sources, targets); });
    goOn([&] { alignmentButtons(sources, targets); });
    goOn([&] {
        if (targets.structure)
            targets.structure->SetEnabled(true);
    });
}

void UpdateEditMenu(const CommandStateSources& sources, const CommandStateTargets& targets)
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.UpdateEditMenu"));
    Values v;
    if (!goOn([&] { v = readValues(sources, Rules::EditMenu); }))
        return;
    const MenuStates menu(targets.menu);
    // A null window makes undo and redo disabled rather than failing.
    ReportWindowState* window = sources.window;
    const bool twoOrMore = v.nSel >= 2;
    goOn([&] {
        for (const char* path : {"EDIT|COPY", "EDIT|DELETE", "EDIT|CUT"})
            menu.enable(path, v.controlsSelectable);
        menu.enable("EDIT|PASTE", v.clipboardData);
        menu.enable("EDIT|SIZE", twoOrMore);
        menu.enable("EDIT|ZORDER", v.controlsSelectable);
    });
    goOn([&] { menu.enable("EDIT|UNDO", window && window->CanUndo()); });
    goOn([&] { menu.enable("EDIT|REDO", window && window->CanRedo()); });
    goOn([&] {
        menu.enable("EDIT|SELECTALL", v.window && !v.inPlaceEditorShown);
        menu.enable("EDIT|EDITPREVIEW", v.window);
        // The Edit menu update also keeps toolbar 0's COPY button in step with the menu's copy
        // item.
        if (ToolbarButton* copy = findButton(targets, 0, "COPY"))
            copy->SetEnabled(v.controlsSelectable);
        menu.enable("EDIT|SHOWGRID", v.window);
        menu.enable("EDIT|ALIGNTOGRID", v.window);
        menu.enable("EDIT|ALIGN", v.controlsSelectable);
        for (const char* path : {"EDIT|ALIGN|ALIGNLEFT", "EDIT|ALIGN|ALIGNRIGHT", "EDIT|ALIGN|ALIGNTOP",
                                 "EDIT|ALIGN|ALIGNBOTTOM", "EDIT|HORZ", "EDIT|VERT"})
            menu.enable(path, twoOrMore);
    });
    goOn([&] { grouping(sources, menu, v); });
    goOn([&] { menu.enable("EDIT|SEARCH", v.window && !v.preview); });
    goOn([&] { conversion(menu, v); });
    // The spacing items and the alignment items as the menu shows them;
    // without a window they have nothing to act on.
    const bool spacing = v.window && twoOrMore && !v.moreSections;
    // These top-level paths differ from the EDIT|ALIGN|... submenu items above and also need all
    // selected controls in one section.
    goOn([&] {
        for (const char* path : {"EDIT|HORZ1", "EDIT|HORZ2", "EDIT|HORZ3", "EDIT|HORZ4", "EDIT|VERT1", "EDIT|VERT2",
                                 "EDIT|VERT3", "EDIT|VERT4", "EDIT|ALIGNTOP", "EDIT|ALIGNBOTTOM"})
            menu.enable(path, spacing);
        menu.enable("EDIT|ALIGNLEFT", v.window && twoOrMore);
        menu.enable("EDIT|ALIGNRIGHT", v.window && twoOrMore);
    });
    // Read as the structure's pop-up reads it.
    goOn([&] { menu.enable("EDIT|VISIBLEINEDITOR", v.nSel >= 1); });
    // nSel stays 0 without a window, so the short circuit keeps the window from being read when it
    // is null.
    goOn([&] { menu.check("EDIT|VISIBLEINEDITOR", v.nSel >= 1 && window->SelectionVisibleInEditor()); });
    goOn([&] { menu.check("EDIT|SHOWGRID", window && window->IsGridShown()); });
    goOn([&] {
        if (!window)
            menu.check("EDIT|ALIGNTOGRID", false);
        else if (const auto alignToGrid = truth(window->ReportAlignToGrid()))
            menu.check("EDIT|ALIGNTOGRID", *alignToGrid);
    });
}

} // namespace CommandState
