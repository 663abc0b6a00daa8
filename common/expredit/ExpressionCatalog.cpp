/*
 * Builds what the expression editor lists and the editor's captions from two fixed tables, each
 * row holding its German and English text side by side. expressionCatalog turns every function row
 * and every operator row into a CatalogEntry. It uses english() to pick one of the two texts and
 * sets the text to insert around the caret. plugInEntry builds the same kind of entry for a single
 * plug-in name, and caption maps each Caption value to its text. Any language number other than
 * kEnglish gives German text; isKnownLanguage is the check that admits only the two defined
 * numbers.
 */
#include "common/expredit/ExpressionCatalog.h"

namespace expredit {

namespace {

// One function's row: its name as the engine knows it, its argument list in German and English,
// and its description in both. An empty argument list, as for Date, Now and Time, gives a display
// such as "Date()".
struct FunctionText {
    const char* name;
    const char* argsDe;
    const char* argsEn;
    const char* de;
    const char* en;
};

// Arguments are separated by "," as the engine's expressions write them.
const FunctionText kFunctions[] = {
    {"IIf", "Bedingung, Dann, Sonst", "condition, true part, false part",
     "Liefert je nach Bedingung den einen oder den anderen Wert.", "Gives one value or the other by the condition."},
    {"IsNull", "Wert", "value", "Wahr, wenn der Wert Null ist.", "True when the value is Null."},
    {"IsEmpty", "Wert", "value", "Wahr, wenn der Wert leer ist.", "True when the value is Empty."},
    {"IsNumeric", "Wert", "value", "Wahr, wenn der Wert eine Zahl ist.", "True when the value is a number."},
    {"IsDate", "Wert", "value", "Wahr, wenn der Wert ein Datum ist oder ein Text, der ein Datum nennt.",
     "True when the value is a date or a text that names a date."},
    {"Nz", "Wert, Ersatz", "value, replacement", "Der Ersatzwert, wenn der Wert Null ist.",
     "The replacement when the value is Null."},
    {"Format", "Wert, Format", "value, format", "Formatiert einen Wert nach einer Formatangabe.",
     "Formats a value by a format mask."},
    {"Left", "Text, Anzahl", "text, length", "Die ersten Zeichen eines Textes.", "The first characters of a text."},
    {"Right", "Text, Anzahl", "text, length", "Die letzten Zeichen eines Textes.", "The last characters of a text."},
    {"Mid", "Text, Start, Anzahl", "text, start, length", "Ein Teil eines Textes ab der Startposition.",
     "Part of a text from the start position."},
    {"Len", "Text", "text", "Die Anzahl der Zeichen eines Textes.", "The number of characters of a text."},
    {"Trim", "Text", "text", "Der Text ohne führende und folgende Leerzeichen.",
     "The text without leading and trailing blanks."},
    {"LTrim", "Text", "text", "Der Text ohne führende Leerzeichen.", "The text without leading blanks."},
    {"RTrim", "Text", "text", "Der Text ohne folgende Leerzeichen.", "The text without trailing blanks."},
    {"UCase", "Text", "text", "Der Text in Großbuchstaben.", "The text in capitals."},
    {"LCase", "Text", "text", "Der Text in Kleinbuchstaben.", "The text in small letters."},
    {"InStr", "Text, Suchtext", "text, search text", "Die Position eines Suchtextes im Text.",
     "The position of a search text in the text."},
    {"Replace", "Text, Suchtext, Ersatz", "text, search text, replacement", "Ersetzt jedes Vorkommen eines Suchtextes.",
     "Replaces every occurrence of a search text."},
    {"Space", "Anzahl", "count", "Eine Anzahl Leerzeichen.", "A number of blanks."},
    {"Date", "", "", "Das heutige Datum.", "Today's date."},
    {"Now", "", "", "Datum und Uhrzeit jetzt.", "The date and time now."},
    {"Time", "", "", "Die Uhrzeit jetzt.", "The time now."},
    {"Year", "Datum", "date", "Das Jahr eines Datums.", "The year of a date."},
    {"Month", "Datum", "date", "Der Monat eines Datums.", "The month of a date."},
    {"Day", "Datum", "date", "Der Tag eines Datums.", "The day of a date."},
    {"Weekday", "Datum", "date", "Der Wochentag eines Datums.", "The weekday of a date."},
    {"Hour", "Zeit", "time", "Die Stunde einer Uhrzeit.", "The hour of a time."},
    {"Minute", "Zeit", "time", "Die Minute einer Uhrzeit.", "The minute of a time."},
    {"DateSerial", "Jahr, Monat, Tag", "year, month, day", "Das Datum aus Jahr, Monat und Tag.",
     "The date of a year, month and day."},
    {"DateValue", "Text", "text", "Das Datum, das ein Text nennt, ohne Uhrzeit.",
     "The date a text names, without its time."},
    {"CStr", "Wert", "value", "Der Wert als Text.", "The value as text."},
    {"CInt", "Wert", "value", "Der Wert als ganze Zahl (16 Bit).", "The value as a whole number (16 bits)."},
    {"CLng", "Wert", "value", "Der Wert als ganze Zahl (32 Bit).", "The value as a whole number (32 bits)."},
    {"CDbl", "Wert", "value", "Der Wert als Gleitkommazahl.", "The value as a floating-point number."},
    {"CBool", "Wert", "value", "Der Wert als Wahrheitswert.", "The value as a truth value."},
    {"CDate", "Wert", "value", "Der Wert als Datum.", "The value as a date."},
    {"Val", "Text", "text", "Die Zahl am Anfang eines Textes.", "The number at the start of a text."},
    {"Abs", "Zahl", "number", "Der Betrag einer Zahl.", "The absolute value of a number."},
    {"Int", "Zahl", "number", "Der ganzzahlige Teil einer Zahl.", "The whole part of a number."},
    {"Round", "Zahl, Stellen", "number, places", "Rundet eine Zahl.", "Rounds a number."},
    {"Sum", "Ausdruck", "expression", "Die Summe über die Datensätze.", "The sum over the records."},
    {"Count", "Ausdruck", "expression", "Die Anzahl der Datensätze.", "The number of records."},
    {"Avg", "Ausdruck", "expression", "Der Mittelwert über die Datensätze.", "The average over the records."},
    {"Min", "Ausdruck", "expression", "Der kleinste Wert über die Datensätze.", "The smallest value over the records."},
    {"Max", "Ausdruck", "expression", "Der größte Wert über die Datensätze.", "The largest value over the records."},
};

// One operator's row: the operator as it is written in an expression, with its description in
// German and English.
struct OperatorText {
    const char* name;
    const char* de;
    const char* en;
};

// The operators follow the functions in the catalog in this order. The backslash is escaped in the
// source, so that entry's name is a single "\" character.
const OperatorText kOperators[] = {
    {"+", "Addition", "Addition"},
    {"-", "Subtraktion", "Subtraction"},
    {"*", "Multiplikation", "Multiplication"},
    {"/", "Division", "Division"},
    {"\\", "Ganzzahlige Division", "Whole-number division"},
    {"Mod", "Divisionsrest", "Remainder of a division"},
    {"^", "Potenz", "Power"},
    {"&", "Texte verketten", "Joins texts"},
    {"=", "Gleich", "Equal"},
    {"<>", "Ungleich", "Not equal"},
    {"<", "Kleiner", "Less"},
    {">", "Größer", "Greater"},
    {"<=", "Kleiner oder gleich", "Less or equal"},
    {">=", "Größer oder gleich", "Greater or equal"},
    {"Like", "Mustervergleich", "Pattern match"},
    {"And", "Und", "And"},
    {"Or", "Oder", "Or"},
    {"Xor", "Entweder oder", "Either or"},
    {"Not", "Nicht", "Not"},
};

// Only kEnglish selects English. Every other number, including unknown ones such as 0 or 3, falls
// back to the German texts.
bool english(int language)
{
    return language == kEnglish;
}

} // namespace

// The caller needs this check to refuse a language setting, because english() on its own would
// quietly treat any other number as German.
bool isKnownLanguage(int language)
{
    return language == kGerman || language == kEnglish;
}

// Builds a new list on each call: the 45 functions in table order, then the 19 operators, 64
// entries in all. Nothing is cached, so a language switch only needs another call.
QList<CatalogEntry> expressionCatalog(int language)
{
    QList<CatalogEntry> entries;
    for (const FunctionText& f : kFunctions) {
        CatalogEntry e;
        e.kind = EntryKind::Function;
        // The tables are UTF-8 source text, and every string is read with fromUtf8 so German
        // letters such as "ß" and "ü" come through intact.
        e.name = QString::fromUtf8(f.name);
        const QString args = QString::fromUtf8(english(language) ? f.argsEn : f.argsDe);
        // For Mid, English gives "Mid(text, start, length)" and German gives "Mid(Text, Start,
        // Anzahl)"; the name part never changes with the language.
        e.display = e.name + QLatin1Char('(') + args + QLatin1Char(')');
        e.description = QString::fromUtf8(english(language) ? f.en : f.de);
        // The two insert texts wrap the caret or a selection. With "x" selected, picking Len
        // leaves "Len(x)" in the text.
        e.insertBefore = e.name + QLatin1Char('(');
        e.insertAfter = QStringLiteral(")");
        entries.append(e);
    }
    for (const OperatorText& o : kOperators) {
        CatalogEntry e;
        e.kind = EntryKind::Operator;
        e.name = QString::fromUtf8(o.name);
        // Operators show only their symbol or word, with no argument list, and leave insertAfter
        // empty, so nothing is placed after a selection.
        e.display = e.name;
        // Picking "=" thus puts " = " at the caret. "Not" is a prefix and gets only a trailing
        // blank, "Not ", so it sits directly before its operand.
        e.description = QString::fromUtf8(english(language) ? o.en : o.de);
        // Blanks around the operator keep word operators apart from names.
        e.insertBefore = e.name == QLatin1String("Not") ? QStringLiteral("Not ")
                                                         : QLatin1Char(' ') + e.name + QLatin1Char(' ');
        entries.append(e);
    }
    return entries;
}

// Builds the entry for one plug-in name and uses the name as given, without any check. Every
// plug-in gets the same generic description, because the name alone carries no text of its own.
CatalogEntry plugInEntry(const QString& name, int language)
{
    CatalogEntry e;
    e.kind = EntryKind::PlugIn;
    e.name = name;
    // A plug-in named Totals shows as "Totals()". Unlike the table functions, it has no argument
    // list to display.
    e.display = name + QStringLiteral("()");
    e.description = english(language) ? QStringLiteral("Function of a plug-in of the report.")
                                      : QStringLiteral("Funktion einer Erweiterung des Berichts.");
    // This is the same bracket wrapping as for functions, so a selected text ends up as the
    // argument of the call.
    e.insertBefore = name + QLatin1Char('(');
    e.insertAfter = QStringLiteral(")");
    return e;
}

// Returns fixed text for each id. The caller fills the "%1" in the ids that have one. In button
// texts "&" marks the keyboard mnemonic, and each language places its own: "&Apply" against
// "Ü&bernehmen".
QString caption(Caption id, int language)
{
    const bool en = english(language);
    switch (id) {
    case Caption::WindowTitle: return en ? QStringLiteral("Expression editor") : QStringLiteral("Ausdruckseditor");
    case Caption::Fields: return en ? QStringLiteral("Fields") : QStringLiteral("Felder");
    case Caption::FieldsOfSource: return en ? QStringLiteral("Fields of %1") : QStringLiteral("Felder von %1");
    case Caption::Functions: return en ? QStringLiteral("Functions") : QStringLiteral("Funktionen");
    case Caption::Operators: return en ? QStringLiteral("Operators") : QStringLiteral("Operatoren");
    case Caption::PlugIns: return en ? QStringLiteral("Plug-ins") : QStringLiteral("Erweiterungen");
    case Caption::Apply: return en ? QStringLiteral("&Apply") : QStringLiteral("Ü&bernehmen");
    case Caption::Check: return en ? QStringLiteral("C&heck") : QStringLiteral("&Prüfen");
    case Caption::Close: return en ? QStringLiteral("&Close") : QStringLiteral("&Schließen");
    case Caption::Bold: return en ? QStringLiteral("Bold") : QStringLiteral("Fett");
    case Caption::Italic: return en ? QStringLiteral("Italic") : QStringLiteral("Kursiv");
    case Caption::Underline: return en ? QStringLiteral("Underline") : QStringLiteral("Unterstrichen");
    case Caption::StatusValid:
        return en ? QStringLiteral("The expression is valid. Result: %1")
                  : QStringLiteral("Der Ausdruck ist gültig. Ergebnis: %1");
    case Caption::StatusValidBare:
        return en ? QStringLiteral("The expression is valid.") : QStringLiteral("Der Ausdruck ist gültig.");
    case Caption::StatusInvalid: return en ? QStringLiteral("Error: %1") : QStringLiteral("Fehler: %1");
    case Caption::StatusInvalidBare:
        return en ? QStringLiteral("The expression is not valid.") : QStringLiteral("Der Ausdruck ist ungültig.");
    case Caption::StatusNoCheck:
        return en ? QStringLiteral("The expression cannot be checked here.")
                  : QStringLiteral("Der Ausdruck kann hier nicht geprüft werden.");
    case Caption::StatusScript:
        return en ? QStringLiteral("Scripts are edited as text and not checked.")
                  : QStringLiteral("Skripte werden als Text bearbeitet und nicht geprüft.");
    case Caption::StatusRichText:
        return en ? QStringLiteral("Rich text is not checked.") : QStringLiteral("Formatierter Text wird nicht geprüft.");
    case Caption::StatusApplied: return en ? QStringLiteral("Applied.") : QStringLiteral("Übernommen.");
    case Caption::StatusDisabled:
        return en ? QStringLiteral("Nothing to edit for this property.")
                  : QStringLiteral("Für diese Eigenschaft gibt es nichts zu bearbeiten.");
    }
    // Reached only for a value outside the listed enumerators, for example one cast from an
    // integer, and then the caption is empty.
    return QString();
}

} // namespace expredit
