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

void RestoreStatusText()
{
    if (hooks().restore)
        hooks().restore();
}

} // namespace shell
