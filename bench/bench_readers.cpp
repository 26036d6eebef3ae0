// Reading speed of the QIF and OFX readers on generated bank statements of 10^4,
// 10^5 and 10^6 transactions. Time per transaction must stay flat across the sizes.
#include "platform/FileLines.h"
#include "formats/ParseStrings.h"
#include "formats/ofx/OFXParser.h"
#include "formats/qif/QIFParser.h"
#include "gen_helpers.h"
#include "platform/TextCodec.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <vector>

namespace {

enum Kind
{
    kQif,
    kOfx,
    kOfxXml
};

const QByteArray &Bytes(Kind kind, int n)
{
    static std::map<std::pair<int, int>, QByteArray> cache;
    QByteArray &bytes = cache[{kind, n}];
    if (bytes.isEmpty())
        bytes = kind == kQif ? BenchFiles::MakeQif(n) : BenchFiles::MakeOfx(n, kind == kOfxXml);
    return bytes;
}

qint32 Parse(Kind kind, const QStringList &lines, std::vector<TParsedTransaction *> &received)
{
    auto progress = [](int, int) { return true; };
    auto item = [&received](TParsedTransaction *t) { received.push_back(t); };
    if (kind == kQif)
        return TQIFParser::ParseStrings(lines, QStringLiteral("big.qif"), progress, item, nullptr, nullptr,
                                        nullptr, QString(), QString());
    return TOFXParser::ParseStrings(lines, QStringLiteral("big.ofx"), progress, item);
}

// The readers on lines already in memory.
void ParseLines(benchmark::State &state, Kind kind)
{
    const int n = static_cast<int>(state.range(0));
    const QByteArray &bytes = Bytes(kind, n);
    const QStringList lines = TextCodec::SplitLines(TextCodec::Decode(bytes));
    std::vector<TParsedTransaction *> received;
    received.reserve(static_cast<size_t>(n));
    // One untimed pass first: the first touch of a gigabyte of fresh memory costs
    // the kernel seconds on this virtual machine, which is not the reader's work.
    // BM_*LoadFile/1000000 runs right after a smaller size and shows that cost.
    Parse(kind, lines, received);
    received.clear();
    TAccountRegistry::DestroyAll();
    for (auto _ : state) {
        const qint32 count = Parse(kind, lines, received);
        state.PauseTiming();
        if (count != n)
            state.SkipWithError("wrong transaction count");
        received.clear();
        TAccountRegistry::DestroyAll();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_txn"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The whole load of a file from disk: bytes, decoding, lines, reader.
void LoadFile(benchmark::State &state, Kind kind)
{
    const int n = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(kind == kQif ? QStringLiteral("big.qif") : QStringLiteral("big.ofx"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(Bytes(kind, n)) < 0) {
            state.SkipWithError("cannot write the file");
            return;
        }
    }
    const qint64 size = QFileInfo(path).size();
    std::vector<TParsedTransaction *> received;
    received.reserve(static_cast<size_t>(n));
    for (auto _ : state) {
        qint32 count = 0;
        if (std::optional<EncodedLines> lines = ReadFileLines(path))
            count = ParseStringsByExtension(
                *lines, path, [](int, int) { return true; },
                [&received](TParsedTransaction *t) { received.push_back(t); }, nullptr, nullptr, nullptr,
                QString(), QString());
        state.PauseTiming();
        if (count != n)
            state.SkipWithError("wrong transaction count");
        received.clear();
        TAccountRegistry::DestroyAll();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_QifParseStrings(benchmark::State &state)
{
    ParseLines(state, kQif);
}
void BM_OfxSgmlParseStrings(benchmark::State &state)
{
    ParseLines(state, kOfx);
}
void BM_OfxXmlParseStrings(benchmark::State &state)
{
    ParseLines(state, kOfxXml);
}
void BM_QifLoadFile(benchmark::State &state)
{
    LoadFile(state, kQif);
}
void BM_OfxLoadFile(benchmark::State &state)
{
    LoadFile(state, kOfx);
}

void Sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_QifParseStrings)->Apply(Sizes);
BENCHMARK(BM_OfxSgmlParseStrings)->Apply(Sizes);
BENCHMARK(BM_OfxXmlParseStrings)->Apply(Sizes);
BENCHMARK(BM_QifLoadFile)->Apply(Sizes);
BENCHMARK(BM_OfxLoadFile)->Apply(Sizes);

} // namespace
