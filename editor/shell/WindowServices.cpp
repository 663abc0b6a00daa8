/*
 * Implements the window services over a static set of hooks and a fixed toolbox table. The hooks
 * installed with SetHooks are read at each call, so an empty hook makes its service return its
 * default: an empty description, or toolbox index 0. The status-text and insert calls run inside
 * vb::ResumeNext, so their errors are skipped. The list and caption code catches std::exception
 * itself.
 */
#include "editor/shell/WindowServices.h"

#include "common/utility/UtilityText.h"
#include "common/utility/UtilityValues.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "common/engine/EngineTypes.h"
#include "editor/shell/ListControls.h"
#include "editor/shell/PrinterFonts.h"
#include "editor/shell/StatusText.h"
#include "editor/foundation/UiTexts.h"

#include <array>
#include <exception>
#include <utility>

namespace WindowServices {

namespace {

Hooks& hooks()
{
    static Hooks current;
    return current;
}

// One toolbox button: its index and the control type it inserts, -1 for the pointer.
struct ToolboxEntry {
    ToolboxIndex index;
    qint16 controlType;
};

// The toolbox's buttons in order; 0, the pointer, inserts nothing.
constexpr std::array<ToolboxEntry, 13> toolbox{{
    {0, -1},   // pointer
    {1, 100},  // label
    {2, 109},  // text box
    {3, 106},  // check box
    {4, 105},  // option button
    {5, 102},  // line
    {6, 101},  // rectangle
    {7, 118},  // page break
    {8, 103},  // image
    {9, 114},  // object frame
    {10, 112}, // sub-report
    {11, 160}, // barcode
    {12, 161}, // rich-text field
}};

} // namespace

Hooks SetHooks(Hooks newHooks)
{
    Hooks previous = std::move(hooks());
    hooks() = std::move(newHooks);
    return previous;
}

void FillListControl(QObject* control, const QString& listName)
{
    std::vector<ValueListItem> items;
    foundation::GetXmlList(listName, items);
    try {
        const ListControls::Kind kind = ListControls::KindOf(control);
        if (kind != ListControls::Kind::zcCombo) {
            QStringList texts;
            for (const ValueListItem& item : items)
                texts.append(item.text);
            ListControls::ReplaceItems(control, texts);
            return;
        }
        // The column count is one more than the ";" separators in the first entry's text:
        // "Name;Code" gives 2 columns, and an empty list gives 1.
        const int columns =
            UtilityGlobal::CountOccurrences(items.empty() ? QString() : items.front().text, QStringLiteral(";"), 1, true) + 1;
        ListControls::MakerClear(control);
        ListControls::MakerSetColumnCount(control, columns);
        for (const ValueListItem& item : items) {
            ListControls::MakerAddItem(control, item.text);
            // Lists of texts (number formats) carry values that are no whole
            // number: their entries keep no item data, the fill goes on.
            QVariant data;
            // An item whose value cannot be converted keeps its text but gets no item data, and
            // the loop moves on to the next item.
            try {
                data = UtilityGlobal::ConvertValue(3, item.value);
            } catch (const vb::Error&) {
                continue;
            }
            ListControls::MakerSetNewItemData(control, data.toInt());
        }
    } catch (const std::exception&) {
        // The fill ends here; the entries added so far stay.
    }
}

QString SectionDescription(qint32 sectionIndex, const QVariant& value)
{
    QString prefix;
    try {
        if (value.isValid()) {
            // Only a string value is trimmed, and only for the blank test; the untrimmed value is
            // what gets converted and shown. Example: "  " counts as blank, so a group band gets
            // the placeholder and any other band gets no prefix.
            const QVariant trimmed =
                value.typeId() == QMetaType::QString ? QVariant(value.toString().trimmed()) : value;
            if (!UtilityGlobal::IsBlank(trimmed))
                prefix = foundation::ShownValueSource(UtilityGlobal::ConvertValue(8, value).toString()) + QStringLiteral(" - ");
        }
        // A group band whose level has no field yet says so, as the list of
        // levels does.
        if (prefix.isEmpty() && engine::isGroupSection(sectionIndex))
            prefix = foundation::ShownValueSource(QString()) + QStringLiteral(" - ");
    } catch (const std::exception&) {
        // A failure while building the prefix drops only the prefix; the description is still
        // looked up.
        prefix.clear();
    }
    QString description;
    try {
        if (hooks().catalogAttribute)
            description = hooks().catalogAttribute(QStringLiteral("proplist"),
                                                   QStringLiteral("section_%1").arg(sectionIndex),
                                                   QStringLiteral("desc"));
    } catch (const std::exception&) {
        description.clear();
    }
    return prefix + description;
}

qint16 IndexToControlType(qint32 toolboxIndex)
{
    // Linear search over the 13 entries: index 2 gives 109, index 0 (the pointer) gives -1, and an
    // unknown index also gives -1.
    for (const ToolboxEntry& entry : toolbox) {
        if (entry.index == toolboxIndex)
            return entry.controlType;
    }
    return -1;
}

ToolboxIndex ControlTypeToIndex(qint32 controlType)
{
    // Without this check, -1 would match the pointer's entry and map to index 0.
    if (controlType == -1)
        return -1; // the pointer has no control type to map back from
    for (const ToolboxEntry& entry : toolbox) {
        if (entry.controlType == controlType)
            return entry.index;
    }
    return -1;
}

void FillPrinterFontList(QObject* target, const QString& reportPrinterName)
{
    ThePrinterFontCache().FillPrinterFontList(target, reportPrinterName);
}

void ShowStatusText(const QString& text)
{
    vb::ResumeNext(QStringLiteral("WindowServices.ShowStatusText"))([&] { shell::ShowStatusText(text); });
}

void ShowStatusTextId(qint16 textId)
{
    // The id is turned into its decimal text for the lookup, so 42 looks up "42"; the text then
    // goes through ShowStatusText above.
    vb::ResumeNext(QStringLiteral("WindowServices.ShowStatusTextId"))([&] { ShowStatusText(foundation::ResText(QString::number(textId))); });
}

ToolboxIndex InsertControlType()
{
    // Starts at 0, so a missing or failing hook yields the pointer.
    ToolboxIndex index = 0;
    vb::ResumeNext(QStringLiteral("WindowServices.InsertControlType"))([&] {
        if (hooks().insertControlType)
            index = hooks().insertControlType();
    });
    return index;
}

} // namespace WindowServices
