#pragma once
// The text work of search and replace: which properties of a control are
// searched, the wildcard pattern of a search text, and whether a value is
// a find and what it becomes.

#include <QString>
#include <QStringList>

namespace search {

// The searched properties of a control type, in search order.
QStringList SearchedProperties(int controlType);

// Upper case character by character, so that positions stay the same.
QString UpperKeepingPositions(const QString& text);

// The wildcard pattern of a search text: brackets, "#" and "?" stand for
// themselves, a "*" stays a wildcard; the text may stand anywhere.
QString WildcardPattern(const QString& searchText);

struct Match {
    bool found = false;
    QString newValue; // the value after the replacement
};

// value V searched for searchText S (upper-cased by the caller when not
// case-sensitive) with the pattern of S: a find when the compared value
// matches the pattern (or, whole-field, equals S); the new value replaces
// every occurrence of S and keeps the case of the rest of V, or is the
// replacement itself for a whole-field find.
Match MatchValue(const QString& value, const QString& searchText, const QString& pattern, const QString& replacement,
                 bool caseSensitive, bool wholeField);

} // namespace search
