#include "common/access/ExportReader.h"

#include "common/access/AccessDefaults.h"
#include "common/access/AccessErrors.h"
#include "common/access/AccessTexts.h"
#include "common/access/ReportSource.h"
#include "common/vb/Ansi.h"

#include "common/vb/RegularFile.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace msaccess {

const ExportProperty* ExportBlock::property(const QString& name) const
{
    for (const ExportProperty& p : properties)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

namespace {

// The work of reading one export, counted in bytes and characters looked
// at: every kExportWorkBetweenPolls of it the program's poll is called, so
// that a large export lets other callers in and can be stopped (the poll
// throws) in every step, the reading, the decoding and the parsing.
class ExportWork {
public:
    // firstPoll: the work done before the first call; 0 for a call at once.
    explicit ExportWork(qint64 firstPoll = kExportWorkBetweenPolls) : m_nextPoll(firstPoll) {}
    void charge(qint64 amount)
    {
        m_done += amount;
        if (m_done < m_nextPoll)
            return;
        m_nextPoll = m_done + kExportWorkBetweenPolls;
        pollFolderReading();
    }

private:
    qint64 m_done = 0;
    qint64 m_nextPoll;
};

// The bytes of one piece of work: a view, no copy.
QByteArray pieceOf(QByteArrayView bytes, qsizetype from, qsizetype size)
{
    return QByteArray::fromRawData(bytes.data() + from, std::min(size, bytes.size() - from));
}

// Whether the bytes are UTF-8, looked at in pieces that end where a
// character begins (valid UTF-8 has at most three following bytes).
bool isUtf8InPieces(QByteArrayView bytes, ExportWork& work)
{
    for (qsizetype from = 0; from < bytes.size();) {
        qsizetype to = std::min(bytes.size(), from + kExportWorkBetweenPolls);
        for (int back = 0; back < 3 && to < bytes.size() && to > from + 1 && (uchar(bytes[to]) & 0xC0) == 0x80; ++back)
            --to;
        work.charge(to - from);
        if (!vb::IsUtf8(pieceOf(bytes, from, to - from)))
            return false;
        from = to;
    }
    return true;
}

// The bytes through one decoder in pieces; its state carries a character
// cut between two pieces, and a byte-order mark is skipped only at the
// start, as a decoding of the whole does.
QString decodedInPieces(QByteArrayView bytes, QStringDecoder& decoder, ExportWork& work)
{
    // Into the text's own buffer: no copy of each piece.
    QString text(decoder.requiredSpace(bytes.size()), Qt::Uninitialized);
    QChar* const start = text.data();
    QChar* end = start;
    for (qsizetype from = 0; from < bytes.size(); from += kExportWorkBetweenPolls) {
        const qsizetype size = std::min(kExportWorkBetweenPolls, bytes.size() - from);
        work.charge(size);
        end = decoder.appendToBuffer(end, bytes.sliced(from, size));
    }
    text.truncate(end - start);
    return text;
}

QString ansiInPieces(QByteArrayView bytes, ExportWork& work)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype from = 0; from < bytes.size(); from += kExportWorkBetweenPolls) {
        work.charge(std::min(kExportWorkBetweenPolls, bytes.size() - from));
        text += vb::FromAnsi(pieceOf(bytes, from, kExportWorkBetweenPolls));
    }
    return text;
}

QString decodeExportText(QByteArrayView bytes, ExportWork& work)
{
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return decodedInPieces(bytes.sliced(2), decoder, work);
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        return decodedInPieces(bytes.sliced(3), decoder, work);
    }
    // UTF-16LE without a mark: every second byte of the first line is zero.
    qsizetype firstLineEnd = 0;
    bool wide = bytes.size() >= 2;
    for (; firstLineEnd + 1 < bytes.size(); firstLineEnd += 2) {
        if (firstLineEnd % kExportWorkBetweenPolls == 0)
            work.charge(std::min(kExportWorkBetweenPolls, bytes.size() - firstLineEnd));
        if (bytes[firstLineEnd + 1] != '\0') {
            wide = false;
            break;
        }
        if (bytes[firstLineEnd] == '\n')
            break;
    }
    if (wide) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return decodedInPieces(bytes, decoder, work);
    }
    if (isUtf8InPieces(bytes, work)) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        return decodedInPieces(bytes, decoder, work);
    }
    return ansiInPieces(bytes, work);
}

} // namespace

QString decodeExportText(const QByteArray& bytes)
{
    ExportWork work;
    return decodeExportText(QByteArrayView(bytes), work);
}

namespace {

class Parser {
public:
    Parser(const QString& text, const QString& path, ExportWork& work) : m_text(text), m_path(path), m_work(work)
    {
        // Lines as trimmed views into the text: no copy per line. A line is
        // looked for in pieces, so a long one is work like many short ones.
        const QStringView all(m_text);
        qsizetype breaks = 0;
        for (qsizetype from = 0; from < all.size(); from += kExportWorkBetweenPolls) {
            const QStringView piece = all.sliced(from, std::min(kExportWorkBetweenPolls, all.size() - from));
            m_work.charge(piece.size());
            breaks += std::count(piece.utf16(), piece.utf16() + piece.size(), u'\n'); // a plain loop the compiler widens
        }
        m_lines.reserve(breaks + 1);
        qsizetype from = 0;
        while (from <= all.size()) {
            qsizetype to = from;
            for (;;) {
                const qsizetype piece = std::min(kExportWorkBetweenPolls, all.size() - to);
                const qsizetype at = all.sliced(to, piece).indexOf(QLatin1Char('\n'));
                m_work.charge(at < 0 ? piece : at + 1);
                if (at >= 0) {
                    to += at;
                    break;
                }
                to += piece;
                if (to == all.size())
                    break;
            }
            m_lines.append(trimmed(all, from, to));
            from = to + 1;
        }
    }

    ExportFile parse()
    {
        ExportFile file;
        file.path = m_path;
        // Header lines up to "Begin Report".
        for (;;) {
            if (!skipBlank())
                fail(m_lines.size(), accessText("\"Begin Report\""));
            const QStringView line = current();
            if (isBegin(line)) {
                if (beginKind(line).compare(QLatin1String("Report"), Qt::CaseInsensitive) != 0)
                    fail(m_index + 1, accessText("\"Begin Report\""));
                file.report = readBlock(0);
                return file;
            }
            ExportProperty p;
            int id = 0;
            if (!readProperty(p, id))
                fail(m_index + 1, accessText("\"Begin Report\" or a header line \"Name =value\""));
            file.header.append(p);
        }
    }

private:
    // line counts from 1.
    // The characters from..to without the blanks at either end, as
    // QStringView::trimmed gives them; a long run of blanks is work too.
    QStringView trimmed(QStringView all, qsizetype from, qsizetype to)
    {
        qsizetype start = from;
        while (start < to && all[start].isSpace())
            if (++start % kExportWorkBetweenPolls == 0)
                m_work.charge(kExportWorkBetweenPolls);
        qsizetype end = to;
        while (end > start && all[end - 1].isSpace())
            if (--end % kExportWorkBetweenPolls == 0)
                m_work.charge(kExportWorkBetweenPolls);
        return all.sliced(start, end - start);
    }

    // A long copy is work too: made in pieces.
    void appendInPieces(QString& out, QStringView text)
    {
        for (qsizetype from = 0; from < text.size(); from += kExportWorkBetweenPolls) {
            const QStringView piece = text.sliced(from, std::min(kExportWorkBetweenPolls, text.size() - from));
            m_work.charge(piece.size());
            out += piece;
        }
    }

    [[noreturn]] void fail(qsizetype line, const QString& expected) const
    {
        raise(errBrokenExport,
              accessText("%1, line %2: expected %3").arg(m_path).arg(std::max<qsizetype>(line, 1)).arg(expected),
              QStringLiteral("Access"));
    }

    QStringView current() const { return m_lines[m_index]; }

    // Moves to the next non-blank line; false at the end of the text.
    bool skipBlank()
    {
        while (m_index < m_lines.size() && m_lines[m_index].isEmpty()) {
            ++m_index;
            m_work.charge(1);
        }
        return m_index < m_lines.size();
    }

    // "Begin" or "Begin <Kind>" (not "Name = Begin"); t is trimmed.
    static bool isBegin(QStringView t)
    {
        if (!t.startsWith(QLatin1String("Begin")))
            return false;
        // A line longer than a piece of work is no block's start: a kind is a
        // short name.
        if (t.size() == 5)
            return true;
        return t.size() <= kExportWorkBetweenPolls && (t[5] == QLatin1Char(' ') || t[5] == QLatin1Char('\t'))
            && !t.contains(QLatin1Char('='));
    }
    static QStringView beginKind(QStringView t) { return t.mid(5).trimmed(); }
    static bool isEnd(QStringView t) { return t == QLatin1String("End"); }

    static std::u16string_view view(QStringView text) { return {text.utf16(), std::size_t(text.size())}; }

    // One shared string per distinct name or kind of the export, and one
    // per distinct key.
    int intern(QStringView name)
    {
        const auto it = m_ids.find(view(name));
        if (it != m_ids.end())
            return it->second;
        const int id = int(m_names.size());
        m_names.append(name.toString());
        // Names that differ only in case share their key and its number.
        const QString key = nameKey(m_names.back());
        const auto k = m_keyIds.constFind(key);
        if (k != m_keyIds.constEnd()) {
            m_keyOfName.append(*k);
        } else {
            m_keyOfName.append(int(m_keys.size()));
            m_keyIds.insert(key, int(m_keys.size()));
            m_keys.append(key);
        }
        m_ids.emplace(view(m_names.back()), id);
        return id;
    }

    // Reads the block whose "Begin" line is current; leaves after its "End".
    ExportBlock readBlock(int depth)
    {
        if (depth >= kMaxExportDepth)
            fail(m_index + 1, accessText("blocks nested at most %1 deep").arg(kMaxExportDepth));
        ExportBlock block;
        BlockNames names;
        block.kind = m_names[intern(beginKind(current()))];
        block.line = int(m_index + 1);
        const qsizetype beginLine = m_index;
        ++m_index;
        for (;;) {
            if (!skipBlank())
                fail(beginLine + 1, accessText("\"End\" of the block begun here before the end of the file"));
            const QStringView line = current();
            if (isEnd(line)) {
                ++m_index;
                return block;
            }
            if (isBegin(line)) {
                block.blocks.push_back(readBlock(depth + 1));
                continue;
            }
            ExportProperty p;
            int id = 0;
            if (!readProperty(p, id))
                fail(m_index + 1, accessText("\"Name =value\", \"Begin\" or \"End\""));
            names.add(block.properties, id, std::move(p));
        }
    }

    // The names of one block's properties by the numbers of their keys: a short
    // list searched in turn, an index once the block holds many names.
    class BlockNames {
    public:
        void add(QList<ExportProperty>& list, int id, ExportProperty p)
        {
            const qsizetype at = find(id);
            if (at >= 0) {
                list[at].value = std::move(p.value);
                list[at].line = p.line;
                return;
            }
            const qsizetype position = list.size();
            list.append(std::move(p));
            if (!m_index.isEmpty() || m_ids.size() == kListed) {
                if (m_index.isEmpty())
                    for (qsizetype i = 0; i < m_ids.size(); ++i)
                        m_index.insert(m_ids[i], i);
                m_index.insert(id, position);
            } else {
                m_ids.push_back(id);
            }
        }

    private:
        static constexpr qsizetype kListed = 64;
        qsizetype find(int id) const
        {
            if (!m_index.isEmpty())
                return m_index.value(id, -1);
            for (qsizetype i = 0; i < m_ids.size(); ++i)
                if (m_ids[i] == id)
                    return i;
            return -1;
        }
        QVarLengthArray<int, kListed> m_ids;
        QHash<int, qsizetype> m_index;
    };

    static bool isNameChar(QChar c, bool first)
    {
        const char16_t u = c.unicode();
        return u == '_' || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (!first && u >= '0' && u <= '9');
    }

    // Reads "Name =value" at the current line (and its continuation or
    // binary lines) and the number of its key; false when the line is no
    // property line at all.
    bool readProperty(ExportProperty& p, int& id)
    {
        const QStringView t = current();
        qsizetype i = 0;
        // A name is short: one as long as a piece of work is none.
        while (i < t.size() && i < kExportWorkBetweenPolls && isNameChar(t[i], i == 0))
            ++i;
        if (i == 0 || i == kExportWorkBetweenPolls)
            return false;
        qsizetype eq = i;
        while (eq < t.size() && t[eq].isSpace())
            if (++eq % kExportWorkBetweenPolls == 0)
                m_work.charge(kExportWorkBetweenPolls);
        if (eq >= t.size() || t[eq] != QLatin1Char('='))
            return false;
        const int nameId = intern(t.left(i));
        id = m_keyOfName[nameId];
        p.name = m_names[nameId];
        p.key = m_keys[id];
        p.line = int(m_index + 1);
        const QStringView value = trimmed(t, eq + 1, t.size());
        ++m_index;
        p.value = readValue(value, p.line);
        return true;
    }

    ExportValue readValue(QStringView text, int line)
    {
        ExportValue v;
        if (text == QLatin1String("Begin")) {
            v.kind = ExportValue::Kind::Binary;
            v.value = readBinary(line);
            return v;
        }
        if (text == QLatin1String("NotDefault")) {
            v.kind = ExportValue::Kind::NotDefault;
            return v;
        }
        if (text.startsWith(QLatin1Char('"'))) {
            v.kind = ExportValue::Kind::Text;
            QString joined = readQuoted(text, line);
            // Following lines that hold only a quoted string continue it;
            // room for them all is made once, not as they come.
            qsizetype room = joined.size();
            for (qsizetype k = m_index; k < m_lines.size() && m_lines[k].startsWith(QLatin1Char('"')); ++k) {
                m_work.charge(1);
                room += m_lines[k].size();
            }
            joined.reserve(room);
            while (m_index < m_lines.size() && current().startsWith(QLatin1Char('"'))) {
                m_work.charge(1);
                appendInPieces(joined, readQuoted(current(), int(m_index + 1)));
                ++m_index;
            }
            v.value = joined;
            return v;
        }
        // A number is short: a value as long as a piece of work is none.
        if (text.size() < kExportWorkBetweenPolls)
            if (auto number = readNumber(text))
                return *number;
        fail(line, accessText("a number, a quoted string, NotDefault or Begin after \"=\""));
    }

    static bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

    static std::optional<ExportValue> readNumber(QStringView text)
    {
        qsizetype i = 0;
        if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
            ++i;
        const qsizetype digitsStart = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        if (i == digitsStart)
            return std::nullopt;
        bool isDouble = false;
        if (i < text.size() && text[i] == QLatin1Char('.')) {
            isDouble = true;
            ++i;
            while (i < text.size() && isDigit(text[i]))
                ++i;
        }
        if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
            isDouble = true;
            ++i;
            if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
                ++i;
            const qsizetype expStart = i;
            while (i < text.size() && isDigit(text[i]))
                ++i;
            if (i == expStart)
                return std::nullopt;
        }
        if (i != text.size())
            return std::nullopt;
        ExportValue v;
        bool ok = false;
        if (!isDouble && i - digitsStart <= 18) {
            // Validated digits: read them directly.
            qint64 n = 0;
            for (qsizetype k = digitsStart; k < i; ++k)
                n = n * 10 + (text[k].unicode() - '0');
            if (text[0] == QLatin1Char('-'))
                n = -n;
            v.kind = ExportValue::Kind::Integer;
            v.value = (n >= INT32_MIN && n <= INT32_MAX) ? QVariant::fromValue(qint32(n)) : QVariant::fromValue(n);
            return v;
        }
        if (!isDouble) {
            const qint64 n = text.toLongLong(&ok);
            if (ok) {
                v.kind = ExportValue::Kind::Integer;
                v.value = (n >= INT32_MIN && n <= INT32_MAX) ? QVariant::fromValue(qint32(n)) : QVariant::fromValue(n);
                return v;
            }
        }
        const double d = text.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        v.kind = ExportValue::Kind::Double;
        v.value = d;
        return v;
    }

    static bool isOctal(QChar c) { return c.unicode() >= '0' && c.unicode() <= '7'; }

    // "\ooo" at i: the byte of three octal digits, or -1.
    static int octalByte(QStringView text, qsizetype i)
    {
        if (i + 3 >= text.size() || !isOctal(text[i + 1]) || !isOctal(text[i + 2]) || !isOctal(text[i + 3]))
            return -1;
        const int value = (text[i + 1].unicode() - '0') * 64 + (text[i + 2].unicode() - '0') * 8
                        + (text[i + 3].unicode() - '0');
        return value <= 0xFF ? value : -1;
    }

    // Bytes of consecutive octal escapes: UTF-8 when they are, else Windows-1252.
    static QString escapedBytes(const QByteArray& bytes)
    {
        return vb::IsUtf8(bytes) ? QString::fromUtf8(bytes) : vb::FromAnsi(bytes);
    }

    // One quoted string that fills the rest of the line. The export escapes
    // \" and \\, and control characters as a backslash and three octal
    // digits (a line break is \015\012); any other backslash is itself.
    QString readQuoted(QStringView text, int line)
    {
        QString out;
        QByteArray bytes; // pending octal escapes
        qsizetype i = 1;
        qsizetype run = 1; // start of the characters not yet copied
        qsizetype charged = 0; // the characters counted as work so far
        for (; i < text.size(); ++i) {
            if (i - charged >= kExportWorkBetweenPolls) {
                m_work.charge(i - charged);
                charged = i;
            }
            const char16_t c = text[i].unicode();
            if (c == '\\') {
                if (const int byte = octalByte(text, i); byte >= 0) {
                    appendInPieces(out, text.sliced(run, i - run));
                    bytes += char(byte);
                    i += 3;
                    run = i + 1;
                    continue;
                }
            }
            if (!bytes.isEmpty() && run == i) {
                out += escapedBytes(bytes);
                bytes.clear();
            }
            if (c == '\\' && i + 1 < text.size() && (text[i + 1] == QLatin1Char('"') || text[i + 1] == QLatin1Char('\\'))) {
                appendInPieces(out, text.sliced(run, i - run));
                run = ++i; // the escaped character starts the next run
                continue;
            }
            if (c == '"')
                break;
        }
        m_work.charge(std::min(i, text.size()) - charged);
        if (i >= text.size())
            fail(line, accessText("the closing quote of the string"));
        if (!text.sliced(i + 1).trimmed().isEmpty())
            fail(line, accessText("the end of the line after the string"));
        if (run == 1) {
            out.reserve(i - 1);
            appendInPieces(out, text.sliced(1, i - 1));
            return out;
        }
        appendInPieces(out, text.sliced(run, i - run));
        return out;
    }

    // Hex lines up to "End"; the "Begin" line is behind.
    QByteArray readBinary(int beginLine)
    {
        // Room for the bytes of all its lines is made once (half their digits).
        qsizetype room = 0;
        for (qsizetype k = m_index; k < m_lines.size() && m_lines[k] != QLatin1String("End"); ++k) {
            m_work.charge(1);
            room += m_lines[k].size() / 2;
        }
        QByteArray data;
        data.reserve(room);
        for (;;) {
            if (!skipBlank())
                fail(beginLine, accessText("\"End\" of the binary data begun here before the end of the file"));
            QStringView t = current();
            if (t == QLatin1String("End")) {
                ++m_index;
                return data;
            }
            if (t.endsWith(QLatin1Char(',')))
                t = t.chopped(1).trimmed();
            if (!t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || (t.size() % 2) != 0)
                fail(m_index + 1, accessText("a hex line \"0x...\" with an even number of digits, or \"End\""));
            // In pieces of an even number of digits: a long line is work
            // like many short ones.
            for (qsizetype from = 2; from < t.size(); from += kExportWorkBetweenPolls) {
                const QStringView digits = t.sliced(from, std::min(kExportWorkBetweenPolls, t.size() - from));
                m_work.charge(digits.size());
                for (const QChar ch : digits) {
                    const char16_t c = ch.unicode();
                    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
                        fail(m_index + 1, accessText("hexadecimal digits"));
                }
                data += QByteArray::fromHex(digits.toLatin1());
            }
            m_work.charge(1);
            ++m_index;
        }
    }

    const QString m_text;
    QString m_path;
    ExportWork& m_work;
    QList<QStringView> m_lines;
    qsizetype m_index = 0;
    std::unordered_map<std::u16string_view, int> m_ids; // views into m_names
    QList<QString> m_names;
    QList<int> m_keyOfName;         // per name: the number of its key
    QHash<QString, int> m_keyIds;   // key -> its number
    QList<QString> m_keys;
};

} // namespace

namespace {

[[noreturn]] void raiseTooLarge(const QString& path)
{
    raise(errBrokenExport, accessText("%1: the file is larger than an export can be").arg(path),
          QStringLiteral("Access"));
}

ExportFile parseExport(const QByteArray& bytes, const QString& path, ExportWork& work)
{
    if (bytes.size() > kMaxExportSize)
        raiseTooLarge(path);
    return Parser(decodeExportText(QByteArrayView(bytes), work), path, work).parse();
}

} // namespace

ExportFile parseExport(const QByteArray& bytes, const QString& path)
{
    ExportWork work;
    return parseExport(bytes, path, work);
}

ExportFile readExport(const QString& path)
{
    QFile file;
    const vb::FileOpening opening = vb::OpenRegularFileForReading(path, file);
    if (opening.result == vb::FileOpening::Result::Missing)
        raise(errFileNotFound, accessText("Could not find file '%1'.").arg(path), QStringLiteral("Access"));
    if (!opening.opened())
        raise(errUnrecognizedFormat, vb::FileOpeningText(path, opening), QStringLiteral("Access"));
    if (file.size() > kMaxExportSize)
        raiseTooLarge(path);
    // Read in pieces, the poll heard from the first on: what the file holds,
    // up to the bound.
    ExportWork work(0);
    work.charge(0);
    QByteArray bytes;
    bytes.reserve(file.size() + kExportWorkBetweenPolls);
    for (;;) {
        const qsizetype at = bytes.size();
        bytes.resize(at + kExportWorkBetweenPolls);
        const qint64 got = file.read(bytes.data() + at, kExportWorkBetweenPolls);
        bytes.resize(at + std::max<qint64>(got, 0));
        if (got <= 0)
            break;
        work.charge(got);
        if (bytes.size() > kMaxExportSize)
            raiseTooLarge(path);
    }
    return parseExport(bytes, path, work);
}

bool looksLikeExport(const QByteArray& bytes)
{
    // Header lines ("Version =20", "Checksum =...") may come first; the first
    // block must be the report's (a form or module export is none).
    const QString text = decodeExportText(bytes.left(4096));
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString t = raw.trimmed();
        if (t.isEmpty())
            continue;
        if (t.startsWith(QLatin1String("Begin")))
            return t == QLatin1String("Begin Report");
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (eq <= 0 || t.left(eq).trimmed().contains(QLatin1Char(' ')))
            return false;
    }
    return false;
}

bool looksLikeOtherObject(const QByteArray& bytes)
{
    const QString text = decodeExportText(bytes.left(4096));
    static const char* const kCodeStarts[] = {"Attribute VB_", "VERSION 1.0 CLASS", "Option ", "dbMemo \"SQL\""};
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString t = raw.trimmed();
        if (t.isEmpty())
            continue;
        if (t.startsWith(QLatin1String("Begin")))
            return t != QLatin1String("Begin Report");
        for (const char* start : kCodeStarts)
            if (t.startsWith(QLatin1String(start)))
                return true;
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (eq <= 0 || t.left(eq).trimmed().contains(QLatin1Char(' ')))
            return false;
    }
    return false;
}

} // namespace msaccess
