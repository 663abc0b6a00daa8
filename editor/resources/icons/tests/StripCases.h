#pragma once
// The pictures each toolbar and menu expects to find in its strip.

#include "editor/resources/icons/ImageStrips.h"

#include <QList>

struct StripCase {
    ImageStrips::Strip strip;
    const char* name;
    QList<int> indices;
};

inline QList<int> indexRange(int first, int last)
{
    QList<int> r;
    for (int i = first; i <= last; ++i)
        r.append(i);
    return r;
}

// What each toolbar and menu expects to find in its strip.
inline const QList<StripCase>& stripCases()
{
    static const QList<StripCase> cases = {
        {ImageStrips::Strip::Main, "Main", indexRange(0, 53)},
        {ImageStrips::Strip::Format, "Format", indexRange(0, 9)},
        {ImageStrips::Strip::Toolbox, "Toolbox", indexRange(0, 20)},
        {ImageStrips::Strip::Groups, "Groups", indexRange(4, 7)},
        {ImageStrips::Strip::Objects, "Objects", indexRange(0, 3)},
        {ImageStrips::Strip::ShowPos, "ShowPos", indexRange(0, 1)},
    };
    return cases;
}
