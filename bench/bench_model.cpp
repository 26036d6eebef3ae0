// Cost of filling an account with n transactions and destroying them again.
// Time per transaction must stay flat from 10^4 to 10^6.
#include "model/ParsedTransaction.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <vector>

namespace {

// Measure the model, not the kernel: keep freed memory in the process so that
// every iteration does not fault a fresh heap in again (at 10^6 transactions
// the first touch of ~350 MB costs more than the work itself).
const int kKeepHeap = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    return 0;
}();

std::vector<TParsedTransaction *> Fill(TParsedAccount &account, int n)
{
    std::vector<TParsedTransaction *> ts;
    ts.reserve(n);
    for (int i = 0; i < n; ++i) {
        auto *t = new TParsedTransaction(&account);
        t->SetDate(40000 + (i % 3650));
        t->SetAmount(i % 2 ? 12.5 : -7.25);
        ts.push_back(t);
    }
    return ts;
}

// One untimed round, so the heap already holds the memory n transactions need.
void WarmUp(int n)
{
    auto *account = new TParsedAccount(QString{});
    Fill(*account, n);
    delete account;
}

void BM_AddThenDestroyInListOrder(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    WarmUp(n);
    for (auto _ : state) {
        TParsedAccount account(QString{});
        auto ts = Fill(account, n);
        for (auto *t : ts)
            delete t;
        benchmark::DoNotOptimize(account.MinDate());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_AddThenDestroyInReverseOrder(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    WarmUp(n);
    for (auto _ : state) {
        TParsedAccount account(QString{});
        auto ts = Fill(account, n);
        for (auto it = ts.rbegin(); it != ts.rend(); ++it)
            delete *it;
        benchmark::DoNotOptimize(account.MaxDate());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Program end: the registry destroys the account, which destroys its transactions.
void BM_AddThenDestroyAllAtEnd(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    WarmUp(n);
    for (auto _ : state) {
        auto *account = new TParsedAccount(QString{});
        Fill(*account, n);
        TAccountRegistry::DestroyAll();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_AddThenDestroyInListOrder)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddThenDestroyInReverseOrder)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddThenDestroyAllAtEnd)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
