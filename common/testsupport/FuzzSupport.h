#pragma once
// What every fuzz target sets up once per process: private folders for the
// settings store, the configuration and the runtime socket (so a run never
// touches the user's own), the offscreen platform, and the application
// object the code under test needs.

#include <QByteArray>
#include <QString>

namespace fuzzsupport {

enum class Application { Core, Widgets };

// Call from LLVMFuzzerInitialize.
void initialize(Application kind);

// A private folder for the target's files, made by initialize().
QString workFolder();

// Writes the bytes to the file, replacing it; false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);

// The text with every character outside printable ASCII written as \uXXXX,
// for messages about texts that differ.
QString visible(const QString& text);

// Ends the run as a finding: prints what went wrong and aborts, so the
// fuzzer keeps the input.
[[noreturn]] void fail(const QString& what);

} // namespace fuzzsupport

// The whole LLVMFuzzerInitialize of a target that needs nothing but
// initialize(): TABULON_FUZZ_INITIALIZE(Core) or TABULON_FUZZ_INITIALIZE(Widgets).
#define TABULON_FUZZ_INITIALIZE(kind)                                                                                  \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                                                 \
    {                                                                                                                  \
        fuzzsupport::initialize(fuzzsupport::Application::kind);                                                      \
        return 0;                                                                                                      \
    }
