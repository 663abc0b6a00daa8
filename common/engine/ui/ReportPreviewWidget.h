#pragma once
// The print preview of a report: a tool row (first, previous, next and last
// page, the page number, zoom, close) over a scrolling view that draws the
// page shown. Pages are made when they are shown, so a long report opens at
// once. With the report's "EditInPreview", a click picks the control or band
// under the pointer and a drag the controls it touches, as a controls
// collection (MouseOverPreviewControl); a double click asks the design view
// to show the object (ShowDesignControl).

#include "common/engine/ReportFrontEnd.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

namespace engine {

class Report;
class ReportPageView;

class ReportPreviewWidget : public QWidget, public ReportPreviewView {
    Q_OBJECT
public:
    ReportPreviewWidget(Report* report, QWidget* parent);

    int currentPage() const { return m_page; }
    int pageCount() const;
    // Clamped to the pages there are; writes the report's "PreviewPage".
    void showPage(int page) override;
    // 0 fits the page width, -1 the whole page, else a percentage. The two
    // fits follow the widget's size; a percentage stays.
    void setZoom(int zoom);
    int zoom() const { return m_zoom; }
    // Draws the page anew after the pages changed.
    void pagesChanged() override;
    // The report is going away: the widget draws nothing more.
    void detach();

    // The report's side of the view.
    QObject* viewObject() override { return this; }
    // The shown page drawn again from the pages as they are now.
    void repaintPage() override;
    void fitToHost() override;
    void reveal() override { show(); }
    void discard() override;
    Report* report() const { return m_report; }

    // The object at a point of the shown page (twips): a control, else a
    // section; nullptr when there is nothing.
    QObject* objectAt(QPoint twips) const;
    // Device pixels per twip at the current zoom.
    double scale() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A change of the interface language shows the tool row in the new one.
    void changeEvent(QEvent* event) override;
    // Page Up / Page Down / Home / End turn the pages.
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class ReportPageView;
    void retranslate();
    // Pixels the page may take at a fit zoom (never below MinPageRoom).
    QSize pageRoom() const;
    static constexpr int MinPageRoom = 100;
    void updateControls();
    void pick(QPoint twips, bool showInDesign);
    void pickArea(QRect twips);
    void closeRequested();

    Report* m_report;
    int m_page = 1;
    int m_zoom = 0;
    QToolButton* m_first;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_last;
    QToolButton* m_close;
    QLabel* m_pageLabel;
    QComboBox* m_zoomBox;
    QScrollArea* m_scroll;
    ReportPageView* m_view;
};

} // namespace engine
