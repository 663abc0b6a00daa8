#pragma once
// The fields of a report as the lists show them: "Fields" and
// "FieldDescriptions" are joined by "|" in the same order; a description
// that runs short is empty, and a name listed twice keeps its first entry.

#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace document {

struct FieldEntry {
    QString name;
    QString description;
};

inline std::vector<FieldEntry> FieldEntries(const QString& fields, const QString& descriptions)
{
    std::vector<FieldEntry> entries;
    if (fields.isEmpty())
        return entries;
    const QStringList names = fields.split(QLatin1Char('|'));
    const QStringList descs = descriptions.split(QLatin1Char('|'));
    QSet<QString> seen;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (seen.contains(names[i]))
            continue;
        seen.insert(names[i]);
        entries.push_back({names[i], i < descs.size() ? descs[i] : QString()});
    }
    return entries;
}

} // namespace document
