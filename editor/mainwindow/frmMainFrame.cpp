// The main window's controls: menu bar, the three main toolbars with the
// frames their placeholders hold, the report tab strip above the designer
// area, the side panel, the colour list, the status bar and the hidden
// holder of the hand-over box.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/controls/KeyCodes.h"

#include "common/vb/ResumeNext.h"
#include "common/controls/ColorCombo.h"
#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcToolbar.h"
#include "common/vb/Colors.h"
#include "common/vb/Units.h"
#include "editor/design/DesignTimer.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/interaction/PressGate.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/mainwindow/MainFrameStructure.h"
#include "editor/session/EditorSession.h"
#include "editor/properties/TablProperties.h"
#include "editor/propertygrid/PropertyGridHost.h"
#include "editor/propertygrid/PropertyGridView.h"
#include "editor/propertygrid/ExpressionEditorLink.h"
#include "editor/propertygrid/PropertyValueDialogs.h"
#include "editor/propertygrid/frmLinkReports.h"
#include "editor/resources/icons/ImageStrips.h"
#include "editor/sidepanel/GroupPageHost.h"
#include "editor/sidepanel/SidePanel.h"
#include "editor/sidepanel/StructureControl.h"
#include "editor/sidepanel/StructureSelection.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QDockWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTabBar>
#include <QApplication>
#include <QClipboard>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Width of the structure selector's frame on the first toolbar, pixels.
constexpr int StructureFrameWidth = 220;

QFrame* borderlessFrame(QWidget* parent, const QString& name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::NoFrame);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    return frame;
}

} // namespace

frmMainFrame::frmMainFrame(QWidget* parent) : frmMainFrame(TheEditorSession(), TheProperties(), parent)
{
}

frmMainFrame::frmMainFrame(EditorSession& session, TablProperties& properties, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_properties(properties)
{
    setObjectName(QStringLiteral("frmMainFrame"));
    m_fraProps = new QFrame(this);
    m_fraProps->setObjectName(QStringLiteral("fraProps"));
    createControls();
    LoadStartupControls();
    SetUpReportWindows();
    ConnectStructureViews();
    // Alt or Ctrl with a letter no menu bears types nothing into the row
    // editors, the toolbar's boxes or the side panel, as in the grid.
    Controls::HoldTypingRule(this);
    // The first main window is the one the property model talks to; its
    // views, its status text and its commands follow what the model reads.
    if (!m_session.MainWindow()) {
        m_session.SetMainWindow(this);
        m_propertyGrid->ListenToModel();
        m_exprLink->ListenTo(m_session);
        m_sidePanel->ListenTo(m_session);
        m_sidePanel->ListenTo(m_properties);
        m_ctlStruct->ListenTo(m_properties);
        connect(&m_properties, &TablProperties::SelectionChanged, this, [this] {
            if (m_unloaded)
                return;
            const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.SelectionChanged"));
            // The status text names the selection when it changed: a
            // message that came since (the engine's) stays otherwise.
            goOn([this] {
                QString shown = shownSelection();
                if (shown == m_statusSelection)
                    return;
                m_statusSelection = std::move(shown);
                // Painted with the views' own repaint, not at once: a paint
                // now would draw the design view's pending changes (a paste's
                // controls) a second time.
                const QScopedValueRollback<bool> later(m_statusPaintedLater, true);
                DropPassingStatusText();
                ShowSelectionStatus();
            });
            goOn([this] { UpdateCommandState(); });
        });
    }
    Load();
}

frmMainFrame::~frmMainFrame()
{
    // The report windows that go with the window no longer hand a grid
    // edit over to each other.
    m_unloaded = true;
    if (m_session.MainWindow() == this)
        m_session.SetMainWindow(nullptr);
}

QWidget* frmMainFrame::fraProps()
{
    return m_fraProps;
}

QIcon frmMainFrame::mainImage(int index) const
{
    return ImageStrips::Icon(ImageStrips::Strip::Main, index);
}

void frmMainFrame::createControls()
{
    setAcceptDrops(true);

    m_mnuMain = new cZCMenuBar(this);
    setMenuBar(m_mnuMain);
    connect(m_mnuMain, &cZCMenuBar::ItemClick, this, &frmMainFrame::MenuItemClick);

    for (int i = 0; i < 3; ++i) {
        auto* bar = new zcToolbar(this);
        bar->setObjectName(QStringLiteral("tlbMain%1").arg(i));
        if (i > 0)
            addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, bar);
        connect(bar, &zcToolbar::ButtonClick, this, [this, i](ToolbarButton* button) { ToolbarButtonClick(i, button); });
        connect(bar, &zcToolbar::MouseDown, this, [this, i](int button, int, int, int) { ToolbarMouseDown(i, button); });
        m_tlbMain[size_t(i)] = bar;
    }
    m_tlbMain[0]->SetPicture([](int index) { return ImageStrips::Icon(ImageStrips::Strip::Main, index); });
    m_tlbMain[1]->SetPicture([](int index) { return ImageStrips::Icon(ImageStrips::Strip::Format, index); });
    m_tlbMain[2]->SetPicture([](int index) { return ImageStrips::Icon(ImageStrips::Strip::Toolbox, index); });
    createToolbarFrames();

    // The designer area with the report tab strip above it.
    auto* centre = new QWidget(this);
    centre->setObjectName(QStringLiteral("picCentre"));
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    createReportTabs(centre);
    createChangeTimer();
    // Paste follows what the clipboard holds, whoever put it there.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        if (!m_unloaded)
            vb::ResumeNext(QStringLiteral("frmMainFrame.ClipboardChanged"))([this] {
                UpdateCommandState();
                UpdateEditMenu();
            });
    });
    followEditorsAndPreview();
    setCentralWidget(centre);

    m_sidePanel = new SidePanel(this);
    m_picInfo = new QDockWidget(this);
    m_picInfo->setObjectName(QStringLiteral("picInfo"));
    m_picInfo->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_picInfo->setTitleBarWidget(new QWidget(m_picInfo));
    m_sidePanel->SetPropertyFrame(m_fraProps);
    m_ccbColProp = new ColorCombo(this);
    m_ccbColProp->setObjectName(QStringLiteral("ccbColProp"));
    createPropertyGrid();
    m_sidePanel->SetReportWindowActive([this] { return activeEditor() != nullptr; });
    m_sidePanel->SetPropertyModel(&m_properties);
    m_sidePanel->SetPropertyEditing(m_propertyGrid.get());
    m_sidePanel->SetPropertyDialogs(m_dialogs.get());
    m_sidePanel->SetSession(&m_session);
    m_sidePanel->SetMainWindowHooks([this](bool shown) { m_picInfo->setVisible(shown); }, [this] { RefreshPanelLayout(); });
    m_sidePanel->SetPageChoiceHook([this](int pages) {
        bool add = true;
        bool force = false;
        bool replace = false;
        SetPanelPages(pages, add, force, replace);
    });
    connect(m_sidePanel, &SidePanel::EdgeDragged, this, [this](int width) { SetPanelWidth(width * vb::TwipsPerPixel); });
    m_picInfo->setWidget(m_sidePanel);
    addDockWidget(Qt::LeftDockWidgetArea, m_picInfo);
    m_sidePanel->tlbGroups()->SetPicture([](int index) { return ImageStrips::Icon(ImageStrips::Strip::Groups, index); });
    m_sidePanel->tlbObjects()->SetPicture([](int index) { return ImageStrips::Icon(ImageStrips::Strip::Objects, index); });
    // A press anywhere in the main window (a report's tab, the side panel's
    // pages and tabs, the toolbars, the menu bar, the grid's other rows)
    // first ends an open grid edit, as a press in a report window does: a
    // refused value stops the press, the box says why and the text stays to
    // be put right. The report windows have a gate of their own; the
    // editors of the value itself are where it is put right.
    m_pressGate = new interaction::PressGate(
        this,
        [this](const QWidget* widget) {
            if (m_unloaded || (widget != this && !isAncestorOf(widget)) || m_propertyGrid->EditsWith(widget))
                return false;
            const QList<frmReportEditor*> windows = reportWindows();
            return std::none_of(windows.begin(), windows.end(), [widget](const frmReportEditor* editor) {
                return editor == widget || editor->isAncestorOf(widget);
            });
        },
        [this](const QMouseEvent&) {
            bool goOn = true;
            vb::ResumeNext(QStringLiteral("frmMainFrame.MouseDown"))([&] { goOn = m_propertyGrid->FinishPropertyEdit(); });
            return goOn;
        });

    auto timer = std::make_unique<QtDesignTimer>();
    SetHourglassTimer(std::move(timer));
    createStatusBar();
}

void frmMainFrame::createToolbarFrames()
{
    m_fraToolbar[0] = borderlessFrame(this, QStringLiteral("fraToolbar0"));
    m_ctlStruct = new StructureSelection(m_fraToolbar[0]);
    m_fraToolbar[0]->layout()->addWidget(m_ctlStruct);
    m_fraToolbar[0]->setFixedWidth(StructureFrameWidth);

    m_fraToolbar[1] = borderlessFrame(this, QStringLiteral("fraToolbar1"));
    m_cboFontName = new zcCombo(m_fraToolbar[1]);
    m_cboFontName->setObjectName(QStringLiteral("cboFontName"));
    m_cboFontName->setMinimumContentsLength(18);
    m_cboFontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cboFontSize = new zcCombo(m_fraToolbar[1]);
    m_cboFontSize->setObjectName(QStringLiteral("cboFontSize"));
    m_cboFontSize->setMinimumContentsLength(3);
    m_cboFontSize->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_fraToolbar[1]->layout()->addWidget(m_cboFontName);
    m_fraToolbar[1]->layout()->addWidget(m_cboFontSize);
    connectFontBoxes();
    static_cast<QHBoxLayout*>(m_fraToolbar[1]->layout())->setStretch(0, 1);

    m_fraToolbar[3] = borderlessFrame(this, QStringLiteral("fraToolbar3"));
    for (int i = 0; i < 2; ++i) {
        auto* picture = new QLabel(m_fraToolbar[3]);
        picture->setObjectName(QStringLiteral("imgToolbar%1").arg(i));
        picture->setPixmap(ImageStrips::Icon(ImageStrips::Strip::ShowPos, i).pixmap(16, 16));
        picture->setFixedSize(18, 18);
        m_imgToolbar[size_t(i)] = picture;
        auto* label = new QLabel(m_fraToolbar[3]);
        label->setObjectName(i == 0 ? QStringLiteral("labShowPos") : QStringLiteral("labShowSize"));
        label->setMinimumWidth(90);
        (i == 0 ? m_labShowPos : m_labShowSize) = label;
        m_fraToolbar[3]->layout()->addWidget(picture);
        m_fraToolbar[3]->layout()->addWidget(label);
    }
    for (QFrame* frame : m_fraToolbar)
        if (frame)
            frame->hide();
}

namespace {

// The status text: plain text on one line, cut with an ellipsis where the
// bar ends; a long text never widens the window.
class StatusTextPanel : public QLabel {
public:
    explicit StatusTextPanel(QWidget* parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect room = contentsRect();
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(room, int(Qt::AlignVCenter | Qt::AlignLeading) | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
    }
};

} // namespace

void frmMainFrame::createStatusBar()
{
    auto* bar = statusBar();
    bar->setObjectName(QStringLiteral("stbMain"));
    bar->setSizeGripEnabled(true);
    for (int i = 0; i < 5; ++i) {
        QLabel* panel = i == 0 ? new StatusTextPanel(bar) : new QLabel(bar);
        panel->setObjectName(QStringLiteral("stbPanel%1").arg(i + 1));
        panel->setContentsMargins(4, 0, 4, 0);
        m_statusPanels[size_t(i)] = panel;
        if (i == 0)
            bar->addWidget(panel, 1);
        else
            bar->addPermanentWidget(panel);
    }
    captionLockPanels();
    updateLockPanels();
    // The status bar keeps its lock panels and its date up to date itself.
    qApp->installEventFilter(this);
    auto* clock = new QTimer(this);
    clock->setInterval(60 * 1000);
    connect(clock, &QTimer::timeout, this, &frmMainFrame::updateLockPanels);
    clock->start();
}

QFrame* frmMainFrame::fraToolbar(int index) const
{
    return (index >= 0 && index < int(m_fraToolbar.size())) ? m_fraToolbar.at(size_t(index)) : nullptr;
}

QComboBox* frmMainFrame::cboFontSize()
{
    return m_cboFontSize;
}
