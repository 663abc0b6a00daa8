/*
 * Forwards status-bar requests to the hooks kept in a function-local static; a request whose hook
 * is empty does nothing.
 */
#include "editor/shell/StatusText.h"

namespace shell {

namespace {
StatusTextHooks& hooks()
{
    static StatusTextHooks current;
    return current;
}
} // namespace

StatusTextHooks SetStatusTextHooks(StatusTextHooks newHooks)
{
    StatusTextHooks previous = std::move(hooks());
    hooks() = std::move(newHooks);
    return previous;
}

void ShowStatusText(const QString& text)
{
    if (hooks().show)
        hooks().show(text);
}

// Without a passing hook, the text is shown as an ordinary status text.
void ShowPassingStatusText(const QString& text)
{
    if (hooks().passing)
        hooks().passing(text);
    else
        ShowStatusText(text);
}

void EndPassingStatusText()
{
    if (hooks().endPassing)
        hooks().endPassing();
}

void RestoreStatusText()
{
    if (hooks().restore)
        hooks().restore();
}

} // namespace shell
