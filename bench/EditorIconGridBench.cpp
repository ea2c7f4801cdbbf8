// The icon picker's grid filled with every icon (target under 100 ms): the model takes the
// theme's images, every cell is filled and the whole grid of 38 x 33 cells is painted.
// The first run also draws the theme's images (artwork and glyphs), which later fills reuse.
#include "GuiBenchMain.h"
#include "shell/icons/IconGridModel.h"
#include "shell/icons/IconImages.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

using namespace tovix::shell;

namespace {

// Renders every cell: grab() paints the viewport into a pixmap whether or not the platform
// shows the window.
void paintAll(QTableView &view)
{
    const QPixmap painted = view.viewport()->grab();
    benchmark::DoNotOptimize(painted.cacheKey());
}

QTableView *makeGridView(IconGridModel &model)
{
    auto *view = new QTableView;
    view->setModel(&model);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->horizontalHeader()->setDefaultSectionSize(25);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->setIconSize(QSize(kIconImageWidth, kIconImageHeight));
    view->resize(33 * 25 + 40, 38 * 20 + 40); // every cell on screen
    view->show();
    return view;
}

// The first fill of a process: the theme's 1,254 images are drawn, then the grid is filled.
void BM_FirstFillDrawsTheImages(benchmark::State &state)
{
    for (auto _ : state) {
        IconGridModel model(1); // the blue theme: drawn here for the first time
        model.fillAll();
        std::unique_ptr<QTableView> view(makeGridView(model));
        paintAll(*view);
    }
}
BENCHMARK(BM_FirstFillDrawsTheImages)->Unit(benchmark::kMillisecond)->Iterations(1);

// A picker window's fill: images taken from the theme's strip, every cell filled, painted.
void BM_FillGridWithAllIcons(benchmark::State &state)
{
    IconImages::strip(0);
    for (auto _ : state) {
        IconGridModel model(0);
        model.fillAll();
        std::unique_ptr<QTableView> view(makeGridView(model));
        paintAll(*view);
    }
}
BENCHMARK(BM_FillGridWithAllIcons)->Unit(benchmark::kMillisecond)->Iterations(20);

// "Show all" on an open picker: the model refilled and the grid painted again.
void BM_ShowAllOnOpenGrid(benchmark::State &state)
{
    IconGridModel model(0);
    std::unique_ptr<QTableView> view(makeGridView(model));
    const IconTable table; // names empty: the empty search matches every icon
    for (auto _ : state) {
        model.search(table, QString());
        paintAll(*view);
    }
}
BENCHMARK(BM_ShowAllOnOpenGrid)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    return tovix::bench::RunGuiBenchmarks(argc, argv);
}
