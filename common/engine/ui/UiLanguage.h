#pragma once
// The language of the program's Qt dialogs and of the engine's own windows
// (preview tool row, export, connection and progress windows): Qt's own
// translations from the system's translations folder and the German texts of
// the shared libraries (vb::addGermanTexts), the engine's among them.
// Installing a language sends every widget a LanguageChange, so shown
// windows re-translate themselves.

#include "common/vb/GermanTexts.h"

#include <QString>

#include <span>

namespace engine {

// "de" for German, "en" (or any language without translations) for English.
// Repeating the language in force changes nothing. False when Qt's own
// translations for it were not found (the engine's texts still switch).
bool SetUiLanguage(const QString& language);
QString UiLanguage();

// The German texts of the engine's windows; SetUiLanguage adds them and the
// engine's messages (engine::germanTexts) to vb::addGermanTexts.
std::span<const vb::GermanText> uiGermanTexts();

} // namespace engine
