#pragma once
// What the update check reads of the calling program: its file name, its
// description, its folder and its version.

#include <QString>

class ApplicationInfo {
public:
    virtual ~ApplicationInfo() = default;
    // The program's file name without extension ("tledt56").
    virtual QString EXEName() const = 0;
    // Its description ("Tabulon Report Editor").
    virtual QString FileDescription() const = 0;
    // The folder of the program's executable.
    virtual QString Path() const = 0;
    virtual qint32 Major() const = 0;
    virtual qint32 Minor() const = 0;
    virtual qint32 Revision() const = 0;
};
