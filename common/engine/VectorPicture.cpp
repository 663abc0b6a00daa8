/*
 * Judges an SVG drawing once, at construction, and draws it only when it passes. Gzip bytes are
 * first unpacked under a size cap. The XML is then read as a stream into a flat list of elements
 * that link to their parents. Their weights, with each <use> counting its target again, are summed
 * without recursion into m_elements. m_refused starts true and is cleared only when that sum stays
 * within MaxDrawingElements. load() builds the QSvgRenderer once and only on first use. size() and
 * draw() both go through it, and draw() shrinks the picture to the pixels its elements allow, then
 * renders it in bands with a cancel check before each one.
 */
#include "common/engine/VectorPicture.h"

#include "common/engine/ReportPicture.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

// These are the two bytes every gzip stream opens with; fewer than two bytes is never gzip.
bool isGzip(const QByteArray& bytes)
{
    return bytes.size() >= 2 && quint8(bytes[0]) == 0x1F && quint8(bytes[1]) == 0x8B;
}

// The text of a gzip-compressed drawing, no longer than MaxDrawingBytes;
// empty when it is longer or broken.
QByteArray inflated(const QByteArray& bytes)
{
    z_stream stream{};
    // 16 + MAX_WBITS makes zlib expect a gzip header and trailer instead of a zlib one.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return {};
    QByteArray text;
    char chunk[65536];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        // Any other status, Z_BUF_ERROR included, leaves the loop with that status, so the result
        // is empty.
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        const qsizetype produced = qsizetype(sizeof chunk - stream.avail_out);
        // The cap is checked before appending, so the text never grows past MaxDrawingBytes;
        // Z_MEM_ERROR only marks the failure.
        if (text.size() + produced > MaxDrawingBytes) {
            status = Z_MEM_ERROR;
            break;
        }
        text.append(chunk, produced);
        // If input is used up and nothing more comes out while the stream has not ended, this ends
        // the loop instead of spinning.
        if (status == Z_OK && produced == 0 && stream.avail_in == 0)
            status = Z_DATA_ERROR; // ends before its end
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? text : QByteArray();
}

// Sums are capped at one past the bound, so adding up counts cannot overflow and any excess reads
// as too many. For example, saturated(9999, 5) gives 10001.
qint64 saturated(qint64 a, qint64 b)
{
    return std::min(a + b, MaxDrawingElements + 1);
}

// One element of the drawing as read: where it lies, what it weighs itself
// and which element it repeats (<use>).
struct Element {
    // This is the index of the enclosing element in the list, or -1 for a root.
    qsizetype parent = -1;
    // Each element starts by weighing 1 for itself.
    qint64 own = 1;
    QString useOf; // the id a <use> names
    // Holds the index of the element that useOf names, filled in after the whole read; it stays -1
    // when nothing was named or the id is unknown.
    qsizetype target = -1;
};

// Whether the picture inside a drawing's <image> is one Qt's reader may
// read for it: given inside (a data URL) and itself within the bounds.
// Its pixels weigh as elements. -1 when it is refused.
qint64 innerPictureWeight(QStringView href)
{
    if (!href.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return -1;
    const qsizetype comma = href.indexOf(QLatin1Char(','));
    if (comma < 0)
        return -1;
    // This is the part between "data:" (five characters) and the comma, for example
    // "image/png;base64".
    const QStringView head = href.mid(5, comma - 5);
    if (!head.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        return -1;
    const QByteArray bytes = QByteArray::fromBase64(href.mid(comma + 1).toLatin1());
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is taken from the decoded bytes, not from the type the URL declares.
    reader.setDecideFormatFromContent(true);
    // A drawing inside a drawing would be drawn whole, unbounded.
    if (!reader.canRead() || isDrawingFormat(reader.format()) || PictureDecoder::refusesUndecoded(bytes))
        return -1;
    const QSize size = reader.size();
    // The image weighs 1 plus one per 65536 pixels: a 1024×1024 image gives 1 + 16 = 17. An
    // unknown size weighs 1.
    return size.isValid() ? 1 + qint64(size.width()) * size.height() / 65536 : 1;
}

// Each element of the document with what it weighs itself; false when the
// drawing is refused (too many elements, a picture inside that may not be
// read) or is no drawing. `tooMany` tells the first.
bool readElements(const QByteArray& document, std::vector<Element>& elements, bool& tooMany)
{
    // Maps an id to its element's index; a repeated id keeps the later element, because insert
    // replaces.
    QHash<QString, qsizetype> ids;
    qsizetype current = -1;
    QXmlStreamReader xml(document);
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The count is checked before adding, so at most MaxDrawingElements elements are ever
            // stored.
            if (qint64(elements.size()) >= MaxDrawingElements) {
                tooMany = true;
                return false;
            }
            Element element;
            element.parent = current;
            qsizetype characters = 0;
            const QStringView name = xml.name();
            for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                characters += attribute.value().size();
                // name() is the local name, so a prefixed xlink:href matches "href" as well.
                if (attribute.name() == QLatin1String("id")) {
                    ids.insert(attribute.value().toString(), qsizetype(elements.size()));
                } else if (attribute.name() == QLatin1String("href")) {
                    if (name == QLatin1String("use") && attribute.value().startsWith(QLatin1Char('#'))) {
                        element.useOf = attribute.value().mid(1).toString();
                    } else if (name == QLatin1String("image")) {
                        // One refused inner picture refuses the whole drawing, and tooMany stays
                        // false.
                        const qint64 weight = innerPictureWeight(attribute.value());
                        if (weight < 0)
                            return false;
                        element.own = saturated(element.own, weight);
                    }
                }
            }
            // All attribute characters add one element per 64: 640 characters add 10.
            element.own = saturated(element.own, characters / DrawingCharsPerElement);
            current = qsizetype(elements.size());
            elements.push_back(std::move(element));
            break;
        }
        case QXmlStreamReader::EndElement:
            if (current >= 0)
                current = elements[size_t(current)].parent;
            break;
        case QXmlStreamReader::Characters:
            if (current >= 0)
                elements[size_t(current)].own = saturated(elements[size_t(current)].own, xml.text().size() / DrawingCharsPerElement);
            break;
        default:
            break;
        }
    }
    // Malformed XML or a document with no elements is refused.
    if (xml.hasError() || elements.empty())
        return false;
    // Targets are resolved only after the read, so a <use> may name an element that comes later.
    for (Element& element : elements)
        if (!element.useOf.isEmpty())
            element.target = ids.value(element.useOf, -1);
    return true;
}

// What the elements weigh with all they hold and repeat, without recursion
// (a drawing may nest deeply); -1 for a <use> that reaches itself.
qint64 totalWeight(const std::vector<Element>& elements)
{
    std::vector<std::vector<qsizetype>> children(elements.size());
    for (size_t i = 0; i < elements.size(); ++i)
        if (elements[i].parent >= 0)
            children[size_t(elements[i].parent)].push_back(qsizetype(i));
    // Open marks an element whose needs are still being summed; meeting an Open one again means a
    // cycle.
    enum State : char { Unseen, Open, Done };
    std::vector<State> state(elements.size(), Unseen);
    std::vector<qint64> weight(elements.size(), 0);
    qint64 total = 0;
    for (size_t root = 0; root < elements.size(); ++root) {
        if (elements[root].parent >= 0)
            continue;
        std::vector<qsizetype> stack{qsizetype(root)};
        while (!stack.empty()) {
            const size_t at = size_t(stack.back());
            if (state[at] == Done) {
                stack.pop_back();
                continue;
            }
            // An element needs its children and, for a <use>, its target. A shared target is
            // summed once but is added for each user.
            std::vector<qsizetype> needs = children[at];
            if (elements[at].target >= 0)
                needs.push_back(elements[at].target);
            // On the first visit, the unseen needs are pushed above the element, so it is summed
            // only after they are done.
            if (state[at] == Unseen) {
                state[at] = Open;
                for (const qsizetype need : needs) {
                    if (state[size_t(need)] == Open)
                        return -1; // repeats itself
                    if (state[size_t(need)] == Unseen)
                        stack.push_back(need);
                }
                continue;
            }
            qint64 sum = elements[at].own;
            for (const qsizetype need : needs) {
                // Anything still unfinished when its user is summed also returns -1.
                if (state[size_t(need)] != Done)
                    return -1;
                sum = saturated(sum, weight[size_t(need)]);
            }
            weight[at] = sum;
            state[at] = Done;
            stack.pop_back();
        }
        // Only roots are added here; everything else is counted through its parent.
        total = saturated(total, weight[root]);
    }
    return total;
}

} // namespace

bool isDrawingFormat(const QByteArray& format)
{
    return format == "svg" || format == "svgz";
}

Drawing::Drawing(const QByteArray& bytes)
{
    // The limit applies to the unpacked text. Returning early leaves the drawing refused with a
    // count of 0.
    m_document = isGzip(bytes) ? inflated(bytes) : bytes;
    if (m_document.isEmpty() || m_document.size() > MaxDrawingBytes)
        return;
    std::vector<Element> elements;
    bool tooMany = false;
    if (!readElements(m_document, elements, tooMany)) {
        if (tooMany)
            m_elements = MaxDrawingElements + 1;
        return;
    }
    const qint64 total = totalWeight(elements);
    if (total < 0)
        return;
    m_elements = total;
    // This is the only place where a drawing can stop being refused.
    m_refused = total > MaxDrawingElements;
}

Drawing::~Drawing() = default;

bool Drawing::load()
{
    if (m_refused)
        return false;
    // The renderer is built once; a drawing Qt cannot parse stays invalid on every later call.
    if (!m_loaded) {
        m_loaded = true;
        m_renderer = std::make_unique<QSvgRenderer>(m_document);
    }
    return m_renderer->isValid();
}

QSize Drawing::size()
{
    return load() ? m_renderer->defaultSize() : QSize();
}

qint64 Drawing::pixelsAllowed(qint64 elements)
{
    // With 1000 elements this gives 2^30 / 1000 ≈ 1,073,741 pixels, capped by largestPicture(). A
    // count of 0 is treated as 1.
    return std::min(MaxDrawingWork / std::max<qint64>(1, elements), PictureDecoder::largestPicture());
}

Drawing::Drawn Drawing::draw(const QRect& part, const QSize& size, const PictureCancelCheck& cancelled)
{
    Drawn drawn;
    const QSize whole = Drawing::size();
    if (whole.isEmpty() || part.isEmpty() || size.isEmpty())
        return drawn;
    QSize target = size;
    const qint64 allowed = pixelsAllowed(m_elements);
    // Both sides are scaled by the square root, so the shape is kept. For a 2000×2000 target with
    // that allowance, the scale is about 0.518, giving 1036×1036. Truncating to int keeps the
    // result within the allowance, and each side stays at least 1.
    if (qint64(target.width()) * target.height() > allowed) {
        const double scale = std::sqrt(double(allowed) / (double(target.width()) * target.height()));
        target = QSize(std::max(1, int(target.width() * scale)), std::max(1, int(target.height() * scale)));
    }
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return drawn;
    image.fill(Qt::transparent);
    const qint64 elements = std::max<qint64>(1, m_elements);
    // This is how many rows one band may have. With 1000 elements and a width of 1036, it is
    // 16777216 / 1036000 = 16, clamped to between 1 and the height.
    const int rows = int(std::clamp<qint64>(DrawingWorkPerBand / (elements * target.width()), 1, target.height()));
    for (int top = 0; top < target.height(); top += rows) {
        // The check also runs before the first band; a cancelled draw returns a null image.
        if (cancelled && cancelled()) {
            drawn.cancelled = true;
            return drawn;
        }
        const int height = std::min(rows, target.height() - top);
        // The band drawn on a picture of its own: nothing outside it costs
        // more than passing over its elements.
        QImage band(target.width(), height, QImage::Format_ARGB32_Premultiplied);
        band.fill(Qt::transparent);
        {
            QPainter painter(&band);
            // The part's drawing coordinates are mapped onto the target, then shifted up by top,
            // so this band's rows land at row 0.
            painter.translate(0, -top);
            painter.scale(double(target.width()) / part.width(), double(target.height()) / part.height());
            painter.translate(-part.left(), -part.top());
            m_renderer->render(&painter, QRectF(QPointF(0, 0), QSizeF(whole)));
        }
        // The band and the image share width and format, so whole rows copy byte for byte.
        for (int y = 0; y < height; ++y)
            std::copy_n(band.constScanLine(y), band.bytesPerLine(), image.scanLine(top + y));
        ++drawn.bands;
    }
    drawn.image = std::move(image);
    return drawn;
}

} // namespace engine
