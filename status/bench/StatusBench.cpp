// Adding lines through the shared library, as a program does: with time
// stamps and a limit of 100 lines, and without a limit.

#include "common/testsupport/BenchMain.h"
#include "status/Status.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextEdit>

namespace {

constexpr int Messages = 10000;

// The window must show the last message last and keep `lines` lines; the
// error otherwise.
QString checkShown(benchmark::State& state, Status& status, int lines)
{
    const auto* box = status.Form() ? status.Form()->findChild<QTextEdit*>() : nullptr;
    const QStringList shown = box ? box->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
    state.counters["lines"] = double(shown.size());
    const QString last = QStringLiteral("Message number %1 of the run").arg(Messages - 1);
    if (shown.size() == lines && shown.last().endsWith(last))
        return QString();
    return QStringLiteral("the window shows %1 lines, not %2, the last one \"%3\"")
        .arg(shown.size())
        .arg(lines)
        .arg(shown.value(shown.size() - 1));
}

void addLines(benchmark::State& state, qint32 maxLines, bool timeStamp)
{
    for (auto _ : state) {
        state.PauseTiming();
        Status status;
        status.Initialize(0x80000001LL, QStringLiteral("SOFTWARE\\StatusBench"), nullptr, QString(), true);
        status.SetMaxLines(maxLines);
        status.SetTimeStamp(timeStamp);
        status.Show();
        state.ResumeTiming();
        for (int i = 0; i < Messages; ++i)
            status.Add(QStringLiteral("Message number %1 of the run").arg(i), 0, UtilityGlobal::TextColorIndex(i % 16),
                       i % 7 == 0);
        state.PauseTiming();
        const QString error = checkShown(state, status, maxLines > 0 ? maxLines : Messages);
        status.Quit();
        state.ResumeTiming();
        if (!error.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
}

void BM_AddLimit100(benchmark::State& state)
{
    addLines(state, 100, true);
}
void BM_AddNoLimit(benchmark::State& state)
{
    addLines(state, 0, true);
}

BENCHMARK(BM_AddLimit100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AddNoLimit)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Settings go to a folder of the run, never the user's.
    QTemporaryDir registry;
    qputenv("TABULON_REGISTRY_DIR", QDir(registry.path()).filePath(QStringLiteral("registry")).toUtf8());
    return testsupport::RunWidgetBenchmarks(argc, argv);
}
