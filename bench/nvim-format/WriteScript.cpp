// Writes a generated script (the benchmarks' ScriptGenerator, CR LF) of about the given size
// in bytes, for the Neovim formatting benchmark: write_bench_script BYTES FILE.
#include "../ScriptGenerator.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: write_bench_script BYTES FILE\n", stderr);
        return 2;
    }
    const long long bytes = std::atoll(argv[1]);
    // About 48 characters a line: generate once to measure, then the size asked for.
    const QString sample = tovix::bench::ScriptGenerator(42).Generate(10000);
    const int lines = int(bytes * 10000 / std::max<qsizetype>(1, sample.size())) + 1;
    const QByteArray text = tovix::bench::ScriptGenerator(42).Generate(lines).toLatin1();
    std::FILE *file = std::fopen(argv[2], "wb");
    if (!file || std::fwrite(text.constData(), 1, size_t(text.size()), file) != size_t(text.size()) ||
        std::fclose(file) != 0) {
        std::fprintf(stderr, "write_bench_script: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %d lines, %lld bytes\n", argv[2], lines, (long long)text.size());
    return 0;
}
