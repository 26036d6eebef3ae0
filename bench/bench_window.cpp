// The main window with a large statement: loading, sorting by a text and a number
// column, changing every sign and unchecking every row, each through the widgets
// (offscreen) and including the repaint of the grid. Each step must stay under
// 0.3 s at 10^5 rows and grow linearly to 10^6; the grid may add little memory
// per row, since it keeps nothing but the workbench's own rows.
#include "app/gui/MainWindow.h"
#include "app/gui/TransactionModel.h"
#include "app/view/ParsedTransactionView.h"
#include "gen_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>
#include <memory>

namespace {

QApplication &App()
{
    static int argc = 1;
    static char name[] = "bench_window";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

QTemporaryDir &Scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString Statement(int n)
{
    const QString path = Scratch().filePath(QStringLiteral("statement-%1.qif").arg(n));
    if (!QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(BenchFiles::MakeQif(n));
    }
    return path;
}

struct TLoaded
{
    std::unique_ptr<TMainWindow> Window;
    // Heap the grid took for the rows, beyond the workbench's own.
    double WindowBytesPerRow = 0;
};

void Repaint(TMainWindow &w)
{
    auto *grid = w.findChild<QTableView *>(QStringLiteral("lvImport"));
    grid->viewport()->repaint();
}

// A window with n rows, loaded once per size. Its settings live in a private
// folder, so that a run never reads or changes the user's.
TLoaded &Loaded(int n)
{
    // Never destroyed: at exit the windows would outlive Qt's own statics.
    static auto *windows = new std::map<int, TLoaded>;
    TLoaded &l = (*windows)[n];
    if (l.Window)
        return l;
    App();
    qputenv("XDG_CONFIG_HOME", Scratch().filePath(QStringLiteral("config")).toLocal8Bit());
    const QString path = Statement(n);

    l.Window = std::make_unique<TMainWindow>();
    l.Window->RunFirstIdle = false;
    l.Window->MessageShown = [](const QString &) {};
    l.Window->Start();
    l.Window->resize(1200, 800);
    QCoreApplication::processEvents();
    // The workbench builds its rows; what the grid adds on top is the model's
    // reset, the view's sections, the fitted columns and the painted rows.
    l.Window->Model().BeginRowsReset();
    l.Window->Form().LoadFiles({path});
    const std::size_t rowsBuilt = HeapInUse();
    l.Window->Model().EndRowsReset();
    l.Window->findChild<QTableView *>(QStringLiteral("lvImport"))->resizeColumnsToContents();
    Repaint(*l.Window);
    l.WindowBytesPerRow = (static_cast<double>(HeapInUse()) - static_cast<double>(rowsBuilt)) / n;
    return l;
}

template <typename Action> void Measure(benchmark::State &state, Action action)
{
    const int n = static_cast<int>(state.range(0));
    TLoaded &l = Loaded(n);
    TMainWindow &w = *l.Window;
    const std::size_t before = HeapInUse();
    for (auto _ : state) {
        action(w);
        Repaint(w);
    }
    state.counters["rows"] = static_cast<double>(w.Form().lvImport.Items.size());
    state.counters["grid_bytes_per_row"] = l.WindowBytesPerRow;
    state.counters["heap_growth_per_row"] =
        (static_cast<double>(HeapInUse()) - static_cast<double>(before)) / static_cast<double>(n);
}

void ClickColumn(TMainWindow &w, int column)
{
    auto *grid = w.findChild<QTableView *>(QStringLiteral("lvImport"));
    emit grid->horizontalHeader()->sectionClicked(column);
}

void BM_WindowLoad(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    TLoaded &l = Loaded(n);
    const QString path = Statement(n);
    for (auto _ : state) {
        l.Window->LoadFiles({path});
        Repaint(*l.Window);
    }
    state.counters["rows"] = static_cast<double>(l.Window->Form().lvImport.Items.size());
}

void BM_WindowSortByNameTwice(benchmark::State &state)
{
    Measure(state, [](TMainWindow &w) {
        ClickColumn(w, vcName);
        ClickColumn(w, vcName);
    });
}

void BM_WindowSortByAmountTwice(benchmark::State &state)
{
    Measure(state, [](TMainWindow &w) {
        ClickColumn(w, vcAmount);
        ClickColumn(w, vcAmount);
    });
}

void BM_WindowChangeSign(benchmark::State &state)
{
    Measure(state, [](TMainWindow &w) { w.findChild<QPushButton *>(QStringLiteral("btChangeAmountSign"))->click(); });
}

void BM_WindowUncheckAll(benchmark::State &state)
{
    Measure(state, [](TMainWindow &w) {
        auto *all = w.findChild<QCheckBox *>(QStringLiteral("ckSelectAll"));
        all->click();
        all->click();
    });
}

} // namespace

BENCHMARK(BM_WindowLoad)->Arg(100000)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowSortByNameTwice)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowSortByAmountTwice)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowChangeSign)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowUncheckAll)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
