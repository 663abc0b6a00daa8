#include "common/richtext/RtfControlWords.h"

#include <QHash>
#include <QStringList>

namespace richtext {

bool isSkippedDestination(QStringView word)
{
    static const QStringList words = {
        u"stylesheet"_qs, u"info"_qs, u"pict"_qs, u"object"_qs, u"objdata"_qs,
        u"header"_qs, u"headerl"_qs, u"headerr"_qs, u"headerf"_qs, u"footer"_qs,
        u"footerl"_qs, u"footerr"_qs, u"footerf"_qs, u"footnote"_qs, u"annotation"_qs,
        u"atnid"_qs, u"atnauthor"_qs, u"xe"_qs, u"tc"_qs, u"txe"_qs, u"rxe"_qs,
        u"listtable"_qs, u"listoverridetable"_qs, u"revtbl"_qs, u"rsidtbl"_qs,
        u"filetbl"_qs, u"generator"_qs, u"themedata"_qs, u"colorschememapping"_qs,
        u"latentstyles"_qs, u"datastore"_qs, u"xmlnstbl"_qs, u"mmathPr"_qs,
        u"fldinst"_qs, u"shp"_qs, u"shppict"_qs, u"nonshppict"_qs, u"background"_qs,
        u"ftnsep"_qs, u"ftnsepc"_qs, u"aftnsep"_qs, u"aftnsepc"_qs, u"template"_qs,
        u"userprops"_qs, u"docvar"_qs, u"private"_qs, u"bkmkstart"_qs, u"bkmkend"_qs,
        u"pgdsctbl"_qs, u"pnseclvl"_qs, u"wgrffmtfilter"_qs, u"falt"_qs, u"panose"_qs,
        u"upr"_qs,
    };
    return words.contains(word);
}

bool isHandledDestination(QStringView word)
{
    return word == u"fonttbl" || word == u"colortbl" || word == u"ud" || word == u"fldrslt"
        || word == u"pntext" || word == u"field";
}

QChar specialCharacter(QStringView word)
{
    static const QHash<QString, char16_t> chars = {
        {u"emdash"_qs, 0x2014}, {u"endash"_qs, 0x2013}, {u"bullet"_qs, 0x2022},
        {u"lquote"_qs, 0x2018}, {u"rquote"_qs, 0x2019}, {u"ldblquote"_qs, 0x201C},
        {u"rdblquote"_qs, 0x201D}, {u"emspace"_qs, 0x2003}, {u"enspace"_qs, 0x2002},
        {u"qmspace"_qs, 0x2005}, {u"tab"_qs, u'\t'}, {u"cell"_qs, u'\t'},
        {u"line"_qs, 0x2028},
    };
    const auto it = chars.constFind(word.toString());
    return it == chars.constEnd() ? QChar() : QChar(it.value());
}

} // namespace richtext
