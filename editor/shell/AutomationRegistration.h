#pragma once
// Registration of the automation class: the D-Bus service file that lets
// the session bus start the editor for a client, and the class's keys
// under HKEY_CLASSES_ROOT of the program's registry.

#include <QString>

namespace AutomationRegistration {

inline constexpr const char* ServiceName = "TLEditor.Application";
inline constexpr const char* ObjectPath = "/Application";
inline constexpr const char* ClassId = "{989C2587-0374-4997-94E6-8AA10DE152BF}";
inline constexpr const char* ProgId = "TLEditor.Application";

// <user data folder>/dbus-1/services/TLEditor.Application.service
QString ServiceFilePath();

// Writes the service file (atomically) and the keys; false when either fails.
bool RegisterServer(const QString& programPath);
// Removes both; true when nothing of them is left.
bool UnregisterServer();

} // namespace AutomationRegistration
