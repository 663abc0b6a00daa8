/*
 * Implements the test fakes. FakeReportWindow owns a real ReportDocument with a new report and a
 * recording view, and keeps a deque of FakeControl handles, element 0 an untagged template, that
 * look up their engine control by name on every call. It reads the document's undo store back as
 * "name=value" lines counted from the base ForgetUndoGroups sets. ScopedWindows swaps the
 * session's active window, main frame and panel pages and restores them. The loaders wrap item
 * texts in the root element that the catalogue or the value lists read.
 */
#include "PropertyTestSupport.h"

#include "editor/session/EditorSession.h"
#include "editor/catalog/PropertyCatalog.h"
#include "editor/properties/SelectionReadings.h"
#include "editor/properties/TablProperties.h"
#include "editor/properties/TablProperty.h"
#include "editor/foundation/UiTexts.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/vb/Variant.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace proptest {

namespace {
// Invalid values print as <empty>, so an Empty value and an empty string give different lines.
QString ValueText(const QVariant& value)
{
    if (!value.isValid())
        return QStringLiteral("<empty>");
    return value.toString();
}

// A record as the tests name it.
QString RecordText(const UndoRecord& record)
{
    // The branch order matters: a Name record under a control prints the old name. Example:
    // renaming Text1 to Total is kept under ControlName Total with old value Text1 and prints
    // Text1.NAME=Total. Other control records print Tag.PROP, band records S<type>.PROP, and
    // report records the bare name.
    QString name = record.PropertyName;
    // A control is named as it was before the record: a rename is
    // recorded under the control's new name.
    if (!record.ControlName.isEmpty() && name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
        name = record.OldValue.toString() + QLatin1Char('.') + name;
    else if (!record.ControlName.isEmpty())
        name = record.ControlName + QLatin1Char('.') + name;
    else if (record.SectionType != -1)
        name = QStringLiteral("S%1.").arg(record.SectionType) + name;
    return name + QLatin1Char('=') + ValueText(record.NewValue);
}

// The property name of the marker that NewGroupAskedFor writes; UndoGroups leaves such records
// out.
const QString ProbeRecord = QStringLiteral("(probe)");
} // namespace

// Returns itself for chaining; when the report lacks the control it fails the test and writes
// nothing. Only a rename's result is checked, since the handle and the selection then follow the
// engine's new name.
FakeControl& FakeControl::Set(const QString& name, const QVariant& value)
{
    engine::ReportControl* control = Engine();
    EXPECT_TRUE(control) << m_tag.toStdString();
    if (!control)
        return *this;
    if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
        // The control keeps its place, link and selection under its new name.
        EXPECT_TRUE(control->SetProperty(name, value)) << value.toString().toStdString();
        m_window->doc.Selection().ControlRenamed(m_tag, control->name());
        m_tag = control->name();
        return *this;
    }
    control->SetProperty(name, value);
    return *this;
}

QVariant FakeControl::Get(const QString& name) const
{
    const engine::ReportControl* control = Engine();
    return control ? control->GetProperty(name) : QVariant();
}

void FakeControl::Select(bool selected)
{
    m_window->doc.Selection().SelectControl(m_tag, selected);
}

bool FakeControl::Selected() const
{
    return m_window->doc.Selection().Contains(m_tag);
}

// Looked up by name on each call, so no pointer is held across removals; this depends on m_tag
// following every rename.
engine::ReportControl* FakeControl::Engine() const
{
    const engine::Report* report = m_window->doc.Report();
    return report ? report->Controls()->Item(m_tag) : nullptr;
}

FakeReportWindow::FakeReportWindow()
{
    view.listen(doc);
    // The controls follow their names as the document renames them.
    QObject::connect(&doc, &ReportDocument::ControlRenamed, [this](const QString& oldName, const QString& name) {
        for (FakeControl& control : controls)
            if (control.m_tag.compare(oldName, Qt::CaseInsensitive) == 0)
                control.m_tag = name;
    });
    EXPECT_TRUE(doc.CreateReport());
    doc.PrepareNewReport();
    // The untagged placeholder at position 0 makes a design control's index equal its handle's
    // position in controls.
    controls.emplace_back(*this, QString()); // the template
}

FakeReportWindow::~FakeReportWindow()
{
    doc.ReleaseReport();
}

FakeControl& FakeReportWindow::AddControl(int type, const QString& tag, bool selected, int band)
{
    engine::ReportControl* control = Report().AddControl(band, type, tag);
    EXPECT_TRUE(control) << tag.toStdString();
    // A failed add hands back the template, so the caller still gets a reference.
    if (!control)
        return controls.front();
    if (!tag.isEmpty()) {
        EXPECT_EQ(control->name(), tag);
    }
    // The index is the size before emplace, which is the position the new handle takes: the first
    // control after the template is linked as 1.
    doc.LinkDesignControl(*control, int(controls.size()));
    controls.emplace_back(*this, control->name());
    if (selected)
        controls.back().Select(true);
    return controls.back();
}

FakeControl& FakeReportWindow::AddCopy(size_t index, const QString& tag, bool selected)
{
    const engine::ReportControl* source = controls[index].Engine();
    EXPECT_TRUE(source) << index;
    if (!source)
        return controls.front();
    // The copy is made in the source's band with its type; every entry of its bag is then copied,
    // and the control is linked again at its own position afterwards.
    FakeControl& copy = AddControl(source->controlType(), tag, selected, source->sectionType());
    engine::ReportControl* target = copy.Engine();
    for (const engine::PropertyBag::Entry& entry : source->properties().entries())
        target->properties().set(entry.attribute, entry.value);
    doc.LinkDesignControl(*target, int(controls.size()) - 1);
    return copy;
}

void FakeReportWindow::RemoveControl(size_t index)
{
    const QString tag = controls[index].Tag();
    // The selection forgets the name before the report drops the control; erasing shifts each
    // later handle down one position.
    doc.Selection().ControlRemoved(tag);
    Report().RemoveControl(tag);
    controls.erase(controls.begin() + std::ptrdiff_t(index));
}

void FakeReportWindow::RemoveControlsFrom(size_t first)
{
    // Removing from the back keeps the positions still to be removed valid.
    while (controls.size() > first)
        RemoveControl(controls.size() - 1);
}

engine::Report& FakeReportWindow::Report() const
{
    return *doc.Report();
}

void FakeReportWindow::SetReportProperty(const QString& name, const QVariant& value)
{
    Report().SetProperty(name, value);
}

QVariant FakeReportWindow::ReportProperty(const QString& name) const
{
    return Report().GetProperty(name);
}

void FakeReportWindow::SetBandProperty(int band, const QString& name, const QVariant& value)
{
    engine::ReportSection* section = Report().Sections()->Item(band);
    EXPECT_TRUE(section) << band;
    if (section)
        section->SetProperty(name, false, value);
}

QVariant FakeReportWindow::BandProperty(int band, const QString& name) const
{
    const engine::ReportSection* section = Report().Sections()->Item(band);
    return section ? section->GetProperty(name, false) : QVariant();
}

void FakeReportWindow::SelectBand(int band)
{
    if (band == -1)
        doc.Selection().SelectBand(doc.Selection().Band(), false);
    else
        doc.Selection().SelectBand(band, true);
}

bool FakeReportWindow::ConnectSampleData()
{
    // The database path is resolved relative to the language resources folder; the result is true
    // only when the record source yields fields.
    SetReportProperty(QStringLiteral("Connection"),
                      QFileInfo(QStringLiteral(TABULON_LANG_DIR "/../../../examples/sample.sqlite")).absoluteFilePath());
    SetReportProperty(QStringLiteral("RecordSource"), QStringLiteral("customer_orders"));
    return !ReportDocument::FieldsOf(doc.Report()).empty();
}

std::vector<QStringList> FakeReportWindow::UndoGroups() const
{
    std::vector<QStringList> groups;
    const UndoStore& store = doc.Undo();
    // Groups run from the base group, or 0 when no base is set, up to the current group; only the
    // base group skips the records it held at ForgetUndoGroups. Example: the base is group 3 with
    // 2 records. If group 3 now holds 5, its last 3 are listed; if it still holds 2, it is left
    // out rather than listed empty. A group holding only probe records still gives an empty list.
    for (int group = std::max(m_baseGroup, 0); group <= store.CurrentGroup(); ++group) {
        const std::vector<UndoRecord>& records = store.Records(group);
        const size_t from = group == m_baseGroup ? size_t(m_baseRecords) : 0;
        if (records.size() <= from)
            continue;
        QStringList lines;
        for (size_t i = from; i < records.size(); ++i)
            if (records[i].PropertyName != ProbeRecord)
                lines << RecordText(records[i]);
        groups.push_back(lines);
    }
    return groups;
}

QStringList FakeReportWindow::Writes() const
{
    QStringList all;
    for (const QStringList& group : UndoGroups())
        all << group;
    return all;
}

void FakeReportWindow::ForgetUndoGroups()
{
    // Remembers the current group and how many records it holds; before any call the base is -1
    // and every record counts.
    m_baseGroup = doc.Undo().CurrentGroup();
    m_baseRecords = doc.Undo().RecordCount(m_baseGroup);
}

bool FakeReportWindow::NewGroupAskedFor()
{
    // The probe follows a group that holds a record, so it stands alone
    // only in a group asked for.
    const int before = doc.Undo().CurrentGroup();
    const bool followsARecord = before >= 0 && doc.Undo().RecordCount(before) > 0;
    EXPECT_TRUE(followsARecord) << "the probe needs a record before it";
    // Example: group 4 holds records. A probe that lands alone in a new group 5 gives true, and
    // one that joins group 4 gives false. The probe is a real undo command and stays in the
    // history.
    doc.AddUndoCommand(UndoPropertyChange, QString(), -1, ProbeRecord, 0, 1);
    const int after = doc.Undo().CurrentGroup();
    return followsARecord && after != before && doc.Undo().RecordCount(after) == 1;
}

// The previous window, main frame and pages are saved before they are replaced, and the destructor
// puts them back; without a main window no panel page is shown.
ScopedWindows::ScopedWindows(ReportWindowInterface* editor, MainWindowInterface* main)
    : m_editor(TheEditorSession().ActiveWindow()), m_main(MainFrame()), m_pages(TheEditorSession().PanelPages())
{
    SetActiveEditor(editor);
    SetMainFrame(main);
    TheEditorSession().SetPanelPages(main ? PanelPropertiesPage : 0);
}

ScopedWindows::~ScopedWindows()
{
    SetActiveEditor(m_editor);
    SetMainFrame(m_main);
    TheEditorSession().SetPanelPages(m_pages);
}

void LoadCatalog(const QString& items)
{
    // The items are wrapped in the root element the catalogue reads. An ASSERT in a helper returns
    // from the helper only, so the calling test goes on after a failed load.
    ASSERT_TRUE(catalog::ThePropertyCatalog().LoadText(QStringLiteral("<properties>") + items
                                                       + QStringLiteral("</properties>")));
}

void LoadValueLists(const QString& items)
{
    ASSERT_TRUE(foundation::TheValueLists().LoadText(QStringLiteral("<lists>") + items + QStringLiteral("</lists>")));
}

QString ReadLanguageFile(const QString& relativePath)
{
    QFile file(QStringLiteral(TABULON_LANG_DIR "/") + relativePath);
    // A file that cannot be opened gives an empty string, which the loader then gets as its text.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace proptest
