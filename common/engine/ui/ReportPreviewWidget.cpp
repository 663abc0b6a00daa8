/*
 * Shows a report's rendered pages in a scrolling view under a tool row for paging and zoom, and
 * turns mouse actions on the page into picks of report objects. ReportPageView draws the current
 * page and maps its pixels to twips through the owner's scale(), while the owner keeps the report,
 * the page number and the zoom, and mirrors the page into the report's "PreviewPage". Page changes
 * go through showPage, which clamps, stores and refreshes the tool row; zoom and size changes go
 * through updateSize, which resizes the view. After detach the report pointer is null, and the
 * methods that read it check for that first.
 */
#include "common/engine/ui/ReportPreviewWidget.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportSection.h"
#include "common/vb/Units.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace engine {

// The page itself, drawn at the widget's zoom.
class ReportPageView : public QWidget {
public:
    // Grey border around the paper, pixels.
    static constexpr int Margin = 12;

    // Made without a parent: the scroll area takes the view over when it is set as its widget.
    explicit ReportPageView(ReportPreviewWidget* owner) : QWidget(nullptr), m_owner(owner)
    {
        // Move events then also arrive with no button held, so the cursor can follow what is under
        // the pointer.
        setMouseTracking(true);
    }

    void updateSize()
    {
        Report* report = m_owner->report();
        if (!report)
            return;
        const ReportRenderer& renderer = report->renderer();
        const QSize page = renderer.pageSize();
        const double s = m_owner->scale();
        // Nothing to show or scroll over where there is no page.
        if (renderer.pageCount() == 0)
            setFixedSize(0, 0);
        else
            setFixedSize(int(page.width() * s) + 2 * Margin, int(page.height() * s) + 2 * Margin);
        // A zoom change can keep the same size, which repaints nothing by itself.
        update();
    }

    QPoint toTwips(QPointF pos) const
    {
        const double s = m_owner->scale();
        // The drawing undone: margin removed, then divided by pixels per twip; at 96 dpi and 100
        // %, x = 12 + 96 maps to 1440 twips. Points on the margin give negative twips.
        return QPoint(int((pos.x() - Margin) / s), int((pos.y() - Margin) / s));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        Report* report = m_owner->report();
        if (!report)
            return;
        ReportRenderer& renderer = report->renderer();
        // Without pages there is no paper to show: the tool row says why.
        if (renderer.pageCount() == 0)
            return;
        const QRect paper(Margin, Margin, width() - 2 * Margin, height() - 2 * Margin);
        // A shadow offset 3 pixels down and right, then the paper over it.
        p.fillRect(paper.translated(3, 3), QColor(80, 80, 80));
        p.fillRect(paper, Qt::white);
        p.translate(paper.topLeft());
        // Clipped so page items reaching past the paper do not paint over the grey margin.
        p.setClipRect(QRect(QPoint(0, 0), paper.size()));
        paintPage(p, renderer.page(m_owner->currentPage()), m_owner->scale());
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pressedAt = event->position().toPoint();
    }

    // A click picks what is under the pointer; a drag picks every control
    // of the report that the dragged rectangle touches.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The second press of a double click goes to mouseDoubleClickEvent and records nothing, so
        // its release picks nothing more.
        if (event->button() != Qt::LeftButton || m_pressedAt.x() < 0)
            return;
        const QPoint start = m_pressedAt;
        m_pressedAt = QPoint(-1, -1);
        if (m_band)
            m_band->hide();
        const QPoint end = event->position().toPoint();
        // Movement shorter than the platform's drag distance counts as a click at the release
        // point.
        if ((end - start).manhattanLength() < QApplication::startDragDistance())
            m_owner->pick(toTwips(end), false);
        else
            m_owner->pickArea(QRect(toTwips(start), toTwips(end)).normalized());
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_owner->pick(toTwips(event->position()), true);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if ((event->buttons() & Qt::LeftButton) && m_pressedAt.x() >= 0) {
            // The rubber band is made on the first drag and kept, as a child of the view.
            if (!m_band)
                m_band = new QRubberBand(QRubberBand::Rectangle, this);
            m_band->setGeometry(QRect(m_pressedAt, event->position().toPoint()).normalized());
            m_band->show();
        }
        Report* report = m_owner->report();
        const bool editable = report && report->GetProperty(QStringLiteral("EditInPreview")).toBool();
        // The hand cursor shows only when editing in the preview is on and a control, not a
        // section, is under the pointer.
        const bool overControl = editable && qobject_cast<ReportControl*>(m_owner->objectAt(toTwips(event->position())));
        setCursor(overControl ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

private:
    ReportPreviewWidget* m_owner;
    QPoint m_pressedAt{-1, -1};
    QRubberBand* m_band = nullptr;
};

namespace {

QToolButton* toolButton(QWidget* parent, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setAutoRaise(true);
    return b;
}

} // namespace

ReportPreviewWidget::ReportPreviewWidget(Report* report, QWidget* parent)
    : QWidget(parent)
    , m_report(report)
{
    setObjectName(QStringLiteral("EnginePreview"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    m_first = toolButton(this, QStringLiteral("|<"));
    m_previous = toolButton(this, QStringLiteral("<"));
    m_pageLabel = new QLabel(this);
    m_next = toolButton(this, QStringLiteral(">"));
    m_last = toolButton(this, QStringLiteral(">|"));
    m_zoomBox = new QComboBox(this);
    // Item data 0 and -1 are the two fit zooms setZoom knows; retranslate sets their texts.
    m_zoomBox->addItem(QString(), 0);
    m_zoomBox->addItem(QString(), -1);
    for (int z : {50, 75, 100, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1 %").arg(z), z);
    auto* close = toolButton(this, QString());
    m_close = close;
    close->setObjectName(QStringLiteral("PreviewClose"));
    // Called only after every widget it sets text on exists.
    retranslate();
    for (QWidget* w : std::initializer_list<QWidget*>{m_first, m_previous, m_pageLabel, m_next, m_last, m_zoomBox})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(close);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new ReportPageView(this);
    m_scroll->setWidget(m_view);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(m_first, &QToolButton::clicked, this, [this] { showPage(1); });
    connect(m_previous, &QToolButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { showPage(pageCount()); });
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) { setZoom(m_zoomBox->itemData(index).toInt()); });
    connect(close, &QToolButton::clicked, this, &ReportPreviewWidget::closeRequested);
    // The preview opens at the page the report last stored, at least 1; pagesChanged then clamps
    // it to the pages there are.
    if (m_report)
        m_page = std::max(1, m_report->GetProperty(QStringLiteral("PreviewPage")).toInt());
    pagesChanged();
}

void ReportPreviewWidget::retranslate()
{
    m_first->setToolTip(tr("First page"));
    m_previous->setToolTip(tr("Previous page"));
    m_next->setToolTip(tr("Next page"));
    m_last->setToolTip(tr("Last page"));
    m_zoomBox->setItemText(0, tr("Page width"));
    m_zoomBox->setItemText(1, tr("Whole page"));
    m_close->setText(tr("Close"));
    m_close->setToolTip(tr("Close the preview"));
}

void ReportPreviewWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The page label's text is built with tr, so it is made again too.
        updateControls();
    }
    QWidget::changeEvent(event);
}

int ReportPreviewWidget::pageCount() const
{
    return m_report ? m_report->renderer().pageCount() : 0;
}

QSize ReportPreviewWidget::pageRoom() const
{
    // Taken from the widget's own size, which is current in its resize
    // event also before it is first shown; the scroll area and its viewport
    // only get theirs after that event. A vertical scroll bar is always
    // counted, so that the fit stays the same whether the bar shows or not.
    const int frame = 2 * m_scroll->frameWidth();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    // Item 0 of the main layout is the tool row.
    const int toolRow = layout()->itemAt(0)->sizeHint().height();
    const int margins = 2 * ReportPageView::Margin;
    // For example, width 900 less a frame of 2, a bar of 16 and margins of 24 leaves 858 pixels
    // for the page width.
    return QSize(std::max(MinPageRoom, width() - frame - bar - margins),
                 std::max(MinPageRoom, height() - toolRow - frame - margins));
}

double ReportPreviewWidget::scale() const
{
    if (!m_report)
        return vb::twipsToFractionalPixels(1);
    const QSize page = m_report->renderer().pageSize();
    const QSize room = pageRoom();
    // Page width: 858 pixels for a 12240 twip page give about 0.07 pixels per twip.
    if (m_zoom == 0 && page.width() > 0)
        return double(room.width()) / page.width();
    // Whole page takes the smaller of the two ratios, so both width and height fit.
    if (m_zoom < 0 && page.width() > 0 && page.height() > 0)
        return std::min(double(room.width()) / page.width(), double(room.height()) / page.height());
    // A percentage scales the logical dpi per inch of 1440 twips: 150 % at 96 dpi gives 0.1 pixels
    // per twip.
    return m_zoom / 100.0 * logicalDpiX() / 1440.0;
}

void ReportPreviewWidget::setZoom(int zoom)
{
    m_zoom = zoom;
    // Only the view's size depends on the zoom; updateSize also repaints it.
    m_view->updateSize();
}

void ReportPreviewWidget::showPage(int page)
{
    // The upper bound is at least 1, so with no pages the page stays 1.
    m_page = std::clamp(page, 1, std::max(1, pageCount()));
    if (m_report)
        m_report->SetProperty(QStringLiteral("PreviewPage"), m_page);
    updateControls();
    // A new page starts at its top.
    m_scroll->verticalScrollBar()->setValue(0);
    m_view->update();
}

void ReportPreviewWidget::repaintPage()
{
    // The page is drawn by the view inside the scroll area: an update of
    // this widget alone leaves what the view drew last on the screen.
    m_view->update();
}

void ReportPreviewWidget::pagesChanged()
{
    // The page is clamped to the new count before the view takes the new page size, or none when
    // there are no pages.
    showPage(m_page);
    m_view->updateSize();
}

void ReportPreviewWidget::updateControls()
{
    const int count = pageCount();
    // A layout that failed or was cancelled leaves no page to number; a
    // cancel is told as the user's own doing, not as a report without pages.
    if (count > 0)
        m_pageLabel->setText(tr("Page %1 of %2").arg(m_page).arg(count));
    else if (m_report && !m_report->isRendering() && m_report->renderer().failureNumber() == errCancelled)
        m_pageLabel->setText(layoutCancelledText());
    else
        m_pageLabel->setText(tr("No pages"));
    m_first->setEnabled(m_page > 1);
    m_previous->setEnabled(m_page > 1);
    // With no pages the count is 0, so next and last are disabled.
    m_next->setEnabled(m_page < count);
    m_last->setEnabled(m_page < count);
}

void ReportPreviewWidget::detach()
{
    m_report = nullptr;
    hide();
}

void ReportPreviewWidget::fitToHost()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
}

void ReportPreviewWidget::discard()
{
    // The close may come from inside the preview's own click handler.
    detach();
    // Taken out of the host at once so it no longer shows or gets events there; deletion waits for
    // the event loop.
    setParent(nullptr);
    deleteLater();
}

void ReportPreviewWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown: showPage(m_page + 1); break;
    case Qt::Key_PageUp: showPage(m_page - 1); break;
    case Qt::Key_Home: showPage(1); break;
    case Qt::Key_End: showPage(pageCount()); break;
    // Other keys go to the base class, unaccepted, so they can reach the parent.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void ReportPreviewWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the two fit zooms depend on the widget's size; a percentage keeps the view as it is.
    if (m_zoom <= 0)
        m_view->updateSize();
}

QObject* ReportPreviewWidget::objectAt(QPoint twips) const
{
    if (!m_report)
        return nullptr;
    const ReportPage& page = m_report->renderer().page(m_page);
    // Items are searched from the last drawn back, so the topmost control under the point wins; a
    // control also wins over a band containing the point.
    for (auto it = page.items.rbegin(); it != page.items.rend(); ++it) {
        if (it->control && it->shownRect().contains(twips))
            return const_cast<ReportControl*>(it->control);
    }
    for (const ReportPage::BandArea& band : page.bands) {
        // The band's section index is looked up in the report's Sections collection.
        if (band.rect.contains(twips))
            return m_report->Sections()->Item(band.section);
    }
    return nullptr;
}

void ReportPreviewWidget::pick(QPoint twips, bool showInDesign)
{
    if (!m_report || !m_report->GetProperty(QStringLiteral("EditInPreview")).toBool())
        return;
    QObject* object = objectAt(twips);
    if (showInDesign) {
        if (object)
            Q_EMIT m_report->ShowDesignControl(object);
        return;
    }
    QVariant value;
    // A click on nothing is still reported, with a null object.
    Q_EMIT m_report->MouseOverPreviewControl(object, value);
}

void ReportPreviewWidget::pickArea(QRect twips)
{
    if (!m_report || !m_report->GetProperty(QStringLiteral("EditInPreview")).toBool())
        return;
    std::vector<ReportControl*> controls;
    for (const DrawItem& item : m_report->renderer().page(m_page).items) {
        auto* control = const_cast<ReportControl*>(item.control);
        // Only items of this report itself count, and each control once even when it drew several
        // items.
        if (control && item.report == m_report && item.shownRect().intersects(twips)
            && std::find(controls.begin(), controls.end(), control) == controls.end())
            controls.push_back(control);
    }
    if (controls.empty())
        return;
    QVariant value;
    // previewSelection turns the picked controls into the collection the event hands over.
    Q_EMIT m_report->MouseOverPreviewControl(m_report->previewSelection(std::move(controls)), value);
}

void ReportPreviewWidget::closeRequested()
{
    if (!m_report)
        return;
    // The local keeps the report for the calls after the signal, even if a handler detaches this
    // widget, which clears m_report.
    Report* report = m_report;
    bool cancel = false;
    // Handlers receive `cancel` by reference and may set it.
    Q_EMIT report->PreviewClosed(cancel);
    // A handler that took the close over has closed the preview itself.
    if (!cancel && report->PreviewVisible())
        report->ClosePreview(false);
}

} // namespace engine
