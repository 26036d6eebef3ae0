// End to end: the quiet command line converts generated QIF, OFX and CSV statements of
// 10^4, 10^5 and 10^6 transactions. Reports transactions per second and the
// program's peak memory per transaction (maximum resident set of the child).
#include "gen_helpers.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

enum Kind
{
    kQif,
    kOfx,
    kCsv
};

const char *ExtensionOf(Kind kind)
{
    return kind == kQif ? "qif" : kind == kOfx ? "ofx" : "csv";
}

// The generated input, written once per kind and size.
QString InputFile(const QTemporaryDir &dir, Kind kind, int n, qint64 &size)
{
    static std::map<std::pair<int, int>, std::pair<QString, qint64>> files;
    auto &entry = files[{kind, n}];
    if (entry.first.isEmpty()) {
        const QByteArray bytes = kind == kQif   ? BenchFiles::MakeQif(n)
                                 : kind == kOfx ? BenchFiles::MakeOfx(n)
                                                : BenchFiles::MakeCsv(n);
        const QString path = dir.filePath(QStringLiteral("in_%1.%2").arg(n).arg(QLatin1StringView(ExtensionOf(kind))));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
            entry = {path, bytes.size()};
    }
    size = entry.second;
    return entry.first;
}

// Runs the program and returns its exit status; maxRssKb is its peak resident set
// and cpuSeconds the processor time it used (user and system).
// A process started from this one inherits this one's peak as its own (Linux
// keeps the larger of the two across exec, and the generated inputs make this
// process large), so when /usr/bin/time is there it starts the program from its
// own small process and reports the program's true peak.
int RunConverter(const std::string &input, const std::string &output, const std::string &peakFile,
                 long &maxRssKb, double &cpuSeconds)
{
    const std::string exe = VANTOREL_BINARY;
    const bool timed = access("/usr/bin/time", X_OK) == 0;
    std::vector<std::string> args;
    if (timed)
        args = {"/usr/bin/time", "-f", "%M", "-o", peakFile};
    args.insert(args.end(), {exe, input, output});
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return -1;
    maxRssKb = usage.ru_maxrss;
    cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (timed) {
        QFile peak(QString::fromStdString(peakFile));
        bool ok = false;
        const long kb = peak.open(QIODevice::ReadOnly) ? peak.readAll().trimmed().toLong(&ok) : 0;
        if (ok)
            maxRssKb = kb;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Convert(benchmark::State &state, Kind kind)
{
    static QTemporaryDir dir;
    // The program must neither read nor write the user's settings.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    const int n = static_cast<int>(state.range(0));
    qint64 size = 0;
    const QString input = InputFile(dir, kind, n, size);
    if (input.isEmpty()) {
        state.SkipWithError("cannot write the input file");
        return;
    }
    const std::string in = input.toStdString();
    const std::string out = dir.filePath(QStringLiteral("out.ofx")).toStdString();
    const std::string peak = dir.filePath(QStringLiteral("peak.txt")).toStdString();
    long maxRss = 0;
    double cpu = 0;
    double cpuTotal = 0;
    // One run before the timed ones: the first run after a large input was written
    // pays for the writing's aftermath (dirty pages, memory the generator freed),
    // which is the generator's cost, not the converter's.
    if (RunConverter(in, out, peak, maxRss, cpu) != 0) {
        state.SkipWithError("the conversion failed");
        return;
    }
    for (auto _ : state) {
        if (RunConverter(in, out, peak, maxRss, cpu) != 0) {
            state.SkipWithError("the conversion failed");
            return;
        }
        cpuTotal += cpu;
    }
    const double written = static_cast<double>(QFile(QString::fromStdString(out)).size());
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * size);
    // The machine is shared: processor time says more than the wall clock.
    state.counters["cpu_items_per_second"] =
        cpuTotal > 0 ? static_cast<double>(state.iterations()) * n / cpuTotal : 0;
    state.counters["peak_MB"] = maxRss / 1024.0;
    state.counters["input_MB"] = size / 1048576.0;
    state.counters["output_MB"] = written / 1048576.0;
    // Peak memory above the input's own size, per transaction.
    state.counters["bytes_per_txn_above_input"] = (maxRss * 1024.0 - static_cast<double>(size)) / n;
}

void BM_ConvertQif(benchmark::State &state) { Convert(state, kQif); }
void BM_ConvertOfx(benchmark::State &state) { Convert(state, kOfx); }
void BM_ConvertCsv(benchmark::State &state) { Convert(state, kCsv); }

}  // namespace

// The machine is shared: three repetitions, of which the median tells.
BENCHMARK(BM_ConvertQif)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ConvertOfx)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ConvertCsv)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
