// Drags out of the side panel onto a band: the selected fields of the field
// list become text boxes stacked from the drop point down, and an entry or
// a whole folder of the object library becomes its stored controls, the
// folder keeping its layout. One undo takes the whole drop away.

#include "editor/document/frmReportEditor.h"

#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/document/ReportEditorHost.h"
#include "editor/interaction/DrawingHidden.h"
#include "editor/interaction/DropFormat.h"
#include "editor/interaction/ObjectLibrary.h"
#include "editor/interaction/SidePanelDrag.h"
#include "editor/shell/EditorOptions.h"
#include "editor/shell/FontString.h"
#include "editor/shell/RuntimeErrorBox.h"

#include <QMimeData>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

using namespace interaction;

namespace {

// Twips per centimetre: 1440 twips to the inch over 2.54 cm to the inch, about 566.93, so the 2 cm
// by 0.5 cm text boxes below start about 1133.9 by 283.5 twips.
constexpr double TwipsPerCentimetre = 1440.0 / 2.54;

// Whole twips, halves to the even neighbour.
qint32 wholeTwips(double twips) { return qint32(std::nearbyint(twips)); }

// The drop helpers each build one of these, so they all report errors under one source name and
// show them through Globals::ShowRuntimeError.
vb::ResumeNext showingErrors()
{
    return vb::ResumeNext(QStringLiteral("ReportEditor.TablSectionCtrl_DragDrop"),
                          [](const vb::Error& error, const QString& source) { Globals::ShowRuntimeError(error, source); });
}

} // namespace

// Copy is offered only when the drag started in the field list or in the object library; any other
// source, or a drag with no source panel, gets None and the other drag icon.
void frmReportEditor::panelDragOver(const QMimeData* Data, int& Effect)
{
    QWidget* source = SidePanelDragSource(Data);
    const bool taken = source && (source == m_host->lvwFieldList() || source == m_host->tvwObjectList());
    m_dragIcon = taken ? 205 : 215;
    Effect = taken ? DropEffectCopy : DropEffectNone;
}

// Returns at once with Effect None unless the source is one of the two panels and the band exists;
// everything after that counts as a copy drop.
void frmReportEditor::panelDrop(int Index, const QMimeData* Data, int& Effect, float X, float Y)
{
    QWidget* source = SidePanelDragSource(Data);
    auto* fields = m_host->lvwFieldList();
    auto* library = m_host->tvwObjectList();
    SectionControl* band = TablSectionCtrl(Index);
    if (!source || !band || (source != fields && source != library)) {
        Effect = DropEffectNone;
        return;
    }
    Effect = DropEffectCopy;
    // The drop point relative to the band's top-left corner.
    const double x = X - band->x() * double(vb::TwipsPerPixel);
    const double y = Y - band->Top();
    const vb::ResumeNext goOn = showingErrors();
    engine::Report* report = oReport();
    // Taken before any control is added, so the opening height record holds the band's height from
    // before the drop.
    const qint32 heightBefore = band->SectionHeight();
    goOn([&] { UtilityGlobal::SetBusyPointer(this, true); });
    {
        // Drawing stays hidden only for this block, which adds the controls; CheckSize and the
        // closing height record run after it ends.
        const DrawingHidden hidden(*this, false);
        goOn([&] { InitNewUndoGroup(); });
        // The opening Height record gets the old height with 0 as the new one; the closing record
        // below gets 0 and the height after the drop, so the two enclose every control record of
        // this group.
        goOn([&] { AddUndoCommand(1, QString(), Index, QStringLiteral("Height"), heightBefore, 0); });
        // Clearing the selection first leaves only the dropped controls selected, since each is
        // selected as it is made.
        goOn([&] { SelectControls(false, -1); });
        if (source == fields)
            dropFields(Index, fields, x, y);
        else
            dropLibraryObjects(Index, library, x, y);
    }
    // Only library drops resize the band here; the field branch sizes each new design control with
    // SizeOneControl as it goes.
    if (source == library)
        goOn([&] { CheckSize(qint16(Index), true); });
    // The band's height record ends at the height after the drop, so that
    // a redo gives the band its room back.
    goOn([&] { AddUndoCommand(1, QString(), Index, QStringLiteral("Height"), 0, band->SectionHeight()); });
    goOn([&] { m_host->RefreshProperties(false, -1); });
    goOn([&] { report->SetProperty(QStringLiteral("NeedRefresh"), true); });
    goOn([&] { UtilityGlobal::SetBusyPointer(this, false); });
}

// Fields: one text box per selected field, stacked by the horizontal grid
// step below each other's height.
void frmReportEditor::dropFields(int Index, QTreeWidget* list, double X, double Y)
{
    const vb::ResumeNext goOn = showingErrors();
    engine::Report* report = oReport();
    const SectionControl* band = TablSectionCtrl(Index);
    // The running top of the stack, in whole twips. For example, a drop at Y 400 with a box that
    // ends 283 twips high and GridX 60 puts the next box at 743.
    qint32 stack = wholeTwips(Y);
    const float gridX = m_host->Options().GridX;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        // Only selected fields are dropped, and each is deselected once its box exists, so the
        // list shows no selection afterwards.
        if (!item->isSelected())
            continue;
        engine::ReportControl* control = nullptr;
        goOn([&] {
            const QString name = report->NewControlName(engine::ControlTypeTextBox);
            control = report->AddControl(Index, engine::ControlTypeTextBox, name);
        });
        // A box the report did not make is skipped without an undo record.
        if (!control)
            continue;
        const auto set = [&](const char* name, const QVariant& value) {
            goOn([&] { control->SetProperty(QString::fromLatin1(name), value); });
        };
        set("Left", wholeTwips(X));
        set("Top", wholeTwips(stack - band->InternalTopOfSection()));
        set("Width", 2 * TwipsPerCentimetre);
        set("Height", 0.5 * TwipsPerCentimetre);
        set("ValueSource", item->text(0));
        TablControl* design = nullptr;
        goOn([&] {
            design = CreateDesignControl(control);
            std::array<qint32, 2> size{};
            if (design)
                SizeOneControl(design, 1, size);
        });
        if (design) {
            goOn([&] { design->ZOrder(0); });
            goOn([&] { design->setSelected(true); });
            // The next box starts below this one's sized height plus the GridX step.
            goOn([&] { stack = wholeTwips(design->ControlHeight() + stack + gridX); });
        }
        // An undo record of kind 2 names the new control, so undoing removes it.
        goOn([&] { AddUndoCommand(2, control->GetProperty(QStringLiteral("Name")).toString(), Index, QString(), QString(), QString()); });
        goOn([&] { item->setSelected(false); });
    }
}

// Library objects: the entry or every entry of the folder that the tree's
// current node names, a folder keeping its layout and moved left as a
// whole to end at the report's edge.
void frmReportEditor::dropLibraryObjects(int Index, QTreeWidget* tree, double X, double Y)
{
    const vb::ResumeNext goOn = showingErrors();
    engine::Report* report = oReport();
    const SectionControl* band = TablSectionCtrl(Index);
    qint32 x = wholeTwips(X);
    const qint32 y = wholeTwips(Y);
    const qint32 reportWidth = report->ReportWidth();
    // Which entries: the tree's selected node names one entry or a folder.
    std::vector<const LibraryEntry*> entries;
    bool folder = false;
    goOn([&] {
        const QTreeWidgetItem* node = tree->currentItem();
        if (!node)
            return;
        // The folder name is always read; a node with no entry name is a folder, and Find then
        // gets no entry name and returns all entries of that folder.
        const QString folderName = node->data(0, LibraryFolderRole).toString();
        const QVariant entryName = node->data(0, LibraryEntryRole);
        folder = !entryName.isValid();
        const QString entry = entryName.toString();
        entries = m_host->ObjectLibrary().Find(folderName, folder ? nullptr : &entry);
    });
    const auto number = [](const LibraryEntry* entry, const char* name) {
        return vb::CLng(entry->attribute(QString::fromLatin1(name)));
    };
    // The folder's origin is the smallest left and the smallest top over its entries; each control
    // keeps its offset from that origin, placed from the drop point.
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
            // Each entry past the report's width moves the whole group left. For example, entries
            // at left 500 and 1500, 1000 wide, dropped at x 4000 in a 5000-twip report: the second
            // would end at 6000, so x becomes 3000 and the group spans 3000 to 5000. Because x
            // only falls, entries checked earlier still fit.
            for (const LibraryEntry* entry : entries) {
                if (number(entry, "left") - minLeft + x + number(entry, "width") > reportWidth)
                    x = reportWidth - number(entry, "left") - number(entry, "width") + minLeft;
            }
        });
    }
    for (const LibraryEntry* entry : entries) {
        engine::ReportControl* control = nullptr;
        goOn([&] {
            QString name = entry->name;
            const int type = vb::CLng(entry->attribute(QStringLiteral("controltype")));
            // A stored name already in use is replaced by a new name generated for the type.
            if (!report->IsUniqueName(name))
                name = report->NewControlName(type);
            control = report->AddControl(Index, type, name);
        });
        if (!control)
            continue;
        // Every stored attribute except sectiontype, controltype and name is written with a '!'
        // prefix and its number text normalized.
        for (const auto& pair : entry->attributes) {
            const QString& attribute = pair.first;
            const QString& text = pair.second;
            if (attribute == QLatin1String("sectiontype") || attribute == QLatin1String("controltype") ||
                attribute == QLatin1String("name"))
                continue;
            goOn([&] { control->SetProperty(QLatin1Char('!') + attribute, Globals::NormalizeNumber(text)); });
        }
        goOn([&] {
            const qint32 type = vb::CLng(control->GetProperty(QStringLiteral("ControlType")));
            // Object frames and images also get their stored picture from the image attribute.
            if (type == engine::ControlTypeObjectFrame || type == engine::ControlTypeImage)
                control->SetProperty(QStringLiteral("XMLImage"), entry->attribute(QStringLiteral("image")));
        });
        goOn([&] {
            const qint32 top = wholeTwips(y - band->InternalTopOfSection());
            // A folder entry keeps its stored place relative to the folder's origin; a single
            // entry goes exactly to the drop point.
            if (folder) {
                control->SetProperty(QStringLiteral("Left"), vb::CLng(control->GetProperty(QStringLiteral("Left"))) - minLeft + x);
                control->SetProperty(QStringLiteral("Top"), vb::CLng(control->GetProperty(QStringLiteral("Top"))) - minTop + top);
            } else {
                control->SetProperty(QStringLiteral("Left"), x);
                control->SetProperty(QStringLiteral("Top"), top);
            }
        });
        goOn([&] {
            const qint32 left = vb::CLng(control->GetProperty(QStringLiteral("Left")));
            const qint32 width = vb::CLng(control->GetProperty(QStringLiteral("Width")));
            // A control that still ends past the report's edge is pulled back to end at it; one
            // wider than the report, say 6000 in 5000, gets Left 0.
            if (left + width > reportWidth)
                control->SetProperty(QStringLiteral("Left"), width < reportWidth ? reportWidth - width : 0);
        });
        goOn([&] {
            if (TablControl* design = CreateDesignControl(control)) {
                design->ZOrder(0);
                design->setSelected(true);
            }
        });
        goOn([&] { AddUndoCommand(2, control->GetProperty(QStringLiteral("Name")).toString(), Index, QString(), QString(), QString()); });
    }
}
