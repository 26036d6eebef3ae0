#pragma once

// The timing loop every reader benchmark shares.

#include "model/ParsedTransaction.h"

#include <benchmark/benchmark.h>

#include <vector>

// Times parse(received), which reads n transactions of bytes bytes into received.
// One untimed pass comes first: the first touch of fresh memory for a million
// transactions costs the kernel time that is not the reader's work. The
// transactions are freed outside the timing. Reports bytes, transactions and
// nanoseconds per transaction.
template <class Parse> void TimeReader(benchmark::State &state, int n, qint64 bytes, Parse parse)
{
    std::vector<TParsedTransaction *> received;
    received.reserve(static_cast<size_t>(n));
    parse(received);
    received.clear();
    TAccountRegistry::DestroyAll();
    for (auto _ : state) {
        const qint32 count = parse(received);
        state.PauseTiming();
        if (count != n)
            state.SkipWithError("wrong transaction count");
        received.clear();
        TAccountRegistry::DestroyAll();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_txn"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
