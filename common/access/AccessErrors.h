#pragma once
// Error numbers of Access and DAO that the stand-ins raise, as vb::Error
// values (the numbers callers test keep Access's and DAO's meaning).

#include "common/vb/Variant.h"

namespace msaccess {

enum AccessError : int {
    errObjectNotSet = 91,           // object variable not set (a closed database or recordset)
    errCommandNotAvailable = 2046,  // RunCommand that cannot run now
    errInvalidSetting = 2101,       // a property value the object does not take
    errReportNameUnknown = 2103,    // OpenReport of a name the database lacks
    errReportNotOpen = 2451,        // Reports(name) of a report that is not open
    errSectionMissing = 2462,
    errObjectNotOpen = 2489,        // a form named by SelectObject or CreateControl that is not open       // Section(i) of a section the report lacks
    errGroupLevelMissing = 2464,    // GroupLevel(i) beyond the report's levels
    errNoCurrentRecord = 3021,
    errUpdateWithoutAddNew = 3020,
    errFileNotFound = 3024,         // a source path or template that does not exist
    errBrokenExport = 3049,         // an export that cannot be read
    errSyntax = 3077,               // a FindFirst criterion or sort the stand-in does not read
    errItemNotFound = 3265,         // a field, container or document name not in the collection
    errUnrecognizedFormat = 3343,   // a file that is neither an export nor a work database
    errObjectInvalid = 3420,        // a database or recordset used after Close
    errCannotRender = 31028,        // a picture or OLE object that cannot be rendered
};

// Throws vb::Error(number, description, source).
[[noreturn]] void raise(int number, const QString& description, const QString& source = QString());

} // namespace msaccess
