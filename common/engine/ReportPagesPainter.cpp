// Painting the page model with QPainter, for the preview, PDF, PNG and the
// printer alike; and the text dump of a page.

#include "common/engine/ReportPages.h"

#include "common/richtext/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

#include <cmath>

namespace engine {

QFont reportFont(const QString& family, double pointSize, bool bold, bool italic, bool underline)
{
    QFont font(family.isEmpty() ? QStringLiteral("Tahoma") : family);
    font.setPixelSize(std::max(20, int(std::lround((pointSize > 0 ? pointSize : 10) * 20))));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    // Twips-sized glyphs scaled down: hinting would distort them.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

namespace {

QRectF pictureTarget(const DrawItem& item)
{
    const QRectF box(item.rect);
    const QSizeF source = item.image.size();
    if (item.sizeMode == 1 || source.isEmpty())
        return box;
    QSizeF size = source * 15.0; // pixels at 96 dpi -> twips
    // Zoom is 2, the number the design view and converted reports use; 3,
    // Access's number for it, reads the same.
    if (item.sizeMode == 2 || item.sizeMode == 3)
        size = source.scaled(box.size(), Qt::KeepAspectRatio);
    // Picture alignment: 0 top left, 1 top right, 2 centre, 3 bottom left, 4 bottom right.
    double x = box.left() + (box.width() - size.width()) / 2;
    double y = box.top() + (box.height() - size.height()) / 2;
    switch (item.pictureAlignment) {
    case 0: x = box.left(); y = box.top(); break;
    case 1: x = box.right() - size.width(); y = box.top(); break;
    case 3: x = box.left(); y = box.bottom() - size.height(); break;
    case 4: x = box.right() - size.width(); y = box.bottom() - size.height(); break;
    default: break;
    }
    return QRectF(QPointF(x, y), size);
}

void paintItem(QPainter& p, const DrawItem& item)
{
    switch (item.kind) {
    case DrawItem::Kind::Fill:
        p.fillRect(item.rect, item.color);
        break;
    case DrawItem::Kind::Frame:
    case DrawItem::Kind::Ellipse: {
        const double w = item.penWidth;
        const QRectF r = QRectF(item.rect).adjusted(w / 2, w / 2, -w / 2, -w / 2);
        if (item.filled) {
            p.setPen(Qt::NoPen);
            p.setBrush(item.color);
        } else {
            p.setPen(QPen(item.color, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
        }
        if (item.kind == DrawItem::Kind::Frame)
            p.drawRect(r);
        else
            p.drawEllipse(r);
        break;
    }
    case DrawItem::Kind::Line: {
        p.setPen(QPen(item.color, item.penWidth, Qt::SolidLine, Qt::FlatCap));
        const QRectF r(item.rect);
        if (item.slantUp)
            p.drawLine(QPointF(r.left(), r.bottom()), QPointF(r.right(), r.top()));
        else
            p.drawLine(r.topLeft(), r.bottomRight());
        break;
    }
    case DrawItem::Kind::Text: {
        p.setFont(reportFont(item.fontName, item.fontSize, item.bold, item.italic, item.underline));
        p.setPen(item.color);
        p.save();
        p.setClipRect(item.rect, Qt::IntersectClip);
        p.drawText(QRectF(item.rect), item.alignment | (item.wrap ? Qt::TextWordWrap : 0), item.text);
        p.restore();
        break;
    }
    case DrawItem::Kind::Picture: {
        p.save();
        p.setClipRect(item.rect, Qt::IntersectClip);
        p.setRenderHint(QPainter::SmoothPixmapTransform, item.sizeMode != 1);
        p.drawImage(pictureTarget(item), item.image);
        p.restore();
        break;
    }
    case DrawItem::Kind::RichText: {
        QTextDocument doc;
        if (richtext::isRtf(item.rtf))
            richtext::setDocumentRtf(doc, item.rtf);
        else
            doc.setPlainText(item.rtf);
        doc.setDocumentMargin(0);
        // The document lays out in pixels at 96 dpi: 15 twips each.
        doc.setTextWidth(item.rect.width() / 15.0);
        p.save();
        p.setClipRect(item.rect, Qt::IntersectClip);
        p.translate(item.rect.topLeft());
        p.scale(15, 15);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black);
        doc.documentLayout()->draw(&p, context);
        p.restore();
        break;
    }
    }
}

} // namespace

void paintPage(QPainter& painter, const ReportPage& page, double twipsToDevice)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.scale(twipsToDevice, twipsToDevice);
    for (const DrawItem& item : page.items)
        paintItem(painter, item);
    painter.restore();
}

QString dumpPage(const ReportPage& page)
{
    static const char* kinds[] = {"fill", "frame", "ellipse", "line", "text", "picture", "richtext"};
    QString out;
    for (const DrawItem& item : page.items) {
        QString text = item.text;
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        out += QStringLiteral("%1 %2 %3,%4,%5,%6 %7\n")
                   .arg(page.number)
                   .arg(QLatin1String(kinds[int(item.kind)]))
                   .arg(item.rect.left())
                   .arg(item.rect.top())
                   .arg(item.rect.width())
                   .arg(item.rect.height())
                   .arg(text);
    }
    return out;
}

} // namespace engine
