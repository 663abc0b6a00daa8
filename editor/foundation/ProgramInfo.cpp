/*
 * Returns the version numbers fixed at build time by the TABULON_VERSION macros, and a fixed
 * program description.
 */
#include "editor/foundation/ProgramInfo.h"

namespace foundation {

int ProgramMajorVersion()
{
    return TABULON_VERSION_MAJOR;
}

int ProgramMinorVersion()
{
    return TABULON_VERSION_MINOR;
}

int ProgramRevision()
{
    return TABULON_VERSION_PATCH;
}

QString ProgramFileDescription()
{
    return QStringLiteral("Tabulon Editor");
}

} // namespace foundation
