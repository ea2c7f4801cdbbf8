// Writes a generated script (the benchmarks' ScriptGenerator, CR LF) of about the given size
// in bytes, for the Neovim formatting benchmark: write_bench_script BYTES FILE [--flush-left].
// With --flush-left no line is indented, so formatting changes most lines (a script pasted
// from somewhere that lost its indentation).
#include "../ScriptGenerator.h"

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    const bool flushLeft = argc == 4 && std::strcmp(argv[3], "--flush-left") == 0;
    if (argc != 3 && !flushLeft) {
        std::fputs("usage: write_bench_script BYTES FILE [--flush-left]\n", stderr);
        return 2;
    }
    const long long bytes = std::atoll(argv[1]);
    const auto make = [flushLeft](int lines) {
        QString script = tovix::bench::ScriptGenerator(42).Generate(lines);
        if (flushLeft)
            script.replace(QRegularExpression(QStringLiteral("(^|\n) +")), QStringLiteral("\\1"));
        return script;
    };
    // Generated once to measure the length of a line, then at the size asked for.
    const int lines = int(bytes * 10000 / std::max<qsizetype>(1, make(10000).size())) + 1;
    const QByteArray text = make(lines).toLatin1();
    std::FILE *file = std::fopen(argv[2], "wb");
    if (!file ||
        std::fwrite(text.constData(), 1, size_t(text.size()), file) != size_t(text.size()) ||
        std::fclose(file) != 0) {
        std::fprintf(stderr, "write_bench_script: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %d lines, %lld bytes\n", argv[2], lines, (long long)text.size());
    return 0;
}
