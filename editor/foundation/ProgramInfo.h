#pragma once
// What the editor knows about itself: its version (the log file's name and
// report versions carry it) and the description shown as message titles.

#include <QString>

namespace foundation {

int ProgramMajorVersion();
int ProgramMinorVersion();
int ProgramRevision();

// The program's file description ("Tabulon Editor"); message boxes of the
// editor carry it as their title.
QString ProgramFileDescription();

} // namespace foundation
