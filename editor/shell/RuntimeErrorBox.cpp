#include "editor/shell/RuntimeErrorBox.h"

#include "common/utility/UtilityGlobal.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/foundation/UiTexts.h"

#include <cstdlib>

namespace {

constexpr int CriticalIcon = 16;
// Error boxes let the user copy their text; the text column is 13 cm wide.
constexpr int ErrorBoxStyle = 4;
constexpr int ErrorBoxWidthCm = 13;

RuntimeErrorBox::Hooks& errorBoxHooks()
{
    static RuntimeErrorBox::Hooks current;
    return current;
}

bool keyDown(int virtualKey)
{
    return errorBoxHooks().isKeyDown ? errorBoxHooks().isKeyDown(virtualKey) : UtilityGlobal::IsKeyDown(virtualKey);
}

[[noreturn]] void terminateNow()
{
    // Deliberately no clean shut-down: no save questions, no unload handling.
    std::_Exit(EXIT_FAILURE);
}

} // namespace

RuntimeErrorBox::Hooks RuntimeErrorBox::SetHooks(Hooks newHooks)
{
    Hooks previous = errorBoxHooks();
    errorBoxHooks() = std::move(newHooks);
    return previous;
}

QString RuntimeErrorBox::Heading(int number)
{
    return UtilityGlobal::FormatText(foundation::ResText(QStringLiteral("idRuntimeError")), QVariantList{number});
}

QString RuntimeErrorBox::Text(int number, const QString& description, const QString& source)
{
    return UtilityGlobal::FormatText(foundation::ResText(QStringLiteral("idRuntimeErrorMsg")),
                                     QVariantList{source, number, description, QString()});
}

void RuntimeErrorBox::Show(int number, const QString& description, const QString& source)
{
    if (number == 0)
        return;
    // Every box leaves its line in the log, under the source it names: what
    // the user saw can be found again.
    vb::logError(number, description, source);
    // Each step on its own: a failing one must not keep the box or the
    // Ctrl+Alt exit from running.
    const vb::ResumeNext goOn(QStringLiteral("RuntimeErrorBox.Show"));
    goOn([] { UtilityGlobal::CloseProgress(); });
    QString heading;
    QString text;
    goOn([&] {
        heading = Heading(number);
        text = Text(number, description, source);
    });
    goOn([&] {
        UtilityGlobal::ShowMessage(heading, text, CriticalIcon, foundation::ProgramFileDescription(), ErrorBoxStyle,
                                   ErrorBoxWidthCm, false);
    });
    if (keyDown(UtilityGlobal::vkControl) && keyDown(UtilityGlobal::vkMenu)) {
        if (errorBoxHooks().terminate)
            errorBoxHooks().terminate();
        else
            terminateNow();
    }
}

namespace shell {

void ShowRuntimeError(int number, const QString& description, const QString& source)
{
    RuntimeErrorBox::Show(number, description, source);
}

void ShowRuntimeError(const vb::Error& error, const QString& source)
{
    RuntimeErrorBox::Show(error.number(), error.description(), source.isEmpty() ? error.source() : source);
}

} // namespace shell
