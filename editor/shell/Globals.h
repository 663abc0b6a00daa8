#pragma once
// The shell's shared services (module Globals) in one include.

#include "editor/foundation/EditorLog.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/shell/FontList.h"
#include "editor/shell/FontString.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/shell/RuntimeErrorBox.h"
#include "editor/foundation/SharedRoutines.h"
#include "editor/shell/CheckValues.h"
#include "editor/shell/StatusText.h"
#include "editor/foundation/UiTexts.h"
