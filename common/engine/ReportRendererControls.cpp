// The renderer's controls: what each kind shows for a record, how tall it
// needs to be, and the draw items it leaves on the page.

#include "common/engine/ReportRendererControls.h"

#include "common/engine/Barcode.h"
#include "common/engine/EngineTypes.h"
#include "common/engine/LongText.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportPicture.h"
#include "common/engine/RichParagraphs.h"

#include "common/richtext/RtfReader.h"
#include "common/vb/Colors.h"
#include "common/vb/Format.h"
#include "common/vb/Units.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QLocale>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace engine {

namespace {

constexpr int TextInset = 30; // twips between a text box's edge and its text

QString prop(const ReportControl& c, const QString& name)
{
    return c.GetProperty(name).toString();
}

bool isNumeric(const QVariant& v)
{
    return vb::isNumber(v);
}

// Rich text (or plain text) read into a document a piece at a time, the
// renderer asked between the pieces: a very long text is read no further
// once the layout or run is cancelled (false then).
bool loadRich(ReportRenderer& renderer, QTextDocument& doc, const QString& text)
{
    doc.setUndoRedoEnabled(false);
    return richtext::setDocumentRtf(doc, text, [&renderer] { return renderer.workStopped(); });
}

// A rich text laid out `width` twips wide as the page paints it, read a
// piece at a time with the renderer asked between the pieces.
bool layOutRich(ReportRenderer& renderer, QTextDocument& doc, const QString& text, qint32 width)
{
    return layOutRichText(doc, text, width, [&renderer] { return renderer.workStopped(); });
}

// The height of a rich text laid out `width` twips wide, a piece of
// paragraphs at a time with the renderer asked between the pieces; -1 once
// the layout or run is cancelled. Laid out as it is painted: a text measured
// otherwise (narrower, or with a margin) wraps into lines the page never
// shows, and its band grows by an empty tail.
qint32 measureRichText(ReportRenderer& renderer, const QString& text, qint32 width)
{
    QTextDocument doc;
    if (!layOutRich(renderer, doc, text, width) || !layOutDocument(doc, [&renderer] { return renderer.workStopped(); }))
        return -1;
    return qint32(std::ceil(vb::pixelsToTwips(doc.size().height())));
}

QFont controlFont(const ReportControl& c, const Report& report)
{
    QString name = prop(c, QStringLiteral("FontName"));
    if (name.isEmpty())
        name = report.GetProperty(QStringLiteral("FontName")).toString();
    const bool bold = c.GetProperty(QStringLiteral("FontBold")).toBool() || c.GetProperty(QStringLiteral("FontWeight")).toInt() >= BoldWeight;
    return reportFont(name, c.GetProperty(QStringLiteral("FontSize")).toDouble(), bold,
                      c.GetProperty(QStringLiteral("FontItalic")).toBool(), c.GetProperty(QStringLiteral("FontUnderline")).toBool());
}

void applyFont(DrawItem& item, const QFont& font)
{
    item.fontName = font.family();
    item.fontSize = font.pixelSize() / 20.0;
    item.bold = font.bold();
    item.italic = font.italic();
    item.underline = font.underline();
}

int textAlignment(const ReportRenderer::ControlStyle& style, const QVariant& value)
{
    switch (style.alignment) {
    case 1: return Qt::AlignLeft;
    case 2: return Qt::AlignHCenter;
    case 3: return Qt::AlignRight;
    default: return isNumeric(value) || value.typeId() == QMetaType::QDateTime ? Qt::AlignRight : Qt::AlignLeft;
    }
}

} // namespace

ReportRenderer::RichTextMeasure& ReportRenderer::richMeasure(const ReportControl& control, const QString& text)
{
    RichTextMeasure& measure = m_richTexts[&control];
    if (measure.text != text) {
        measure = RichTextMeasure();
        measure.text = text;
    }
    return measure;
}

qint32 ReportRenderer::richTextHeight(const ReportControl& control, const QString& text, qint32 width)
{
    RichTextMeasure& measure = richMeasure(control, text);
    if (measure.height >= 0 && measure.width == width)
        return measure.height;
    const qint32 height = measureRichText(*this, text, width);
    // What a cancel cut short is no height.
    if (height >= 0) {
        measure.width = width;
        measure.height = height;
    }
    return height;
}

const std::vector<WrappedLine>* ReportRenderer::wrappedLines(const ReportControl& control, const QString& text, const QFont& font,
                                                              qint32 width)
{
    LongTextMeasure& measure = m_longTexts[&control];
    // A text read again for each page is most often the very same string.
    const bool same = measure.text.constData() == text.constData() ? measure.text.size() == text.size() : measure.text == text;
    if (measure.hasLines && measure.width == width && same && measure.font == font)
        return &measure.lines;
    std::vector<WrappedLine> lines;
    if (!wrapLines(font, width, text, lines, [this] { return workStopped(); }))
        return nullptr;
    measure.text = text;
    measure.font = font;
    measure.width = width;
    measure.lines = std::move(lines);
    measure.hasLines = true;
    return &measure.lines;
}

bool ReportRenderer::spansSlices(const ControlBox& box)
{
    const int type = box.control->controlType();
    if (type != ControlTypeTextBox && type != ControlTypeLabel && type != ControlTypeRichText)
        return false;
    const ControlStyle& style = box.style ? *box.style : styleOf(*box.control);
    return style.canGrow && !box.text.isEmpty();
}

bool ReportRenderer::splitsAtCuts(const ControlBox& box)
{
    const int type = box.control->controlType();
    if (type == ControlTypeSubReport)
        return true;
    return (type == ControlTypeTextBox || type == ControlTypeLabel || type == ControlTypeRichText) && !box.text.isEmpty();
}

const std::vector<WrappedLine>* ReportRenderer::subReportRows(const ControlBox& box, const Scope& scope)
{
    ReportRenderer* sub = subRenderer(*box.control);
    if (!sub)
        return nullptr;
    ControlBox measured = box;
    measureControl(*this, measured, scope); // applies the link filter for this record
    qint32 height = 0;
    const std::vector<DrawItem> items = sub->flow(height);
    std::vector<std::pair<qint32, qint32>> spans;
    spans.reserve(items.size());
    for (const DrawItem& item : items)
        spans.emplace_back(item.rect.top(), item.rect.top() + std::max(0, item.rect.height()));
    std::sort(spans.begin(), spans.end());
    // What overlaps is one row: a cut between rows cuts none of their items.
    std::vector<WrappedLine>& rows = m_subReportRows[box.control];
    rows.clear();
    qint32 rowTop = 0, rowBottom = 0;
    bool open = false;
    for (const auto& [top, bottom] : spans) {
        if (open && top < rowBottom) {
            rowBottom = std::max(rowBottom, bottom);
            continue;
        }
        if (open)
            rows.push_back({0, qreal(rowTop), qreal(rowBottom - rowTop)});
        rowTop = top;
        rowBottom = bottom;
        open = true;
    }
    if (open)
        rows.push_back({0, qreal(rowTop), qreal(rowBottom - rowTop)});
    return &rows;
}

const std::vector<WrappedLine>* ReportRenderer::spanLines(const ControlBox& box, qint32& textTop)
{
    if (box.control->controlType() == ControlTypeRichText) {
        textTop = 0;
        return richLines(*box.control, box.text, box.rect.width());
    }
    textTop = TextInset / 2;
    if (box.lines)
        return box.lines;
    const ControlStyle& style = box.style ? *box.style : styleOf(*box.control);
    return wrappedLines(*box.control, box.text, style.font, std::max(1, box.rect.width() - 2 * TextInset));
}

// The carries of one band instance, read once for all its controls: each
// control's own carries, and for the controls of no text of their own the
// most any text ending above them carried. What each control asks then
// costs the logarithm of the band's controls, not the band's controls, so
// a band of many controls costs its number of controls on every slice.
class ReportRenderer::CarriedTexts {
public:
    CarriedTexts(const ReportRenderer& renderer, int instance, const std::vector<ControlBox>& boxes)
    {
        const auto found = renderer.m_carries.find(instance);
        if (found == renderer.m_carries.end())
            return;
        m_carries = &found->second;
        for (size_t i = 0; i < m_carries->size(); ++i)
            m_byControl[(*m_carries)[i].control].push_back(i);
        m_above.reserve(boxes.size());
        for (const ControlBox& other : boxes) {
            const QRect& designed = other.style->rect;
            m_above.push_back({qint64(designed.top()) + designed.height(), carriedBy(other.control, std::numeric_limits<qint32>::max())});
        }
        std::sort(m_above.begin(), m_above.end(), [](const Above& a, const Above& b) { return a.bottom < b.bottom; });
        qint32 most = 0;
        for (Above& above : m_above) {
            most = std::max(most, above.most);
            above.most = most;
        }
    }

    bool any() const { return m_carries != nullptr; }

    // How far a text of the band goes on below where the band puts it, from
    // band position `y` on: what its own cuts at the slice ends up to `y`
    // moved on to the next slices.
    qint32 carriedBy(const ReportControl* control, qint32 y) const
    {
        if (!m_carries)
            return 0;
        const auto own = m_byControl.find(control);
        if (own == m_byControl.end())
            return 0;
        // In the order of the cuts: the last of the control's up to `y`.
        const std::vector<Carry>& carries = *m_carries;
        const size_t upTo = size_t(std::partition_point(carries.begin(), carries.end(), [y](const Carry& c) { return c.at <= y; })
                                   - carries.begin());
        const std::vector<size_t>& indices = own->second;
        const auto it = std::lower_bound(indices.begin(), indices.end(), upTo);
        return it == indices.begin() ? 0 : carries[*(it - 1)].by;
    }

    // How far a control is moved down on the slice from `sliceTop` to
    // `sliceEnd` by the texts that went on from their own cuts;
    // `carriedEnd`, how much further its own text goes on by the slice's end.
    qint32 carriedDown(const ControlBox& box, qint32 sliceTop, qint32 sliceEnd, qint32& carriedEnd) const
    {
        qint32 by = carriedBy(box.control, sliceTop);
        carriedEnd = carriedBy(box.control, sliceEnd) - by;
        if (by == 0 && carriedEnd == 0) {
            // A control of no text of its own that went on follows the texts above it.
            const qint64 top = box.style->rect.top();
            const auto after = std::upper_bound(m_above.begin(), m_above.end(), top,
                                                [](qint64 t, const Above& a) { return t < a.bottom; });
            if (after != m_above.begin())
                by = std::max(by, (after - 1)->most);
        }
        return by;
    }

private:
    struct Above {
        qint64 bottom; // designed
        qint32 most;   // the most carried by a text ending there, then by any ending there or above
    };
    const std::vector<Carry>* m_carries = nullptr;
    std::unordered_map<const ReportControl*, std::vector<size_t>> m_byControl;
    std::vector<Above> m_above;
};

bool ReportRenderer::showsPart(int instance, qint32 from, qint32 to)
{
    const Instance& inst = m_instances[size_t(instance)];
    qint32 height = 0;
    const std::vector<ControlBox> boxes = bandBoxes(inst.section, inst.scope, height);
    const CarriedTexts carried(*this, instance, boxes);
    for (const ControlBox& box : boxes) {
        // A cancelled layout is left by the paging loop; the answer no longer counts.
        if (cancelDue())
            return true;
        if (box.control->controlType() == ControlTypePageBreak)
            continue;
        qint32 carriedEnd = 0;
        const qint32 top = box.rect.top() + (carried.any() ? carried.carriedDown(box, from, to, carriedEnd) : 0);
        if (top >= from) {
            if (top < to)
                return true;
            continue;
        }
        // A text cut above the part shows there the lines that start in it,
        // a sub-report its rows; the rest of its fill and border is no
        // content of its own.
        if (top + box.rect.height() <= from || !splitsAtCuts(box))
            continue;
        qint32 textTop = 0;
        const bool rowsOf = box.control->controlType() == ControlTypeSubReport;
        const std::vector<WrappedLine>* lines = rowsOf ? subReportRows(box, inst.scope) : spanLines(box, textTop);
        if (rowsOf && !lines)
            continue;
        if (!lines || (!lines->empty() && lines->back().top >= from - top - textTop))
            return true;
    }
    return false;
}

qint32 ReportRenderer::cutBetweenLines(int instance, qint32 sliceTop, qint32 end, bool carry)
{
    const Instance& inst = m_instances[size_t(instance)];
    const bool bandGrows = m_sections[size_t(inst.section)].measure;
    if (m_cutInstance != instance) {
        m_cutInstance = instance;
        m_cutTexts.clear();
        qint32 height = 0;
        for (const ControlBox& box : bandBoxes(inst.section, inst.scope, height)) {
            if (!splitsAtCuts(box))
                continue;
            // A fixed text shows the lines its box holds; a sub-report is cut between its rows.
            const bool grows = bandGrows && spansSlices(box);
            qint32 textTop = 0;
            const std::vector<WrappedLine>* lines = box.control->controlType() == ControlTypeSubReport
                ? subReportRows(box, inst.scope)
                : spanLines(box, textTop);
            if (!lines || lines->empty())
                continue;
            CutText& text = m_cutTexts.emplace_back(CutText{box.control, box.rect.top() + textTop, *lines});
            text.grows = grows;
            if (!grows) {
                const qreal shown = qreal(box.rect.height()) - textTop;
                std::erase_if(text.lines, [shown](const WrappedLine& l) { return l.top >= shown; });
            }
        }
    }
    // Up to the top of each line the cut would cross, until it crosses none.
    qint32 cut = end;
    qint32 firstCut = -1;
    for (int round = 0; round < 64; ++round) {
        qint32 next = cut;
        for (const CutText& text : m_cutTexts) {
            // A cancelled layout is left by the paging loop; the cut no longer counts.
            if (cancelDue())
                return end;
            const qint32 top = text.top + text.carried;
            const std::vector<WrappedLine>& lines = text.lines;
            const qreal y = cut - top;
            const auto after = std::partition_point(lines.begin(), lines.end(), [y](const WrappedLine& l) { return l.top < y; });
            if (after == lines.begin())
                continue;
            const WrappedLine& line = *(after - 1);
            if (line.top + line.height > y)
                next = std::min(next, top + qint32(std::floor(line.top)));
        }
        if (next == cut)
            break;
        if (firstCut < 0)
            firstCut = next;
        cut = next;
    }
    if (cut > sliceTop + (end - sliceTop) / 2)
        return cut;
    // Texts whose lines never meet would leave much of the page empty: each
    // text the end cuts goes on from its own cut line on the next slice.
    const auto growing = std::count_if(m_cutTexts.begin(), m_cutTexts.end(), [](const CutText& t) { return t.grows; });
    if (carry && growing > 1 && growing == qsizetype(m_cutTexts.size())) {
        for (CutText& text : m_cutTexts) {
            const qint32 top = text.top + text.carried;
            const qreal y = end - top;
            const auto after = std::partition_point(text.lines.begin(), text.lines.end(), [y](const WrappedLine& l) { return l.top < y; });
            if (after == text.lines.begin())
                continue;
            const WrappedLine& line = *(after - 1);
            const qint32 lineTop = top + qint32(std::floor(line.top));
            // A line taller than the room is cut wherever the page ends.
            if (line.top + line.height <= y || lineTop <= sliceTop)
                continue;
            text.carried += end - lineTop;
            m_carries[instance].push_back({end, text.control, text.carried});
        }
        return end;
    }
    // A band that cannot carry them: the first line met goes on the next
    // page, and a line of another may be cut.
    // A line taller than the room is cut wherever the page ends.
    return firstCut > sliceTop ? firstCut : end;
}

const std::vector<WrappedLine>* ReportRenderer::richLines(const ReportControl& control, const QString& text, qint32 width)
{
    RichTextMeasure& measure = richMeasure(control, text);
    if (measure.linesWidth == width)
        return &measure.lines;
    // Only a text that goes on over pages needs its lines.
    QTextDocument doc;
    if (!layOutRich(*this, doc, text, width))
        return nullptr;
    if (!layOutDocument(doc, [this] { return workStopped(); }))
        return nullptr;
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    std::vector<WrappedLine> lines;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QRectF place = layout->blockBoundingRect(block);
        const QTextLayout* blockLayout = block.layout();
        for (int i = 0; blockLayout && i < blockLayout->lineCount(); ++i) {
            const QTextLine line = blockLayout->lineAt(i);
            lines.push_back({block.position() + line.textStart(), vb::pixelsToTwips(place.top() + line.y()), vb::pixelsToTwips(line.height())});
        }
    }
    // Lines of table cells side by side come in cell order.
    std::stable_sort(lines.begin(), lines.end(), [](const WrappedLine& a, const WrappedLine& b) { return a.top < b.top; });
    measure.lines = std::move(lines);
    measure.linesWidth = width;
    return &measure.lines;
}

bool ReportRenderer::richPlainText(const ReportControl& control, const QString& text, QString& plain)
{
    if (!richtext::isRtf(text)) {
        plain = text;
        return true;
    }
    RichTextMeasure& measure = richMeasure(control, text);
    if (!measure.hasPlain) {
        QTextDocument doc;
        if (!loadRich(*this, doc, text))
            return false;
        measure.plain = doc.toPlainText();
        measure.hasPlain = true;
    }
    plain = measure.plain;
    return true;
}

const ReportRenderer::Barcode& ReportRenderer::barcodeOf(const ReportControl& control, int type, const QString& data, const QColor& color,
                                                         double aspect)
{
    const auto [it, first] = m_barcodes.try_emplace(&control);
    Barcode& kept = it->second;
    if (first || kept.type != type || kept.data != data || kept.color != color.rgba() || kept.aspect != aspect) {
        kept = Barcode{type, data, color.rgba(), aspect, QImage(), QString()};
        kept.image = renderBarcode(type, data, color, kept.error, aspect);
    }
    return kept;
}

const ReportRenderer::ControlStyle& ReportRenderer::styleOf(const ReportControl& c)
{
    const quint64 revision = c.properties().revision();
    const quint64 reportRevision = m_report.properties().revision();
    ControlStyle& style = m_styles[&c];
    if (style.revision == revision && style.reportRevision == reportRevision)
        return style;
    style.revision = revision;
    style.reportRevision = reportRevision;
    style.rect = QRect(c.intProperty("left"), c.intProperty("top"), c.intProperty("width"), c.intProperty("height"));
    style.visible = c.GetProperty(QStringLiteral("Visible")).toBool();
    style.canGrow = c.GetProperty(QStringLiteral("CanGrow")).toBool();
    style.canShrink = c.GetProperty(QStringLiteral("CanShrink")).toBool();
    style.hideDuplicates = c.GetProperty(QStringLiteral("HideDuplicates")).toBool();
    style.valueSource = prop(c, QStringLiteral("ValueSource"));
    style.printCondition = prop(c, QStringLiteral("PrintCondition"));
    style.format = prop(c, QStringLiteral("Format"));
    style.caption = prop(c, QStringLiteral("Caption"));
    style.runningSum = c.GetProperty(QStringLiteral("RunningSum")).toInt();
    style.decimalPlaces = c.GetProperty(QStringLiteral("DecimalPlaces")).toInt();
    style.alignment = c.GetProperty(QStringLiteral("Alignment")).toInt();
    style.backStyle = c.GetProperty(QStringLiteral("BackStyle")).toInt();
    style.borderStyle = c.GetProperty(QStringLiteral("BorderStyle")).toInt();
    style.borderWidth = c.GetProperty(QStringLiteral("BorderWidth")).toInt();
    style.foreColor = vb::oleToColor(c.GetProperty(QStringLiteral("ForeColor")).toLongLong());
    style.borderColor = vb::oleToColor(c.GetProperty(QStringLiteral("BorderColor")).toLongLong());
    style.backColor = vb::oleToColor(c.GetProperty(QStringLiteral("BackColor")).toLongLong());
    style.font = controlFont(c, m_report);
    return style;
}

QString formatValue(const QVariant& value, const QString& format, int decimalPlaces)
{
    if (!value.isValid() || vb::isNull(value))
        return QString();
    try {
        const int decimals = decimalPlaces >= 0 ? decimalPlaces : 2;
        if (QStringView(format).trimmed().isEmpty()) {
            if (decimalPlaces >= 0 && isNumeric(value))
                return vb::Format(value, vb::DecimalsMask(QStringLiteral("0"), decimalPlaces));
            return vb::CStr(value);
        }
        // The named formats are those of Format() in expressions.
        if (auto text = vb::FormatNamed(value, format, QLocale(), decimals))
            return *text;
        return vb::Format(value, format);
    } catch (const vb::Error&) {
        try {
            return vb::CStr(value);
        } catch (const vb::Error&) {
            return value.toString();
        }
    }
}

void fillControlValue(ReportRenderer& renderer, ReportRenderer::ControlBox& box, const ReportRenderer::Scope& scope)
{
    const ReportControl& c = *box.control;
    if (!box.style)
        box.style = &renderer.styleOf(c);
    const ReportRenderer::ControlStyle& style = *box.style;
    const QString& source = style.valueSource;
    switch (c.controlType()) {
    case ControlTypeTextBox:
        box.value = style.runningSum > 0 ? QVariant(renderer.runningSum(c, scope)) : renderer.valueOf(c, source, scope, box.failed);
        box.text = box.failed ? expr::errorMarker() : formatValue(box.value, style.format, style.decimalPlaces);
        break;
    case ControlTypeCheckBox:
    case ControlTypeOptionButton:
        box.value = source.trimmed().isEmpty() ? QVariant(false) : renderer.valueOf(c, source, scope, box.failed);
        box.text = style.caption;
        break;
    case ControlTypeBarcode:
    case ControlTypeRichText:
        if (c.controlType() == ControlTypeRichText && richtext::isRtf(source)) {
            box.text = source;
            break;
        }
        box.value = source.trimmed().isEmpty() ? QVariant(style.caption) : renderer.valueOf(c, source, scope, box.failed);
        box.text = box.failed ? expr::errorMarker() : formatValue(box.value, QString(), -1);
        break;
    case ControlTypeRectangle:
    case ControlTypeLine:
    case ControlTypeImage:
    case ControlTypeObjectFrame:
    case ControlTypeSubReport:
        break;
    default:
        box.text = style.caption;
        break;
    }
}

qint32 measureControl(ReportRenderer& renderer, ReportRenderer::ControlBox& box, const ReportRenderer::Scope& scope)
{
    const ReportControl& c = *box.control;
    const qint32 width = std::max(1, box.rect.width() - 2 * TextInset);
    switch (c.controlType()) {
    case ControlTypeLabel:
    case ControlTypeTextBox: {
        if (box.text.isEmpty())
            return 0;
        const QFont& font = box.style ? box.style->font : renderer.styleOf(c).font;
        if (box.text.size() >= LongTextLength) {
            // What a cancel cut short is no height.
            box.lines = renderer.wrappedLines(c, box.text, font, width);
            return box.lines ? wrappedHeight(*box.lines) + 2 * TextInset : box.rect.height();
        }
        const QFontMetricsF metrics(font);
        const QRectF needed = metrics.boundingRect(QRectF(0, 0, width, 1e7), Qt::TextWordWrap, box.text);
        return qint32(std::ceil(needed.height())) + 2 * TextInset;
    }
    case ControlTypeRichText: {
        const qint32 height = renderer.richTextHeight(c, box.text, box.rect.width());
        return height < 0 ? box.rect.height() : height;
    }
    case ControlTypeSubReport: {
        ReportRenderer* sub = renderer.subRenderer(c);
        if (!sub)
            return box.rect.height();
        const QStringList master = prop(c, QStringLiteral("LinkMasterFields")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const QStringList child = prop(c, QStringLiteral("LinkChildFields")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        std::vector<QVariant> values;
        for (const QString& m : master) {
            const int column = renderer.records().column(m.trimmed());
            values.push_back(column >= 0 && scope.row >= 0 ? renderer.records().rows[size_t(scope.row)][size_t(column)] : vb::Null());
        }
        sub->setLinkFilter(child, values);
        qint32 height = 0;
        sub->flow(height);
        return std::max<qint32>(height, box.rect.height());
    }
    default:
        return box.rect.height();
    }
}

void ReportRenderer::itemsForPlacement(const Placement& placement, std::vector<DrawItem>& out)
{
    const Instance& inst = m_instances[size_t(placement.instance)];
    const SectionInfo& info = m_sections[size_t(inst.section)];
    Scope scope = inst.scope;
    scope.page = placement.page;
    if (info.opaque && placement.sliceHeight > 0) {
        DrawItem fill;
        fill.kind = DrawItem::Kind::Fill;
        fill.rect = QRect(placement.origin, QSize(placement.width, placement.sliceHeight));
        fill.color = info.back;
        fill.section = inst.section;
        fill.report = &m_report;
        out.push_back(fill);
    }
    qint32 height = 0;
    const std::vector<ControlBox> boxes = bandBoxes(inst.section, scope, height);
    const QPoint origin = placement.origin - QPoint(0, placement.sliceTop);
    const qint32 sliceEnd = placement.sliceTop + placement.sliceHeight;
    const bool cutAbove = placement.sliceTop > 0;
    const bool cutBelow = sliceEnd < inst.height;
    // Texts that went on from their own cuts move down by what they carried,
    // and so do the controls below them.
    const CarriedTexts carried(*this, placement.instance, boxes);
    for (const ControlBox& band : boxes) {
        if (cancelDue())
            break;
        std::optional<ControlBox> moved;
        qint32 carriedEnd = 0;
        if (carried.any()) {
            moved = band;
            moved->rect.translate(0, carried.carriedDown(band, placement.sliceTop, sliceEnd, carriedEnd));
        }
        const ControlBox& box = moved ? *moved : band;
        const int top = box.rect.top();
        const int bottom = top + box.rect.height();
        // A control that goes on past a page end shows on each page its part
        // there: a text the lines on it, a sub-report its rows, anything
        // else its piece of the page.
        if ((cutBelow && top < sliceEnd && bottom > sliceEnd) || (cutAbove && top < placement.sliceTop && bottom > placement.sliceTop)) {
            const std::pair<qint32, qint32> part(placement.sliceTop, cutBelow ? sliceEnd : std::numeric_limits<qint32>::max());
            controlItems(box, origin, scope, out, &part, carriedEnd);
            continue;
        }
        const bool inSlice = top >= placement.sliceTop && (top < sliceEnd || (placement.sliceTop == 0 && placement.sliceHeight == 0));
        if (inSlice)
            controlItems(box, origin, scope, out);
    }
}

// The draw items of one control on a page: its fill, what its kind shows,
// and its border. `part` and `moved` as for ReportRenderer::controlItems.
class ControlDrawing {
public:
    using Scope = ReportRenderer::Scope;
    using ControlBox = ReportRenderer::ControlBox;

    ControlDrawing(ReportRenderer& renderer, const ControlBox& box, QPoint origin, const Scope& scope, std::vector<DrawItem>& out,
                   const std::pair<qint32, qint32>* part, qint32 moved)
        : m_renderer(renderer), m_box(box), m_c(*box.control), m_scope(scope), m_out(out), m_part(part), m_moved(moved)
        , m_rect(box.rect.translated(origin)), m_style(box.style ? *box.style : renderer.styleOf(*box.control))
        , m_pen(m_style.borderWidth <= 0 ? 10 : m_style.borderWidth * 20) // points; 0 is a hairline
    {
        m_base.rect = m_rect;
        if (part) {
            // Its fill and border are drawn round the part on this page.
            const qint64 from = std::max<qint64>(m_rect.top(), qint64(origin.y()) + part->first);
            const qint64 to = std::min<qint64>(qint64(m_rect.top()) + m_rect.height(), qint64(origin.y()) + part->second);
            const QRect piece(m_rect.left(), int(from), m_rect.width(), int(std::max<qint64>(0, to - from)));
            // A text shows its lines of the part in it; anything else is
            // drawn whole and shows its piece of the page.
            if (splitsByLines())
                m_base.rect = piece;
            else
                m_base.clip = piece;
        }
        m_base.control = &m_c;
        m_base.report = &renderer.m_report;
        m_base.section = m_c.sectionType();
    }

    void draw()
    {
        const int type = m_c.controlType();
        if (type != ControlTypeLine && m_style.backStyle == 1)
            fill();
        switch (type) {
        case ControlTypePageBreak: return; // it draws nothing beyond its fill
        case ControlTypeLine: return line(); // a line has no fill or border of its own
        case ControlTypeRectangle: break;
        case ControlTypeImage:
        case ControlTypeObjectFrame: image(); break;
        case ControlTypeCheckBox:
        case ControlTypeOptionButton: checkMark(type); break;
        case ControlTypeBarcode: barcode(); break;
        case ControlTypeRichText: richText(); break;
        case ControlTypeSubReport: subReport(); break;
        case ControlTypeTextBox: textBox(); break;
        case ControlTypeLabel:
        default: boxText(textAlignment(m_style, m_box.value)); break;
        }
        if (m_style.borderStyle != 0)
            border();
    }

private:
    bool splitsByLines() const
    {
        const int type = m_c.controlType();
        return (type == ControlTypeTextBox || type == ControlTypeLabel || type == ControlTypeRichText) && !m_box.text.isEmpty();
    }

    // The text's lines whose tops are in the part, [first, last) of lines,
    // the lines laid out from textTop below the box's top; lines is null
    // when the layout was cancelled. A line a cut crosses is printed (and is
    // text of the page) on the page it starts on.
    struct PartLines {
        const std::vector<WrappedLine>* lines = nullptr;
        qint32 textTop = 0;
        size_t first = 0, last = 0;
    };

    PartLines partLines() const
    {
        PartLines span;
        span.lines = m_renderer.spanLines(m_box, span.textTop);
        if (!span.lines)
            return span;
        const qreal from = m_part->first - m_box.rect.top() - span.textTop;
        qreal to = qreal(m_part->second) - m_moved - m_box.rect.top() - span.textTop;
        // A fixed box shows no line below it.
        if (!m_renderer.spansSlices(m_box))
            to = std::min(to, qreal(m_box.rect.height()) - span.textTop);
        const auto topBefore = [](const WrappedLine& l, qreal y) { return l.top < y; };
        const auto begin = span.lines->begin();
        const auto first = std::lower_bound(begin, span.lines->end(), from, topBefore);
        span.first = size_t(first - begin);
        span.last = size_t(std::lower_bound(first, span.lines->end(), to, topBefore) - begin);
        return span;
    }

    void fill()
    {
        DrawItem item = m_base;
        item.kind = DrawItem::Kind::Fill;
        item.color = m_style.backColor;
        m_out.push_back(item);
    }

    void border()
    {
        DrawItem frame = m_base;
        frame.kind = DrawItem::Kind::Frame;
        frame.color = m_style.borderColor;
        frame.penWidth = m_pen;
        m_out.push_back(frame);
    }

    void text(const QRect& r, const QString& t, int alignment)
    {
        // Made in its place: an item is no small thing to move.
        DrawItem& item = m_out.emplace_back(m_base);
        item.kind = DrawItem::Kind::Text;
        item.rect = r;
        item.text = t;
        item.color = m_box.failed ? QColor(Qt::red) : m_style.foreColor;
        item.alignment = alignment | Qt::AlignTop;
        applyFont(item, m_style.font);
    }

    // A text box or label: the whole text, or the lines of the part.
    void boxText(int alignment)
    {
        const QRect whole = m_rect.adjusted(TextInset, TextInset / 2, -TextInset, 0);
        if (!m_part) {
            text(whole, m_box.text, alignment);
            return;
        }
        const PartLines span = partLines();
        if (!span.lines || span.first >= span.last)
            return; // cancelled while it was laid out, or nothing of it here
        const int top = whole.top() + int(std::floor((*span.lines)[span.first].top));
        const int bottom = m_base.rect.top() + m_base.rect.height();
        text(QRect(whole.left(), top, whole.width(), std::max(0, bottom - top)), linesText(m_box.text, *span.lines, span.first, span.last),
             alignment);
    }

    void picture(const QImage& image, int sizeMode)
    {
        if (image.isNull())
            return;
        DrawItem item = m_base;
        item.kind = DrawItem::Kind::Picture;
        item.image = image;
        item.sizeMode = sizeMode;
        item.pictureAlignment = m_c.GetProperty(QStringLiteral("PictureAlignment")).toInt();
        m_out.push_back(std::move(item));
    }

    void line()
    {
        DrawItem item = m_base;
        item.kind = DrawItem::Kind::Line;
        item.slantUp = m_c.GetProperty(QStringLiteral("SlantUp")).toBool();
        item.color = m_style.borderColor;
        item.penWidth = m_pen;
        m_out.push_back(item);
    }

    void image()
    {
        const int sizeMode = m_c.GetProperty(QStringLiteral("SizeMode")).toInt();
        const ReportPicture& embedded = m_c.fittedPicture();
        if (embedded.isNull()) {
            // The file it links to: read and decoded once for all the pages.
            const QString path = m_c.linkedPicturePath();
            if (path.isEmpty())
                return;
            const ReportRenderer::LinkedPicture& linked = m_renderer.linkedPicture(m_c.name(), path, m_c.pictureFit().value_or(PictureFit{}));
            picture(linked.image, sizeMode);
            if (!linked.image.isNull()) {
                m_out.back().pictureSize = linked.pixels;
                m_out.back().picturePart = linked.part;
            }
            return;
        }
        // Decoded for its box: the part of the whole picture it holds.
        picture(embedded.drawnImage(), sizeMode);
        if (!embedded.drawnImage().isNull()) {
            m_out.back().pictureSize = embedded.pixelSize();
            m_out.back().picturePart = embedded.drawnPart();
        }
    }

    // A check box or option button: its glyph, the mark when the value is
    // true, and its caption beside.
    void checkMark(int type)
    {
        const int side = std::min(m_rect.height(), 220);
        const QRect glyph(m_rect.left() + 15, m_rect.top() + (m_rect.height() - side) / 2, side, side);
        DrawItem frame = m_base;
        frame.kind = type == ControlTypeCheckBox ? DrawItem::Kind::Frame : DrawItem::Kind::Ellipse;
        frame.rect = glyph;
        frame.color = m_style.foreColor;
        frame.penWidth = 15;
        m_out.push_back(frame);
        bool checked = false;
        try {
            checked = !m_box.failed && !vb::isNull(m_box.value) && vb::CBool(m_box.value);
        } catch (const vb::Error&) {
        }
        if (checked)
            checkedMark(type, glyph, side);
        if (!m_box.text.isEmpty())
            text(m_rect.adjusted(side + 90, 0, 0, 0), m_box.text, Qt::AlignLeft);
    }

    // The "CheckedChar", else a tick in a box or a dot in a circle.
    void checkedMark(int type, const QRect& glyph, int side)
    {
        const QString mark = prop(m_c, QStringLiteral("CheckedChar"));
        if (!mark.isEmpty()) {
            text(glyph, mark, Qt::AlignHCenter);
            m_out.back().alignment = Qt::AlignCenter;
        } else if (type == ControlTypeCheckBox) {
            DrawItem a = m_base;
            a.kind = DrawItem::Kind::Line;
            a.color = m_style.foreColor;
            a.penWidth = 25;
            a.rect = QRect(glyph.left() + side / 5, glyph.top() + side / 2, side / 4, side / 4);
            m_out.push_back(a);
            a.slantUp = true;
            a.rect = QRect(glyph.left() + side / 5 + side / 4, glyph.top() + side / 5, side / 2, side / 2 + side / 20);
            m_out.push_back(a);
        } else {
            DrawItem dot = m_base;
            dot.kind = DrawItem::Kind::Ellipse;
            dot.rect = glyph.adjusted(side / 4, side / 4, -side / 4, -side / 4);
            dot.color = m_style.foreColor;
            dot.filled = true;
            m_out.push_back(dot);
        }
    }

    void barcode()
    {
        static const ReportRenderer::Barcode none;
        const ReportRenderer::Barcode& made =
            m_box.failed ? none
                         : m_renderer.barcodeOf(m_c, m_c.GetProperty(QStringLiteral("BarcodeType")).toInt(), m_box.text, m_style.foreColor,
                                                m_rect.width() > 0 ? double(m_rect.height()) / m_rect.width() : 0);
        const QImage& image = made.image;
        if (image.isNull()) {
            if (!m_box.failed)
                m_renderer.noteError(m_c.name(), made.error);
            text(m_rect, expr::errorMarker(), Qt::AlignLeft);
            m_out.back().color = Qt::red;
            return;
        }
        // Bars keep their proportions whatever the control's shape.
        picture(image, 3);
        m_out.back().pictureAlignment = 0;
        m_out.back().text = m_box.text;
    }

    void richText()
    {
        DrawItem item = m_base;
        item.kind = DrawItem::Kind::RichText;
        item.rtf = m_box.text;
        // The whole text laid out in its box, painted where the part on this page is.
        if (m_part) {
            item.rect = m_rect;
            item.clip = m_base.rect;
            if (!clipToPartLines(item.clip))
                return;
        }
        if (!m_renderer.richPlainText(m_c, m_box.text, item.text))
            return; // cancelled while it was read
        m_out.push_back(std::move(item));
    }

    // Narrows `clip` to the lines of the part; false when none of them is
    // on it (or the layout was cancelled).
    bool clipToPartLines(QRect& clip) const
    {
        const PartLines span = partLines();
        if (!span.lines || span.first >= span.last)
            return false;
        const std::vector<WrappedLine>& lines = *span.lines;
        const qint64 top = qint64(m_rect.top()) + span.textTop + qint64(std::floor(lines[span.first].top));
        const qint64 bottom = span.last == lines.size() ? qint64(clip.top()) + clip.height()
                                                        : qint64(m_rect.top()) + span.textTop + qint64(std::floor(lines[span.last].top));
        const qint64 clipTop = std::max<qint64>(clip.top(), top);
        const qint64 clipBottom = std::min<qint64>(qint64(clip.top()) + clip.height(), bottom);
        if (clipBottom <= clipTop)
            return false;
        clip = QRect(clip.left(), int(clipTop), clip.width(), int(clipBottom - clipTop));
        return true;
    }

    void subReport()
    {
        ReportRenderer* sub = m_renderer.subRenderer(m_c);
        if (!sub)
            return;
        ControlBox measured = m_box;
        measureControl(m_renderer, measured, m_scope); // applies the link filter for this record
        qint32 height = 0;
        std::vector<DrawItem> items = sub->flow(height);
        for (DrawItem& item : items) {
            item.rect.translate(m_rect.topLeft());
            if (item.rect.top() >= m_rect.bottom())
                continue;
            // Cut at a page end: the rows on this page, none beyond it.
            if (!m_base.clip.isEmpty()) {
                const QRect shown = item.shownRect() & m_base.clip;
                if (shown.isEmpty() && !(item.rect.height() == 0 && m_base.clip.contains(item.rect.topLeft())))
                    continue;
                item.clip = item.rect.contains(shown) && shown == item.rect ? QRect() : shown;
            }
            m_out.push_back(std::move(item));
        }
    }

    void textBox()
    {
        // "HideDuplicates": a value the record before in the group showed already.
        if (m_style.hideDuplicates && m_scope.row > m_scope.first) {
            ControlBox previous = m_box;
            Scope before = m_scope;
            before.row = m_scope.row - 1;
            fillControlValue(m_renderer, previous, before);
            if (previous.text == m_box.text)
                return;
        }
        boxText(textAlignment(m_style, m_box.value));
    }

    ReportRenderer& m_renderer;
    const ControlBox& m_box;
    const ReportControl& m_c;
    const Scope& m_scope;
    std::vector<DrawItem>& m_out;
    const std::pair<qint32, qint32>* m_part;
    qint32 m_moved;
    const QRect m_rect;
    const ReportRenderer::ControlStyle& m_style;
    const int m_pen;
    DrawItem m_base;
};

void ReportRenderer::controlItems(const ControlBox& box, QPoint origin, const Scope& scope, std::vector<DrawItem>& out,
                                  const std::pair<qint32, qint32>* part, qint32 moved)
{
    ControlDrawing(*this, box, origin, scope, out, part, moved).draw();
}

} // namespace engine
