#pragma once
// Property values as the grid shows and compares them.

#include <QString>
#include <QVariant>

// Empty and Null give "", anything else the language's text conversion
// (numbers with the user's decimal separator, Booleans "True"/"False").
QString PropertyValueText(const QVariant& value);

// Variant equality (Empty equals 0 and "", a number never equals a text);
// values that can't be compared are different.
bool SamePropertyValue(const QVariant& a, const QVariant& b);
