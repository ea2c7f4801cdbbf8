// Pretty printing a 100,000-line script (target: within 200 ms), in the indent-only mode
// and in a spelling mode, which also looks up every keyword's options; and ifs nested 10,000
// and 200,000 deep, whose output stays proportional to the script (counter outPerIn: output
// characters per input character).
#include "language/helpcollect.h"
#include "language/PrettyPrinter.h"

#include <benchmark/benchmark.h>

using namespace tovix::language;

namespace {

// A script of `lines` lines built from a block that uses every indent rule.
QString makeScript(int lines)
{
    static const char16_t *const kBlock[] = {
        u"// order entry",
        u"Screen SAPMV45A.0101",
        u"title \"Create order\"",
        u"if Q[Transaction=VA01]",
        u"inputfield (1,1) \"Order\" (1,20) SIZE=10 name=\"ord\" -READONLY techname=\"VBAK-VBELN\"",
        u"\tdel F[Sold-to party] -withbox",
        u"    else",
        u"pushbutton (toolbar) \"Go\" \"/11\" PROCESS=\"go.txt\" _",
        u"  -noicon size=2",
        u"Set V[total] \"&V[a]\" + \"&V[b]\"   // keep -upperCase in the comment",
        u"endif",
        u"call \"BAPI_X\" in.ORDER=\"&V[ord]\" out.RETURN=\"ret\" -try",
        u"using PNAME = [field]",
        u"",
        u"Enter \"/n\" process=\"x.txt\" control=\"c\" searchHelp=\"h\" shName1=\"a\"",
        u"  HistoryUpdate F[f] OFF",
    };
    QString text;
    const int blockSize = int(std::size(kBlock));
    text.reserve(lines * 40);
    for (int i = 0; i < lines; ++i) {
        text += QString::fromUtf16(kBlock[i % blockSize]);
        text += u'\r';
    }
    return text;
}

void PrettyPrint100kLines(benchmark::State &state)
{
    const QString script = makeScript(100000);
    const PrettyPrintMode mode = PrettyPrintMode(state.range(0));
    helpcollect catalogue;
    for (auto _ : state) {
        QString out = PrettyPrintText(script, mode, catalogue);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}

void PrettyPrintDeepNesting(benchmark::State &state)
{
    const int depth = int(state.range(0));
    QString script;
    for (int i = 0; i < depth; ++i)
        script += QStringLiteral("if V[a]\r");
    script += QStringLiteral("del F[a]");
    for (int i = 0; i < depth; ++i)
        script += QStringLiteral("\rendif");
    helpcollect catalogue;
    qsizetype outSize = 0;
    for (auto _ : state) {
        QString out = PrettyPrintText(script, PrettyPrintMode::IndentOnly, catalogue);
        outSize = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * (2 * depth + 1));
    state.counters["outPerIn"] = double(outSize) / double(script.size());
}

} // namespace

BENCHMARK(PrettyPrintDeepNesting)->Arg(10'000)->Arg(200'000)->Unit(benchmark::kMillisecond);
BENCHMARK(PrettyPrint100kLines)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
