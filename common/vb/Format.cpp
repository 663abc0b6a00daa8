// Format: picks number or date formatting for a mask and a value.

#include "common/vb/Format.h"

#include "common/vb/FormatMask.h"
#include "common/vb/Variant.h"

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

} // namespace

QString Format(const QVariant& value, const QString& mask)
{
    return Format(value, mask, QLocale());
}

QString Format(const QVariant& value, const QString& mask, const QLocale& locale)
{
    const QList<format::Mask> sections = format::splitSections(mask);
    if (isNull(value))
        return sections.size() >= 4 ? literalsOf(sections[3]) : QString();
    if (isEmpty(value))
        return QString();
    if (mask.isEmpty())
        return CStr(value);
    if (auto named = FormatNamed(value, mask, locale))
        return *named;

    if (hasPlaceholder(sections)) {
        if (!IsNumeric(value) && varType(value) != vbDate)
            return CStr(value);
        return format::formatNumber(CDbl(value), sections, locale);
    }
    if (hasDateLetter(sections.first())) {
        QDateTime dt;
        try {
            dt = CDate(value);
        } catch (const Error&) {
            return CStr(value);
        }
        return format::formatDate(dt, sections.first(), locale);
    }
    return literalsOf(sections.first());
}

} // namespace vb
