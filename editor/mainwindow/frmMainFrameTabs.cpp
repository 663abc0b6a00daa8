// The report tabs above the designer area: one per open report, keyed "R"
// and the report's "ReportID", captioned with its "Name", the file name as
// tooltip. Choosing a tab (by the user or in code) brings the first other
// report window of that report to the front; a right-click on a tab
// activates its report and offers the "TABSTRIP" menu, a right-click on the
// area beside the strip the toolbars menu. The area is as high as the row
// of tabs and 4 pixels of the strip below it; the strip reaches past its
// right edge so that its right border stays out of sight.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/controls/KeyCodes.h"
#include "common/controls/TabStrip.h"
#include "common/controls/cZCMenuBar.h"
#include "common/engine/Report.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "editor/design/DesignControlSettings.h"
#include "editor/design/RectMarker.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/foundation/UiTexts.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMouseEvent>

#include <functional>
#include <vector>

namespace {

QString tabKey(qint32 reportId)
{
    return QStringLiteral("R%1").arg(reportId);
}

// A report without a name goes by its file; one without a file either (a
// new one) is called a new report.
QString tabCaption(const QString& reportName, const QString& fileName)
{
    if (!reportName.isEmpty())
        return reportName;
    const QString base = QFileInfo(fileName).completeBaseName();
    return base.isEmpty() ? foundation::ResText(QStringLiteral("idNewReport")) : base;
}

// Top of the strip in the area, twips.
constexpr int StripTop = 60;
// How far the strip reaches past the area's right edge, twips.
constexpr int StripOverhang = 120;

// Hands the area's resize and mouse press to the main window.
class TabAreaEvents : public QObject {
public:
    TabAreaEvents(QObject* parent, std::function<void()> resized, std::function<void(QMouseEvent*)> pressed)
        : QObject(parent), m_resized(std::move(resized)), m_pressed(std::move(pressed))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            m_resized();
        else if (event->type() == QEvent::MouseButtonPress)
            m_pressed(static_cast<QMouseEvent*>(event));
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_resized;
    std::function<void(QMouseEvent*)> m_pressed;
};

} // namespace

void frmMainFrame::createReportTabs(QWidget* centre)
{
    m_picTabStrip = new QWidget(centre);
    m_picTabStrip->setObjectName(QStringLiteral("picTabStrip"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    m_picTabStrip->setFont(tahoma);
    m_picTabStrip->setFixedHeight(450 / vb::TwipsPerPixel);
    m_tbsReports = new TabStrip(m_picTabStrip);
    m_tbsReports->setObjectName(QStringLiteral("tbsReports"));
    m_tbsReports->move(0, StripTop / vb::TwipsPerPixel);
    m_rcmTabStrip = new RectMarker(m_picTabStrip);
    // The frame is drawn over the area and lets every click through.
    m_rcmTabStrip->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Loaded with the window, the marker takes its look (raised) and from
    // then on draws its frame at each new size.
    m_rcmTabStrip->ReadProperties(DesignControlSettings{});
    connect(m_tbsReports, &TabStrip::Click, this, &frmMainFrame::tbsReports_Click);
    connect(m_tbsReports, &TabStrip::MouseDown, this, &frmMainFrame::tbsReports_MouseDown);
    m_picTabStrip->installEventFilter(new TabAreaEvents(
        m_picTabStrip, [this] { picTabStrip_Resize(); },
        [this](QMouseEvent* event) {
            const QPoint at = event->position().toPoint();
            picTabStrip_MouseDown(Controls::ButtonBits(event->button()), Controls::ShiftBits(event->modifiers()),
                                  at.x() * vb::TwipsPerPixel, at.y() * vb::TwipsPerPixel);
        }));
    m_picTabStrip->hide();
    static_cast<QBoxLayout*>(centre->layout())->addWidget(m_picTabStrip);
}

void frmMainFrame::fitTabArea()
{
    const int height = m_tbsReports->ClientTop() + 4 * vb::TwipsPerPixel;
    m_picTabStrip->setFixedHeight(height / vb::TwipsPerPixel);
}

void frmMainFrame::InsertReportTab(engine::Report* report)
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.InsertReportTab"));
    if (!report)
        return;
    goOn([&] {
        const QString name = report->GetProperty(QStringLiteral("Name")).toString();
        TabStripTab tab = m_tbsReports->Tabs().Add(tabKey(report->ReportID()), name);
        m_reportTabNames.insert(tab.Key(), name);
        tab.SetToolTipText(report->FileName());
        captionReportTabs();
        tab.SetSelected(true);
    });
    goOn([&] { fitTabArea(); });
    goOn([&] { UpdateTabStrip(m_tbsReports->Tabs().Count() > 0); });
}

void frmMainFrame::RemoveReportTab(qint32 reportId)
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.RemoveReportTab"));
    goOn([&] {
        if (reportId == 0)
            return;
        TabStripTabs& tabs = m_tbsReports->Tabs();
        const auto removed = tabs.Find(tabKey(reportId));
        if (!removed)
            return;
        const int index = removed->Index();
        const int count = tabs.Count();
        // The tab that followed takes the place, else the one before it.
        const int next = index < count ? index : (index > 1 ? index - 1 : 0);
        m_tbsReports->hide();
        tabs.Remove(index);
        m_reportTabNames.remove(tabKey(reportId));
        captionReportTabs();
        if (next > 0)
            goOn([&] { tabs.Item(next).SetSelected(true); });
        m_tbsReports->show();
    });
    goOn([&] { fitTabArea(); });
    goOn([&] { UpdateTabStrip(m_tbsReports->Tabs().Count() > 0); });
}

void frmMainFrame::SetReportTabCaption(qint32 reportId, const QString& text)
{
    if (auto tab = m_tbsReports->Tabs().Find(tabKey(reportId))) {
        m_reportTabNames.insert(tab->Key(), text);
        captionReportTabs();
    }
}

void frmMainFrame::SetReportTabToolTip(qint32 reportId, const QString& text)
{
    if (auto tab = m_tbsReports->Tabs().Find(tabKey(reportId))) {
        tab->SetToolTipText(text);
        captionReportTabs();
    }
}

void frmMainFrame::captionReportTabs()
{
    // Tabs of equal captions are told apart by the file name, and where
    // that is the same too, by the whole path.
    TabStripTabs& tabs = m_tbsReports->Tabs();
    std::vector<TabStripTab> all;
    for (int i = 1; i <= tabs.Count(); ++i)
        all.push_back(tabs.Item(i));
    const auto counted = [&](const std::function<QString(const TabStripTab&)>& caption) {
        QHash<QString, int> uses;
        for (const TabStripTab& tab : all)
            ++uses[caption(tab).toLower()];
        return uses;
    };
    const auto name = [this](const TabStripTab& tab) {
        return tabCaption(m_reportTabNames.value(tab.Key(), tab.Caption()), tab.ToolTipText());
    };
    const auto withFile = [&](const TabStripTab& tab) {
        const QString file = QFileInfo(tab.ToolTipText()).fileName();
        return file.isEmpty() ? name(tab) : name(tab) + QStringLiteral(" (") + file + QLatin1Char(')');
    };
    const QHash<QString, int> names = counted(name);
    const QHash<QString, int> files = counted(withFile);
    for (TabStripTab& tab : all) {
        QString caption = name(tab);
        if (names.value(caption.toLower()) > 1 && !tab.ToolTipText().isEmpty())
            caption = files.value(withFile(tab).toLower()) > 1 ? caption + QStringLiteral(" (") + tab.ToolTipText() + QLatin1Char(')')
                                                                : withFile(tab);
        if (tab.Caption() != caption)
            tab.SetCaption(caption);
    }
}

void frmMainFrame::SelectActiveReportTab()
{
    frmReportEditor* editor = ActiveReportEditor();
    if (!editor || !editor->Document().Report())
        return;
    const QString key = tabKey(editor->Document().Report()->ReportID());
    const auto selected = m_tbsReports->SelectedItem();
    if (selected && selected->Key() == key)
        return;
    // A window can become active before its tab is added (a report still
    // opening); adding the tab selects it.
    auto tab = m_tbsReports->Tabs().Find(key);
    if (!tab)
        return;
    tab->SetSelected(true);
    m_tbsReports->Refresh();
}

void frmMainFrame::tbsReports_Click()
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.tbsReports_Click"));
    goOn([&] {
        const auto selected = m_tbsReports->SelectedItem();
        if (!selected)
            return;
        // The key without its "R" is the report's number.
        bool isNumber = false;
        const qint32 reportId = selected->Key().mid(1).toInt(&isNumber);
        if (!isNumber)
            return;
        frmReportEditor* active = ActiveReportEditor();
        for (frmReportEditor* editor : reportWindows()) {
            if (editor == active || !editor->Document().Report() || editor->Document().Report()->ReportID() != reportId)
                continue;
            editor->ShowReportWindow();
            return;
        }
    });
}

int frmMainFrame::ReportTabAt(int X, int Y) const
{
    const TabStripTabs& tabs = m_tbsReports->Tabs();
    for (int i = tabs.Count(); i >= 1; --i) {
        const TabStripTab tab = tabs.Item(i);
        if (tab.Left() < X && X < tab.Left() + tab.Width() && tab.Top() < Y && Y < tab.Top() + tab.Height())
            return i;
    }
    return 0;
}

void frmMainFrame::tbsReports_MouseDown(int Button, int Shift, int X, int Y)
{
    if (Button != 2 || Shift != 0)
        return;
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.tbsReports_MouseDown"));
    m_clickedTabIndex = 0;
    goOn([&] { m_clickedTabIndex = ReportTabAt(X, Y); });
    if (m_clickedTabIndex > 0) {
        goOn([&] { m_tbsReports->Tabs().Item(m_clickedTabIndex).SetSelected(true); });
        QCoreApplication::processEvents();
    }
    goOn([&] {
        MenuItem& popup = m_mnuMain->Item(QStringLiteral("TABSTRIP"));
        popup.SubItem(QStringLiteral("CLOSE")).SetEnabled(m_clickedTabIndex > 0);
        popup.PopupAt(this);
    });
}

void frmMainFrame::picTabStrip_MouseDown(int Button, int /*Shift*/, int /*X*/, int /*Y*/)
{
    if (Button != 2)
        return;
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.picTabStrip_MouseDown"));
    goOn([&] { UpdateViewMenu(); });
    goOn([&] { m_mnuMain->Item(QStringLiteral("VIEW|TOOLBARS")).PopupAt(this); });
}

void frmMainFrame::picTabStrip_Resize()
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.picTabStrip_Resize"));
    goOn([&] { m_tbsReports->SetWidth(m_picTabStrip->width() * vb::TwipsPerPixel + StripOverhang); });
    goOn([&] { m_tbsReports->SetHeight(m_picTabStrip->height() * vb::TwipsPerPixel - m_tbsReports->Top()); });
    bool again = false;
    goOn([&] {
        const int height = m_tbsReports->ClientTop() + 4 * vb::TwipsPerPixel;
        if (m_picTabStrip->height() * vb::TwipsPerPixel != height) {
            m_picTabStrip->setFixedHeight(height / vb::TwipsPerPixel);
            // A hidden area takes its new size only when shown.
            again = m_picTabStrip->height() * vb::TwipsPerPixel == height;
        }
    });
    if (again) {
        picTabStrip_Resize();
        return;
    }
    goOn([&] {
        m_rcmTabStrip->setGeometry(0, 0, m_picTabStrip->width(), m_picTabStrip->height());
        m_rcmTabStrip->Refresh();
        m_rcmTabStrip->raise();
    });
}
