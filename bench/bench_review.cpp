// Cost of the review grid's bulk actions on a loaded workbench: sorting by a text
// column and by a number column, changing the sign of every amount, unchecking
// every row. Time and memory per row must stay flat from 10^5 to 10^6 rows, and
// no action may format cells nobody looks at.
#include "app/QuietMainWindowUI.h"
#include "app/main_window.h"
#include "app/view/ParsedTransactionView.h"
#include "gen_helpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>
#include <memory>
#include <utility>

namespace {

// Which payees the workbench's rows show.
enum class TPayees
{
    // A statement's: a few thousand payees repeated, cleaned up by payee rules.
    Repeated,
    // Every row its own payee, and no rules: the worst case of sorting by name.
    Distinct,
};

// One workbench per size, loaded from a generated QIF file once: loading 10^6
// transactions costs more than every action measured here.
struct TBench
{
    // A window that is never shown; messages would go to stderr.
    TQuietMainWindowUI UI{stderr, false};
    std::unique_ptr<TfmMain> Form;
};

TfmMain &Workbench(int n, TPayees payees)
{
    static std::map<std::pair<int, TPayees>, TBench> benches;
    TBench &b = benches[{n, payees}];
    if (!b.Form) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("statement.qif"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(BenchFiles::MakeQif(n));
        file.close();
        b.Form = std::make_unique<TfmMain>(b.UI);
        b.Form->PopulateColumnHeader();
        // A few payee rules, as a user who cleans up statement payees has.
        if (payees == TPayees::Repeated)
            b.Form->PayeeMapping = QStringList{
                QStringLiteral("*STARBUCKS*=Starbucks"),   QStringLiteral("*AMAZON*=Amazon"),
                QStringLiteral("SHELL OIL*=Shell"),        QStringLiteral("*PAYROLL*=Salary"),
                QStringLiteral("CORNER GROCERY*=Grocery"), QStringLiteral("ATM WITHDRAWAL*=Cash"),
                QStringLiteral("*INSURANCE*=Insurance"),   QStringLiteral("Pharmacy*=Pharmacy"),
            };
        b.Form->LoadFile(path);
        if (payees == TPayees::Distinct) {
            // A number of its own per transaction, scrambled so that load order is
            // not name order.
            quint32 i = 0;
            for (TParsedTransaction *T : std::as_const(b.Form->transactions))
                T->SetPayee(T->Payee() + QLatin1Char(' ') + QString::number(++i * 2654435761u));
        }
        b.Form->UpdateTransactionsView();
    }
    return *b.Form;
}

std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// The grid as right after loading: in load order, no cell formatted yet.
void Reset(TfmMain &fm)
{
    if (fm.lvImport.Columns[vcRow].SortDirection != TSortDirection::Ascending)
        fm.lvImportColumnClick(vcRow);
    fm.RepopulateItems();
}

// Heap bytes the measured action left allocated, per row.
void CountHeapGrowth(benchmark::State &state, std::size_t before, std::size_t rows)
{
    const std::size_t after = HeapInUse();
    state.counters["heap_bytes_per_row"] =
        rows == 0 ? 0.0
                  : (static_cast<double>(after) - static_cast<double>(before)) / static_cast<double>(rows);
}

void NoPreparation(TfmMain &) {}

template <typename Action, typename Prepare = decltype(&NoPreparation)>
void Measure(benchmark::State &state, Action action, Prepare prepare = &NoPreparation,
             TPayees payees = TPayees::Repeated)
{
    const int n = static_cast<int>(state.range(0));
    TfmMain &fm = Workbench(n, payees);
    const std::size_t rows = fm.lvImport.Items.size();
    if (rows == 0) {
        state.SkipWithError("no transaction was loaded");
        return;
    }
    std::size_t before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Reset(fm);
        prepare(fm);
        before = HeapInUse();
        state.ResumeTiming();
        action(fm);
    }
    CountHeapGrowth(state, before, rows);
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows));
    Reset(fm);
}

void BM_SortByNameTwice(benchmark::State &state)
{
    Measure(state, [](TfmMain &fm) {
        fm.lvImportColumnClick(vcName);
        fm.lvImportColumnClick(vcName);
    });
}

void BM_SortByDistinctNameTwice(benchmark::State &state)
{
    Measure(
        state,
        [](TfmMain &fm) {
            fm.lvImportColumnClick(vcName);
            fm.lvImportColumnClick(vcName);
        },
        &NoPreparation, TPayees::Distinct);
}

void BM_SortByAmountTwice(benchmark::State &state)
{
    Measure(state, [](TfmMain &fm) {
        fm.lvImportColumnClick(vcAmount);
        fm.lvImportColumnClick(vcAmount);
    });
}

void BM_ChangeSign(benchmark::State &state)
{
    Measure(state, [](TfmMain &fm) { fm.btChangeAmountSignClick(); });
}

// Every row was shown (its cells made) before the signs change, as after
// scrolling through the grid or sorting it by text in older versions.
void BM_ChangeSignOfShownRows(benchmark::State &state)
{
    Measure(
        state, [](TfmMain &fm) { fm.btChangeAmountSignClick(); },
        [](TfmMain &fm) {
            for (const TListRow &row : fm.lvImport.Items)
                benchmark::DoNotOptimize(fm.Cells(row).size());
        });
}

void BM_UncheckAll(benchmark::State &state)
{
    Measure(state, [](TfmMain &fm) {
        fm.ckSelectAllClick(false);
        fm.ckSelectAllClick(true);
    });
}

} // namespace

BENCHMARK(BM_SortByNameTwice)->RangeMultiplier(10)->Range(100000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByDistinctNameTwice)
    ->RangeMultiplier(10)
    ->Range(100000, 1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByAmountTwice)->RangeMultiplier(10)->Range(100000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeSign)->RangeMultiplier(10)->Range(100000, 1000000)->Unit(benchmark::kMillisecond);
// Only 10^5: every row's cells of 10^6 rows would take over a gigabyte.
BENCHMARK(BM_ChangeSignOfShownRows)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UncheckAll)->RangeMultiplier(10)->Range(100000, 1000000)->Unit(benchmark::kMillisecond);
