/*
 * Returns a text as it is when it fits in length characters, else its first characters plus an
 * ellipsis, never splitting a surrogate pair.
 */
#include "common/controls/ShownText.h"

namespace Controls {

QString ShownText(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    qsizetype cut = length > 0 ? length : 0;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

} // namespace Controls
