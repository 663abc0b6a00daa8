// The shared library hvStat20: class Status, its window and the
// registration functions, for programs outside the suite.

#include "status/Status.h"
#include "status/StatusRegistration.h"
