#pragma once
// Helpers every test executable shares.

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QStringList>
#include <QTimer>

#include <ostream>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class QComboBox;

// Readable failures for texts: gtest prints a QString as its characters.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace testsupport {

// The error number that work() raises as an Error (a type with number()),
// 0 when it raises none.
template <typename Error, typename Work>
int errorNumberOf(Work&& work)
{
    try {
        work();
    } catch (const Error& error) {
        return error.number();
    }
    return 0;
}

// The texts of a combo box's items, in order.
QStringList itemTexts(const QComboBox& combo);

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
// An SVG drawing of `side` x `side` pixels covered by `rectangles`
// half-transparent rectangles: each written out, or (repeated) twenty
// written once and repeated ten at a time by nested <use> elements, a few
// kilobytes for any count (which is then rounded down to 20 times a power of ten).
QByteArray svgOfRectangles(int side, int rectangles, bool repeated = false);

// The time the calling thread has worked, in milliseconds: a time limit
// measured with it holds on a busy machine as on a quiet one.
qint64 threadCpuMilliseconds();
qint64 threadCpuMicroseconds();

// The least thread CPU time, in microseconds, of `runs` runs of work(): the
// figure a quiet machine gives, as a burst of load stretches single runs.
template <typename Work>
qint64 leastThreadCpuMicroseconds(int runs, Work&& work)
{
    qint64 best = -1;
    for (int i = 0; i < runs; ++i) {
        const qint64 start = threadCpuMicroseconds();
        work();
        const qint64 spent = threadCpuMicroseconds() - start;
        best = best < 0 ? spent : std::min(best, spent);
    }
    return std::max<qint64>(best, 1);
}

// The thread CPU time of work(4 * n) over that of work(n), each the least of
// three runs: about 4 for work that grows with n, 16 for work that grows with
// its square. Measured in one run, the ratio holds on a busy machine; a ratio
// well above 4, which a burst of load on a shared core can still cause, is
// measured again, up to three times, and the least is returned.
template <typename Work>
double fourfoldCostRatio(int n, Work&& work)
{
    auto least = [&](int size) { return leastThreadCpuMicroseconds(3, [&] { work(size); }); };
    double ratio = 0;
    for (int attempt = 0; attempt < 3 && (attempt == 0 || ratio >= 6.0); ++attempt) {
        const qint64 small = least(n);
        const double measured = double(least(4 * n)) / double(small);
        ratio = attempt == 0 ? measured : std::min(ratio, measured);
    }
    return ratio;
}

// How long a test waits for what must come (a window, an answer, a timer
// that must have run): a hang guard far above what a loaded machine takes.
// A wait that returns as soon as its condition holds costs nothing more for
// it on a quiet machine.
constexpr int PatienceMs = 60000;

// Looks for a window every 10 ms while events are processed (in the test's
// own loop, a modal dialog's, or work that pumps messages) and hands the
// first that `find` returns to `act`, once. A look at one fixed moment comes
// too early on a busy machine; this one looks until the window is there.
// After `patienceSeconds` of wall time (a hang guard, far above what a
// loaded machine takes) it gives up; seen() tells whether it acted.
class WhenShown {
public:
    WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> act, int patienceSeconds = 2 * PatienceMs / 1000);
    bool seen() const { return m_seen; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_seen = false;
};

// The visible top-level widget of type T (with the object name, when one is
// given), or null: what a WhenShown commonly looks for. With `active`, only
// once it is the active window: keys reach its shortcuts (Esc on a Cancel
// button) then, as they do for a user.
template <typename T>
T* shownTopLevel(const char* objectName = nullptr, bool active = false);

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

template <typename T>
T* shownTopLevel(const char* objectName, bool active)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* found = qobject_cast<T*>(widget);
        if (found && found->isVisible() && (!objectName || found->objectName() == QLatin1String(objectName))
            && (!active || found->isActiveWindow()))
            return found;
    }
    return nullptr;
}

} // namespace testsupport
