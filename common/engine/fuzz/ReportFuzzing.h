#pragma once
// What the targets that open report files share: the engine set up to run
// without a user, the sample data beside the input, and the round of
// layout, painting and saving every report that opens goes through.

#include <QString>

namespace engine {
class Report;
}

namespace reportfuzz {

// The application, the work folder with the sample database and
// sub-report, and an engine that shows no message. LLVMFuzzerInitialize of
// this file calls it: a target defines only LLVMFuzzerTestOneInput.
void initialize();

// A file of that name in the work folder.
QString inFolder(const char* name);

// Opens the file as a report; when it opens, lays it out over the sample
// database, paints its first pages, saves it both ways and checks that what
// the engine saved opens again and saves the same. The report is closed.
void openAndRoundTrip(const QString& path);

} // namespace reportfuzz
