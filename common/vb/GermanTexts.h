#pragma once
// The German texts of the shared libraries. Their code writes its texts in
// English through QCoreApplication::translate (tr); each library keeps a
// table of the German texts beside its code and adds it here, and the program
// installs makeGermanTranslator() when the user chose German. The lookup goes
// by the English text alone, so a text reads the same whichever class shows
// it.

#include <QString>
#include <QTranslator>

#include <memory>
#include <span>

namespace vb {

struct GermanText {
    const char* english;
    const char* german; // UTF-8
};

// Adds a library's table; adding the same table again changes nothing. A
// text in two tables takes the first table's German.
void addGermanTexts(std::span<const GermanText> table);

// The German of an English text from the added tables (this library's own
// texts always among them); "" when none has it.
QString germanText(const char* english);

// A translator that answers every context from the added tables.
std::unique_ptr<QTranslator> makeGermanTranslator();

// An English text of a library in the language the program installed (the
// text itself when no translator knows it). Every library's texts go
// through here: the lookup goes by the English text, whoever asks.
QString translated(const char* english);

} // namespace vb
