// Format: picks number or date formatting for a mask and a value.

#include "common/vb/Format.h"

#include "common/vb/FormatMask.h"
#include "common/vb/Variant.h"

#include <QHash>

#include <memory>

namespace vb {

namespace format {

QList<Mask> splitSections(const QString& mask)
{
    QList<Mask> sections(1);
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'\\') {
            if (i + 1 < mask.size())
                sections.last().append({mask[++i], true});
        } else if (c == u'"') {
            const qsizetype close = mask.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? mask.size() : close;
            for (qsizetype j = i + 1; j < end; ++j)
                sections.last().append({mask[j], true});
            i = end;
        } else if (c == u';') {
            sections.append(Mask());
        } else {
            sections.last().append({c, false});
        }
    }
    return sections;
}

bool isPlaceholder(const MaskChar& c)
{
    return !c.literal && (c.ch == u'0' || c.ch == u'#');
}

} // namespace format

namespace {

bool hasPlaceholder(const QList<format::Mask>& sections)
{
    for (const format::Mask& s : sections)
        for (const format::MaskChar& c : s)
            if (format::isPlaceholder(c))
                return true;
    return false;
}

bool hasDateLetter(const format::Mask& mask)
{
    for (const format::MaskChar& c : mask)
        if (!c.literal && QStringLiteral("dwmqyhnstcDWMQYHNSTC").contains(c.ch))
            return true;
    return false;
}

QString literalsOf(const format::Mask& mask)
{
    QString s;
    for (const format::MaskChar& c : mask)
        s += c.ch;
    return s;
}

// A mask as Format reads it: what kind it is and its sections taken apart.
struct ParsedMask {
    bool named = false;  // may be one of the named formats
    bool number = false; // has a digit placeholder
    bool date = false;   // its first section has date letters
    QList<format::Mask> sections;
    QList<format::NumberLayout> numberSections;
    QString nullText; // the fourth section's literals
    QString literals; // the first section's literals
};

ParsedMask parse(const QString& mask)
{
    ParsedMask p;
    p.named = IsNamedFormat(mask);
    p.sections = format::splitSections(mask);
    p.number = hasPlaceholder(p.sections);
    p.date = !p.number && hasDateLetter(p.sections.first());
    if (p.number)
        for (const format::Mask& section : p.sections)
            p.numberSections.append(format::numberLayout(section));
    if (p.sections.size() >= 4)
        p.nullText = literalsOf(p.sections[3]);
    p.literals = literalsOf(p.sections.first());
    return p;
}

// A report formats every record with the same few masks: each is taken
// apart once per thread and kept, a bounded number of them.
std::shared_ptr<const ParsedMask> parsedMask(const QString& mask)
{
    thread_local QHash<QString, std::shared_ptr<const ParsedMask>> known;
    if (const auto it = known.constFind(mask); it != known.constEnd())
        return it.value();
    constexpr qsizetype MaxKnown = 128;
    constexpr qsizetype MaxKeptLength = 256; // a long mask is read anew each time, not kept
    auto parsed = std::make_shared<const ParsedMask>(parse(mask));
    if (mask.size() <= MaxKeptLength) {
        if (known.size() >= MaxKnown)
            known.clear();
        known.insert(mask, parsed);
    }
    return parsed;
}

} // namespace

QString Format(const QVariant& value, const QString& mask)
{
    return Format(value, mask, QLocale());
}

QString Format(const QVariant& value, const QString& mask, const QLocale& locale)
{
    const std::shared_ptr<const ParsedMask> parsed = parsedMask(mask);
    if (isNull(value))
        return parsed->nullText;
    if (isEmpty(value))
        return QString();
    if (mask.isEmpty())
        return CStr(value);
    if (parsed->named) {
        if (auto named = FormatNamed(value, mask, locale))
            return *named;
    }

    if (parsed->number) {
        if (!IsNumeric(value) && varType(value) != vbDate)
            return CStr(value);
        return format::formatNumber(CDbl(value), parsed->numberSections, locale);
    }
    if (parsed->date) {
        QDateTime dt;
        try {
            dt = CDate(value);
        } catch (const Error&) {
            return CStr(value);
        }
        return format::formatDate(dt, parsed->sections.first(), locale);
    }
    return parsed->literals;
}

} // namespace vb
