#pragma once
// UtilityGlobal: the shared utility services every program of the suite
// calls (registry, texts, paths, language resources, dialogs, windows, keys).
//
// Conventions across all UtilityGlobal headers:
//  - Values are QVariant with the rules of common/vb/Variant.h
//    (Empty = invalid QVariant, Null = QVariant::fromValue(nullptr)).
//  - Window handles are QWidget*; a null widget is never an error.
//  - Registry hives are passed as numbers (0x80000000 classes root,
//    0x80000001 current user, 0x80000002 local machine); key paths use "\".
//  - File paths use "/".
//  - Positions and sizes that cross the interface are in twips.
//  - Out-arguments are reference parameters.
//  - Text positions are 1-based (0 means "not found"), as the callers count.

#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityErrors.h"
#include "common/utility/UtilityFiles.h"
#include "common/utility/UtilityInput.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityResources.h"
#include "common/utility/TextColorIndex.h"
#include "common/utility/UtilityText.h"
#include "common/utility/UtilityValues.h"
#include "common/utility/UtilityWindows.h"
