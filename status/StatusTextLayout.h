#pragma once
// The layout of the status window's text: paragraphs stacked one below the
// other, each laid out with its own formats, tab stops, margins and
// alignment, and nothing else (no tables, frames, floats or pages). A log
// gains lines at its end and loses them at its start; the general document
// layout places every following paragraph again after such a change, which
// made trimming the oldest line cost as much as the whole window. Here a
// change lays out only the paragraphs it touched and moves the others by
// the height it gained or lost. While the window is hidden nothing is laid
// out as lines come and go: the first question about places or sizes, or
// the window showing again, lays out what changed meanwhile, once.

#include <QAbstractTextDocumentLayout>

class QTextBlock;
class QTextDocument;

class StatusTextLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT

public:
    explicit StatusTextLayout(QTextDocument* document);

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // Deferred, changes only mark where the text needs laying out again.
    // Ending the deferral lays that out and tells the views; true when the
    // text changed meanwhile.
    bool SetDeferred(bool deferred);
    bool Deferred() const { return m_deferred; }
    // Paragraphs broken into lines since the layout was made.
    qint64 BlocksLaidOut() const { return m_blocksLaidOut; }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    struct Margins {
        qreal left = 0;
        qreal top = 0;
        qreal right = 0;
        qreal bottom = 0;
    };
    // The root frame's margins; every change of the frame's format is a
    // change of the document, after which relayout reads them again.
    Margins pageMargins() const;
    // Breaks a paragraph into lines for the current width; its place is set
    // apart (place).
    void layoutBlock(const QTextBlock& block);
    // Gives the paragraphs from `block` through `until` (or to the end) their
    // place below the one before, laying out those that have no lines.
    void place(QTextBlock block, const QTextBlock& until);
    // The top of a paragraph: its layout keeps it plus m_origin.
    qreal topOf(const QTextBlock& block) const;
    void setTop(const QTextBlock& block, qreal left, qreal top);
    // The first paragraph whose bottom is not above y (the last one when none is).
    QTextBlock blockAtY(qreal y) const;
    qreal blockBottom(const QTextBlock& block) const;
    // Lays out the change and returns the top of what it touched.
    qreal relayout(int from, int charsRemoved, int charsAdded);
    // Lays out what deferred changes left, without telling the views.
    void ensureLaidOut() const;
    void reportChange(qreal top);
    // Keeps the kept paragraphs' numbers and places true across a change,
    // or forgets them when the change touched them.
    void followKept(int from, int charsRemoved);
    // Lets the paragraphs kept from the last paint outside first..last
    // (numbers) drop their shaped text.
    void releaseKept(QPainter* painter, int first, int last);

    qreal m_width = 0;        // width of the text area; 0 or less: no limit
    qreal m_contentWidth = 0; // widest line seen since the last full layout
    qreal m_height = 0;
    // When the oldest lines go, the others move up by this alone.
    qreal m_origin = 0;
    QSizeF m_reportedSize;
    bool m_deferred = false;
    // The first character a deferred change touched; -1: none.
    int m_pendingFrom = -1;
    bool m_changedUnseen = false;
    qint64 m_blocksLaidOut = 0;
    Margins m_page; // pageMargins() as the last layout read them
    // A paragraph's shaped text is kept only while it is painted: the
    // paragraphs the last paint drew (numbers, -1 none, and their places),
    // so that a paint that follows a new line shapes only what it has not
    // painted before, and the text out of sight keeps no glyphs.
    int m_keptFirst = -1;
    int m_keptLast = -1;
    int m_keptFirstPosition = 0;
    int m_keptLastPosition = 0;
    int m_blockCount = 0;
    int m_characterCount = 0;
};
