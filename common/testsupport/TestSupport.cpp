/*
 * Gathers test helpers of several kinds. Some build files and picture bytes as test input. A
 * Deadline's watcher thread ends the process when a scope runs too long. A WhenShown polls from a
 * QTimer inside the event loop until a window turns up. The calling thread's CPU clock is what the
 * timing templates in the header measure with.
 */
#include "common/testsupport/TestSupport.h"

#include <ctime>

#include <QComboBox>
#include <QDir>
#include <QBuffer>
#include <QImageWriter>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace testsupport {

QStringList itemTexts(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QByteArray imageFile(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray svgOfRectangles(int side, int rectangles, bool repeated)
{
    QByteArray svg = QByteArrayLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width=")")
                     + QByteArray::number(side) + R"(" height=")" + QByteArray::number(side) + R"(">)";
    // The offsets i % 7 and i % 5 keep neighbouring rectangles off the same spot; the fill stays
    // six hex digits, 100000 to fffffe, e.g. i = 1 gives 0x100000 + 7919 = 101eef.
    const auto rectangle = [side](int i) {
        return QByteArrayLiteral(R"(<rect x=")") + QByteArray::number(i % 7) + R"(" y=")" + QByteArray::number(i % 5)
               + R"(" width=")" + QByteArray::number(side) + R"(" height=")" + QByteArray::number(side) + R"(" fill="#)"
               + QByteArray::number(0x100000 + (i * 7919) % 0xEFFFFF, 16) + R"(" fill-opacity="0.5"/>)";
    };
    if (!repeated) {
        for (int i = 0; i < rectangles; ++i)
            svg += rectangle(i);
        return svg + "</svg>";
    }
    svg += R"(<defs><g id="r0">)";
    for (int i = 0; i < 20; ++i)
        svg += rectangle(i);
    svg += "</g>";
    int level = 0;
    // Each level wraps ten uses of the one below, so it holds ten times its rectangles; rectangles
    // = 2500 builds r1 (200) and r2 (2000), stops as 20000 > 2500, and draws 2000; below 200 only
    // r0's 20 are drawn, even for a count under 20.
    for (int count = 20; count * 10 <= rectangles; count *= 10) {
        svg += R"(<g id="r)" + QByteArray::number(level + 1) + R"(">)";
        for (int i = 0; i < 10; ++i)
            svg += R"(<use xlink:href="#r)" + QByteArray::number(level) + R"("/>)";
        svg += "</g>";
        ++level;
    }
    return svg + R"(</defs><use xlink:href="#r)" + QByteArray::number(level) + R"("/></svg>)";
}

QByteArray jpegWithRepeatedScans(const QImage& image, int extra)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    // The last scan runs from its marker to the end-of-picture marker.
    const qsizetype lastScan = bytes.lastIndexOf("\xFF\xDA");
    const qsizetype end = bytes.lastIndexOf("\xFF\xD9");
    if (lastScan < 0 || end < lastScan)
        return QByteArray();
    const QByteArray scan = bytes.mid(lastScan, end - lastScan);
    return bytes.left(end) + scan.repeated(extra) + bytes.mid(end);
}

// m_watch is declared after the mutex, condition and flag, so those exist before this thread
// starts using them.
Deadline::Deadline(int seconds, const char* what)
    : m_watch([this, seconds, what] {
        std::unique_lock lock(m_mutex);
        // The predicate covers a destructor that set m_done before this wait began, and spurious
        // wakeups; _Exit ends the process at once, running no destructors or exit handlers.
        if (!m_ended.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_done; })) {
            std::fprintf(stderr, "Still running after %d s: %s\n", seconds, what);
            std::fflush(stderr);
            std::_Exit(3);
        }
    })
{
}

Deadline::~Deadline()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex so the watcher cannot test the predicate and then miss the notify;
        // join then waits for it to return.
        m_done = true;
    }
    m_ended.notify_all();
    m_watch.join();
}

WhenShown::WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> act, int patienceSeconds)
{
    m_clock.start();
    // find and act are moved into the connection; the timer is a member, so destroying the
    // WhenShown ends the polling.
    QObject::connect(&m_timer, &QTimer::timeout, [this, find = std::move(find), act = std::move(act), patienceSeconds] {
        if (QWidget* widget = find()) {
            m_timer.stop();
            m_seen = true;
            act(widget);
        } else if (m_clock.elapsed() > qint64(patienceSeconds) * 1000) {
            m_timer.stop();
        }
    });
    m_timer.start(10);
}

qint64 threadCpuMilliseconds()
{
    return threadCpuMicroseconds() / 1000;
}

qint64 threadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds and nanoseconds to microseconds in 64 bits: 2 s and 500000 ns give 2000500.
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

} // namespace testsupport
