#pragma once
// The control words the reader knows by name alone: destinations to skip,
// destinations it reads even after \*, and words that stand for a character.

#include <QChar>
#include <QStringView>

namespace richtext {

// Destinations whose content is never text of the document.
bool isSkippedDestination(QStringView word);
// Destinations after \* that the reader handles itself.
bool isHandledDestination(QStringView word);
// The character a word like \emdash, \tab or \line stands for; null for others.
QChar specialCharacter(QStringView word);

} // namespace richtext
