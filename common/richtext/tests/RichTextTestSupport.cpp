/*
 * Builds documents from paragraph and run specs, and prints documents back as text for comparison:
 * one line per paragraph with alignment, margins, indent and tab stops, then one line per run,
 * with effectiveFormat resolving each fragment against the document's default font. Lengths are
 * multiplied by 15 to print in twips, so a paragraph read from \li720 prints li=720. Neighbouring
 * fragments whose printed formats match are merged into one run, so how the document splits its
 * fragments does not show.
 */
#include "common/richtext/tests/RichTextTestSupport.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cctype>
#include <cmath>

namespace richtext::test {

void build(QTextDocument& doc, const QList<ParagraphSpec>& paragraphs)
{
    // Clearing leaves one empty block, which the first paragraph fills; new blocks are inserted
    // only between paragraphs.
    doc.clear();
    QTextCursor c(&doc);
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            c.insertBlock();
        c.setBlockFormat(paragraphs[i].format);
        for (const RunSpec& r : paragraphs[i].runs)
            c.insertText(r.text, r.format);
    }
}

namespace {

QString runLine(const QString& text, const EffectiveFormat& f)
{
    QString line = QStringLiteral("  '%1' %2 %3").arg(text, f.family).arg(f.pointSize);
    if (f.bold)
        line += QStringLiteral(" b");
    if (f.italic)
        line += QStringLiteral(" i");
    if (f.underline)
        line += QStringLiteral(" u");
    if (f.strike)
        line += QStringLiteral(" s");
    line += QStringLiteral(" fg=%1 bg=%2 v=%3 cs=%4")
                .arg(f.foreground.isValid() ? f.foreground.name() : QStringLiteral("-"),
                     f.background.isValid() ? f.background.name() : QStringLiteral("-"))
                .arg(int(f.vertical))
                .arg(f.charset);
    return line;
}

// Formats count as equal when they print equal with empty text, so properties the line does not
// show never split a run.
bool sameFormat(const EffectiveFormat& a, const EffectiveFormat& b)
{
    return runLine({}, a) == runLine({}, b);
}

} // namespace

QString describe(const QTextDocument& doc)
{
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        QString tabs;
        for (const QTextOption::Tab& t : bf.tabPositions())
            tabs += QString::number(std::lround(t.position * 15)) + QChar(u"LRCD"[int(t.type)]) + u' ';
        lines << QStringLiteral("P align=%1 li=%2 ri=%3 fi=%4 tabs=%5")
                     .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                     .arg(std::lround(bf.leftMargin() * 15))
                     .arg(std::lround(bf.rightMargin() * 15))
                     .arg(std::lround(bf.textIndent() * 15))
                     .arg(tabs.trimmed());
        QString text;
        EffectiveFormat current;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const EffectiveFormat f = effectiveFormat(it.fragment().charFormat(), doc.defaultFont());
            if (!text.isEmpty() && !sameFormat(f, current)) {
                lines << runLine(text, current);
                text.clear();
            }
            current = f;
            text += it.fragment().text();
        }
        if (!text.isEmpty())
            lines << runLine(text, current);
    }
    return lines.join(u'\n');
}

// An empty family or a size of 0 or less leaves that property unset, so the document's default
// applies.
QTextCharFormat fmt(const QString& family, double size)
{
    QTextCharFormat f;
    if (!family.isEmpty())
        f.setFontFamilies({family});
    if (size > 0)
        f.setFontPointSize(size);
    return f;
}

std::string testName(const char* caseName)
{
    std::string name = caseName;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace richtext::test
