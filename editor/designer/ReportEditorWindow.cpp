// The window's composition and its life in the main window: load,
// activation, asking to close, unloading, the focus catcher.

#include "editor/designer/frmReportEditor.h"
#include "common/vb/Colors.h"

#include "common/controls/zcResize.h"
#include "common/utility/UtilityInput.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/design/movControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/designer/ReportEditorHost.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/GestureController.h"
#include "editor/interaction/KeyboardController.h"
#include "editor/interaction/InPlaceEditor.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/properties/TablProperties.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QPixmapCache>
#include <QWheelEvent>

namespace {

constexpr qint32 AppWorkspaceColor = qint32(vb::vbApplicationWorkspace);
constexpr int WM_MOUSEWHEEL = 522;

// The one-pixel focus catcher; tells the window when it gets the focus.
class TabStop : public QWidget {
public:
    TabStop(QWidget* parent, std::function<void()> gotFocus) : QWidget(parent), m_gotFocus(std::move(gotFocus))
    {
        setObjectName(QStringLiteral("picTabStop"));
        setFocusPolicy(Qt::TabFocus);
        setGeometry(0, 0, 1, 1);
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        m_gotFocus();
    }

private:
    std::function<void()> m_gotFocus;
};

QWidget* resizeBar(const QString& name, QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(name);
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, Qt::white);
    bar->setPalette(p);
    // Its own role, not the surface's it stands on.
    bar->setBackgroundRole(QPalette::Window);
    bar->resize(4, 4); // 60 twips thick
    bar->hide();
    return bar;
}

} // namespace

frmReportEditor::frmReportEditor(ReportEditorHost* host)
    : QWidget(nullptr), m_host(host ? host : &DefaultReportEditorHost()),
      m_tools(std::make_unique<interaction::DesignerTools>(static_cast<interaction::DesignerWindow&>(*this)))
{
    buildWindow();
    buildRefreshTimer();
    listenToDocument();
    EnterDesignerArea();
}

// The host's session lets go of a destroyed window by itself.
frmReportEditor::~frmReportEditor()
{
    // The engine report outlives no window that still holds it.
    if (m_document.Report() && !m_unloaded)
        Unload();
    // The design controls go with the widget, after the document they read.
    for (TablControl* control : m_tablCtl)
        if (control)
            control->setSelectionModel(nullptr);
}

void frmReportEditor::buildWindow()
{
    setObjectName(QStringLiteral("frmReportEditor"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // A click anywhere in the window (a ruler, a scroll bar) takes the
    // keyboard, from a grid editor too: keys then act on the design.
    setFocusPolicy(Qt::ClickFocus);

    createSurfaces();

    for (int i = 0; i < 4; ++i) {
        QWidget* container = i < 2 ? static_cast<QWidget*>(m_picReport) : m_picPage;
        m_picResizeVert[size_t(i)] = resizeBar(QStringLiteral("picResizeVert%1").arg(i), container);
        m_picResizeHorz[size_t(i)] = resizeBar(QStringLiteral("picResizeHorz%1").arg(i), container);
    }
    m_picResizeRect = new QWidget(m_picReport);
    m_picResizeRect->setObjectName(QStringLiteral("picResizeRect"));
    m_picResizeRect->hide();
    m_tools->InPlace().wireEditing();
    m_tools->Keyboard().installKeyPreview();
    auto* highlight = new QFrame(m_picReport);
    highlight->setObjectName(QStringLiteral("shpHighlight"));
    highlight->setStyleSheet(QStringLiteral("#shpHighlight { border: 3px solid #ff0000; background: transparent; }"));
    highlight->hide();
    m_shpHighlight = highlight;
    m_movCtrl = new movControl(m_picReport);
    m_movCtrl->setObjectName(QStringLiteral("movCtrl"));
    m_movCtrl->SetHost(this);
    m_movCtrl->hide();

    m_picTabStop = new TabStop(this, [this] { picTabStopGotFocus(); });

    createScrollFrames();

    // Band 0 and ruler 0 belong to the window's design; the others come
    // with the first RefreshReport.
    m_bands[0] = new SectionControl(0, m_picReport);
    m_bands[0]->SetHost(this);
    m_bands[0]->setProperty("HelpContextID", 681);
    m_bands[0]->SetIsVisible(false);
    m_bands[0]->hide();
    m_rulers[0] = new Ruler(this);
    m_rulers[0]->setObjectName(QStringLiteral("rlrSection0"));
    m_rulers[0]->hide();
    m_tools->Gestures().wireBand(m_bands[0]);

    auto* tmpl = new TablControl(m_picReport);
    tmpl->setIndex(0);
    tmpl->setTag(QStringLiteral("0"));
    tmpl->hide();
    m_tablCtl.assign(1, tmpl);

    // The wheel reaches the window from wherever the pointer is over it.
    for (QWidget* w : {static_cast<QWidget*>(m_picForm), static_cast<QWidget*>(m_picPageForm)})
        w->installEventFilter(this);
    connect(m_picReport, &DesignSurface::Resized, this, [this] { picReportResized(); });
    connect(m_picPage, &DesignSurface::Resized, this, [this] { picPageResized(); });

    ApplyEditorOptions();
}

// The ruler above, and the surfaces of the report's bands and of the page
// (hidden until the page layout is shown), each inside its grey area.
void frmReportEditor::createSurfaces()
{
    m_rlrReport = new Ruler(this);
    m_rlrReport->setObjectName(QStringLiteral("rlrReport"));
    m_rlrReport->SetHorizontal(true);

    m_picForm = new DesignSurface(QStringLiteral("picForm"), this);
    m_picForm->SetBackColor(AppWorkspaceColor);
    m_picReport = new DesignSurface(QStringLiteral("picReport"), m_picForm);
    m_picReport->SetBackColor(AppWorkspaceColor);
    m_picReport->Move(0, 0, 30000, 5000);
    m_picReport->setAcceptDrops(true);

    m_picPageForm = new DesignSurface(QStringLiteral("picPageForm"), this);
    m_picPageForm->SetBackColor(AppWorkspaceColor);
    m_picPageForm->hide();
    m_picPage = new DesignSurface(QStringLiteral("picPage"), m_picPageForm);
    m_picPage->SetBackColor(AppWorkspaceColor);
    m_picPage->Move(0, 0, 30000, 1935);
    // A click on the grey area gives the keyboard to the surface, as a
    // press on a band does.
    m_picForm->setFocusPolicy(Qt::ClickFocus);
    m_picPageForm->setFocusPolicy(Qt::ClickFocus);
}

// The frames that scroll the grey areas, a step of five pixels.
void frmReportEditor::createScrollFrames()
{
    m_zcResize = new zcResize(this);
    m_zcResize->setObjectName(QStringLiteral("zcResize"));
    m_zcResize->SetActivated(true);
    m_zcResize->SetAutoResize(false);
    m_zcResize->SetParentControl(m_picForm);
    m_zcResize->SetSmallChangeHorz(5);
    m_zcResize->SetSmallChangeVert(5);
    m_zcPageResize = new zcResize(this);
    m_zcPageResize->setObjectName(QStringLiteral("zcPageResize"));
    m_zcPageResize->SetActivated(true);
    m_zcPageResize->SetParentControl(m_picPageForm);
    m_zcPageResize->SetSmallChangeHorz(5);
    m_zcPageResize->SetSmallChangeVert(5);
    for (zcResize* frame : {m_zcResize, m_zcPageResize}) {
        connect(frame, &zcResize::ScrollHorz, this, [this](qint32& v) { resizerScrolled(true, v); });
        connect(frame, &zcResize::ScrollVert, this, [this](qint32& v) { resizerScrolled(false, v); });
    }
}

void frmReportEditor::EnterDesignerArea()
{
    QWidget* area = m_host->DesignerArea();
    if (!area)
        return;
    setParent(area);
    setGeometry(0, 0, area->width(), area->height());
}

void frmReportEditor::Activate()
{
    m_host->SetActiveEditor(this);
}

void frmReportEditor::Deactivate()
{
    m_host->ClearActiveEditor(this);
}

bool frmReportEditor::QueryUnload()
{
    // What is being typed is written, or refused with the window kept open,
    // before the editors close under it.
    if (m_document.Report() && !m_document.FinishOpenEdits()) {
        return false;
    }
    m_host->Views().Grid.HidePropertyEditors(true);
    if (!m_document.Report()) {
        Unload();
        return true;
    }
    if (CloseReport(true)) {
        Unload();
        return true;
    }
    if (PreviewVisible())
        RefreshPreview(false, false);
    else
        update();
    return false;
}

void frmReportEditor::closeEvent(QCloseEvent* event)
{
    if (m_unloaded || QueryUnload())
        event->accept();
    else
        event->ignore();
}

void frmReportEditor::Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    hide();
    for (int i = 1; i <= 24; ++i) {
        delete m_bands[size_t(i)];
        m_bands[size_t(i)] = nullptr;
    }
    // The style keeps what it painted of this window (its scroll bars, under
    // palettes no later window shares) in the pixmap cache until that is
    // full: about 40 kB each window. The memory comes back now; the windows
    // still open paint theirs again.
    QPixmapCache::clear();
    m_host->ClearActiveEditor(this);
    Q_EMIT Unloaded(this);
}

void frmReportEditor::picTabStopGotFocus()
{
    if (!m_host->ActiveEditor()) {
        const vb::ResumeNext goOn(QStringLiteral("ReportEditor.picTabStop_GotFocus"));
        goOn([&] { m_host->SetActiveEditor(this); });
    }
    if (UtilityGlobal::IsKeyDown(UtilityGlobal::vkTab)) {
        m_tools->Selection().SelectControls(false, -1);
        TakeKeyboard();
    }
}

void frmReportEditor::TakeKeyboard()
{
    // Over the preview the window itself takes the keys.
    QWidget* surface = m_picPageForm->isVisible() ? m_picPageForm : m_picForm;
    if (surface->isVisible())
        surface->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void frmReportEditor::picReportResized()
{
    const float width = float(m_picReport->Width());
    for (int i = 0; i < LayoutBand; ++i)
        if (SectionControl* band = m_bands[size_t(i)])
            band->SetWidth(width);
}

void frmReportEditor::picPageResized()
{
    if (SectionControl* band = m_bands[LayoutBand])
        band->SetWidth(float(m_picPage->Width()));
}

bool frmReportEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && (watched == m_picForm || watched == m_picPageForm)) {
        MouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
