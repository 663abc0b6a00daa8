#include "editor/sidepanel/SidePanel.h"

#include "common/controls/ListView.h"
#include "common/controls/zcToolbar.h"
#include "common/utility/UtilityRegistry.h"
#include "common/vb/ResumeNext.h"
#include "editor/document/ReportDocument.h"
#include "editor/properties/SelectionReadings.h"
#include "editor/properties/SelectionModel.h"
#include "editor/properties/TablProperties.h"
#include "editor/session/EditorSession.h"
#include "editor/session/ReportWindowInterface.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/foundation/UiTexts.h"
#include "editor/sidepanel/ObjectLibraryDocument.h"
#include "editor/sidepanel/ObjectLibraryPage.h"
#include "editor/sidepanel/PanelPages.h"
#include "editor/sidepanel/StructureControl.h"

#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QTabBar>
#include <QTreeWidget>

#include <cstring>
#include <pugixml.hpp>

namespace {

constexpr int F1KeyCode = 112;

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

} // namespace

SidePanel::SidePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SidePanel"));
    setMouseTracking(true);
    setAcceptDrops(true);

    m_picTop = new QWidget(this);
    m_picTop->setObjectName(QStringLiteral("picTop"));
    m_tbsProps = new QTabBar(m_picTop);
    m_tbsProps->setObjectName(QStringLiteral("tbsProps"));
    m_tbsProps->setExpanding(false);
    m_tbsProps->setDrawBase(true);
    m_tbsProps->setTabData(m_tbsProps->addTab(QStringLiteral("Eigenschaften")), QStringLiteral("X"));
    m_labProps = new QLabel(QStringLiteral(" Eigenschaften"), m_picTop);
    m_labProps->setObjectName(QStringLiteral("labProps"));
    m_labProps->hide();
    m_fraAll = new QFrame(m_picTop);
    m_fraAll->setObjectName(QStringLiteral("fraAll"));
    m_fraAll->setFrameShape(QFrame::NoFrame);
    m_fraProps = new QFrame(m_fraAll);
    m_fraProps->setObjectName(QStringLiteral("fraProps"));
    m_fraProps->setFrameShape(QFrame::NoFrame);

    m_picBottom = new QWidget(this);
    m_picBottom->setObjectName(QStringLiteral("picBottom"));
    m_tbsObjects = new QTabBar(m_picBottom);
    m_tbsObjects->setObjectName(QStringLiteral("tbsObjects"));
    m_tbsObjects->setExpanding(false);
    m_tbsObjects->setTabData(m_tbsObjects->addTab(QStringLiteral("Eigenschaften")), QStringLiteral("X"));
    m_labObjects = new QLabel(m_picBottom);
    m_labObjects->setObjectName(QStringLiteral("labObjects"));
    m_labObjects->hide();
    m_shpProps = new QFrame(m_picBottom);
    m_shpProps->setObjectName(QStringLiteral("shpProps"));
    m_shpProps->setAutoFillBackground(true);
    m_shpProps->hide();
    createGroupsPage();
    m_tlbObjects = makeToolbar(m_picBottom, QStringLiteral("tlbObjects"));
    m_tvwObjectList = makeList(m_picBottom, QStringLiteral("tvwObjectList"));
    m_tvwObjectList->setRootIsDecorated(true);
    m_objectLibraryPage = new sidepanel::ObjectLibraryPage(m_tvwObjectList, m_tlbObjects,
                                                           sidepanel::ObjectLibraryDocument::Instance(), this);
    // The field list shows each field with its description in a second
    // column that keeps its width; the first column takes the rest.
    auto* fields = new ListView(m_picBottom);
    fields->setObjectName(QStringLiteral("lvwFieldList"));
    fields->AddColumnHeader(QString(), 2000);
    fields->AddColumnHeader(QString(), 1800);
    fields->setRootIsDecorated(false);
    fields->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(fields, &ListView::ColumnClick, this, &SidePanel::FieldListColumnClick);
    fields->viewport()->installEventFilter(this);
    m_lvwFieldList = fields;
    RegisterDragSources();
    m_stcControls = new StructureControl(m_picBottom);
    m_stcControls->setObjectName(QStringLiteral("stcControls"));
    for (QWidget* page : {static_cast<QWidget*>(m_tlbGroups), static_cast<QWidget*>(m_lvwGroups),
                          static_cast<QWidget*>(m_tlbObjects), static_cast<QWidget*>(m_tvwObjectList),
                          static_cast<QWidget*>(m_lvwFieldList), static_cast<QWidget*>(m_stcControls)})
        page->hide();

    // The splitter handle with its two grips, across the gap of the panes.
    createSplitHandle();
    m_picTop->hide();
    m_picBottom->hide();
    // Over the panes and their strips the pointer is the default one again.
    for (QWidget* area : {m_picTop, m_picBottom, static_cast<QWidget*>(m_fraAll), static_cast<QWidget*>(m_fraProps),
                          static_cast<QWidget*>(m_tbsProps), static_cast<QWidget*>(m_tbsObjects)}) {
        area->setMouseTracking(true);
        area->installEventFilter(this);
    }

    // A tab chosen by the user (click, keys, wheel) is handled once the strip
    // has selected it: the page then shown (the program's page for lack of a
    // report) selects its own tab last. Handled at the press, before the
    // strip's own selection, the clicked tab stayed selected over that page.
    // The selections the panel makes itself are silent.
    connect(m_tbsProps, &QTabBar::currentChanged, this, [this](int index) { tabClicked(m_tbsProps, index); });
    connect(m_tbsObjects, &QTabBar::currentChanged, this, [this](int index) { tabClicked(m_tbsObjects, index); });
}

// The groups page: its toolbar and the list of grouping levels.
void SidePanel::createGroupsPage()
{
    m_tlbGroups = makeToolbar(m_picBottom, QStringLiteral("tlbGroups"));
    auto* groups = new ListView(m_picBottom);
    groups->setObjectName(QStringLiteral("lvwGroups"));
    groups->setHeaderHidden(true);
    groups->setColumnCount(1);
    groups->header()->setStretchLastSection(true);
    // F1 held down over the list asks for its help context, not its
    // what's-this page; the release gives the what's-this id back.
    connect(groups, &ListView::KeyDown, this, [groups](int& keyCode, int shift) {
        if (keyCode == F1KeyCode && shift == 0)
            groups->SetWhatsThisHelpID(0);
    });
    connect(groups, &ListView::KeyUp, this, [groups](int& keyCode, int) {
        if (keyCode == F1KeyCode)
            groups->SetWhatsThisHelpID(groups->HelpContextID());
    });
    // The panel's edge pointer never lingers over the list or its toolbar.
    groups->viewport()->setMouseTracking(true);
    groups->viewport()->installEventFilter(this);
    m_tlbGroups->setMouseTracking(true);
    m_tlbGroups->installEventFilter(this);
    m_lvwGroups = groups;
    connect(m_lvwGroups, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { SelectGroupByKey(GroupItemKey(item)); });
    connect(m_lvwGroups, &QTreeWidget::itemDoubleClicked, this, [this] { GroupsDblClick(); });
    connect(m_tlbGroups, &zcToolbar::ButtonClick, this,
            [this](ToolbarButton* button) { GroupsButtonClick(button->Key()); });
}

// The splitter handle's frame, its up and down grips and the two lines.
void SidePanel::createSplitHandle()
{
    m_fraImages = new QFrame(this);
    m_fraImages->setObjectName(QStringLiteral("fraImages"));
    m_fraImages->setCursor(Qt::SizeVerCursor);
    m_fraImages->resize(PanelGeometry::HandleWidth / vb::TwipsPerPixel,
                        PanelGeometry::HandleHeight / vb::TwipsPerPixel);
    m_fraImages->hide();
    m_fraImages->installEventFilter(this);
    for (int i = 0; i < 2; ++i) {
        auto* grip = new QLabel(m_fraImages);
        grip->setObjectName(i == 0 ? QStringLiteral("imgUp") : QStringLiteral("imgDown"));
        grip->setPixmap(QIcon(i == 0 ? QStringLiteral(":/structure/imgUp.svg") : QStringLiteral(":/structure/imgDown.svg")).pixmap(9, 9));
        grip->setGeometry(i * 150 / vb::TwipsPerPixel, 0, 9, 9);
        grip->setEnabled(false);
        grip->setAttribute(Qt::WA_TransparentForMouseEvents);
        (i == 0 ? m_imgUp : m_imgDown) = grip;
    }
    for (QFrame** line : {&m_linPropsHorz, &m_linPropsVert}) {
        *line = new QFrame(this);
        (*line)->setObjectName(line == &m_linPropsHorz ? QStringLiteral("linPropsHorz") : QStringLiteral("linPropsVert"));
        (*line)->setAutoFillBackground(true);
        (*line)->setBackgroundRole(QPalette::Mid);
    }
}

void SidePanel::SetReportWindowActive(std::function<bool()> query)
{
    m_reportWindowActive = std::move(query);
}

SidePanel::~SidePanel()
{
    if (m_session)
        m_session->SetPanelPages(0);
}

void SidePanel::ListenTo(EditorSession& session)
{
    m_session = &session;
    session.SetPanelPages(m_panelPages);
    connect(&session, &EditorSession::WindowsChanged, this, &SidePanel::followDocuments);
    followDocuments();
}

void SidePanel::ListenTo(TablProperties& model)
{
    // Each reaction handles its own failure: nothing leaves the slot.
    connect(&model, &TablProperties::FieldsChanged, this, [this](ReportWindowInterface* window) {
        const vb::ResumeNext goOn(QStringLiteral("TablProperties.RefreshFieldListPane"));
        goOn([&] { ShowFieldList(window); });
        // Without a report the panel shows the pages that remain.
        if (!window)
            goOn([&] { ApplyPanelPages(); });
    });
    connect(&model, &TablProperties::GroupsChanged, this, &SidePanel::showGroups);
    // The move buttons follow the list's selection at each build of the set.
    connect(&model, &TablProperties::PropertiesChanged, this, [this] {
        if (m_session && (m_session->PanelPages() & PanelGroupsPage))
            vb::ResumeNext(QStringLiteral("SidePanel.UpdateGroupMoveButtons"))([this] { UpdateGroupMoveButtons(); });
    });
    // The tree moves to the selection unless it shows it already (the user
    // may just have clicked it there) and the report is as it was built
    // from. Another report's selection is never shown already, whatever its
    // key: the tree is built for that report.
    connect(&model, &TablProperties::SelectionChanged, this, [this](const SelectionShown& shown) {
        if (m_session && (m_session->PanelPages() & PanelStructurePage))
            vb::ResumeNext(QStringLiteral("SidePanel.ShowStructure"))([&] {
                QObject* document = shown.Window ? &shown.Window->Document() : nullptr;
                const QString key = StructureKeyOf(shown.Window);
                if (key != m_stcControls->CurrentKey() || document != m_structureDocument || m_structureTextsOwed
                    || m_structureOwed) {
                    m_structureDocument = document;
                    m_structureTextsOwed = false;
                    m_structureOwed = false;
                    m_stcControls->Show(nullptr, nullptr, false, 0, key);
                }
            });
    });
}

void SidePanel::storePanelPages(int pages)
{
    m_panelPages = pages;
    if (m_session)
        m_session->SetPanelPages(pages);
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
        storePanelPages(merged);
        ApplyPanelPages();
        if (m_panelPages == merged)
            UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER,
                                              foundation::ProductRegistryKey(true) + QStringLiteral("\\OpenAuto"),
                                              QStringLiteral("Properties"), qint32(merged));
    } catch (const std::exception&) {
        // The pages are a convenience: a failure leaves the panel as it is.
        vb::ResumeNext(QStringLiteral("SidePanel.SetPanelPages")).handleCaught();
    }
}

void SidePanel::OpenPanelPages(int pages, bool add, bool force, bool replace)
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.SetPanelPages"));
    goOn([&] {
        if (m_editing)
            m_editing->HidePropertyEditors(false);
    });
    goOn([&] { SetPanelPages(pages, add, force, replace); });
}

void SidePanel::ApplyPanelPages()
{
    if (m_applyingPanelPages)
        return;
    m_applyingPanelPages = true;
    // Released on every way out, so a failure never leaves later calls
    // ignored.
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{m_applyingPanelPages};
    const bool reportActive = m_reportWindowActive && m_reportWindowActive();
    storePanelPages(PanelPages::Effective(m_panelPages, reportActive));

    if (m_panelLayout != 0) {
        if (m_showPanel)
            m_showPanel(true);
        m_fraAll->setUpdatesEnabled(false);
        m_fraProps->show();
        m_lvwFieldList->setVisible(m_panelPages & 16);
        m_tvwObjectList->setVisible(m_panelPages & 8);
        m_tlbObjects->setVisible(m_panelPages & 8);
        m_tlbObjects->raise();
        m_shpProps->show();
        m_shpProps->lower();
        m_lvwGroups->setVisible(m_panelPages & 4);
        m_tlbGroups->setVisible(m_panelPages & 4);
        m_tlbGroups->raise();
        m_stcControls->setVisible(m_panelPages & 32);
        if (m_properties)
            m_properties->RefreshProperties(false, -1);
        if (m_refreshPanelLayout)
            m_refreshPanelLayout();
        else
            RefreshPanelLayout();
    } else if (m_showPanel) {
        m_showPanel(false);
    }
    try {
        selectTab(m_tbsProps, m_panelPages & PanelPages::PropertiesGroup);
        selectTab(m_tbsObjects, m_panelPages & PanelPages::ObjectsGroup);
    } catch (const std::exception&) {
        // A page without a tab leaves the strip as it is.
    }
}

void SidePanel::selectTab(QTabBar* strip, int groupBits)
{
    // A group with several bits has no tab of its own: the selection stays.
    const QString key = QStringLiteral("T%1").arg(groupBits);
    const int index = tabIndex(strip, key);
    if (index >= 0 && strip->currentIndex() != index) {
        const QSignalBlocker quiet(strip);
        strip->setCurrentIndex(index);
    }
}

int SidePanel::tabIndex(const QTabBar* strip, const QString& key)
{
    for (int i = 0; i < strip->count(); ++i)
        if (strip->tabData(i).toString() == key)
            return i;
    return -1;
}

void SidePanel::tabClicked(QTabBar* strip, int index)
{
    if (index < 0)
        return;
    const int pages = strip->tabData(index).toString().mid(1).toInt();
    if (m_choosePages) {
        m_choosePages(pages);
        return;
    }
    bool add = true;
    bool force = false;
    bool replace = false;
    SetPanelPages(pages, add, force, replace);
}

void SidePanel::SetPropertyFrame(QFrame* frame)
{
    if (!frame || frame == m_fraProps)
        return;
    const QRect place = m_fraProps->geometry();
    delete m_fraProps;
    m_fraProps = frame;
    frame->setParent(m_fraAll);
    frame->setGeometry(place);
    frame->setMouseTracking(true);
    frame->installEventFilter(this);
    frame->show();
}

void SidePanel::LoadPanelTabs()
{
    LoadPanelTabs(foundation::TheUiTexts().Document());
}

void SidePanel::LoadPanelTabs(const pugi::xml_document& texts)
{
    // The texts of another language: the structure tree names its report,
    // categories and bands anew when it is next shown.
    m_structureTextsOwed = true;
    // The field list's column captions: the field, its description.
    for (pugi::xml_node item : texts.child("resources").children("item")) {
        if (std::strcmp(item.attribute("name").value(), "idFieldList") != 0)
            continue;
        const int column = item.attribute("number").as_int() - 1;
        if (column >= 0 && column < m_lvwFieldList->columnCount())
            m_lvwFieldList->headerItem()->setText(column, QString::fromUtf8(item.attribute("text").value()));
    }
    std::vector<pugi::xml_node> items;
    for (pugi::xml_node item : texts.child("resources").children("item"))
        if (std::strcmp(item.attribute("name").value(), "idPropWindow") == 0)
            items.push_back(item);
    if (!items.empty()) {
        const QSignalBlocker quiet(m_tbsObjects);
        while (m_tbsObjects->count() > 0)
            m_tbsObjects->removeTab(0);
        for (const pugi::xml_node& item : items) {
            const int number = QString::fromUtf8(item.attribute("number").value()).toShort();
            const QString key = QStringLiteral("T%1").arg(number);
            const QString text = QString::fromUtf8(item.attribute("text").value());
            const QString tooltip = QString::fromUtf8(item.attribute("tooltip").value());
            QTabBar* strip = (number & PanelPages::ObjectsGroup) ? m_tbsObjects
                : (number & PanelPages::PropertiesGroup)          ? m_tbsProps
                                                                 : nullptr;
            if (!strip)
                continue;
            const QSignalBlocker quietStrip(strip);
            // A second call finds the properties tabs and renames them in
            // place.
            int index = tabIndex(strip, key);
            if (index < 0) {
                index = strip->addTab(text);
                strip->setTabData(index, key);
            }
            strip->setTabText(index, text);
            strip->setTabToolTip(index, tooltip);
        }
    }
    for (QTabBar* strip : {m_tbsProps, m_tbsObjects}) {
        const QSignalBlocker quiet(strip);
        const int design = tabIndex(strip, QStringLiteral("X"));
        if (design >= 0)
            strip->removeTab(design);
    }
    // Rebuilt strips still mark the pages shown.
    for (const auto& [strip, group] : {std::pair{m_tbsProps, int(PanelPages::PropertiesGroup)},
                                       std::pair{m_tbsObjects, int(PanelPages::ObjectsGroup)}}) {
        const QSignalBlocker quiet(strip);
        selectTab(strip, m_panelPages & group);
    }
}
