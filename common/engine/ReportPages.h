#pragma once
// The page model of a rendered report: per page, the list of things to draw
// with their place on the page in twips. Painting, export, the preview and
// the tests all read this model; nothing in it depends on a paint device.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QTextDocument;

namespace engine {

class Report;
class ReportControl;

struct DrawItem {
    enum class Kind { Fill, Frame, Ellipse, Line, Text, Picture, RichText };
    Kind kind = Kind::Text;
    QRect rect;         // twips on the page
    // Where the item may paint, when only a part of its box is on the page
    // (a grown control whose band goes on over pages); empty: all of it.
    QRect clip;
    // What the item covers on its page: its box, within its clip.
    QRect shownRect() const { return clip.isEmpty() ? rect : rect & clip; }
    QString text;       // Text: the text; RichText: its plain text
    QString rtf;        // RichText: the rich text itself
    QString fontName;
    double fontSize = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int alignment = 0;  // Qt::Alignment flags for Text
    bool wrap = true;
    QColor color = Qt::black; // text, pen or fill colour
    int penWidth = 15;  // twips, Frame / Ellipse / Line
    bool slantUp = false; // Line from bottom left to top right
    bool filled = false;  // Ellipse: filled with the colour
    QImage image;       // Picture
    // Picture: the whole picture's size in pixels and the part of it the
    // image holds (a clipped picture's part, or all of it scaled down);
    // empty when the image is the whole picture.
    QSize pictureSize;
    QRect picturePart;
    int sizeMode = 0;   // Picture: 0 clip, 1 stretch, 2 (or 3) zoom (keep aspect)
    int pictureAlignment = 2; // Picture: 0 top left ... 2 centre
    // Where the item comes from, for picks in the preview; null for the
    // band background. The report is the one that holds the control (a
    // sub-report for items of a sub-report).
    const ReportControl* control = nullptr;
    const Report* report = nullptr;
    int section = -1;
};

struct ReportPage {
    int number = 0; // 1-based
    std::vector<DrawItem> items;
    // Where each band of the main report sits on the page, for picks.
    struct BandArea {
        QRect rect;
        int section = -1;
    };
    std::vector<BandArea> bands;
};

// Paints a page at `twipsToDevice` device units per twip onto the painter,
// whose origin is the page's top left corner.
void paintPage(QPainter& painter, const ReportPage& page, double twipsToDevice);

// Paints pages one after another as paintPage does, keeping the fonts and
// glyph measures of the text styles met on one page for the pages after
// it: an output of many pages builds each style once.
class PagePainter {
public:
    PagePainter();
    ~PagePainter();
    PagePainter(const PagePainter&) = delete;
    PagePainter& operator=(const PagePainter&) = delete;

    // `stop`, when given, is asked now and then between the items: true ends
    // the page there (an output cancelled while a page of very many items is painted).
    void paint(QPainter& painter, const ReportPage& page, double twipsToDevice, const std::function<bool()>& stop = nullptr);

private:
    struct Styles;
    std::unique_ptr<Styles> m_styles;
};

// A font whose pixel size is in twips, for painters that work in twips.
QFont reportFont(const QString& family, double pointSize, bool bold, bool italic, bool underline);

// Reads a rich (or plain) text into `doc` laid out `width` twips wide as a
// page paints it: the text's first line at the box's top, no margin round
// it, its long paragraphs cut where their lines start (RichParagraphs.h).
// Its height measures the box; `stop` is asked between the pieces read and
// cut, false once it said so.
bool layOutRichText(QTextDocument& doc, const QString& text, qint32 width, const std::function<bool()>& stop);

// One line per item: "page kind left,top,width,height text", for tests and
// golden comparisons.
QString dumpPage(const ReportPage& page);

} // namespace engine
