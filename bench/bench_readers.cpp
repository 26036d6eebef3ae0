// Reading speed of the QIF and OFX readers on generated bank statements of 10^4,
// 10^5 and 10^6 transactions. Time per transaction must stay flat across the sizes.
// BM_ReadLines times the line reading alone (scan, then decode every line) on ASCII,
// UTF-8 and UTF-8 with one line in Windows-1252.
#include "platform/FileLines.h"
#include "formats/ParseStrings.h"
#include "formats/ofx/OFXParser.h"
#include "formats/qif/QIFParser.h"
#include "ReaderTiming.h"
#include "gen_helpers.h"
#include "platform/TextCodec.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>
#include <vector>

namespace {

enum Kind
{
    kQif,
    kOfx,
    kOfxXml,
    kQifUtf8,
    kQifStray
};

// The generated QIF with accented payees, memos and categories: about one line in
// six holds a two-byte sequence.
QByteArray MakeUtf8Qif(int n)
{
    QByteArray bytes = BenchFiles::MakeQif(n);
    bytes.replace("Monthly bill", "Facture m\xC3\xA9nage");
    bytes.replace("Gym Membership", "Fitnessstudio M\xC3\xBCller");
    bytes.replace("COFFEE SHOP DOWNTOWN", "CAF\xC3\x89 CR\xC3\x88ME");
    bytes.replace("LGroceries", "L\xC3\x89picerie");
    return bytes;
}

// The UTF-8 QIF with one memo in the middle written in Windows-1252.
QByteArray MakeStrayQif(int n)
{
    QByteArray bytes = MakeUtf8Qif(n);
    const qsizetype memo = bytes.indexOf("\r\nM", bytes.size() / 2);
    if (memo >= 0)
        bytes.insert(memo + 3, "Caf\xE9 \xFF ");
    return bytes;
}

const QByteArray &Bytes(Kind kind, int n)
{
    static std::map<std::pair<int, int>, QByteArray> cache;
    QByteArray &bytes = cache[{kind, n}];
    if (bytes.isEmpty()) {
        switch (kind) {
        case kQif:
            bytes = BenchFiles::MakeQif(n);
            break;
        case kQifUtf8:
            bytes = MakeUtf8Qif(n);
            break;
        case kQifStray:
            bytes = MakeStrayQif(n);
            break;
        default:
            bytes = BenchFiles::MakeOfx(n, kind == kOfxXml);
        }
    }
    return bytes;
}

bool IsQif(Kind kind)
{
    return kind == kQif || kind == kQifUtf8 || kind == kQifStray;
}

// The generated file of kind and n in dir; empty when it cannot be written.
QString WriteInput(const QTemporaryDir &dir, Kind kind, int n)
{
    const QString path = dir.filePath(IsQif(kind) ? QStringLiteral("big.qif") : QStringLiteral("big.ofx"));
    QFile file(path);
    const QByteArray &bytes = Bytes(kind, n);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

qint32 Parse(Kind kind, const QStringList &lines, std::vector<TParsedTransaction *> &received)
{
    auto progress = [](int, int) { return true; };
    auto item = [&received](TParsedTransaction *t) { received.push_back(t); };
    if (IsQif(kind))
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
    // BM_*LoadFile/1000000 runs right after a smaller size and shows the cost of
    // touching fresh memory that the untimed first pass keeps out of this one.
    TimeReader(state, n, bytes.size(), [kind, &lines](std::vector<TParsedTransaction *> &received) {
        return Parse(kind, lines, received);
    });
}

// The whole load of a file from disk: bytes, decoding, lines, reader.
void LoadFile(benchmark::State &state, Kind kind)
{
    const int n = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString path = WriteInput(dir, kind, n);
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the file");
        return;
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

// Reading a file into lines and decoding each of them, without a reader.
void ReadLines(benchmark::State &state, Kind kind)
{
    const int n = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString path = WriteInput(dir, kind, n);
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    const qint64 size = QFileInfo(path).size();
    for (auto _ : state) {
        qsizetype characters = 0;
        if (std::optional<EncodedLines> lines = ReadFileLines(path)) {
            for (qsizetype i = 0; i < lines->size(); ++i)
                characters += lines->at(i).size();
        }
        if (characters == 0)
            state.SkipWithError("no text read");
        benchmark::DoNotOptimize(characters);
    }
    state.SetBytesProcessed(state.iterations() * size);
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

void BM_ReadLinesAscii(benchmark::State &state)
{
    ReadLines(state, kQif);
}
void BM_ReadLinesUtf8(benchmark::State &state)
{
    ReadLines(state, kQifUtf8);
}
void BM_ReadLinesUtf8WithWesternLine(benchmark::State &state)
{
    ReadLines(state, kQifStray);
}
void BM_QifUtf8LoadFile(benchmark::State &state)
{
    LoadFile(state, kQifUtf8);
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
BENCHMARK(BM_QifUtf8LoadFile)->Apply(Sizes);
BENCHMARK(BM_ReadLinesAscii)->Apply(Sizes);
BENCHMARK(BM_ReadLinesUtf8)->Apply(Sizes);
BENCHMARK(BM_ReadLinesUtf8WithWesternLine)->Apply(Sizes);

} // namespace
