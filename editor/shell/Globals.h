#pragma once
// The shell's shared services (module Globals) in one include.

#include "editor/shell/EditorLog.h"
#include "editor/shell/EditorOptions.h"
#include "editor/shell/FontList.h"
#include "editor/shell/FontString.h"
#include "editor/shell/ProgramInfo.h"
#include "editor/shell/RuntimeErrorBox.h"
#include "editor/shell/SharedRoutines.h"
#include "editor/shell/CheckValues.h"
#include "editor/shell/StatusText.h"
#include "editor/shell/UiTexts.h"
