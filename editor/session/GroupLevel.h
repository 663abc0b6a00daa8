#pragma once
// One grouping level of a report as the groups page lists it.

#include <QString>

struct GroupLevel {
    // The group header band the level stands on; its list key is "G" and
    // this number.
    int HeaderBand = 0;
    // The grouping expression ("ValueSource" of the header band).
    QString ValueSource;
    // Sorted in descending order ("SortingDesc").
    bool Descending = false;

    bool operator==(const GroupLevel&) const = default;
};
