#include "common/access/PrintSettings.h"

#include "common/access/AccessDefaults.h"
#include "common/access/AccessTexts.h"
#include "common/access/ExportReader.h"
#include "common/vb/SystemError.h"

#include "common/vb/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QtEndian>

#include <cerrno>
#include <cmath>
#include <iterator>

namespace msaccess {
namespace {

// Paper names as the tools write them, by the printer's paper codes 1 to
// 41, compared without case, blanks and punctuation.
struct PaperName {
    const char* name;
    qint16 code;
};
constexpr PaperName kPaperNames[] = {
    {"letter", 1},         {"lettersmall", 2},    {"tabloid", 3},        {"ledger", 4},       {"legal", 5},
    {"statement", 6},      {"executive", 7},      {"a3", 8},             {"a4", 9},           {"a4small", 10},
    {"a5", 11},            {"b4", 12},            {"b5", 13},            {"folio", 14},       {"quarto", 15},
    {"10x14", 16},         {"11x17", 17},         {"note", 18},          {"envelope9", 19},   {"env9", 19},
    {"envelope10", 20},    {"env10", 20},         {"envelope11", 21},    {"env11", 21},       {"envelope12", 22},
    {"env12", 22},         {"envelope14", 23},    {"env14", 23},         {"csheet", 24},      {"dsheet", 25},
    {"esheet", 26},        {"envelopedl", 27},    {"envdl", 27},         {"envelopec5", 28},  {"envc5", 28},
    {"envelopec3", 29},    {"envc3", 29},         {"envelopec4", 30},    {"envc4", 30},       {"envelopec6", 31},
    {"envc6", 31},         {"envelopec65", 32},   {"envc65", 32},        {"envelopeb4", 33},  {"envb4", 33},
    {"envelopeb5", 34},    {"envb5", 34},         {"envelopeb6", 35},    {"envb6", 35},       {"envelopeitaly", 36},
    {"envitaly", 36},      {"envelopemonarch", 37}, {"envmonarch", 37},  {"envelopepersonal", 38},
    {"envpersonal", 38},   {"fanfoldus", 39},     {"fanfoldstdgerman", 40}, {"fanfoldlglgerman", 41},
    {"user", 256},         {"custom", 256},       {"userdefined", 256},
};

constexpr qint16 kUserPaper = 256;
constexpr int kTwipsPerInch = 1440;
// Lengths beyond this are no page setup (a page of 100 inches).
constexpr double kMaxInches = 100.0;

// A text of the file as the log can show it: control characters as "?".
QString printable(QString text)
{
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = QLatin1Char('?');
    return text;
}

QString squeezed(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c.isLetterOrNumber())
            out += c.toLower();
    return out;
}

// Reads the fields of one object; a field that cannot be read is named in
// problems and left unset.
class FieldReader {
public:
    FieldReader(const QJsonObject& object, QStringList& problems) : m_object(object), m_problems(problems) {}

    // The value of a field, or nothing when the file leaves it out.
    std::optional<QJsonValue> value(const char* name) const
    {
        const QJsonValue v = m_object.value(QLatin1String(name));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        return v;
    }

    void refuse(const char* name, const QJsonValue& v) const
    {
        const QString shown = v.isString() ? QLatin1Char('"') + v.toString().left(80) + QLatin1Char('"')
                            : v.isDouble() ? QString::number(v.toDouble())
                            : v.isBool()   ? QString::fromLatin1(v.toBool() ? "true" : "false")
                            : v.isArray()  ? QStringLiteral("[...]")
                                           : QStringLiteral("{...}");
        m_problems << accessText("\"%1\" has the value %2, which is no setting of it").arg(QLatin1String(name), shown);
    }

    // A number (or a text that reads as one) within [low, high].
    std::optional<double> number(const char* name, double low, double high) const
    {
        const std::optional<QJsonValue> v = value(name);
        if (!v)
            return std::nullopt;
        bool ok = v->isDouble();
        double d = v->toDouble();
        if (v->isString())
            d = v->toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d) && d >= low && d <= high)
            return d;
        refuse(name, *v);
        return std::nullopt;
    }

    std::optional<qint32> inches(const char* name) const
    {
        const std::optional<double> d = number(name, 0, kMaxInches);
        return d ? std::optional<qint32>(qint32(std::lround(*d * kTwipsPerInch))) : std::nullopt;
    }

    std::optional<qint32> flag(const char* name) const
    {
        const std::optional<QJsonValue> v = value(name);
        if (!v)
            return std::nullopt;
        if (v->isBool())
            return v->toBool() ? 1 : 0;
        if (v->isDouble() && (v->toDouble() == 0 || v->toDouble() == 1 || v->toDouble() == -1))
            return v->toDouble() != 0 ? 1 : 0;
        const QString s = squeezed(v->toString());
        if (s == QLatin1String("true") || s == QLatin1String("yes"))
            return 1;
        if (s == QLatin1String("false") || s == QLatin1String("no"))
            return 0;
        refuse(name, *v);
        return std::nullopt;
    }

    // A named choice, or its number when it is one of the codes.
    template <size_t N>
    std::optional<qint32> choice(const char* name, const std::array<std::pair<const char*, qint32>, N>& names) const
    {
        const std::optional<QJsonValue> v = value(name);
        if (!v)
            return std::nullopt;
        if (v->isDouble()) {
            for (const auto& [n, code] : names)
                if (v->toDouble() == code)
                    return code;
        } else if (v->isString()) {
            const QString s = squeezed(v->toString());
            for (const auto& [n, code] : names)
                if (s == QLatin1String(n))
                    return code;
        }
        refuse(name, *v);
        return std::nullopt;
    }

private:
    const QJsonObject& m_object;
    QStringList& m_problems;
};

void readPrinter(const QJsonObject& printer, PrintSettings& s, QStringList& problems)
{
    const FieldReader fields(printer, problems);
    static constexpr std::array<std::pair<const char*, qint32>, 2> orientations{
        {{"portrait", 1}, {"landscape", 2}}};
    if (const auto o = fields.choice("Orientation", orientations))
        s.orientation = qint16(*o);
    // Tenths of a millimetre, as in the printer's settings.
    if (const auto w = fields.number("PaperWidth", 0, 32767))
        s.paperWidth = qint16(std::lround(*w));
    if (const auto l = fields.number("PaperLength", 0, 32767))
        s.paperLength = qint16(std::lround(*l));
    if (const auto v = fields.value("PaperSize")) {
        // Beyond the named ones, printers have codes of their own papers
        // (A6 is 70, a driver's papers follow 256): any positive code is one.
        const double code = v->toDouble();
        if (v->isDouble() && code >= 1 && code <= 32767 && code == std::floor(code)) {
            s.paperSize = qint16(v->toDouble());
        } else if (v->isString()) {
            const QString name = squeezed(v->toString());
            for (const PaperName& p : kPaperNames)
                if (name == QLatin1String(p.name))
                    s.paperSize = p.code;
        }
        // Code 0 is, as in the lines' form, the paper of the length and
        // width given; without both it names no paper.
        if (!s.paperSize && v->isDouble() && v->toDouble() == 0 && s.paperWidth.value_or(0) > 0
            && s.paperLength.value_or(0) > 0)
            s.paperSize = kUserPaper;
        if (!s.paperSize)
            fields.refuse("PaperSize", *v);
    }
}

void readMargins(const QJsonObject& margins, PrintSettings& s, QStringList& problems)
{
    const FieldReader fields(margins, problems);
    s.mip[0] = fields.inches("LeftMargin");
    s.mip[1] = fields.inches("TopMargin");
    s.mip[2] = fields.inches("RightMargin");
    s.mip[3] = fields.inches("BotMargin");
    s.mip[4] = fields.flag("DataOnly");
    s.mip[5] = fields.inches("Width");
    s.mip[6] = fields.inches("Height");
    s.mip[7] = fields.flag("DefaultSize");
    if (const auto columns = fields.number("Columns", 1, 255))
        s.mip[8] = qint32(std::lround(*columns));
    s.mip[9] = fields.inches("ColumnSpacing");
    s.mip[10] = fields.inches("RowSpacing");
    static constexpr std::array<std::pair<const char*, qint32>, 4> layouts{
        {{"horizontalcolumns", 1953}, {"verticalcolumns", 1954}, {"acrossthendown", 1953}, {"downthenacross", 1954}}};
    s.mip[11] = fields.choice("ItemLayout", layouts);
}

void put32(QByteArray& bytes, int offset, qint32 value)
{
    qToLittleEndian<qint32>(value, bytes.data() + offset);
}

void put16(QByteArray& bytes, int offset, qint16 value)
{
    qToLittleEndian<qint16>(value, bytes.data() + offset);
}

} // namespace

bool PrintSettings::empty() const
{
    for (const auto& item : mip)
        if (item)
            return false;
    return !orientation && !paperSize && !paperWidth && !paperLength && !scale;
}

// The text of a settings file, in whatever encoding the tool wrote it (a
// byte-order mark of UTF-8 or UTF-16, UTF-16 without one, UTF-8 or Windows-
// 1252); none, with the problem told, when the file is too large to be
// print settings.
static std::optional<QString> settingsText(const QByteArray& bytes, PrintSettingsReading& reading)
{
    if (bytes.size() > kMaxPrintSettingsSize) {
        reading.problem = accessText("the file is larger than print settings can be");
        return std::nullopt;
    }
    return decodeExportText(bytes);
}

PrintSettingsReading readPrintSettings(const QByteArray& bytes)
{
    PrintSettingsReading reading;
    const std::optional<QString> text = settingsText(bytes, reading);
    if (!text)
        return reading;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        reading.problem = accessText("it is no JSON text (at character %1)").arg(error.offset);
        return reading;
    }
    const QJsonValue items = doc.object().value(QLatin1String("Items"));
    if (!doc.isObject() || !items.isObject()) {
        reading.problem = accessText("it holds no \"Items\" of print settings");
        return reading;
    }
    QStringList problems;
    const QJsonObject itemsObject = items.toObject();
    const QJsonValue printer = itemsObject.value(QLatin1String("Printer"));
    const QJsonValue margins = itemsObject.value(QLatin1String("Margins"));
    const auto given = [](const QJsonValue& v) { return !v.isUndefined() && !v.isNull(); };
    // A group that is there but holds no fields ("Printer": "HP") gives
    // nothing, and says so.
    for (const auto& [name, group] : {std::pair{"Printer", printer}, std::pair{"Margins", margins}})
        if (given(group) && !group.isObject())
            problems << accessText("\"%1\" is no group of settings").arg(QLatin1String(name));
    if (printer.isObject())
        readPrinter(printer.toObject(), reading.settings, problems);
    if (margins.isObject())
        readMargins(margins.toObject(), reading.settings, problems);
    if (!given(printer) && !given(margins))
        problems << accessText("it holds neither \"Printer\" nor \"Margins\"");
    reading.problem = problems.join(QStringLiteral("; "));
    return reading;
}

PrintSettingsReading readPrintSettingsLines(const QByteArray& bytes)
{
    PrintSettingsReading reading;
    const std::optional<QString> text = settingsText(bytes, reading);
    if (!text)
        return reading;
    // Lines end in LF, CR LF or a lone CR, in whatever encoding the tool
    // wrote (UTF-16 too); a blank line holds no setting and moves none.
    QStringList lines;
    for (const QString& line : text->split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n"))))
        if (!line.trimmed().isEmpty())
            lines << line;
    if (lines.isEmpty()) {
        reading.problem = accessText("it is empty");
        return reading;
    }
    struct Line {
        const char* name;
        qint16 low, high;
        std::optional<qint16> PrintSettings::*field;
    };
    // Codes as in the printer's settings: any positive paper code (a
    // driver's own papers follow 256), a size of up to 3.2 m.
    static const Line kLines[] = {
        {QT_TRANSLATE_NOOP("Access", "orientation"), 1, 2, &PrintSettings::orientation},
        {QT_TRANSLATE_NOOP("Access", "paper size"), 1, 32767, &PrintSettings::paperSize},
        {QT_TRANSLATE_NOOP("Access", "paper length"), 0, 32767, &PrintSettings::paperLength},
        {QT_TRANSLATE_NOOP("Access", "paper width"), 0, 32767, &PrintSettings::paperWidth},
        {QT_TRANSLATE_NOOP("Access", "scale"), 1, 32767, &PrintSettings::scale},
    };
    constexpr qsizetype kLineCount = std::size(kLines);
    // Paper code 0 is, as in a printer's settings, the paper of the length
    // and width the next lines give; without both it names no paper.
    const auto sizeLine = [&](qsizetype i) {
        bool ok = false;
        const int number = i < lines.size() ? lines[i].trimmed().toInt(&ok) : 0;
        return ok && number > 0 && number <= 32767;
    };
    const bool sized = sizeLine(2) && sizeLine(3);
    QStringList problems;
    for (qsizetype i = 0; i < std::min(lines.size(), kLineCount); ++i) {
        const QString value = lines[i].trimmed();
        bool ok = false;
        const int number = value.toInt(&ok);
        const Line& line = kLines[i];
        if (ok && number >= line.low && number <= line.high)
            reading.settings.*line.field = qint16(number);
        else if (line.field == &PrintSettings::paperSize && ok && number == 0 && sized)
            reading.settings.paperSize = kUserPaper;
        else
            problems << accessText("line %1 (%2) holds \"%3\", which is no setting of it")
                            .arg(i + 1)
                            .arg(accessText(line.name), printable(value.left(80)));
    }
    if (lines.size() < kLineCount)
        problems << accessText("it has %1 of its %2 lines").arg(lines.size()).arg(kLineCount);
    else if (lines.size() > kLineCount)
        problems << accessText("it has %1 lines; those after line %2 are not read").arg(lines.size()).arg(kLineCount);
    reading.problem = problems.join(QStringLiteral("; "));
    return reading;
}

bool isPrintSettingsLinesFile(const QString& path)
{
    return path.endsWith(QLatin1String(".pv"), Qt::CaseInsensitive);
}

PrintSettingsReading readPrintSettingsFile(const QString& path)
{
    // Only a regular file is read: a pipe of this name (or a link to one)
    // would wait for a writer for ever; a folder or a loop of links is named.
    QFile file;
    const vb::FileOpening opening = vb::OpenRegularFileForReading(path, file);
    if (!opening.opened()) {
        PrintSettingsReading reading;
        reading.problem = opening.result == vb::FileOpening::Result::Unreadable && opening.error != 0
            ? vb::SystemErrorText(opening.error)
            : vb::FileOpeningText(path, opening);
        return reading;
    }
    QByteArray bytes;
    if (!vb::ReadBounded(file, kMaxPrintSettingsSize, bytes)) {
        PrintSettingsReading reading;
        reading.problem = vb::SystemErrorText(EIO);
        return reading;
    }
    return isPrintSettingsLinesFile(path) ? readPrintSettingsLines(bytes) : readPrintSettings(bytes);
}

QByteArray applyPrintLayout(const PrintSettings& settings, const QByteArray& mip)
{
    QByteArray bytes = mip.size() >= 56 ? mip : defaultPrintLayout();
    for (int i = 0; i < 14; ++i)
        if (settings.mip[size_t(i)])
            put32(bytes, 4 * i, *settings.mip[size_t(i)]);
    return bytes;
}

QByteArray applyPrinterSettings(const PrintSettings& settings, const QByteArray& devMode)
{
    constexpr int kSize = 156; // the single-byte DEVMODE
    constexpr qint32 dmOrientation = 0x1, dmPaperSize = 0x2, dmPaperLength = 0x4, dmPaperWidth = 0x8, dmScale = 0x10;
    // A length or width of 0 is no size: the paper keeps its own.
    const auto size = [](const std::optional<qint16>& tenths) {
        return tenths && *tenths > 0 ? tenths : std::optional<qint16>();
    };
    const std::optional<qint16> paperLength = size(settings.paperLength);
    const std::optional<qint16> paperWidth = size(settings.paperWidth);
    const bool paper = settings.paperSize || paperWidth || paperLength;
    if (!settings.orientation && !paper && !settings.scale)
        return devMode;
    QByteArray bytes = devMode;
    if (bytes.size() < 70) {
        // The default printer's settings: the structure's version 0x0401,
        // portrait A4, full scale, one copy, automatic bin, one-sided.
        bytes = QByteArray(kSize, '\0');
        put16(bytes, 32, 0x0401);
        put16(bytes, 36, kSize);
        put16(bytes, 44, 1);
        put16(bytes, 46, 9);
        put16(bytes, 52, 100);
        put16(bytes, 54, 1);
        put16(bytes, 56, 7);
        put16(bytes, 62, 1);
    }
    qint32 fields = qFromLittleEndian<qint32>(bytes.constData() + 40);
    const struct {
        const std::optional<qint16>& value;
        int offset;
        qint32 field;
    } given[] = {{settings.orientation, 44, dmOrientation},
                 {settings.paperSize, 46, dmPaperSize},
                 {paperLength, 48, dmPaperLength},
                 {paperWidth, 50, dmPaperWidth},
                 {settings.scale, 52, dmScale}};
    for (const auto& g : given) {
        if (g.value) {
            put16(bytes, g.offset, *g.value);
            fields |= g.field;
        }
    }
    // A size without a paper code is a paper of its own size.
    if (!settings.paperSize && paperWidth && paperLength) {
        put16(bytes, 46, kUserPaper);
        fields |= dmPaperSize;
    }
    put32(bytes, 40, fields);
    return bytes;
}

std::optional<qint16> printScale(const QByteArray& devMode)
{
    constexpr qint32 dmScale = 0x10;
    if (devMode.size() < 54 || !(qFromLittleEndian<qint32>(devMode.constData() + 40) & dmScale))
        return std::nullopt;
    return qFromLittleEndian<qint16>(devMode.constData() + 52);
}

} // namespace msaccess
