#include "common/richtext/RtfReader.h"

#include "common/richtext/PlainText.h"
#include "common/richtext/RtfControlWords.h"
#include "common/richtext/RtfCodePage.h"
#include "common/richtext/RtfFormat.h"
#include "common/richtext/RtfTokenizer.h"
#include "common/vb/Units.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <map>
#include <vector>

namespace richtext {

namespace {

// Deeper groups are still read, with the state of the deepest kept group.
constexpr std::size_t kMaxGroupDepth = 1000;
constexpr int kMaxUnicodeSkip = 10;

// Where the text of the current group goes: the body, the font table, the colour table or nowhere.
enum class Dest { Body, FontTable, ColorTable, Skip };

// Character state of one group. font is a \f number, with -1 for none; foreground and background
// are indexes into the colour table, and 0 leaves the colour unset.
struct CharState {
    int font = -1;
    int halfPoints = 0; // 0: the document's default size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int foreground = 0;
    int background = 0;
    QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;
};

// Paragraph state, in twips; nextTabType applies to the next \tx or \tb only.
struct ParaState {
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    QList<QTextOption::Tab> tabs;
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
};

// One level of the group stack: it is saved on { and restored on }.
struct GroupState {
    CharState chr;
    ParaState para;
    int unicodeSkip = 1;
    Dest dest = Dest::Body;
};

// One font table entry. charset is -1 when \fcharset is absent, and kind is the family word
// without its leading f.
struct FontEntry {
    QString name;
    int charset = -1;
    QString kind;
};

// \b and \b1 turn the attribute on and \b0 turns it off: a missing or nonzero parameter means
// true.
bool toggleValue(const RtfToken& t)
{
    return !t.hasParam || t.param != 0;
}

// Indents may be negative, so they are clamped on both sides, whereas spacing in paragraphWord is
// clamped from 0.
int clampTwips(int value)
{
    return std::clamp(value, -MaxTwips, MaxTwips);
}

} // namespace

// What a reader knows after an opening: the tables and the open groups.
struct RtfReadState {
    GroupState state;
    std::vector<GroupState> stack;
    // Groups opened beyond kMaxGroupDepth are counted here instead of being pushed.
    int overflowDepth = 0;
    // Set once any paragraph word is seen; a partial read sets block formats only after that.
    bool paraTouched = false;
    int docCodePage = 1252;
    int defaultFont = -1;
    std::map<int, FontEntry> fonts;
    QList<QColor> colors;
};

namespace {

class Reader {
public:
    // When stop is given, read polls it every 4096 tokens. A wholeDocument read drops the
    // document's final paragraph mark.
    Reader(QTextCursor& cursor, bool wholeDocument, const std::function<bool()>* stop = nullptr)
        : m_cursor(cursor)
        , m_whole(wholeDocument)
        , m_stop(stop)
    {
    }
    // Goes on where the reading of an opening stopped.
    Reader(QTextCursor& cursor, const RtfReadState& resumed)
        : m_cursor(cursor)
        , m_whole(false)
        , m_stop(nullptr)
        , m_state(resumed.state)
        , m_stack(resumed.stack)
        , m_overflowDepth(resumed.overflowDepth)
        , m_paraTouched(resumed.paraTouched)
        , m_docCodePage(resumed.docCodePage)
        , m_defaultFont(resumed.defaultFont)
        , m_fonts(resumed.fonts)
        , m_colors(resumed.colors)
    {
    }

    // False when `stop` ended the reading.
    bool read(QStringView input, bool rawBytes);
    // Reads an opening; its state when the reading can go on from there
    // as if the rest followed at once.
    std::shared_ptr<const RtfReadState> readOpening(QStringView opening);

private:
    void onGroupOpen();
    bool onGroupClose(); // false when the outermost group closed
    void onControlWord(const RtfToken& t);
    void onControlSymbol(QChar symbol);
    void onText(QStringView text);
    void onByte(unsigned char byte);
    bool bodyWord(QStringView w, const RtfToken& t);
    bool paragraphWord(QStringView w, const RtfToken& t);
    void tableWord(QStringView w, const RtfToken& t);

    void appendText(QStringView text);
    void flushBytes();
    void flushText();
    void materializeBreaks();
    void paragraphBreak();
    void finishFontEntry();
    void finishColorEntry();

    int codePage() const;
    QTextCharFormat charFormat() const;
    QTextBlockFormat blockFormat() const;

    // Insertion point; each read() writes through it inside one edit block.
    QTextCursor& m_cursor;
    const bool m_whole;
    const std::function<bool()>* m_stop;

    GroupState m_state;
    std::vector<GroupState> m_stack;
    int m_overflowDepth = 0;
    // Set by \*; the next control word decides whether its group is skipped.
    bool m_ignorableNext = false;
    int m_skipChars = 0;
    bool m_paraTouched = false;

    int m_docCodePage = 1252;
    int m_defaultFont = -1;
    std::map<int, FontEntry> m_fonts;
    // Decoders for body bytes, cached per code page.
    std::map<int, ByteDecoder> m_decoders;
    QList<QColor> m_colors;

    // The font number of the entry being read, or -1 between entries.
    int m_fontEntry = -1;
    FontEntry m_fontDraft;
    // Each component is -1 until it is given. A ; treats unset components as 0, or stores the
    // automatic colour when all three are unset.
    int m_red = -1, m_green = -1, m_blue = -1;

    // Text, undecoded \'hh bytes and paragraph marks not yet inserted; each held mark keeps the
    // char format it had when it was met.
    QString m_text;
    QByteArray m_bytes;
    QList<QTextCharFormat> m_pendingBreaks;
};

// Uses the same handlers as read() but returns null on \bin or when the outermost group closes,
// because reading could not resume from either.
std::shared_ptr<const RtfReadState> Reader::readOpening(QStringView opening)
{
    RtfTokenizer tokens(opening, false);
    for (RtfToken t = tokens.next(); t.kind != RtfToken::End; t = tokens.next()) {
        switch (t.kind) {
        case RtfToken::GroupOpen:
            onGroupOpen();
            break;
        case RtfToken::GroupClose:
            if (!onGroupClose())
                return nullptr;
            break;
        case RtfToken::ControlWord:
            if (t.word == u"bin")
                return nullptr;
            onControlWord(t);
            break;
        case RtfToken::ControlSymbol:
            onControlSymbol(t.symbol);
            break;
        case RtfToken::Byte:
            onByte(t.byte);
            break;
        case RtfToken::Text:
            onText(t.text);
            break;
        case RtfToken::End:
            break;
        }
    }
    // Flushing inserts any body text into the scratch document, so an opening that holds content
    // fails the isEmpty test below.
    flushText();
    // Anything half read would join what follows.
    if (!m_text.isEmpty() || !m_bytes.isEmpty() || !m_pendingBreaks.isEmpty() || m_skipChars > 0 || m_ignorableNext
        || m_fontEntry >= 0 || m_red >= 0 || m_green >= 0 || m_blue >= 0 || m_stack.empty()
        || !m_cursor.document()->isEmpty())
        return nullptr;
    // Only the tables and group states are copied; the buffers and the decoder cache start empty
    // in a resumed reader.
    auto state = std::make_shared<RtfReadState>();
    state->state = m_state;
    state->stack = m_stack;
    state->overflowDepth = m_overflowDepth;
    state->paraTouched = m_paraTouched;
    state->docCodePage = m_docCodePage;
    state->defaultFont = m_defaultFont;
    state->fonts = m_fonts;
    state->colors = m_colors;
    return state;
}

// Replaces the cursor's selection inside one edit block, so the insert undoes as one step. Reading
// ends at End, at the close of the outermost group, or when stop returns true; buffered text is
// then inserted and an unfinished font entry is stored.
bool Reader::read(QStringView input, bool rawBytes)
{
    RtfTokenizer tokens(input, rawBytes);
    m_cursor.beginEditBlock();
    m_cursor.removeSelectedText();
    bool reading = true;
    bool stopped = false;
    constexpr unsigned StopEvery = 4096; // tokens
    unsigned count = 0;
    while (reading) {
        // The counter is incremented before the test, so the first poll comes at token 4096, not
        // before the first token.
        if (m_stop && ++count % StopEvery == 0 && (*m_stop)()) {
            stopped = true;
            break;
        }
        const RtfToken t = tokens.next();
        // Any token other than a byte ends a run of \'hh bytes, so the bytes of a multi-byte
        // character decode together.
        if (t.kind != RtfToken::Byte)
            flushBytes();
        switch (t.kind) {
        case RtfToken::End:
            reading = false;
            break;
        case RtfToken::GroupOpen:
            onGroupOpen();
            break;
        case RtfToken::GroupClose:
            reading = onGroupClose();
            break;
        case RtfToken::ControlWord:
            // \binN skips N bytes of input; without a parameter, nothing is skipped.
            if (t.word == u"bin") {
                // Binary data is skipped whatever the destination.
                if (t.hasParam)
                    tokens.skipBinary(t.param);
                break;
            }
            onControlWord(t);
            break;
        case RtfToken::ControlSymbol:
            onControlSymbol(t.symbol);
            break;
        case RtfToken::Byte:
            onByte(t.byte);
            break;
        case RtfToken::Text:
            onText(t.text);
            break;
        }
    }
    flushText();
    finishFontEntry();
    // For example, "{\rtf1 a\par b\par}" gives two blocks, not three. When a mark was held, its
    // block format was already set by paragraphBreak; otherwise the last paragraph takes the
    // current paragraph state here.
    if (m_whole) {
        // The last paragraph mark is the document's own end.
        const bool absorbed = !m_pendingBreaks.isEmpty();
        if (absorbed)
            m_pendingBreaks.removeLast();
        materializeBreaks();
        if (!absorbed)
            m_cursor.setBlockFormat(blockFormat());
    } else {
        // A partial read keeps every mark, so a fragment that ends in \par leaves a new, empty
        // block.
        materializeBreaks();
    }
    m_cursor.endEditBlock();
    return !stopped;
}

void Reader::onGroupOpen()
{
    flushText();
    m_skipChars = 0;
    m_ignorableNext = false;
    if (m_stack.size() >= kMaxGroupDepth)
        ++m_overflowDepth;
    else
        m_stack.push_back(m_state);
}

// Overflow levels close first and have no saved state to restore. A font table that closes without
// a final ; still stores its last entry.
bool Reader::onGroupClose()
{
    flushText();
    m_skipChars = 0;
    m_ignorableNext = false;
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return true;
    }
    if (m_state.dest == Dest::FontTable)
        finishFontEntry();
    // The first { saves the initial state, so a size of 1 means this } closes the outermost group;
    // a stray } with an empty stack ends reading too.
    if (m_stack.size() <= 1) {
        // The outermost group ends the document; its state stays for the
        // format of the last paragraph.
        m_stack.clear();
        return false;
    }
    m_state = m_stack.back();
    m_stack.pop_back();
    return true;
}

void Reader::onControlWord(const RtfToken& t)
{
    const QStringView w = t.word;
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    // \u adds to the pending text without a flush, so that the two halves of
    // a surrogate pair meet.
    if (w != u"u")
        flushText();
    // After \*, an unknown destination makes the whole group skipped, while a handled one such as
    // \fldrslt goes on as an ordinary word.
    if (m_ignorableNext) {
        m_ignorableNext = false;
        if (!isHandledDestination(w)) {
            m_state.dest = Dest::Skip;
            return;
        }
    }
    if (w == u"ud") { // the Unicode half of \upr
        m_state.dest = Dest::Body;
        return;
    }
    // Inside a skipped group every other word is ignored, formatting included.
    if (m_state.dest == Dest::Skip)
        return;
    if (isSkippedDestination(w)) {
        m_state.dest = Dest::Skip;
        return;
    }
    if (w == u"fonttbl") {
        m_state.dest = Dest::FontTable;
        return;
    }
    if (w == u"colortbl") {
        m_state.dest = Dest::ColorTable;
        return;
    }
    // Inside the font and colour tables, words go only to tableWord and never change body
    // formatting.
    if (m_state.dest != Dest::Body) {
        tableWord(w, t);
        return;
    }
    // paragraphWord sees only the words bodyWord did not take, and words neither knows are
    // ignored.
    if (!bodyWord(w, t))
        paragraphWord(w, t);
}

// Colour components are clamped to 0..255 and held until the ; that ends the entry.
void Reader::tableWord(QStringView w, const RtfToken& t)
{
    if (m_state.dest == Dest::ColorTable) {
        const int v = std::clamp(t.param, 0, 255);
        if (w == u"red")
            m_red = v;
        else if (w == u"green")
            m_green = v;
        else if (w == u"blue")
            m_blue = v;
        return;
    }
    // \fN starts a new entry and stores the previous one first, in case it had no ;.
    if (w == u"f" && t.hasParam) {
        finishFontEntry();
        m_fontEntry = t.param;
        m_fontDraft = {};
    } else if (w == u"fcharset") {
        m_fontDraft.charset = t.param;
    } else if (w.size() > 1 && w.startsWith(u'f')
               && (w == u"fnil" || w == u"fswiss" || w == u"froman" || w == u"fmodern"
                   || w == u"fscript" || w == u"fdecor" || w == u"ftech" || w == u"fbidi")) {
        // For example, \fswiss stores "swiss".
        m_fontDraft.kind = w.mid(1).toString();
    }
}

// Returns false for any word it does not know. Section, page and row ends are read as paragraph
// marks.
bool Reader::bodyWord(QStringView w, const RtfToken& t)
{
    CharState& c = m_state.chr;
    if (w == u"par" || w == u"sect" || w == u"page" || w == u"row") {
        paragraphBreak();
    } else if (const QChar special = specialCharacter(w); !special.isNull()) {
        // Goes through appendText, so hidden text drops special characters too.
        appendText(QStringView(&special, 1));
    } else if (w == u"u") {
        if (t.hasParam) {
            const int code = t.param < 0 ? t.param + 65536 : t.param;
            if (code > 0 && code <= 0xFFFF) {
                const QChar ch = QChar(char16_t(code));
                appendText(QStringView(&ch, 1));
            }
        }
        // The fallback characters are dropped even when the code was rejected.
        m_skipChars = m_state.unicodeSkip;
    } else if (w == u"uc") {
        m_state.unicodeSkip = std::clamp(t.hasParam ? t.param : 1, 0, kMaxUnicodeSkip);
    } else if (w == u"b") {
        c.bold = toggleValue(t);
    } else if (w == u"i") {
        c.italic = toggleValue(t);
    } else if (w == u"ul" || w == u"uld" || w == u"uldb" || w == u"ulw" || w == u"ulth"
               || w == u"uldash" || w == u"ulwave" || w == u"uldashd" || w == u"uldashdd"
               || w == u"ulhwave" || w == u"ulldash" || w == u"ulthd" || w == u"ulthdash") {
        c.underline = toggleValue(t);
    } else if (w == u"ulnone") {
        c.underline = false;
    } else if (w == u"strike" || w == u"striked") {
        c.strike = toggleValue(t);
    } else if (w == u"v") {
        c.hidden = toggleValue(t);
    } else if (w == u"fs") {
        // Sizes are in half points, so \fs24 is 12 pt in charFormat; a zero or negative size
        // leaves the size unchanged.
        if (t.hasParam && t.param > 0)
            c.halfPoints = std::min(t.param, MaxHalfPoints);
    } else if (w == u"f") {
        if (t.hasParam)
            c.font = t.param;
    } else if (w == u"cf") {
        c.foreground = t.param;
    } else if (w == u"cb" || w == u"highlight") {
        c.background = t.param;
    } else if (w == u"super") {
        c.vertical = QTextCharFormat::AlignSuperScript;
    } else if (w == u"sub") {
        c.vertical = QTextCharFormat::AlignSubScript;
    } else if (w == u"nosupersub") {
        c.vertical = QTextCharFormat::AlignNormal;
    } else if (w == u"plain") {
        // Resets every character attribute except the font, which goes back to the \deff font.
        c = CharState{};
        c.font = m_defaultFont;
    } else if (w == u"deff") {
        // Also becomes the current font, for any text that comes before a \f.
        m_defaultFont = t.param;
        c.font = t.param;
    } else if (w == u"ansi") {
        m_docCodePage = 1252;
    } else if (w == u"ansicpg") {
        // \ansicpg0, or a negative page, leaves the document's page unchanged.
        if (t.param > 0)
            m_docCodePage = t.param;
    } else if (w == u"mac") {
        m_docCodePage = 10000;
    } else if (w == u"pc") {
        m_docCodePage = 437;
    } else if (w == u"pca") {
        m_docCodePage = 850;
    } else {
        return false;
    }
    return true;
}

// Marks the paragraph as touched for every word it recognises.
bool Reader::paragraphWord(QStringView w, const RtfToken& t)
{
    ParaState& p = m_state.para;
    if (w == u"pard")
        p = ParaState{};
    else if (w == u"ql")
        p.alignment = Qt::AlignLeft;
    else if (w == u"qc")
        p.alignment = Qt::AlignHCenter;
    else if (w == u"qr")
        p.alignment = Qt::AlignRight;
    else if (w == u"qj")
        p.alignment = Qt::AlignJustify;
    else if (w == u"li")
        p.leftIndent = clampTwips(t.param);
    else if (w == u"ri")
        p.rightIndent = clampTwips(t.param);
    else if (w == u"fi")
        p.firstIndent = clampTwips(t.param);
    else if (w == u"sb")
        p.spaceBefore = std::clamp(t.param, 0, MaxTwips);
    else if (w == u"sa")
        p.spaceAfter = std::clamp(t.param, 0, MaxTwips);
    else if (w == u"tqr")
        p.nextTabType = QTextOption::RightTab;
    else if (w == u"tqc")
        p.nextTabType = QTextOption::CenterTab;
    else if (w == u"tqdec")
        p.nextTabType = QTextOption::DelimiterTab;
    else if (w == u"tx" || w == u"tb") {
        // Stops are kept sorted by position without duplicates: \tx720 then \tx360 gives 360 and
        // 720, and a second stop at the same position is dropped.
        const int twips = std::clamp(t.param, 0, MaxTwips);
        QTextOption::Tab tab(vb::twipsToFractionalPixels(twips), p.nextTabType,
                             p.nextTabType == QTextOption::DelimiterTab ? QChar(u'.') : QChar());
        // The tab type applies to one stop only.
        p.nextTabType = QTextOption::LeftTab;
        const auto at = std::find_if(p.tabs.begin(), p.tabs.end(),
                                     [&](const QTextOption::Tab& x) { return x.position >= tab.position; });
        if (at == p.tabs.end() || at->position != tab.position)
            p.tabs.insert(at, tab);
    } else
        return false;
    m_paraTouched = true;
    return true;
}

// An escaped brace or backslash is text; \~ gives a no-break space and \_ a non-breaking hyphen.
void Reader::onControlSymbol(QChar symbol)
{
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    switch (symbol.unicode()) {
    case u'\\':
    case u'{':
    case u'}':
        onText(QStringView(&symbol, 1));
        break;
    case u'~':
        onText(u"\u00A0");
        break;
    case u'_':
        onText(u"\u2011");
        break;
    case u'*':
        m_ignorableNext = true;
        break;
    // A backslash before a line end is a paragraph mark in the body and is ignored in any other
    // destination.
    case u'\r':
    case u'\n':
        if (m_state.dest == Dest::Body)
            paragraphBreak();
        break;
    default:
        break; // \- optional hyphen, \| \: index entries
    }
}

// Drops as many leading characters as there are fallback skips left.
void Reader::onText(QStringView text)
{
    if (m_skipChars > 0) {
        const qsizetype n = std::min<qsizetype>(m_skipChars, text.size());
        m_skipChars -= int(n);
        text = text.mid(n);
    }
    if (text.isEmpty())
        return;
    switch (m_state.dest) {
    case Dest::Body:
        appendText(text);
        break;
    // A font name runs up to the ; that stores the entry; text outside any entry is dropped.
    case Dest::FontTable:
        for (QChar c : text) {
            if (c == u';')
                finishFontEntry();
            else if (m_fontEntry >= 0)
                m_fontDraft.name += c;
        }
        break;
    // Only ; matters here. In "{\colortbl;\red255\green0\blue0;}", index 0 becomes the automatic
    // colour and index 1 becomes red.
    case Dest::ColorTable:
        for (QChar c : text) {
            if (c == u';')
                finishColorEntry();
        }
        break;
    case Dest::Skip:
        break;
    }
}

// Bytes in a font name are decoded at once, through the draft's charset. Body bytes wait in
// m_bytes for flushBytes, and hidden text and other destinations drop them.
void Reader::onByte(unsigned char byte)
{
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    if (m_state.dest == Dest::FontTable && m_fontEntry >= 0) {
        const int cp = codePageForCharset(m_fontDraft.charset, m_docCodePage);
        m_fontDraft.name += ByteDecoder(cp).decode(QByteArray(1, char(byte)));
    } else if (m_state.dest == Dest::Body && !m_state.chr.hidden) {
        m_bytes += char(byte);
    }
}

void Reader::appendText(QStringView text)
{
    if (m_state.chr.hidden)
        return;
    m_text += text;
}

// A font with no entry, or with no \fcharset, falls back to the document's page.
int Reader::codePage() const
{
    const auto it = m_fonts.find(m_state.chr.font);
    return codePageForCharset(it == m_fonts.end() ? -1 : it->second.charset, m_docCodePage);
}

// Decodes through the font in effect now. This works because control words and group braces flush
// first, so bytes are decoded with the font they were written in.
void Reader::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const int cp = codePage();
    auto it = m_decoders.find(cp);
    if (it == m_decoders.end())
        it = m_decoders.emplace(cp, ByteDecoder(cp)).first;
    m_text += it->second.decode(m_bytes);
    m_bytes.clear();
}

// Held marks go in first, so each one lands before the text that follows it.
void Reader::flushText()
{
    flushBytes();
    if (m_text.isEmpty())
        return;
    // Half a surrogate pair (a damaged \u sequence) would upset the layout.
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        // A valid surrogate pair is kept and stepped over, and a lone half becomes U+FFFD.
        const QChar c = m_text[i];
        if (c.isHighSurrogate() && i + 1 < m_text.size() && m_text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            m_text[i] = QChar::ReplacementCharacter;
    }
    materializeBreaks();
    m_cursor.insertText(m_text, charFormat());
    m_text.clear();
}

// Each new block copies the current block format and takes the char format held at its mark.
void Reader::materializeBreaks()
{
    for (const QTextCharFormat& format : std::as_const(m_pendingBreaks))
        m_cursor.insertBlock(m_cursor.blockFormat(), format);
    m_pendingBreaks.clear();
}

// In a partial read the paragraph takes the current state only once a paragraph word was seen, so
// an insert without paragraph words keeps the target's block format.
void Reader::paragraphBreak()
{
    flushText();
    materializeBreaks();
    if (m_whole || m_paraTouched)
        m_cursor.setBlockFormat(blockFormat());
    // The break is inserted when content follows, so that the final mark of
    // a whole document can be dropped.
    m_pendingBreaks.append(charFormat());
}

// Stores the trimmed draft under its number, replacing any earlier entry with the same number.
void Reader::finishFontEntry()
{
    if (m_fontEntry < 0)
        return;
    m_fontDraft.name = m_fontDraft.name.trimmed();
    m_fonts[m_fontEntry] = m_fontDraft;
    m_fontEntry = -1;
    m_fontDraft = {};
}

void Reader::finishColorEntry()
{
    if (m_red < 0 && m_green < 0 && m_blue < 0)
        m_colors.append(QColor()); // the automatic colour
    else
        m_colors.append(QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0)));
    m_red = m_green = m_blue = -1;
}

// Weight, italic, underline and strike-out are always set, so inserted text does not keep the
// cursor's values for them. Family, size, vertical alignment and colours are set only when given;
// a font with an empty name, colour index 0 or an invalid colour leaves them at the default.
QTextCharFormat Reader::charFormat() const
{
    const CharState& c = m_state.chr;
    QTextCharFormat f;
    if (const auto it = m_fonts.find(c.font); it != m_fonts.end() && !it->second.name.isEmpty()) {
        f.setFontFamilies({it->second.name});
        f.setProperty(FontCharsetProperty, it->second.charset);
        f.setProperty(FontKindProperty, it->second.kind);
    }
    if (c.halfPoints > 0)
        f.setFontPointSize(c.halfPoints / 2.0);
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.italic);
    f.setFontUnderline(c.underline);
    f.setFontStrikeOut(c.strike);
    if (c.vertical != QTextCharFormat::AlignNormal)
        f.setVerticalAlignment(c.vertical);
    if (c.foreground > 0 && c.foreground < m_colors.size() && m_colors[c.foreground].isValid())
        f.setForeground(m_colors[c.foreground]);
    if (c.background > 0 && c.background < m_colors.size() && m_colors[c.background].isValid())
        f.setBackground(m_colors[c.background]);
    return f;
}

// Twips become pixels through vb::twipsToFractionalPixels, and tab positions are set only when
// there are any.
QTextBlockFormat Reader::blockFormat() const
{
    const ParaState& p = m_state.para;
    QTextBlockFormat f;
    f.setAlignment(p.alignment);
    f.setLeftMargin(vb::twipsToFractionalPixels(p.leftIndent));
    f.setRightMargin(vb::twipsToFractionalPixels(p.rightIndent));
    f.setTextIndent(vb::twipsToFractionalPixels(p.firstIndent));
    f.setTopMargin(vb::twipsToFractionalPixels(p.spaceBefore));
    f.setBottomMargin(vb::twipsToFractionalPixels(p.spaceAfter));
    if (!p.tabs.isEmpty())
        f.setTabPositions(p.tabs);
    return f;
}

bool readInto(QTextCursor& cursor, bool whole, QStringView rtf, bool rawBytes, const std::function<bool()>* stop = nullptr)
{
    Reader reader(cursor, whole, stop);
    return reader.read(rtf.trimmed(), rawBytes);
}

// Plain text as QTextDocument::setPlainText takes it, a piece of lines at a time.
bool insertPlainPieces(QTextCursor& cursor, QStringView text, const std::function<bool()>& stop)
{
    // Pieces of about 32K characters let stop be polled between inserts, though never before the
    // first piece.
    constexpr qsizetype Piece = 32 * 1024;
    cursor.beginEditBlock();
    bool stopped = false;
    for (qsizetype at = 0; at < text.size();) {
        if (stop && at > 0 && stop()) {
            stopped = true;
            break;
        }
        qsizetype end = std::min(text.size(), at + Piece);
        // Pieces end after a line end, so "\r\n" stays one break.
        if (end < text.size()) {
            // A piece is cut after the last \n before the size limit; a piece with no \n in it is
            // cut at the limit itself.
            const qsizetype lineEnd = text.left(end).lastIndexOf(u'\n');
            if (lineEnd >= at)
                end = lineEnd + 1;
        }
        cursor.insertText(text.mid(at, end - at).toString());
        at = end;
    }
    cursor.endEditBlock();
    return !stopped;
}

} // namespace

// "{\rtf1" and "{ {}" pass, but "{abc" fails: after the first {, any further braces and spaces
// must be followed by a backslash or a }.
bool isRtf(QStringView text)
{
    QStringView t = text.trimmed();
    if (!t.startsWith(u'{'))
        return false;
    while (!t.isEmpty() && (t.front() == u'{' || t.front().isSpace()))
        t = t.mid(1);
    return t.startsWith(u'\\') || t.startsWith(u'}');
}

// Text that is not RTF goes in as plain text with an empty char format.
void setDocumentRtf(QTextDocument& doc, QStringView rtf)
{
    doc.clear();
    QTextCursor cursor(&doc);
    if (isRtf(rtf))
        readInto(cursor, true, rtf, false);
    else
        insertPlainText(cursor, rtf, QTextCharFormat());
}

// Returns false only when stop ended the read; plain text goes in piece by piece, so it can be
// stopped too.
bool setDocumentRtf(QTextDocument& doc, QStringView rtf, const std::function<bool()>& stop)
{
    doc.clear();
    QTextCursor cursor(&doc);
    if (isRtf(rtf))
        return readInto(cursor, true, rtf, false, stop ? &stop : nullptr);
    return insertPlainPieces(cursor, rtf, stop);
}

// Each byte becomes one character through Latin-1 for a raw-bytes read. Input that is not RTF is
// decoded as UTF-8 instead.
void setDocumentRtf(QTextDocument& doc, const QByteArray& rtf)
{
    const QString text = QString::fromLatin1(rtf);
    doc.clear();
    QTextCursor cursor(&doc);
    if (isRtf(text))
        readInto(cursor, true, text, true);
    else
        insertPlainText(cursor, QString::fromUtf8(rtf), QTextCharFormat());
}

// Reads at the cursor without dropping the final mark; plainFormat is used only when the text is
// not RTF.
void insertRtf(QTextCursor& cursor, QStringView rtf, const QTextCharFormat& plainFormat)
{
    if (isRtf(rtf))
        readInto(cursor, false, rtf, false);
    else
        insertPlainText(cursor, rtf, plainFormat);
}

// m_state stays null unless the opening has no surrounding whitespace, passes isRtf, does not end
// in a backslash, and leaves the scratch document empty when read.
RtfOpening::RtfOpening(const QString& opening) : m_text(opening)
{
    // Read the way insertRtf reads: from the first brace, as rich text.
    const QStringView trimmed = QStringView(opening).trimmed();
    // A backslash at the end would begin a word with the rest's first.
    if (trimmed.size() != opening.size() || !isRtf(trimmed) || trimmed.endsWith(u'\\'))
        return;
    QTextDocument scratch;
    QTextCursor cursor(&scratch);
    Reader reader(cursor, false);
    m_state = reader.readOpening(trimmed);
}

// Resumes only from a saved state, and only when the rest has no surrounding whitespace and starts
// with a backslash or a brace, so that its first token cannot join the opening's last. Otherwise
// the two texts are joined and read from the start.
void insertRtf(QTextCursor& cursor, const RtfOpening& opening, QStringView rest, const QTextCharFormat& plainFormat)
{
    // The rest must begin a token of its own and end where a whole read ends.
    const QStringView trimmedRest = rest.trimmed();
    const bool resumable = opening.m_state && !rest.isEmpty() && trimmedRest.size() == rest.size()
        && (rest.front() == u'\\' || rest.front() == u'{' || rest.front() == u'}');
    if (!resumable) {
        insertRtf(cursor, QString(opening.text() + rest.toString()), plainFormat);
        return;
    }
    // The resumed reader is never whole and never polls a stop.
    Reader reader(cursor, *opening.m_state);
    reader.read(rest, false);
}

} // namespace richtext
