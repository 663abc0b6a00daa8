#pragma once
// The reason the system gives for a failed file operation (an errno), as a
// text in the user's language: English through QCoreApplication::translate,
// German from the shared German texts.

#include <QString>

namespace vb {

// The English text of an errno ("No space left on device"); the C
// library's text for one this table lacks.
QString SystemErrorEnglish(int errnum);
// The same through the installed translators.
QString SystemErrorText(int errnum);
// The same in the given language: German for 1, else English.
QString SystemErrorText(int errnum, int language);

} // namespace vb
