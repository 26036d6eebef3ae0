// Reading a file's bytes into lines must stay linear and close to Qt's own UTF-8
// decoder, also for files of hundreds of megabytes.
#include "platform/TextCodec.h"

#include <benchmark/benchmark.h>

namespace {

// A QIF-like text: mostly ASCII with some accented payees.
QByteArray SampleUtf8(qsizetype bytes)
{
    // Each record is six CRLF-ended lines, and the payee and memo lines carry two-byte UTF-8
    // sequences, so decoding cannot stay on a pure ASCII path.
    const QByteArray record = QStringLiteral("D03/15/2021\r\nT-1,234.56\r\nPCafé Zürich Straße 12\r\n"
                                             "MRechnung Nr. 4711 für März\r\nLGroceries\r\n^\r\n")
                                  .toUtf8();
    QByteArray out;
    // Reserving one extra record keeps the last append from reallocating. The loop can pass bytes
    // by less than one record, and bytes of 0 gives an empty array.
    out.reserve(bytes + record.size());
    while (out.size() < bytes)
        out += record;
    return out;
}

// This is the Qt baseline: the same bytes go through TextCodec::Decode below, so the two
// throughputs can be compared.
void BM_QtFromUtf8(benchmark::State &state)
{
    const QByteArray bytes = SampleUtf8(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::fromUtf8(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_QtFromUtf8)->Arg(1 << 20)->Arg(64 << 20);

void BM_DecodeUtf8(benchmark::State &state)
{
    const QByteArray bytes = SampleUtf8(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TextCodec::Decode(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeUtf8)->Arg(1 << 20)->Arg(64 << 20);

void BM_IsValidUtf8(benchmark::State &state)
{
    const QByteArray bytes = SampleUtf8(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TextCodec::IsValidUtf8(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_IsValidUtf8)->Arg(64 << 20);

// Windows-1252 bytes: the UTF-8 attempt fails and the text is read again.
void BM_DecodeWindows1252(benchmark::State &state)
{
    // Re-encoding shrinks each accented character to a single byte, so this input is smaller than
    // range(0). Throughput is therefore counted on the re-encoded size.
    const QByteArray bytes = TextCodec::Encode(QString::fromUtf8(SampleUtf8(state.range(0))), 1252);
    for (auto _ : state)
        benchmark::DoNotOptimize(TextCodec::Decode(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeWindows1252)->Arg(1 << 20)->Arg(64 << 20);

void BM_SplitLines(benchmark::State &state)
{
    const QString text = QString::fromUtf8(SampleUtf8(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(TextCodec::SplitLines(text));
    // QString stores two bytes per UTF-16 unit, so throughput is measured over the decoded text's
    // memory, not over the UTF-8 it came from.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_SplitLines)->Arg(1 << 20)->Arg(64 << 20);

void BM_EncodeLines(benchmark::State &state)
{
    const QStringList lines = TextCodec::SplitLines(QString::fromUtf8(SampleUtf8(state.range(0))));
    // range(1) picks the encoding name: 0 gives "Western", and any other value gives "Japanese".
    const QString name = state.range(1) == 0 ? QStringLiteral("Western") : QStringLiteral("Japanese");
    for (auto _ : state)
        benchmark::DoNotOptimize(TextCodec::EncodeLines(lines, name));
    // Throughput is counted on the requested UTF-8 size, whatever size the encoded output has.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EncodeLines)->Args({16 << 20, 0})->Args({16 << 20, 1});

// The writer converts short field values one by one.
void BM_EncodeShortField(benchmark::State &state)
{
    const QString field = QString::fromUtf8("Café Zürich");
    for (auto _ : state)
        benchmark::DoNotOptimize(TextCodec::Encode(field, 1252));
}
// There are no arguments: only the one short field is timed, once per call.
BENCHMARK(BM_EncodeShortField);

} // namespace
