#include "editor/sidepanel/SidePanel.h"

#include "common/controls/ListView.h"
#include "common/controls/zcToolbar.h"
#include "common/utility/UtilityRegistry.h"
#include "common/vb/ResumeNext.h"
#include "editor/properties/TablProperties.h"
#include "editor/shell/EditorOptions.h"
#include "editor/shell/UiTexts.h"
#include "editor/sidepanel/PanelPages.h"
#include "editor/sidepanel/StructureControl.h"

#include <QFrame>
#include <QStackedLayout>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QTreeWidget* makeList(QWidget* parent, const QString& name)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    return list;
}

zcToolbar* makeToolbar(QWidget* parent, const QString& name)
{
    auto* bar = new zcToolbar(parent);
    // The panel's toolbars stay where they are.
    bar->SetGripVisible(false);
    bar->setObjectName(name);
    bar->setIconSize(QSize(16, 16));
    return bar;
}

// Tabs of one strip: caption and tooltip from the language texts
// ("idPropWindow" with the page bit as number), the bit as the tab's data.
void addTabs(QTabBar* strip, std::initializer_list<int> bits)
{
    for (int bit : bits) {
        const int index = strip->addTab(Globals::ResText(QStringLiteral("idPropWindow"), qint16(bit)));
        strip->setTabData(index, bit);
        strip->setTabToolTip(index, Globals::TheUiTexts().Tooltip(QStringLiteral("idPropWindow"), qint16(bit)));
    }
}

} // namespace

SidePanel::SidePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SidePanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_fraAll = new QWidget(this);
    m_fraAll->setObjectName(QStringLiteral("fraAll"));
    outer->addWidget(m_fraAll);
    auto* all = new QVBoxLayout(m_fraAll);
    all->setContentsMargins(2, 2, 2, 2);
    all->setSpacing(4);

    m_picTop = new QWidget(m_fraAll);
    m_picTop->setObjectName(QStringLiteral("picTop"));
    auto* top = new QVBoxLayout(m_picTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    m_tbsProps = new QTabBar(m_picTop);
    m_tbsProps->setObjectName(QStringLiteral("tbsProps"));
    m_tbsProps->setExpanding(false);
    addTabs(m_tbsProps, {1, 2});
    top->addWidget(m_tbsProps);
    m_shpProps = new QWidget(m_picTop);
    m_shpProps->setObjectName(QStringLiteral("shpProps"));
    auto* shape = new QVBoxLayout(m_shpProps);
    shape->setContentsMargins(1, 1, 1, 1);
    m_fraProps = new QFrame(m_shpProps);
    m_fraProps->setObjectName(QStringLiteral("fraProps"));
    shape->addWidget(m_fraProps);
    top->addWidget(m_shpProps, 1);
    all->addWidget(m_picTop, 3);

    m_picBottom = new QWidget(m_fraAll);
    m_picBottom->setObjectName(QStringLiteral("picBottom"));
    auto* bottom = new QVBoxLayout(m_picBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    m_tbsObjects = new QTabBar(m_picBottom);
    m_tbsObjects->setObjectName(QStringLiteral("tbsObjects"));
    m_tbsObjects->setExpanding(false);
    addTabs(m_tbsObjects, {4, 8, 16, 32});
    bottom->addWidget(m_tbsObjects);
    m_tlbGroups = makeToolbar(m_picBottom, QStringLiteral("tlbGroups"));
    m_lvwGroups = makeList(m_picBottom, QStringLiteral("lvwGroups"));
    m_tlbObjects = makeToolbar(m_picBottom, QStringLiteral("tlbObjects"));
    m_tvwObjectList = makeList(m_picBottom, QStringLiteral("tvwObjectList"));
    m_tvwObjectList->setRootIsDecorated(true);
    // The field list shows each field with its description in a second
    // column that keeps its width; the first column takes the rest.
    auto* fields = new ListView(m_picBottom);
    fields->setObjectName(QStringLiteral("lvwFieldList"));
    fields->AddColumnHeader(QString(), 2000);
    fields->AddColumnHeader(QString(), 1800);
    fields->setHeaderHidden(true);
    fields->setRootIsDecorated(false);
    m_lvwFieldList = fields;
    m_stcControls = new StructureControl(m_picBottom);
    m_stcControls->setObjectName(QStringLiteral("stcControls"));
    for (QWidget* page : {static_cast<QWidget*>(m_tlbGroups), static_cast<QWidget*>(m_lvwGroups),
                          static_cast<QWidget*>(m_tlbObjects), static_cast<QWidget*>(m_tvwObjectList),
                          static_cast<QWidget*>(m_lvwFieldList), static_cast<QWidget*>(m_stcControls)}) {
        page->hide();
        bottom->addWidget(page, page == m_tlbGroups || page == m_tlbObjects ? 0 : 1);
    }
    all->addWidget(m_picBottom, 2);

    connect(m_tbsProps, &QTabBar::tabBarClicked, this, [this](int index) { tabClicked(m_tbsProps, index); });
    connect(m_tbsObjects, &QTabBar::tabBarClicked, this, [this](int index) { tabClicked(m_tbsObjects, index); });
}

void SidePanel::SetReportWindowActive(std::function<bool()> query)
{
    m_reportWindowActive = std::move(query);
}

int SidePanel::GetPanelPages(int) const
{
    return m_panelPages;
}

void SidePanel::SetPanelPages(int pages, bool& add, bool& force, bool& replace)
{
    try {
        const int merged = PanelPages::Merge(m_panelPages, pages, add, replace);
        if (!force && merged == m_panelPages)
            return;
        m_panelPages = merged;
        ApplyPanelPages();
        if (m_panelPages == merged)
            UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER,
                                              Globals::ProductRegistryKey(true) + QStringLiteral("\\OpenAuto"),
                                              QStringLiteral("Properties"), qint32(merged));
    } catch (...) {
        // The pages are a convenience: a failure leaves the panel as it is.
        vb::ResumeNext(QStringLiteral("SidePanel.SetPanelPages")).handleCaught();
    }
}

void SidePanel::ApplyPanelPages()
{
    if (m_applyingPanelPages)
        return;
    m_applyingPanelPages = true;
    const bool reportActive = m_reportWindowActive && m_reportWindowActive();
    m_panelPages = PanelPages::Effective(m_panelPages, reportActive);

    show();
    m_tlbGroups->setVisible(m_panelPages & 4);
    m_lvwGroups->setVisible(m_panelPages & 4);
    m_tlbObjects->setVisible(m_panelPages & 8);
    m_tvwObjectList->setVisible(m_panelPages & 8);
    m_lvwFieldList->setVisible(m_panelPages & 16);
    m_stcControls->setVisible(m_panelPages & 32);
    if (m_properties)
        vb::ResumeNext(QStringLiteral("SidePanel.ApplyPanelPages"))([this] { m_properties->RefreshProperties(false, -1); });
    selectTab(m_tbsProps, m_panelPages & PanelPages::PropertiesGroup);
    selectTab(m_tbsObjects, m_panelPages & PanelPages::ObjectsGroup);
    m_applyingPanelPages = false;
}

void SidePanel::selectTab(QTabBar* strip, int groupBits)
{
    // A group with several bits has no tab of its own: the selection stays.
    for (int i = 0; i < strip->count(); ++i) {
        if (strip->tabData(i).toInt() == groupBits) {
            const QSignalBlocker quiet(strip);
            strip->setCurrentIndex(i);
            return;
        }
    }
}

void SidePanel::tabClicked(QTabBar* strip, int index)
{
    if (index < 0)
        return;
    bool add = true;
    bool force = false;
    bool replace = false;
    SetPanelPages(strip->tabData(index).toInt(), add, force, replace);
}

void SidePanel::SetPropertyFrame(QFrame* frame)
{
    if (!frame || frame == m_fraProps)
        return;
    m_shpProps->layout()->replaceWidget(m_fraProps, frame);
    delete m_fraProps;
    m_fraProps = frame;
    frame->setParent(m_shpProps);
    frame->show();
}

void SidePanel::RefreshPanelLayout()
{
    vb::ResumeNext(QStringLiteral("SidePanel.RefreshPanelLayout"))([this] {
        if (layout())
            layout()->activate();
        updateGeometry();
    });
}

void SidePanel::SetPaneLayout(int mode, int topHeight)
{
    m_picTop->setVisible(mode & 1);
    m_picBottom->setVisible(mode & 2);
    // With both panes the properties pane keeps its split height and the
    // objects pane takes the rest; alone, a pane fills the panel.
    if ((mode & 3) == 3 && topHeight > 0) {
        m_picTop->setFixedHeight(topHeight);
    } else {
        m_picTop->setMinimumHeight(0);
        m_picTop->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    RefreshPanelLayout();
}

void SidePanel::LoadPanelTabs()
{
    for (QTabBar* strip : {m_tbsProps, m_tbsObjects}) {
        const QSignalBlocker quiet(strip);
        const int current = strip->currentIndex();
        while (strip->count() > 0)
            strip->removeTab(0);
        addTabs(strip, strip == m_tbsProps ? std::initializer_list<int>{1, 2} : std::initializer_list<int>{4, 8, 16, 32});
        strip->setCurrentIndex(current);
    }
}

void SidePanel::ResetPointer()
{
    if (testAttribute(Qt::WA_SetCursor))
        unsetCursor();
}
