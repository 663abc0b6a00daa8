#pragma once
// Helpers every test executable shares.

#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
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
// A progressive JPEG of the image with its last scan repeated `extra` times
// more before its end: a picture bomb of `extra` tiny scans.
QByteArray jpegWithRepeatedScans(const QImage& image, int extra);

// The time the calling thread has worked, in milliseconds: a time limit
// measured with it holds on a busy machine as on a quiet one.
qint64 threadCpuMilliseconds();
qint64 threadCpuMicroseconds();

// The thread CPU time of work(4 * n) over that of work(n), each the least of
// three runs: about 4 for work that grows with n, 16 for work that grows with
// its square. Measured in one run, the ratio holds on a busy machine; a ratio
// well above 4, which a burst of load on a shared core can still cause, is
// measured again, up to three times, and the least is returned.
template <typename Work>
double fourfoldCostRatio(int n, Work&& work)
{
    auto least = [&](int size) {
        qint64 best = -1;
        for (int i = 0; i < 3; ++i) {
            const qint64 start = threadCpuMicroseconds();
            work(size);
            const qint64 spent = threadCpuMicroseconds() - start;
            best = best < 0 ? spent : std::min(best, spent);
        }
        return std::max<qint64>(best, 1);
    };
    double ratio = 0;
    for (int attempt = 0; attempt < 3 && (attempt == 0 || ratio >= 6.0); ++attempt) {
        const qint64 small = least(n);
        const double measured = double(least(4 * n)) / double(small);
        ratio = attempt == 0 ? measured : std::min(ratio, measured);
    }
    return ratio;
}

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
