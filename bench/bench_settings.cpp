// Start-up reads every setting once and closing writes them all: both must stay
// linear in the size of the settings file (a long payee-mapping list included).
#include "app/settings/settings_helper.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QStringList Rules(qsizetype n)
{
    QStringList rules;
    rules.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        rules << QStringLiteral("PAYEE NUMBER %1 WITH SOME TEXT=Payee %1").arg(i);
    return rules;
}

// Load a file with n list entries and 50 plain keys, read them all.
void BM_StartUpReads(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/app.ini");
    {
        TStorage s;
        s.AssignFile(path);
        for (int k = 0; k < 50; ++k)
            s.WriteString(QStringLiteral("key%1").arg(k), QStringLiteral("value %1").arg(k));
        s.WriteStringList(QStringLiteral("payeemapping"), Rules(state.range(0)));
    }
    for (auto _ : state) {
        TStorage s;
        s.AssignFile(path);
        QStringList list;
        s.ReadStringList(QStringLiteral("payeemapping"), list);
        for (int k = 0; k < 50; ++k)
            benchmark::DoNotOptimize(s.ReadString(QStringLiteral("key%1").arg(k)));
        benchmark::DoNotOptimize(list);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StartUpReads)->RangeMultiplier(10)->Range(100, 100000)->Complexity();

// Closing: the list is written once (one file write), then 50 single values,
// each reaching the disk.
void BM_CloseWrites(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/app.ini");
    const QStringList rules = Rules(state.range(0));
    TStorage s;
    s.AssignFile(path);
    for (auto _ : state) {
        s.WriteStringList(QStringLiteral("payeemapping"), rules);
        for (int k = 0; k < 50; ++k)
            s.WriteString(QStringLiteral("key%1").arg(k), QStringLiteral("value %1").arg(k));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CloseWrites)->RangeMultiplier(10)->Range(100, 100000)->Complexity();

} // namespace
