#pragma once
// The German texts of the engine's messages; the program adds them to
// vb::addGermanTexts (engine::SetUiLanguage does) and installs the German
// translator when the user chose German.

#include "common/vb/GermanTexts.h"

#include <span>

namespace engine {

std::span<const vb::GermanText> germanTexts();

} // namespace engine
