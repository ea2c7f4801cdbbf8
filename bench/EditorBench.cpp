// The editor window on the offscreen platform: time until the window is usable, opening
// and colouring a 100,000-line script, and the recolouring after one keystroke on it.
#include "GuiBenchMain.h"
#include "ScriptGenerator.h"

#include "core/Settings.h"
#include "hostlink/HostLink.h"
#include "shell/app/EditorApplication.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ViewColouring.h"
#include "shell/frame/MainFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <Qsci/qsciscintilla.h>

#include <benchmark/benchmark.h>

namespace {

using namespace tovix;

// Window built, shown and painted once.
void BM_WindowUsable(benchmark::State &state)
{
    for (auto _ : state) {
        core::Settings settings;
        settings.LoadSettings();
        hostlink::HostLink link; // no runtime
        shell::EditorWindow window(settings, nullptr, link);
        window.frame().resize(1280, 800);
        window.frame().show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window.frame().grab());
    }
}
BENCHMARK(BM_WindowUsable)->Unit(benchmark::kMillisecond)->Iterations(5);

// Loading a 100,000-line script: the text is in and the visible part coloured when setText
// returns (counter "visible_ms"); the rest is coloured in slices on the event loop, which
// stays free between slices (counter "longest_slice_ms").
void BM_Open100kLinesAndColour(benchmark::State &state)
{
    const QString text = bench::ScriptGenerator(3).Generate(100000);
    core::Settings settings;
    settings.LoadSettings();
    hostlink::HostLink link; // no runtime
    shell::EditorWindow window(settings, nullptr, link);
    window.frame().resize(1280, 800);
    window.frame().show();
    double visible = 0;
    double longestSlice = 0;
    for (auto _ : state) {
        shell::ScriptSession *s = window.documents().newDocument();
        shell::EditorView *v = s->primaryView();
        QElapsedTimer t;
        t.start();
        v->setText(text);
        visible = double(t.nsecsElapsed()) / 1e6;
        while (v->colouring().recolourPending()) {
            QElapsedTimer slice;
            slice.start();
            QCoreApplication::processEvents();
            longestSlice = std::max(longestSlice, double(slice.nsecsElapsed()) / 1e6);
        }
        state.PauseTiming();
        window.documents().closeView(v);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["visible_ms"] = visible;
    state.counters["longest_slice_ms"] = longestSlice;
}
BENCHMARK(BM_Open100kLinesAndColour)->Unit(benchmark::kMillisecond)->Iterations(3);

// One key typed in the middle of the 100,000-line script: key press and release, the text
// change handling and the recolouring of the caret statement and the line after it.
void BM_KeystrokeOn100kLines(benchmark::State &state)
{
    const QString text = bench::ScriptGenerator(3).Generate(100000);
    core::Settings settings;
    settings.LoadSettings();
    hostlink::HostLink link; // no runtime
    shell::EditorWindow window(settings, nullptr, link);
    window.frame().resize(1280, 800);
    window.frame().show();
    shell::ScriptSession *s = window.documents().newDocument();
    shell::EditorView *v = s->primaryView();
    v->setText(text);
    while (v->colouring().recolourPending())
        QCoreApplication::processEvents();
    v->setCursorPosition(50000, 4);
    v->setFocus();
    bool insert = true;
    for (auto _ : state) {
        const int key = insert ? Qt::Key_X : Qt::Key_Backspace;
        const QString keyText = insert ? QStringLiteral("x") : QStringLiteral("\b");
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, keyText);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, keyText);
        QCoreApplication::sendEvent(v, &press);
        QCoreApplication::sendEvent(v, &release);
        insert = !insert;
    }
}
BENCHMARK(BM_KeystrokeOn100kLines)->Unit(benchmark::kMillisecond);

// The recolouring a keystroke triggers, alone: the caret statement and the line after it.
void BM_RecolourAfterKeystroke(benchmark::State &state)
{
    const QString text = bench::ScriptGenerator(3).Generate(100000);
    core::Settings settings;
    settings.LoadSettings();
    hostlink::HostLink link; // no runtime
    shell::EditorWindow window(settings, nullptr, link);
    shell::ScriptSession *s = window.documents().newDocument();
    shell::EditorView *v = s->primaryView();
    v->setText(text);
    while (v->colouring().recolourPending())
        QCoreApplication::processEvents();
    for (auto _ : state) {
        v->colouring().ColourCaretBlock(50000);
        v->colouring().ColourCaretBlock(50001);
    }
}
BENCHMARK(BM_RecolourAfterKeystroke)->Unit(benchmark::kMicrosecond);

// The same keystroke on a bare control without the view's handling, for comparison.
void BM_KeystrokeOnBareControl(benchmark::State &state)
{
    QString text = bench::ScriptGenerator(3).Generate(100000);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    QsciScintilla control;
    control.setUtf8(true);
    control.setEolMode(QsciScintilla::EolMac);
    control.resize(1000, 700);
    control.show();
    control.setText(text);
    control.setCursorPosition(50000, 4);
    control.setFocus();
    bool insert = true;
    for (auto _ : state) {
        const int key = insert ? Qt::Key_X : Qt::Key_Backspace;
        const QString keyText = insert ? QStringLiteral("x") : QStringLiteral("\b");
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, keyText);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, keyText);
        QCoreApplication::sendEvent(&control, &press);
        QCoreApplication::sendEvent(&control, &release);
        insert = !insert;
    }
}
BENCHMARK(BM_KeystrokeOnBareControl)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return tovix::bench::RunGuiBenchmarks(argc, argv);
}
