#include "converter/StartSteps.h"

#include "common/access/AccessErrors.h"
#include "common/utility/UtilityText.h"
#include "common/utility/UtilityValues.h"
#include "common/vb/Variant.h"
#include "converter/Globals.h"

#include <QSet>

#include <algorithm>

namespace Start {
namespace {

const QSet<QString>& passThroughNames()
{
    static const QSet<QString> names{
        "ALIGNMENT",      "AUTOSIZE",         "BORDERCOLOR",      "BORDERSTYLE",    "BORDERWIDTH",
        "CANGROW",        "CANSHRINK",        "CAPTION",          "CONTROLTYPE",    "FONTBOLD",
        "FONTITALIC",     "FONTNAME",         "FONTSIZE",         "FONTUNDERLINE",  "FONTWEIGHT",
        "FORECOLOR",      "FORMAT",           "HEIGHT",           "HIDEDUPLICATES", "LEFT",
        "LINKCHILDFIELDS", "LINKMASTERFIELDS", "OLETYPE",         "OVERSIZED",      "OVERSIZEDBOTTOM",
        "OVERSIZEDSECTION", "PICTUREALIGNMENT", "PICTURETILING",  "PICTURETYPE",    "PRINTCONDITION",
        "RUNNINGSUM",     "SIZEMODE",         "SLANTUP",          "SOURCEOBJECT",   "SPECIALEFFECT",
        "TAG",            "TEXTCOLOR",        "TOP",              "VISIBLE",        "WIDTH"};
    return names;
}

// Access's names for what the document calls slantup and autosize.
const QHash<QString, QByteArray>& renamedColumns()
{
    static const QHash<QString, QByteArray> names{{"LINESLANT", "slantup"}, {"AUTORESIZE", "autosize"}};
    return names;
}

const QString kQuotePairs = QStringLiteral("\"\"|''|[]");

// Whether the current row has no section: a Null cell, or no such column.
bool sectionless(dao::Recordset& controls)
{
    try {
        return CellIsNull(controls, QStringLiteral("Section"));
    } catch (const vb::Error& error) {
        if (error.number() != msaccess::errItemNotFound)
            throw;
        return true;
    }
}

bool isOperatorChar(QChar c)
{
    return QStringView(u"+-/*^&=])(").contains(c);
}

// The word of a logical operator that a text starts with, as " AND x": a
// blank, the word in any case, a blank and anything; its length, 0 for
// none. The text is charAt(j, 0) ... charAt(j, size - 1).
template <typename CharAt>
int logicalWordLength(const CharAt& charAt, qsizetype j, qsizetype size)
{
    for (const QLatin1String word : {QLatin1String("AND"), QLatin1String("OR"), QLatin1String("NOT"),
                                     QLatin1String("XOR")}) {
        if (size < word.size() + 2 || charAt(j, 0) != QLatin1Char(' ') || charAt(j, word.size() + 1) != QLatin1Char(' '))
            continue;
        bool same = true;
        for (qsizetype k = 0; same && k < word.size(); ++k)
            same = charAt(j, k + 1).toUpper() == QLatin1Char(word.at(k));
        if (same)
            return int(word.size());
    }
    return 0;
}

QString functionOf(const QString& token)
{
    const QString upper = token.toUpper().simplified();
    if (upper == QLatin1String("IS NULL"))
        return QStringLiteral("IsNull(");
    if (upper == QLatin1String("IS NOT NULL"))
        return QStringLiteral("Not IsNull(");
    if (upper == QLatin1String("IS EMPTY"))
        return QStringLiteral("IsEmpty(");
    return QStringLiteral("Not IsEmpty(");
}

} // namespace

QString EngineQuotes(const QString& text)
{
    if (!text.startsWith(QLatin1Char('=')))
        return text; // a field name, whatever it holds
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            // A text in double quotes already is the engine's: copied as it is.
            qsizetype j = i + 1;
            for (; j < text.size(); ++j) {
                if (text.at(j) != QLatin1Char('"'))
                    continue;
                if (j + 1 < text.size() && text.at(j + 1) == QLatin1Char('"'))
                    ++j;
                else
                    break;
            }
            out += text.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = text.indexOf(QLatin1Char(']'), i);
            const qsizetype j = close < 0 ? text.size() - 1 : close;
            out += text.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('\'')) {
            QString literal;
            bool closed = false;
            qsizetype j = i + 1;
            for (; j < text.size(); ++j) {
                if (text.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < text.size() && text.at(j + 1) == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        ++j;
                        continue;
                    }
                    closed = true;
                    break;
                }
                literal += text.at(j);
            }
            if (!closed) {
                out += text.mid(i); // no text after all: left as written
                break;
            }
            literal.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            out += QLatin1Char('"') + literal + QLatin1Char('"');
            i = j;
        } else {
            out += c;
        }
    }
    return out;
}

QString RewriteNullTests(const QString& text)
{
    QString source = text;
    if (source.startsWith(QLatin1String("='")))
        source.replace(QLatin1Char('\''), QLatin1Char('"'));
    // The text is read once from left to right: s holds the text as rewritten
    // so far up to the test at hand, the rest of source is still as written.
    // Every step reads the part it looks at once, so that the cost follows
    // the length of the text, not the length times the number of tests.
    const UtilityGlobal::TokenSearch tests(source, QStringLiteral("Is Null|Is Empty|Is Not Null|Is Not Empty"), true,
                                           true, false);
    QString s;
    s.reserve(source.size() + 16);
    qsizetype rest = 0;      // the first character of source not in s yet
    bool afterTest = false;  // s ends in the ")" of a rewritten test
    QString operand;
    for (;;) {
        converter::ServeCallersDuringRun();
        QString token;
        const qsizetype at = tests.next(rest, token, afterTest);
        if (at < 0)
            break;
        s.append(QStringView(source).mid(rest, at - rest));
        rest = at + token.size();
        afterTest = false;
        // The operand left of the token (scanned from the character before
        // it, or before the blank that precedes it; only a blank is dropped),
        // gathered from right to left.
        operand.clear();
        int brackets = 0;
        int parens = 0;
        qsizetype left = -1; // characters left of the operand
        qsizetype last = s.size() - 1;
        if (last >= 0 && s.at(last) == QLatin1Char(' '))
            --last;
        for (qsizetype i = last; i >= 0; --i) {
            const QChar c = s.at(i);
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                // A quoted text is one piece of the operand.
                const qsizetype open = i > 0 ? s.lastIndexOf(c, i - 1) : -1;
                if (open < 0)
                    break;
                for (qsizetype k = i; k >= open; --k)
                    operand.append(s.at(k));
                i = open;
                if (brackets == 0 && parens == 0) {
                    left = i;
                    break;
                }
                continue;
            }
            if (c == QLatin1Char(']'))
                ++brackets;
            else if (c == QLatin1Char('['))
                --brackets;
            else if (c == QLatin1Char(')'))
                ++parens;
            else if (c == QLatin1Char('('))
                --parens;
            if (c != QLatin1Char(' ') || brackets != 0 || parens != 0)
                operand.append(c);
            if (!operand.isEmpty() && brackets == 0 && parens == 0) {
                left = i;
                break;
            }
        }
        std::reverse(operand.begin(), operand.end());
        if (left < 0 || operand.trimmed().isEmpty()) {
            // No complete operand: the test stays as it stands.
            s.append(token);
            continue;
        }
        // The operand goes on to the left when the utility says so (an
        // argument list, a member access) or when a name runs into it.
        const bool joined = left > 0 && (s.at(left - 1).isLetterOrNumber() || s.at(left - 1) == QLatin1Char('_')
                                         || s.at(left - 1) == QLatin1Char('!') || s.at(left - 1) == QLatin1Char('.'));
        if (UtilityGlobal::ParseOperand(operand) || joined) {
            // Left up to an operator, or up to a logical word (" And ") whose
            // words stay outside; the characters from j on, then the operand.
            const auto charAt = [&](qsizetype j, qsizetype k) {
                return j + k < left ? s.at(j + k) : operand.at(j + k - left);
            };
            const qsizetype length = left + operand.size(); // of the text from 0 on
            qsizetype newLeft = 0; // at the start of the text: from the first character
            for (qsizetype j = left - 1; j >= 0; --j) {
                if (isOperatorChar(s.at(j))) {
                    newLeft = j + 1;
                    break;
                }
                if (const int word = logicalWordLength(charAt, j, length - j); word > 0) {
                    // Keep what follows the word, function name included.
                    qsizetype skip = word + 2;
                    while (skip < length - j && charAt(j, skip) == QLatin1Char(' '))
                        ++skip;
                    newLeft = j + skip;
                    break;
                }
            }
            operand.prepend(QStringView(s).mid(newLeft, left - newLeft));
            left = newLeft;
        }
        s.truncate(left);
        s += functionOf(token);
        s += operand;
        s += QLatin1Char(')');
        afterTest = true;
    }
    s.append(QStringView(source).mid(rest));
    return s;
}

void WriteControlElements(converter::ConversionOwner& owner, dao::Recordset& controls, pugi::xml_node report,
                          const std::vector<OleObjectEntry>& oleObjects, qint16 oleObjectCount,
                          const QString& targetFolder, const QString& sourceFolder)
{
    WriterSteps step(owner, true);
    bool empty = true;
    step([&] { empty = controls.RecordCount() == 0; });
    if (empty)
        return;
    // What each column becomes, decided once for all rows.
    enum class Kind { Ignored, PassThrough, Picture, SourceDoc, TextAlign, ControlSource, OptionValue,
                      DecimalPlaces, OleData, BackStyle, BackColor };
    const int columns = controls.FieldCount();
    std::vector<Kind> kinds(static_cast<size_t>(columns), Kind::Ignored);
    std::vector<QByteArray> attributes(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        const QString name = controls.Fields(c).Name().toUpper();
        Kind& kind = kinds[size_t(c)];
        if (passThroughNames().contains(name)) {
            kind = Kind::PassThrough;
            attributes[size_t(c)] = name.toLower().toUtf8();
        } else if (const auto renamed = renamedColumns().constFind(name); renamed != renamedColumns().cend()) {
            kind = Kind::PassThrough;
            attributes[size_t(c)] = *renamed;
        } else {
            static const QHash<QString, Kind> special{
                {"PICTURE", Kind::Picture},         {"SOURCEDOC", Kind::SourceDoc},
                {"TEXTALIGN", Kind::TextAlign},     {"CONTROLSOURCE", Kind::ControlSource},
                {"OPTIONVALUE", Kind::OptionValue}, {"DECIMALPLACES", Kind::DecimalPlaces},
                {"OLEDATA", Kind::OleData},         {"BACKSTYLE", Kind::BackStyle},
                {"BACKCOLOR", Kind::BackColor}};
            kind = special.value(name, Kind::Ignored);
        }
    }
    step([&] { controls.MoveFirst(); });
    for (; !step.aborted() && !controls.Eof(); controls.MoveNext()) {
        QString objectName;
        const bool named = step([&] { objectName = CellText(controls, QStringLiteral("ObjectName")); });
        // A kind the extraction gives no section, and an object frame whose
        // object could not be shown, were logged as left out: the report
        // holds what the log says, so neither is written.
        bool hasSection = true;
        const bool knowSection = step([&] { hasSection = !sectionless(controls); });
        if (knowSection && !hasSection)
            continue;
        if (named && std::any_of(oleObjects.begin(), oleObjects.end(), [&](const OleObjectEntry& entry) {
                return entry.LeftOut && entry.ControlName == objectName;
            }))
            continue;
        pugi::xml_node element;
        if (!step([&] { element = report.append_child("control"); }))
            continue;
        if (named)
            step([&] { SetAttribute(element, "name", objectName); });
        if (knowSection)
            step([&] {
                SetInteger(element, "sectiontype",
                           MapSectionNumber(vb::CInt(CellText(controls, QStringLiteral("Section")))));
            });
        qint32 backColor = 16777215;
        quint8 backStyle = 0;
        bool bound = false; // a control source that OptionValue must not replace
        for (int c = 0; c < columns && !step.aborted(); ++c) {
            const Kind kind = kinds[size_t(c)];
            if (kind == Kind::Ignored)
                continue;
            QVariant cell;
            step([&] { cell = controls.Fields(c).Value(); });
            if (!cell.isValid() || vb::isNull(cell))
                continue;
            step([&] {
                const QString text = vb::DisplayText(cell);
                switch (kind) {
                case Kind::PassThrough:
                    SetAttribute(element, attributes[size_t(c)].constData(), text);
                    break;
                case Kind::Picture:
                    SetAttribute(element, "picture",
                                 LinkedFileText(targetFolder, sourceFolder, UtilityGlobal::ConvertValue(8, cell).toString()));
                    break;
                case Kind::SourceDoc:
                    SetAttribute(element, "sourcedocument",
                                 LinkedFileText(targetFolder, sourceFolder, UtilityGlobal::ConvertValue(8, cell).toString()));
                    break;
                case Kind::TextAlign:
                    SetAttribute(element, "alignment", text);
                    break;
                case Kind::ControlSource: {
                    QString source = EngineQuotes(text);
                    step([&] { source = RewriteNullTests(source); });
                    if (UtilityGlobal::CountOutsideQuotes(source, QStringLiteral("("), 1, true, kQuotePairs)
                        != UtilityGlobal::CountOutsideQuotes(source, QStringLiteral(")"), 1, true, kQuotePairs))
                        owner.AddMsg(converter::LoadLangString(3300).arg(objectName, source));
                    SetAttribute(element, "valuesource", source);
                    bound = !source.trimmed().isEmpty();
                    break;
                }
                case Kind::OptionValue:
                    // A bound control keeps its source.
                    if (!bound)
                        SetAttribute(element, "valuesource",
                                     QLatin1Char('=') + UtilityGlobal::ConvertValue(8, cell).toString());
                    break;
                case Kind::DecimalPlaces:
                    if (vb::CDbl(cell) == 255)
                        SetInteger(element, "decimalplaces", -1);
                    else
                        SetAttribute(element, "decimalplaces", text);
                    break;
                case Kind::OleData:
                    for (int id = 1; id <= oleObjectCount && size_t(id) < oleObjects.size(); ++id) {
                        if (oleObjects[size_t(id)].ControlName == objectName) {
                            SetInteger(element, "olefileid", oleObjects[size_t(id)].OleId);
                            break;
                        }
                    }
                    break;
                case Kind::BackStyle: {
                    const qint16 value = vb::CInt(cell);
                    if (value < 0 || value > 255)
                        throw vb::Error(vb::errOverflow);
                    backStyle = quint8(value);
                    break;
                }
                case Kind::BackColor:
                    backColor = vb::CLng(cell);
                    break;
                case Kind::Ignored:
                    break;
                }
            });
        }
        step([&] { SetInteger(element, "backcolor", backColor); });
        step([&] { SetInteger(element, "backstyle", backStyle); });
    }
}

} // namespace Start
