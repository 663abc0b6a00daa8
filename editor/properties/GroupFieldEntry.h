#pragma once
// What becomes of a text entered for the field a group level groups by,
// typed in the grid or applied from the expression editor alike.

#include <QString>
#include <QStringList>

enum class GroupFieldEntry {
    Keep,   // empty: the grid row keeps the field (the expression editor emptied asks for none)
    Write,  // a field (of fields, any case), an expression, or the placeholder that asks for none
    Refuse, // neither a field nor an expression ("=" among them)
};

GroupFieldEntry JudgeGroupField(const QString& text, const QStringList& fields);
