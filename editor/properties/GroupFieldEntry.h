#pragma once
// What becomes of a text entered for the field a group level groups by,
// typed in the grid or applied from the expression editor alike.

#include <QString>
#include <QStringList>

enum class GroupFieldEntry {
    Keep,   // empty or blanks only: the level keeps its field
    Write,  // a field (of fields, any case), an expression, or the placeholder that asks for none
    Refuse, // neither a field nor an expression ("=" among them)
};

struct GroupFieldJudgement {
    GroupFieldEntry Entry = GroupFieldEntry::Keep;
    // What is written for Write: the entry without the blanks around it
    // (" city " groups by the field city).
    QString Text;
};

GroupFieldJudgement JudgeGroupField(const QString& text, const QStringList& fields);
