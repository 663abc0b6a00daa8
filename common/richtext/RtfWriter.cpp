/*
 * Writes a document range as rich text in two passes. collect() cuts the blocks' fragments to the
 * range and registers each run's font and colours in order of first use. header() then writes the
 * font and colour tables, and write() emits every paragraph and run. Writer remembers the
 * paragraph and character properties it last emitted, so only changes produce control words.
 * m_afterWord records whether the output ends in a control word, so literal() can add the
 * delimiting space. Each public function builds a fresh Writer for one write(), since tables and
 * state are never reset.
 */
#include "common/richtext/RtfWriter.h"

#include "common/richtext/EffectiveFormat.h"
#include "common/richtext/RtfCodePage.h"
#include "common/richtext/RtfFormat.h"
#include "common/vb/Units.h"

#include <QList>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <optional>

namespace richtext {

namespace {

struct Run {
    QString text;
    EffectiveFormat format;
};

struct Paragraph {
    QTextBlockFormat format;
    QList<Run> runs;
    bool ends = false; // its paragraph mark is part of the output
};

// One font table entry: a charset of -1 writes no \fcharset, and an empty kind is written as
// \fnil.
struct FontKey {
    QString family;
    int charset;
    QString kind;
};

// Block properties in the form they are written, with indents and spacing in whole twips; equality
// decides whether a new \pard is needed.
struct ParaProps {
    Qt::Alignment alignment;
    int left, right, first, before, after;
    QList<QTextOption::Tab> tabs;
    bool operator==(const ParaProps&) const = default;
};

// Fonts of these families with no charset are given charset 2, and their characters are written as
// single bytes.
bool isSymbolFamily(const QString& family)
{
    return family.compare(u"Symbol", Qt::CaseInsensitive) == 0
        || family.startsWith(u"Wingdings", Qt::CaseInsensitive)
        || family.compare(u"Webdings", Qt::CaseInsensitive) == 0
        || family.compare(u"Marlett", Qt::CaseInsensitive) == 0;
}

ParaProps paraProps(const QTextBlockFormat& f)
{
    const Qt::Alignment h = f.alignment() & Qt::AlignHorizontal_Mask;
    // Whole twips, halves away from zero.
    return {h,
            int(std::lround(vb::pixelsToTwips(f.leftMargin()))),
            int(std::lround(vb::pixelsToTwips(f.rightMargin()))),
            int(std::lround(vb::pixelsToTwips(f.textIndent()))),
            int(std::lround(vb::pixelsToTwips(f.topMargin()))),
            int(std::lround(vb::pixelsToTwips(f.bottomMargin()))),
            f.tabPositions()};
}

class Writer {
public:
    explicit Writer(const QTextDocument& doc)
        : m_doc(doc)
    {
    }
    QString write(int from, int to, bool finalMark);

private:
    void collect(int from, int to, bool finalMark);
    int fontIndex(const EffectiveFormat& f);
    int colorIndex(const QColor& c);
    void header();
    void paragraphStart(const Paragraph& p);
    void runFormat(const EffectiveFormat& f, int font);
    void text(const QString& text, const EffectiveFormat& f);
    void word(const QString& w);
    void literal(QChar c);

    const QTextDocument& m_doc;
    QList<Paragraph> m_paragraphs;
    QList<FontKey> m_fonts;
    QList<QColor> m_colors;
    QString m_out;
    bool m_afterWord = false;

    // Empty until the first paragraph, so the first paragraph always writes \pard.
    std::optional<ParaProps> m_para;
    // Starts at 0 to match \deff0, so runs in the default font write no \f.
    int m_font = 0;
    // Sizes are clamped to at least 1, so the first run always writes \fs.
    int m_halfPoints = 0;
    bool m_bold = false, m_italic = false, m_underline = false, m_strike = false;
    // Index 0 is the automatic colour, which is what invalid colours map to, so uncoloured runs
    // write nothing.
    int m_fg = 0, m_bg = 0;
    QTextCharFormat::VerticalAlignment m_vertical = QTextCharFormat::AlignNormal;
};

QString Writer::write(int from, int to, bool finalMark)
{
    // Font 0 is the document's default font, so that unformatted text and
    // \plain read back in it.
    m_fonts.append({m_doc.defaultFont().family(), -1, QString()});
    collect(from, to, finalMark);
    header();
    for (const Paragraph& p : std::as_const(m_paragraphs)) {
        paragraphStart(p);
        for (const Run& r : p.runs) {
            runFormat(r.format, fontIndex(r.format));
            text(r.text, r.format);
        }
        if (p.ends) {
            word(QStringLiteral("par"));
            // The tokenizer drops CR and LF, and the CR already ends the word, so no delimiting
            // space is needed after it.
            m_out += QStringLiteral("\r\n");
            m_afterWord = false;
        }
    }
    // Closes the group that header() opened with "{\rtf1".
    m_out += u'}';
    return m_out;
}

void Writer::collect(int from, int to, bool finalMark)
{
    const QFont defaultFont = m_doc.defaultFont();
    // A block is taken while its start is at or before to, so a block that starts exactly at to
    // yields a paragraph with no runs and no mark.
    for (QTextBlock block = m_doc.findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        Paragraph p;
        p.format = block.blockFormat();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Each fragment is clipped to [from, to); fragments outside the range give start >=
            // end and are skipped.
            const int start = std::max(from, frag.position());
            const int end = std::min(to, frag.position() + frag.length());
            if (start >= end)
                continue;
            Run r{frag.text().mid(start - frag.position(), end - start),
                  effectiveFormat(frag.charFormat(), defaultFont)};
            // Fonts and colours get their table entries in order of use.
            fontIndex(r.format);
            colorIndex(r.format.foreground);
            colorIndex(r.format.background);
            p.runs.append(r);
        }
        // A block's length includes its separator, so mark is the separator's position. In
        // documentToRtf, to is the last separator itself, so mark < to fails there and finalMark
        // alone adds the last \par.
        const int mark = block.position() + block.length() - 1;
        p.ends = mark < to || (finalMark && !block.next().isValid());
        m_paragraphs.append(p);
    }
}

int Writer::fontIndex(const EffectiveFormat& f)
{
    int charset = f.charset;
    // The family and charset together identify an entry. Entry 0, the default font written with no
    // charset, also takes any run of its family that has a negative charset.
    if (charset < 0 && isSymbolFamily(f.family))
        charset = 2;
    for (int i = 0; i < m_fonts.size(); ++i) {
        const FontKey& k = m_fonts[i];
        if (k.family == f.family && (k.charset == charset || (i == 0 && charset < 0)))
            return i;
    }
    m_fonts.append({f.family, charset, f.kind});
    return int(m_fonts.size()) - 1;
}

int Writer::colorIndex(const QColor& c)
{
    // Indices start at 1 because the table's empty first entry is the automatic colour. Colours
    // match by QColor::rgb(), so alpha is ignored.
    if (!c.isValid())
        return 0;
    const QRgb rgb = c.rgb();
    for (int i = 0; i < m_colors.size(); ++i) {
        if (m_colors[i].rgb() == rgb)
            return i + 1;
    }
    m_colors.append(c);
    return int(m_colors.size());
}

void Writer::header()
{
    // Code page 1252 is always declared, matching the cp1252Byte encoding that text() uses.
    m_out += QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    for (int i = 0; i < m_fonts.size(); ++i) {
        const FontKey& k = m_fonts[i];
        m_out += QStringLiteral("{\\f%1\\f%2").arg(i).arg(k.kind.isEmpty() ? QStringLiteral("nil") : k.kind);
        if (k.charset >= 0)
            m_out += QStringLiteral("\\fcharset%1").arg(k.charset);
        // The name follows a control word, so literal() puts a space before a name that starts
        // with a letter, as in "{\f1\fswiss Arial;}".
        m_afterWord = true;
        // Passing the family through text() escapes any backslashes or braces in it.
        text(k.family, EffectiveFormat{});
        m_out += QStringLiteral(";}");
    }
    m_out += u'}';
    if (!m_colors.isEmpty()) {
        // The lone ";" after \colortbl is entry 0, the automatic colour.
        m_out += QStringLiteral("\r\n{\\colortbl;");
        for (const QColor& c : std::as_const(m_colors))
            m_out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
        m_out += u'}';
    }
    m_out += QStringLiteral("\r\n\\uc1");
}

void Writer::paragraphStart(const Paragraph& p)
{
    const ParaProps props = paraProps(p.format);
    // \pard resets every paragraph property, so left alignment and zero values need no word after
    // it.
    if (m_para && *m_para == props)
        return;
    m_para = props;
    word(QStringLiteral("pard"));
    if (props.alignment & Qt::AlignHCenter)
        word(QStringLiteral("qc"));
    else if (props.alignment & Qt::AlignRight)
        word(QStringLiteral("qr"));
    else if (props.alignment & Qt::AlignJustify)
        word(QStringLiteral("qj"));
    const std::pair<const char*, int> indents[] = {
        {"li", props.left}, {"ri", props.right}, {"fi", props.first}, {"sb", props.before}, {"sa", props.after}};
    for (const auto& [name, value] : indents) {
        if (value != 0)
            word(QString::fromLatin1(name) + QString::number(value));
    }
    // The kind word comes before its \tx; a left tab has no kind word.
    for (const QTextOption::Tab& tab : props.tabs) {
        if (tab.type == QTextOption::RightTab)
            word(QStringLiteral("tqr"));
        else if (tab.type == QTextOption::CenterTab)
            word(QStringLiteral("tqc"));
        else if (tab.type == QTextOption::DelimiterTab)
            word(QStringLiteral("tqdec"));
        word(QStringLiteral("tx") + QString::number(int(std::lround(vb::pixelsToTwips(tab.position)))));
    }
}

void Writer::runFormat(const EffectiveFormat& f, int font)
{
    auto toggle = [this](bool& state, bool wanted, const QString& on, const QString& off) {
        if (state != wanted)
            word(wanted ? on : off);
        state = wanted;
    };
    if (font != m_font)
        word(QStringLiteral("f") + QString::number(font));
    m_font = font;
    // Half points are rounded half away from zero: 11.25 pt gives 22.5, which becomes 23.
    const int halfPoints = std::clamp(int(std::lround(f.pointSize * 2)), 1, MaxHalfPoints);
    if (halfPoints != m_halfPoints)
        word(QStringLiteral("fs") + QString::number(halfPoints));
    m_halfPoints = halfPoints;
    toggle(m_bold, f.bold, QStringLiteral("b"), QStringLiteral("b0"));
    toggle(m_italic, f.italic, QStringLiteral("i"), QStringLiteral("i0"));
    toggle(m_underline, f.underline, QStringLiteral("ul"), QStringLiteral("ulnone"));
    toggle(m_strike, f.strike, QStringLiteral("strike"), QStringLiteral("strike0"));
    const int fg = colorIndex(f.foreground);
    if (fg != m_fg)
        word(QStringLiteral("cf") + QString::number(fg));
    m_fg = fg;
    const int bg = colorIndex(f.background);
    if (bg != m_bg)
        word(QStringLiteral("highlight") + QString::number(bg));
    m_bg = bg;
    if (f.vertical != m_vertical) {
        if (f.vertical == QTextCharFormat::AlignSuperScript)
            word(QStringLiteral("super"));
        else if (f.vertical == QTextCharFormat::AlignSubScript)
            word(QStringLiteral("sub"));
        else
            word(QStringLiteral("nosupersub"));
    }
    m_vertical = f.vertical;
}

void Writer::text(const QString& s, const EffectiveFormat& f)
{
    // A font counts as a symbol font when its charset is 2, or when it has no charset and a symbol
    // family; any charset up to 1, including none, is encoded with code page 1252.
    const bool symbol = f.charset == 2 || (f.charset < 0 && isSymbolFamily(f.family));
    const bool ansi = f.charset <= 1;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        // "\{" is a control symbol, which needs no delimiter, so m_afterWord is cleared.
        if (u == u'\\' || u == u'{' || u == u'}') {
            m_out += u'\\';
            m_out += c;
            m_afterWord = false;
        } else if (u == u'\t') {
            word(QStringLiteral("tab"));
        } else if (u == 0x2028) {
            word(QStringLiteral("line"));
        } else if (u == 0x00A0) {
            m_out += QStringLiteral("\\~");
            m_afterWord = false;
        } else if (u == 0x2011) {
            m_out += QStringLiteral("\\_");
            m_afterWord = false;
        } else if (u < 0x20 || u == 0xFFFC || u == 0x2029) {
            continue; // control characters and object anchors carry no text
        } else if (u < 0x80) {
            literal(c);
        } else if (unsigned char b = symbol ? (u <= 0xFF || (u >= 0xF000 && u <= 0xF0FF) ? u & 0xFF : 0)
                                            : (ansi ? cp1252Byte(c) : 0);
                   b != 0) {
            m_out += QStringLiteral("\\'%1").arg(int(b), 2, 16, QChar(u'0'));
            m_afterWord = false;
        } else {
            m_out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
            m_afterWord = false;
        }
    }
}

void Writer::word(const QString& w)
{
    m_out += u'\\';
    m_out += w;
    m_afterWord = true;
}

void Writer::literal(QChar c)
{
    const char16_t u = c.unicode();
    // A letter, digit, hyphen or space after a control word would be read as
    // part of it; a space delimits the word.
    if (m_afterWord && ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
                        || u == u' ' || u == u'-'))
        m_out += u' ';
    m_out += c;
    m_afterWord = false;
}

} // namespace

QString documentToRtf(const QTextDocument& doc)
{
    // to is the position of the final paragraph separator, and with finalMark the last paragraph
    // also ends with \par.
    return Writer(doc).write(0, doc.characterCount() - 1, true);
}

QString rangeToRtf(const QTextDocument& doc, int from, int to)
{
    const int end = doc.characterCount() - 1;
    // Positions are clamped to the document and swapped when reversed. An empty range still gives
    // a complete group with its tables.
    from = std::clamp(from, 0, end);
    to = std::clamp(to, 0, end);
    if (from > to)
        std::swap(from, to);
    return Writer(doc).write(from, to, false);
}

} // namespace richtext
