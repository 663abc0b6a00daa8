#pragma once
// What the expression editor offers to insert (the report expression
// functions and operators) and its own captions, in German (1) and
// English (2).

#include <QList>
#include <QString>

namespace expredit {

// The language numbers the editor's owner passes as "Language".
constexpr int kGerman = 1;
constexpr int kEnglish = 2;
bool isKnownLanguage(int language);

enum class EntryKind { Function, Operator, PlugIn };

struct CatalogEntry {
    EntryKind kind = EntryKind::Function;
    QString name;        // as the report engine knows it, e.g. "IIf", "<>"
    QString display;     // what the list shows, e.g. "IIf(condition, true part, false part)"
    QString description; // tool tip
    QString insertBefore; // text put before the caret (and before a selection)
    QString insertAfter;  // text put after the caret (and after a selection)
};

// Functions first, then operators, in the order the list shows them.
QList<CatalogEntry> expressionCatalog(int language);

// A plug-in name as an entry of the list; its arguments are the plug-in's
// business, so only the call's brackets are inserted.
CatalogEntry plugInEntry(const QString& name, int language);

enum class Caption {
    WindowTitle,
    Fields,
    FieldsOfSource, // "%1" is the record source
    Functions,
    Operators,
    PlugIns,
    Apply,
    Check,
    Close,
    Bold,
    Italic,
    Underline,
    StatusValid,      // "%1" is the value the expression gives
    StatusValidBare,
    StatusInvalid,    // "%1" is the engine's error text
    StatusInvalidBare,
    StatusNoCheck,
    StatusScript,
    StatusRichText,
    StatusApplied,
    StatusDisabled,
};

QString caption(Caption id, int language);

} // namespace expredit
