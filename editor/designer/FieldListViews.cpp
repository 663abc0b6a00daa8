// The report's fields and record sources filled into list controls.

#include "editor/designer/FieldListViews.h"

#include "common/controls/ListView.h"
#include "common/controls/zcCombo.h"
#include "common/engine/Report.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "editor/document/FieldEntries.h"
#include "editor/document/ReportDocument.h"
#include "editor/shell/ListControls.h"

#include <QCoreApplication>
#include <QStringList>
#include <QStyle>
#include <QWidget>

#include <exception>
#include <vector>

namespace designer {

namespace {

// Pending events run except user input, so the list can repaint without taking clicks or keys in
// the middle of a fill.
void pumpOnce()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

void FillFieldList(QObject* list, engine::Report* report)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.FillFieldList"));
    if (!list)
        return;
    auto* listView = qobject_cast<ListView*>(list);
    const ListControls::Kind kind = ListControls::KindOf(list);
    // These two combo kinds are cleared and filled through the maker calls, not through item
    // replacement.
    const bool makerCombo = kind == ListControls::Kind::zcCombo || kind == ListControls::Kind::VKCombo;
    const auto empty = [&] {
        if (listView)
            listView->ListItems().Clear();
        else if (makerCombo)
            ListControls::MakerClear(list);
        else
            ListControls::ReplaceItems(list, {});
    };
    // The list is emptied and repainted first, so a report without fields leaves an empty list
    // behind.
    goOn(empty);
    if (auto* widget = qobject_cast<QWidget*>(list))
        widget->update();
    pumpOnce();

    const std::vector<document::FieldEntry> entries = ReportDocument::FieldsOf(report);
    if (entries.empty())
        return;

    // The list is emptied again right before filling, after the events pumped above have run.
    goOn(empty);
    if (listView) {
        for (const document::FieldEntry& entry : entries) {
            // The field name serves as both key and text. The description goes into sub-item 1.
            if (ListItem* item = listView->ListItems().Add(entry.name, entry.name))
                item->SetSubItems(1, entry.description);
        }
        pumpOnce();
        goOn([&] {
            // With fewer than two column headers the widths stay as they are.
            if (listView->ColumnHeaderCount() < 2)
                return;
            // The width kept free on the right, in twips, is the style's scroll bar extent when a
            // bar shows, otherwise two pixels.
            const qint32 scrollBar = listView->VerticalScrollBarShown()
                                         ? vb::pixelsToTwipsInt(listView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, listView))
                                         : 2 * vb::TwipsPerPixel;
            // Column 1 takes what remains. For example, 4000 - 1500 for column 2 - 30 with no bar
            // gives 2470.
            listView->SetColumnHeaderWidth(1, listView->WidthTwips() - listView->ColumnHeaderWidth(2) - scrollBar);
        });
    } else if (makerCombo) {
        goOn([&] {
            ListControls::MakerSetColumnCount(list, 1);
            for (const document::FieldEntry& entry : entries)
                ListControls::MakerAddItem(list, entry.name);
        });
    } else {
        // A plain list gets all its names in one replacement.
        QStringList names;
        for (const document::FieldEntry& entry : entries)
            names << entry.name;
        goOn([&] { ListControls::ReplaceItems(list, names); });
    }
}

void FillRecordSourceList(ReportDocument& source, zcCombo* combo)
{
    if (!combo)
        return;
    // A thrown exception is reported through ResumeNext instead of leaving this function.
    try {
        combo->Clear();
        combo->SetColumnCount(1);
        const QStringList& sources = source.RecordSources();
        // Our one-column combo takes an entry whole, so the names go in
        // without the column separator the maker's combo needed.
        if (!sources.isEmpty())
            combo->AddItems(sources);
    } catch (const std::exception&) {
        // The combo keeps what it got so far.
        vb::ResumeNext(QStringLiteral("ReportEditor.FillRecordSourceList")).handleCaught();
    }
}

} // namespace designer
