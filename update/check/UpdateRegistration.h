#pragma once
// Registration of the library: the class "ZUpdCheck.update" under
// HKEY_CLASSES_ROOT of our registry, and the update query's settings under
// HKEY_LOCAL_MACHINE UpdateSettingsKey, written when missing ("Server"
// empty, "User" and "Password" the shared account). Unregistering removes
// the class's keys and keeps the settings.

#define ZUPDCHECK_EXPORT extern "C" __attribute__((visibility("default")))

inline constexpr long S_OK_RESULT = 0;
inline constexpr long SELFREG_E_CLASS = static_cast<long>(0x80040201u);

ZUPDCHECK_EXPORT long DllRegisterServer();
ZUPDCHECK_EXPORT long DllUnregisterServer();
