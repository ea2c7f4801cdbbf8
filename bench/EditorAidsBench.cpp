// The pretty printer applied to a real editor view: a 100,000-line script whose lines have
// lost their indentation is re-indented in place (the changed lines replaced inside one undo
// action, the selection kept), and the command run again on the unchanged text.
#include "GuiBenchMain.h"
#include "ScriptGenerator.h"

#include "core/Settings.h"
#include "shell/aids/ViewEditing.h"
#include "shell/base/ShellSettings.h"
#include "shell/editor/EditorView.h"

#include <QApplication>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

namespace {

using namespace tovix;

QString unindented100k()
{
    QString text = bench::ScriptGenerator(3).Generate(100000);
    text.replace(QRegularExpression(QStringLiteral("(^|\\r\\n|\\r|\\n)[ \\t]+")),
                 QStringLiteral("\\1"));
    return text;
}

// A shown editor view with default settings.
struct ShownView
{
    ShownView()
    {
        settings.LoadSettings();
        view.resize(1000, 700);
        view.show();
    }
    core::Settings settings;
    shell::ShellSettings shellSettings{settings, nullptr};
    shell::EditorView view{shellSettings};
};

void BM_PrettyPrintView100kLines(benchmark::State &state)
{
    const QString text = unindented100k();
    ShownView shown;
    shell::EditorView &view = shown.view;
    for (auto _ : state) {
        state.PauseTiming();
        view.setText(text);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            shell::PrettyPrintView(view, language::PrettyPrintMode::Capitalized));
    }
}
BENCHMARK(BM_PrettyPrintView100kLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrettyPrintViewUnchanged100kLines(benchmark::State &state)
{
    ShownView shown;
    shell::EditorView &view = shown.view;
    view.setText(unindented100k());
    shell::PrettyPrintView(view, language::PrettyPrintMode::Capitalized);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            shell::PrettyPrintView(view, language::PrettyPrintMode::Capitalized));
}
BENCHMARK(BM_PrettyPrintViewUnchanged100kLines)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return tovix::bench::RunGuiBenchmarks(argc, argv);
}
