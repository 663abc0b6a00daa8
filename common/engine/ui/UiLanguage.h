#pragma once
// The language of the program's Qt dialogs and of the engine's own windows
// (preview tool row, export, connection and progress windows): Qt's own
// translations from the system's translations folder and the engine's texts,
// which it carries in English and German. Installing a language sends every
// widget a LanguageChange, so shown windows re-translate themselves.

#include <QString>

namespace engine {

// "de" for German, "en" (or any language without translations) for English.
// Repeating the language in force changes nothing. False when Qt's own
// translations for it were not found (the engine's texts still switch).
bool SetUiLanguage(const QString& language);
QString UiLanguage();

} // namespace engine
