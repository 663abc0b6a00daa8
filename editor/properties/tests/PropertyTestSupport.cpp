#include "PropertyTestSupport.h"

#include "editor/session/EditorSession.h"
#include "editor/catalog/PropertyCatalog.h"
#include "editor/properties/TablProperty.h"
#include "editor/foundation/UiTexts.h"

#include "common/vb/Variant.h"

#include <QFile>

#include <gtest/gtest.h>

namespace proptest {

namespace {
QString Key(const QString& name) { return name.toUpper(); }
QString ValueText(const QVariant& value)
{
    if (!value.isValid())
        return QStringLiteral("<empty>");
    return value.toString();
}
} // namespace

FakeReportWindow::FakeReportWindow()
{
    controls.push_back(FakeControl{false, -1, QString(), {}}); // the template
}

FakeControl& FakeReportWindow::AddControl(int type, const QString& tag, bool selected)
{
    controls.push_back(FakeControl{selected, type, tag, {}});
    return controls.back();
}

qint16 FakeReportWindow::SelCount()
{
    ++selCountCalls;
    qint16 count = 0;
    for (size_t i = 1; i < controls.size(); ++i)
        count += controls[i].selected ? 1 : 0;
    return count;
}

QList<DesignControlState> FakeReportWindow::TablCtl() const
{
    ++tablCtlCalls;
    QList<DesignControlState> list;
    for (const FakeControl& c : controls)
        list.append(DesignControlState{c.selected, c.type, c.tag});
    return list;
}

QVariant FakeReportWindow::ControlProps(const QString& name, bool onlyFirst, const QString& controlName)
{
    auto read = [&](const FakeControl& c) {
        return c.props.contains(Key(name)) ? c.props.value(Key(name)) : QVariant(QStringLiteral("#NAME"));
    };
    if (!controlName.isEmpty()) {
        ++namedControlReads;
        for (const FakeControl& c : controls)
            if (c.tag == controlName)
                return read(c);
        return {};
    }
    QVariant result;
    for (size_t i = 1; i < controls.size(); ++i) {
        const FakeControl& c = controls[i];
        if (!c.selected)
            continue;
        const QVariant v = read(c);
        if (!result.isValid())
            result = v;
        else if (!vb::equals(result, v))
            result = QString();
        if (onlyFirst)
            break;
    }
    return result;
}

void FakeReportWindow::SetControlProps(const QString& name, bool onlyFirst, const QString& controlName,
                                       const QVariant& value)
{
    for (size_t i = 1; i < controls.size(); ++i) {
        FakeControl& c = controls[i];
        if (controlName.isEmpty() ? !c.selected : c.tag != controlName)
            continue;
        c.props[Key(name)] = value;
        Record(c.tag + QLatin1Char('.') + name, value);
        if (onlyFirst)
            break;
    }
}

QVariant FakeReportWindow::Properties(const QString& name)
{
    return report.contains(Key(name)) ? report.value(Key(name)) : QVariant(QStringLiteral("#NAME"));
}

void FakeReportWindow::SetProperties(const QString& name, const QVariant& value)
{
    report[Key(name)] = value;
    Record(name, value);
}

QVariant FakeReportWindow::SectionProps(int index, const QString& name)
{
    const auto& band = bands[index];
    return band.contains(Key(name)) ? band.value(Key(name)) : QVariant(QString());
}

void FakeReportWindow::SetSectionProps(int index, const QString& name, const QVariant& value)
{
    bands[index][Key(name)] = value;
    Record(QStringLiteral("S%1.").arg(index) + name, value);
}

void FakeReportWindow::InitNewUndoGroup()
{
    if (undoGroups.empty() || !undoGroups.back().isEmpty())
        undoGroups.emplace_back();
}

void FakeReportWindow::SetGroupByListName(TablProperty& property)
{
    property.ListName = QStringLiteral("group") + groupByKind + QStringLiteral("by");
}

void FakeReportWindow::Record(const QString& name, const QVariant& value)
{
    if (undoGroups.empty())
        undoGroups.emplace_back();
    undoGroups.back().append(name + QLatin1Char('=') + ValueText(value));
}

ScopedWindows::ScopedWindows(ReportWindowInterface* editor, MainWindowInterface* main)
    : m_editor(TheEditorSession().ActiveWindow()), m_main(MainFrame())
{
    SetActiveEditor(editor);
    SetMainFrame(main);
}

ScopedWindows::~ScopedWindows()
{
    SetActiveEditor(m_editor);
    SetMainFrame(m_main);
}

void LoadCatalog(const QString& items)
{
    ASSERT_TRUE(Globals::ThePropertyCatalog().LoadText(QStringLiteral("<properties>") + items
                                                       + QStringLiteral("</properties>")));
}

void LoadValueLists(const QString& items)
{
    ASSERT_TRUE(Globals::TheValueLists().LoadText(QStringLiteral("<lists>") + items + QStringLiteral("</lists>")));
}

QString ReadLanguageFile(const QString& relativePath)
{
    QFile file(QStringLiteral(TABULON_LANG_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace proptest
