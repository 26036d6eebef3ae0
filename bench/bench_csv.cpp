// Reading speed of the CSV reader on a generated bank export (";" separator,
// day-first dates, decimal commas, quoted payees) of 10^4, 10^5 and 10^6 rows, in
// memory as the workbench holds a file's bytes. Time per row must stay flat across
// the sizes. BM_CsvRecordReader times the splitting into fields alone.
// BM_CsvWideRow reads a short statement whose rows trail 10^4 to 10^6 empty
// fields: the time must grow with the width, not with its square.
#include "formats/csv/CSVParser.h"
#include "ReaderTiming.h"
#include "gen_helpers.h"

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

namespace {

const QByteArray &Bytes(int n)
{
    static std::map<int, QByteArray> cache;
    QByteArray &bytes = cache[n];
    if (bytes.isEmpty())
        bytes = BenchFiles::MakeCsv(n);
    return bytes;
}

qint32 Parse(const QByteArray &bytes, std::vector<TParsedTransaction *> &received)
{
    const EncodedLines lines(bytes, 0, EncodedLines::Encoding::Utf8);
    return TCSVParser::ParseStrings(
        lines, QStringLiteral("umsaetze.csv"), [](int, int) { return true; },
        [&received](TParsedTransaction *t) { received.push_back(t); }, TCsvOptions(), QString(), QString());
}

void BM_CsvParseStrings(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const QByteArray &bytes = Bytes(n);
    TimeReader(state, n, bytes.size(), [&bytes](std::vector<TParsedTransaction *> &received) {
        return Parse(bytes, received);
    });
}

void BM_CsvRecordReader(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const QByteArray &bytes = Bytes(n);
    for (auto _ : state) {
        const EncodedLines lines(bytes, 0, EncodedLines::Encoding::Utf8);
        TCsvRecordReader reader(lines, u';', u'"');
        qsizetype records = 0;
        qsizetype characters = 0;
        while (reader.Next()) {
            ++records;
            for (const QStringView field : reader.Fields())
                characters += field.size();
        }
        // The header and one record per row.
        if (records != n + 1)
            state.SkipWithError("wrong record count");
        benchmark::DoNotOptimize(characters);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetItemsProcessed(state.iterations() * (n + 1));
}

// A header and three rows, each row followed by width empty fields.
const QByteArray &WideBytes(int width)
{
    static std::map<int, QByteArray> cache;
    QByteArray &bytes = cache[width];
    if (bytes.isEmpty()) {
        const QByteArray tail(width, ',');
        bytes = "Date,Payee,Amount\n";
        bytes += "2025-02-01,Coffee House,-5.00" + tail + "\n";
        bytes += "2025-02-02,Book Store,-12.40" + tail + "\n";
        bytes += "2025-02-03,Employer,2500.00" + tail + "\n";
    }
    return bytes;
}

void BM_CsvWideRow(benchmark::State &state)
{
    const QByteArray &bytes = WideBytes(static_cast<int>(state.range(0)));
    TimeReader(state, 3, bytes.size(),
               [&bytes](std::vector<TParsedTransaction *> &received) { return Parse(bytes, received); });
}

void Sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_CsvParseStrings)->Apply(Sizes);
BENCHMARK(BM_CsvRecordReader)->Apply(Sizes);
BENCHMARK(BM_CsvWideRow)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
