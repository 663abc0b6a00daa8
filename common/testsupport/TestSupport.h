#pragma once
// Helpers every test executable shares.

#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace testsupport {

// The private folder the test run keeps its registry hives and settings in;
// created by main() before any test runs and removed at exit.
QString privateConfigDir();

// Writes bytes to a file, creating folders; returns false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// The bytes of a picture file of the image ("PNG", "BMP", ...).
QByteArray imageFile(const QImage& image, const char* format);

// The time the calling thread has worked, in milliseconds: a time limit
// measured with it holds on a busy machine as on a quiet one.
qint64 threadCpuMilliseconds();

// Ends the test process with a message when its scope lasts longer than
// `seconds`: work that must end soon fails at once instead of hanging.
class Deadline {
public:
    Deadline(int seconds, const char* what);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_watch;
};

} // namespace testsupport
