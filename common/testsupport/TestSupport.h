#pragma once
// Helpers every test executable shares.

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// The private folder the test run keeps its registry hives and settings in;
// created by main() before any test runs and removed at exit.
QString privateConfigDir();

// Writes bytes to a file, creating folders; returns false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

} // namespace testsupport
