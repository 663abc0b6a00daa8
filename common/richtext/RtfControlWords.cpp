/*
 * Looks up control words by name for the RTF reader. One set holds destinations whose groups are
 * skipped, a short list holds destinations that are read even after \*, and a table holds words
 * that stand for a single character. The skipped set is sorted once on first use and then found by
 * binary search; the other two lookups compare linearly over a few entries.
 */
#include "common/richtext/RtfControlWords.h"

#include <algorithm>
#include <vector>

namespace richtext {

bool isSkippedDestination(QStringView word)
{
    // Built once, on the first call, in a thread-safe way. It is sorted because binary_search
    // needs sorted input and the list is written in no order.
    static const std::vector<QStringView> words = [] {
        std::vector<QStringView> w = {
            u"stylesheet", u"info", u"pict", u"object", u"objdata",
            u"header", u"headerl", u"headerr", u"headerf", u"footer",
            u"footerl", u"footerr", u"footerf", u"footnote", u"annotation",
            u"atnid", u"atnauthor", u"xe", u"tc", u"txe", u"rxe",
            u"listtable", u"listoverridetable", u"revtbl", u"rsidtbl",
            u"filetbl", u"generator", u"themedata", u"colorschememapping",
            u"latentstyles", u"datastore", u"xmlnstbl", u"mmathPr",
            u"fldinst", u"shp", u"shppict", u"nonshppict", u"background",
            u"ftnsep", u"ftnsepc", u"aftnsep", u"aftnsepc", u"template",
            u"userprops", u"docvar", u"private", u"bkmkstart", u"bkmkend",
            u"pgdsctbl", u"pnseclvl", u"wgrffmtfilter", u"falt", u"panose",
            u"upr",
        };
        std::sort(w.begin(), w.end());
        return w;
    }();
    // Every control word of the body comes here: no allocation per lookup.
    return std::binary_search(words.begin(), words.end(), word);
}

bool isHandledDestination(QStringView word)
{
    return word == u"fonttbl" || word == u"colortbl" || word == u"ud" || word == u"fldrslt"
        || word == u"pntext" || word == u"field";
}

QChar specialCharacter(QStringView word)
{
    struct Special {
        QStringView word;
        char16_t ch;
    };
    static constexpr Special chars[] = {
        {u"emdash", 0x2014}, {u"endash", 0x2013}, {u"bullet", 0x2022},
        {u"lquote", 0x2018}, {u"rquote", 0x2019}, {u"ldblquote", 0x201C},
        {u"rdblquote", 0x201D}, {u"emspace", 0x2003}, {u"enspace", 0x2002},
        {u"qmspace", 0x2005}, {u"tab", u'\t'}, {u"cell", u'\t'},
        {u"line", 0x2028},
    };
    // An unknown word yields a null QChar, which the reader tests with isNull; \tab and \cell both
    // give a tab.
    for (const Special& s : chars) {
        if (s.word == word)
            return QChar(s.ch);
    }
    return QChar();
}

} // namespace richtext
