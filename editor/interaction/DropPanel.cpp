// Drags out of the side panel onto a band: the selected fields of the field
// list become text boxes stacked from the drop point down, and an entry or
// a whole folder of the object library becomes its stored controls, the
// folder keeping its layout. One undo takes the whole drop away.

#include "editor/interaction/DropHandler.h"
#include "editor/interaction/EditingRules.h"

#include "common/engine/PropertyTable.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/document/ReportDocument.h"
#include "editor/interaction/ArrangeCommands.h"
#include "editor/interaction/DesignerServices.h"
#include "editor/properties/SelectionModel.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/DesignerWindow.h"
#include "editor/interaction/WindowSteps.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/interaction/DrawingHidden.h"
#include "editor/interaction/DropFormat.h"
#include "editor/interaction/ObjectLibrary.h"
#include "editor/interaction/SidePanelDrag.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/shell/FontString.h"
#include "editor/shell/RuntimeErrorBox.h"

#include <QMimeData>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace interaction {

namespace {

// A library entry's attribute as a report file gives it: typed as its
// property, a position or size in whole twips. Kept as text, a width
// read as "3402" instead of 3402 twips passes every unit conversion.
QVariant libraryValue(const QString& attribute, const QVariant& value)
{
    const engine::PropertyDef* def = engine::findAttribute(engine::ObjectKind::Control, attribute.toStdString());
    if (!def)
        return value;
    try {
        if (def->flags & engine::PropTwips)
            return QVariant::fromValue<qint32>(qint32(std::clamp(std::nearbyint(vb::CDbl(value)), 0.0, double(engine::MaxTwips))));
    } catch (const vb::Error&) {
        return value;
    }
    bool ok = false;
    const QVariant typed = engine::coerceValue(def->kind, value, &ok);
    return ok ? typed : value;
}

vb::ResumeNext showingErrors()
{
    return vb::ResumeNext(QStringLiteral("ReportEditor.TablSectionCtrl_DragDrop"),
                          [](const vb::Error& error, const QString& source) { shell::ShowRuntimeError(error, source); });
}

} // namespace

void DropHandler::panelDragOver(const QMimeData* Data, int& Effect)
{
    QWidget* source = SidePanelDragSource(Data);
    const bool taken = source && (source == m_window.Services().Views().Panel.lvwFieldList() || source == m_window.Services().Views().Panel.tvwObjectList());
    m_dragIcon = taken ? 205 : 215;
    Effect = taken ? DropEffectCopy : DropEffectNone;
}

void DropHandler::panelDrop(int Index, const QMimeData* Data, int& Effect, float X, float Y)
{
    QWidget* source = SidePanelDragSource(Data);
    auto* fields = m_window.Services().Views().Panel.lvwFieldList();
    auto* library = m_window.Services().Views().Panel.tvwObjectList();
    SectionControl* band = m_window.TablSectionCtrl(Index);
    if (!source || !band || (source != fields && source != library)) {
        Effect = DropEffectNone;
        return;
    }
    Effect = DropEffectCopy;
    // The drop point relative to the band's top-left corner.
    const double x = X - band->x() * double(vb::TwipsPerPixel);
    const double y = Y - band->Top();
    const vb::ResumeNext goOn = showingErrors();
    // The height the report holds, not the band's height on screen, which
    // is rounded to whole pixels: undo and redo give back the stored one.
    const auto storedHeight = [&] { return vb::CLng(m_window.Document().SectionProps(Index, QStringLiteral("Height"))); };
    qint32 heightBefore = 0;
    goOn([&] { heightBefore = storedHeight(); });
    goOn([&] { UtilityGlobal::SetBusyPointer(m_window.ReportWindow(), true); });
    // One operation: the views hear of the whole drop once.
    const ReportDocument::Operation operation(m_window.Document());
    {
        const DrawingHidden hidden(m_window, false);
        goOn([&] { m_window.InitNewUndoGroup(); });
        goOn([&] { m_window.AddUndoCommand(1, QString(), Index, QStringLiteral("Height"), heightBefore, 0); });
        goOn([&] { m_tools.Selection().SelectBandForNewControl(Index); });
        if (source == fields)
            dropFields(Index, fields, x, y);
        else
            dropLibraryObjects(Index, library, x, y);
    }
    if (source == library)
        goOn([&] { m_window.CheckSize(qint16(Index), true); });
    // The band's height record ends at the height after the drop, so that
    // a redo gives the band its room back.
    goOn([&] { m_window.AddUndoCommand(1, QString(), Index, QStringLiteral("Height"), 0, storedHeight()); });
    goOn([&] { UtilityGlobal::SetBusyPointer(m_window.ReportWindow(), false); });
}

// Fields: one text box per selected field, stacked by the horizontal grid
// step below each other's height.
void DropHandler::dropFields(int Index, QTreeWidget* list, double X, double Y)
{
    const vb::ResumeNext goOn = showingErrors();
    const SectionControl* band = m_window.TablSectionCtrl(Index);
    qint32 stack = whole(Y);
    const float gridX = m_window.Services().Options().GridX;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (!item->isSelected())
            continue;
        ReportDocument::NewControl field;
        field.type = engine::ControlTypeTextBox;
        field.properties = {{QStringLiteral("Left"), whole(X)},
                            {QStringLiteral("Top"), whole(stack - band->InternalTopOfSection())},
                            {QStringLiteral("Width"), vb::centimetresToTwips(2)},
                            {QStringLiteral("Height"), vb::centimetresToTwips(0.5)},
                            {QStringLiteral("ValueSource"), item->text(0)}};
        TablControl* design = nullptr;
        goOn([&] {
            const std::vector<engine::ReportControl*> made = m_window.Document().InsertControls(Index, {field});
            design = made.empty() ? nullptr : m_window.TablCtl(m_window.DesignIndexOf(*made.front()));
        });
        if (design) {
            // The text box fits its field's name.
            goOn([&] {
                std::array<qint32, 2> size{};
                m_tools.Arrange().SizeOneControl(design, 1, size);
            });
            goOn([&] { stack = whole(design->ControlHeight() + stack + gridX); });
        }
        goOn([&] { item->setSelected(false); });
    }
}

// Library objects: the entry or every entry of the folder that the tree's
// current node names, a folder keeping its layout and moved left as a
// whole to end at the report's edge.
void DropHandler::dropLibraryObjects(int Index, QTreeWidget* tree, double X, double Y)
{
    const vb::ResumeNext goOn = showingErrors();
    engine::Report* report = m_window.Document().Report();
    const SectionControl* band = m_window.TablSectionCtrl(Index);
    qint32 x = whole(X);
    const qint32 y = whole(Y);
    const qint32 reportWidth = report->ReportWidth();
    // Which entries: the tree's selected node names one entry or a folder.
    std::vector<const LibraryEntry*> entries;
    bool folder = false;
    goOn([&] {
        const QTreeWidgetItem* node = tree->currentItem();
        if (!node)
            return;
        const QString folderName = node->data(0, LibraryFolderRole).toString();
        const QVariant entryName = node->data(0, LibraryEntryRole);
        folder = !entryName.isValid();
        const QString entry = entryName.toString();
        entries = m_window.Services().Views().Panel.ObjectLibrary().Find(folderName, folder ? nullptr : &entry);
    });
    const auto number = [](const LibraryEntry* entry, const char* name) {
        return vb::CLng(entry->attribute(QString::fromLatin1(name)));
    };
    qint32 minLeft = 0, minTop = 0;
    if (folder && !entries.empty()) {
        goOn([&] {
            minLeft = number(entries.front(), "left");
            minTop = number(entries.front(), "top");
            for (const LibraryEntry* entry : entries) {
                minLeft = std::min(minLeft, number(entry, "left"));
                minTop = std::min(minTop, number(entry, "top"));
            }
        });
        // The group as a whole moves left until it ends at the report's edge.
        goOn([&] {
            for (const LibraryEntry* entry : entries) {
                if (number(entry, "left") - minLeft + x + number(entry, "width") > reportWidth)
                    x = reportWidth - number(entry, "left") - number(entry, "width") + minLeft;
            }
        });
    }
    const qint32 top = whole(y - band->InternalTopOfSection());
    std::vector<ReportDocument::NewControl> wanted;
    for (const LibraryEntry* entry : entries) {
        ReportDocument::NewControl object;
        object.name = entry->name;
        object.keepInsideReport = true;
        goOn([&] { object.type = vb::CLng(entry->attribute(QStringLiteral("controltype"))); });
        for (const auto& pair : entry->attributes) {
            const QString& attribute = pair.first;
            if (attribute == QLatin1String("sectiontype") || attribute == QLatin1String("controltype") ||
                attribute == QLatin1String("name"))
                continue;
            object.properties.emplace_back(QLatin1Char('!') + attribute, libraryValue(attribute, shell::NormalizeNumber(pair.second)));
        }
        if (object.type == engine::ControlTypeObjectFrame || object.type == engine::ControlTypeImage)
            object.properties.emplace_back(QStringLiteral("XMLImage"), entry->attribute(QStringLiteral("image")));
        // A folder keeps its layout; a single object lands at the drop point.
        goOn([&] {
            object.properties.emplace_back(QStringLiteral("Left"), folder ? number(entry, "left") - minLeft + x : x);
            object.properties.emplace_back(QStringLiteral("Top"), folder ? number(entry, "top") - minTop + top : top);
        });
        wanted.push_back(std::move(object));
    }
    goOn([&] { m_window.Document().InsertControls(Index, wanted); });
}

} // namespace interaction
