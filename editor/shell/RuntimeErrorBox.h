#pragma once
// The one dialog that shows an unexpected error to the user: heading
// "idRuntimeError" (the number), text "idRuntimeErrorMsg" (source, number,
// description), critical icon, the program's description as title. Holding
// Ctrl and Alt while closing it ends the program at once.

#include <QString>

#include <functional>

namespace vb {
class Error;
}

class RuntimeErrorBox {
public:
    // What the box asks of its surroundings; tests replace both.
    struct Hooks {
        std::function<bool(int virtualKey)> isKeyDown; // default UtilityGlobal::IsKeyDown
        std::function<void()> terminate;               // default: end the process at once
    };
    // Installs hooks (empty members keep the defaults); returns the previous.
    static Hooks SetHooks(Hooks hooks);

    static QString Heading(int number);
    static QString Text(int number, const QString& description, const QString& source);

    // Logs the error under its source and shows the box (nothing for
    // number 0).
    static void Show(int number, const QString& description, const QString& source);
};

namespace shell {

void ShowRuntimeError(int number, const QString& description, const QString& source);
void ShowRuntimeError(const vb::Error& error, const QString& source);

} // namespace shell
