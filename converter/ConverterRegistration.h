#pragma once
// Registration of the converter: the D-Bus service file that lets the
// session bus start the converter for a client, the class's keys under
// HKEY_CLASSES_ROOT, the Access program's class keys for every version of
// the default version list (its command is tlaccess beside the converter),
// and the PARTNER login in the machine settings when it is missing.

#include <QString>

namespace ConverterRegistration {

inline constexpr const char* ServiceName = "TLConvert.Application";
inline constexpr const char* InterfaceName = "TLConvert.Application";
// The D-Bus errors of Start: the run failed (the message names the reason),
// or another run is going.
inline constexpr const char* RunFailedError = "TLConvert.Error.RunFailed";
inline constexpr const char* BusyError = "TLConvert.Error.Busy";
inline constexpr const char* ObjectPath = "/Application";
inline constexpr const char* ClassId = "{52503944-E0B0-439C-BD3D-8DC773B55055}";
inline constexpr const char* ProgId = "TLConvert.Application";
// The switch the service file starts the converter with.
inline constexpr const char* AutomationFlag = "--automation";

// <user data folder>/dbus-1/services/TLConvert.Application.service
QString ServiceFilePath();
// The Access program beside the converter.
QString AccessProgramPath(const QString& converterPath);

// Writes all of it; false when a part fails.
bool RegisterServer(const QString& converterPath);
// Removes the service file, the class's keys and the Access keys; true when
// none of them is left. The machine settings stay.
bool UnregisterServer();

} // namespace ConverterRegistration
