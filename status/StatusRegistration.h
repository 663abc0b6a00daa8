#pragma once
// Registration of class Status under HKEY_CLASSES_ROOT of the program's
// registry: the ProgID "ZStateLib.Status" and the class id with the library
// file that serves it.

#include "status/StatusExport.h"

namespace StatusRegistration {

inline constexpr const char* ProgId = "ZStateLib.Status";
inline constexpr const char* ClassId = "{6C396E97-FCCD-4A57-A2D0-24BF5728C7A8}";

} // namespace StatusRegistration

// True when every key was written.
extern "C" HVSTAT_EXPORT bool DllRegisterServer();
// True when none of the keys is left.
extern "C" HVSTAT_EXPORT bool DllUnregisterServer();
