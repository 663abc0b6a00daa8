#include "common/access/ExportReader.h"

#include "common/access/AccessDefaults.h"
#include "common/access/AccessErrors.h"
#include "common/access/AccessTexts.h"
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

QString decodeExportText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // UTF-16LE without a mark: every second byte of the first line is zero.
    qsizetype firstLineEnd = 0;
    bool wide = bytes.size() >= 2;
    for (; firstLineEnd + 1 < bytes.size(); firstLineEnd += 2) {
        if (bytes[firstLineEnd + 1] != '\0') {
            wide = false;
            break;
        }
        if (bytes[firstLineEnd] == '\n')
            break;
    }
    if (wide)
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes);
    if (vb::IsUtf8(bytes))
        return QString::fromUtf8(bytes);
    return vb::FromAnsi(bytes);
}

namespace {

class Parser {
public:
    Parser(const QString& text, const QString& path) : m_text(text), m_path(path)
    {
        // Lines as trimmed views into the text: no copy per line.
        const QStringView all(m_text);
        m_lines.reserve(all.size() / 32 + 1);
        qsizetype from = 0;
        while (from <= all.size()) {
            qsizetype to = all.indexOf(QLatin1Char('\n'), from);
            if (to < 0)
                to = all.size();
            m_lines.append(all.mid(from, to - from).trimmed());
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
        while (m_index < m_lines.size() && m_lines[m_index].isEmpty())
            ++m_index;
        return m_index < m_lines.size();
    }

    // "Begin" or "Begin <Kind>" (not "Name = Begin"); t is trimmed.
    static bool isBegin(QStringView t)
    {
        if (!t.startsWith(QLatin1String("Begin")))
            return false;
        return t.size() == 5 || ((t[5] == QLatin1Char(' ') || t[5] == QLatin1Char('\t')) && !t.contains(QLatin1Char('=')));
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
        while (i < t.size() && isNameChar(t[i], i == 0))
            ++i;
        if (i == 0)
            return false;
        qsizetype eq = i;
        while (eq < t.size() && t[eq].isSpace())
            ++eq;
        if (eq >= t.size() || t[eq] != QLatin1Char('='))
            return false;
        const int nameId = intern(t.left(i));
        id = m_keyOfName[nameId];
        p.name = m_names[nameId];
        p.key = m_keys[id];
        p.line = int(m_index + 1);
        const QStringView value = t.mid(eq + 1).trimmed();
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
            // Following lines that hold only a quoted string continue it.
            while (m_index < m_lines.size() && current().startsWith(QLatin1Char('"'))) {
                joined += readQuoted(current(), int(m_index + 1));
                ++m_index;
            }
            v.value = joined;
            return v;
        }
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
    QString readQuoted(QStringView text, int line) const
    {
        QString out;
        QByteArray bytes; // pending octal escapes
        qsizetype i = 1;
        qsizetype run = 1; // start of the characters not yet copied
        for (; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c == '\\') {
                if (const int byte = octalByte(text, i); byte >= 0) {
                    out += text.sliced(run, i - run);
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
                out += text.sliced(run, i - run);
                run = ++i; // the escaped character starts the next run
                continue;
            }
            if (c == '"')
                break;
        }
        if (i >= text.size())
            fail(line, accessText("the closing quote of the string"));
        if (!text.sliced(i + 1).trimmed().isEmpty())
            fail(line, accessText("the end of the line after the string"));
        if (run == 1)
            return text.sliced(1, i - 1).toString();
        out += text.sliced(run, i - run);
        return out;
    }

    // Hex lines up to "End"; the "Begin" line is behind.
    QByteArray readBinary(int beginLine)
    {
        QByteArray data;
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
            for (qsizetype i = 2; i < t.size(); ++i) {
                const char16_t c = t[i].unicode();
                if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
                    fail(m_index + 1, accessText("hexadecimal digits"));
            }
            data += QByteArray::fromHex(t.mid(2).toLatin1());
            ++m_index;
        }
    }

    const QString m_text;
    QString m_path;
    QList<QStringView> m_lines;
    qsizetype m_index = 0;
    std::unordered_map<std::u16string_view, int> m_ids; // views into m_names
    QList<QString> m_names;
    QList<int> m_keyOfName;         // per name: the number of its key
    QHash<QString, int> m_keyIds;   // key -> its number
    QList<QString> m_keys;
};

} // namespace

ExportFile parseExport(const QByteArray& bytes, const QString& path)
{
    if (bytes.size() > kMaxExportSize)
        raise(errBrokenExport, accessText("%1: the file is larger than an export can be").arg(path),
              QStringLiteral("Access"));
    return Parser(decodeExportText(bytes), path).parse();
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
        raise(errBrokenExport, accessText("%1: the file is larger than an export can be").arg(path),
              QStringLiteral("Access"));
    return parseExport(file.readAll(), path);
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
