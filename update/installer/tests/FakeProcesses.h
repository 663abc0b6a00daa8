#pragma once
// A process list the tests set: the names it lists, or a failure to list.

#include "update/installer/ProcessInfo.h"

#include <QStringList>

struct FakeProcesses final : ProcessSource {
    QStringList names;
    bool fail = false;
    bool listProcesses(QList<ProcessEntry>& processes, int& errorNumber) override
    {
        if (fail) {
            errorNumber = 13;
            return false;
        }
        processes.clear();
        for (qsizetype i = 0; i < names.size(); ++i)
            processes.append({100 + i, names.at(i)});
        return true;
    }
};
