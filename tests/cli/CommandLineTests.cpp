// The command-line programs as real processes, held to one convention: --help and --version
// on standard output with status 0, usage errors on standard error with status 2, a bad
// input file or payload named with its reason; tovix-check reading standard input; the man
// pages made from the programs' help.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Result of one program run. The exit status is kept as -1 when the process did not exit normally,
// so a crash matches no case's status. Both streams are decoded as UTF-8.
struct Outcome
{
    int code = -1;
    QString out;
    QString err;
};

// Starts the program from TOVIX_BIN_DIR, feeds it the input and waits up to 30 seconds. Failures
// to start or to finish are non-fatal expectations, so the test goes on and compares whatever the
// process left behind.
Outcome run(const QString &program, const QStringList &arguments, const QByteArray &input = {},
            const QString &workingDir = {})
{
    QProcess process;
    // Starts from a copy of the whole system environment and takes out only the variables that
    // could hand the program a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // --help and --version must not need a display, not even the editor's.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Removing QT_QPA_PLATFORM as well means a platform chosen in the environment cannot supply a
    // display either.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    // With the default empty folder the child runs in this process's current folder. The table
    // test passes its temporary folder, so that relative names such as clean.txt and gone.txt are
    // looked up there.
    process.setWorkingDirectory(workingDir);
    process.start(QStringLiteral(TOVIX_BIN_DIR "/") + program, arguments);
    EXPECT_TRUE(process.waitForStarted(10000)) << program.toStdString();
    // The input is written even when empty, and standard input is then closed. Without the close,
    // a program reading "-" would wait for more input until the 30-second limit.
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    // Streams are read only after the process has finished, so each holds the program's complete
    // output.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// One row of the table. The name labels failures through SCOPED_TRACE, and code, out and err are
// checked together for every row.
struct Case
{
    const char *name;
    QString program;
    QStringList arguments;
    QByteArray input; // standard input
    int code;         // exit status
    QString out;      // standard output holds this; empty: standard output is empty
    QString err;      // standard error holds this; empty: standard error is empty
};

// Builds the exact first line that --version must print, for example "tovix-check " followed by
// the project version and a newline. The newline means nothing may follow the version on that
// line.
QString version(const char *program)
{
    return QString::fromUtf8(program) + QStringLiteral(" " TOVIX_PROJECT_VERSION "\n");
}

TEST(CommandLine, EveryProgramFollowsTheConventions)
{
    // The folder is the working folder of every case. bad.json and clean.txt are made in it, and
    // gone.txt never is.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile bad(dir.filePath(QStringLiteral("bad.json")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("{\"type\": tabel}");
    bad.close();
    QFile clean(dir.filePath(QStringLiteral("clean.txt")));
    ASSERT_TRUE(clean.open(QIODevice::WriteOnly));
    // Gives the usage-error rows an operand that exists, so a missing file cannot be what produces
    // their status 2.
    clean.write("Set V[x] 1\r\n");
    clean.close();
    const QString check = QStringLiteral("tovix-check"), tools = QStringLiteral("tovix-tools"),
                  odata = QStringLiteral("tovix-odata"), lsp = QStringLiteral("tovix-lsp");
    // Status 0 is for help and version, status 2 for usage errors and unreadable inputs, and
    // status 1 for the "nothing to generate" row.
    const Case cases[] = {
        {"check help", check, {"--help"}, {}, 0, "Usage: tovix-check", {}},
        {"check version", check, {"--version"}, {}, 0, version("tovix-check"), {}},
        {"check unknown option",
         check,
         {"--bogus", "clean.txt"},
         {},
         2,
         {},
         "tovix-check: unknown option: --bogus\nTry 'tovix-check --help'"},
        {"check value missing", check, {"clean.txt", "--lang"}, {}, 2, {}, "--lang needs a value"},
        {"check unknown language",
         check,
         {"--lang", "xx", "clean.txt"},
         {},
         2,
         {},
         "unknown language: xx (use en, de, fr"},
        {"check missing file", check, {"gone.txt"}, {}, 2, {}, "gone.txt: error: no such file"},
        {"check standard input twice", check, {"-", "-"}, {}, 2, {}, "named only once"},
        {"check pretty-print option alone",
         check,
         {"--in-place", "clean.txt"},
         {},
         2,
         {},
         "--in-place needs --pretty-print"},
        {"tools help", tools, {"--help"}, {}, 0, "Usage: tovix-tools SUBCOMMAND", {}},
        {"tools version", tools, {"--version"}, {}, 0, version("tovix-tools"), {}},
        {"tools subcommand version",
         tools,
         {"backups", "--version"},
         {},
         0,
         version("tovix-tools"),
         {}},
        {"tools no subcommand", tools, {}, {}, 2, {}, "tovix-tools: no subcommand given\n"},
        {"tools unknown option",
         tools,
         {"search", "x", ".", "--bogus"},
         {},
         2,
         {},
         "tovix-tools: search: unknown option: --bogus"},
        {"tools unknown subcommand", tools, {"serach"}, {}, 2, {}, "unknown subcommand: serach"},
        {"tools unreadable script", tools, {"includes", "gone.txt"}, {}, 2, {}, "gone.txt: "},
        {"odata help", odata, {"--help"}, {}, 0, "Usage: tovix-odata generate", {}},
        {"odata -h", odata, {"-h"}, {}, 0, "Usage: tovix-odata", {}},
        {"odata version", odata, {"--version"}, {}, 0, version("tovix-odata"), {}},
        {"odata unknown option",
         odata,
         {"fetch", "http://127.0.0.1:1/", "--bogus"},
         {},
         2,
         {},
         "tovix-odata: unknown option: --bogus"},
        {"odata bad JSON",
         odata,
         {"generate", "table", "bad.json"},
         {},
         2,
         {},
         "bad.json: not valid JSON: parse error at line 1, column 11"},
        {"odata no object on stdin",
         odata,
         {"generate", "entity", "-"},
         "[1, 2]",
         2,
         {},
         "<stdin>: not a JSON object"},
        {"odata nothing to generate",
         odata,
         {"generate", "table", "-"},
         "{}",
         1,
         {},
         "<stdin>: nothing to generate"},
        {"odata unreadable settings",
         odata,
         {"fetch", "http://127.0.0.1:1/", "--settings", "gone.json"},
         {},
         2,
         {},
         "gone.json: "},
        {"lsp help", lsp, {"--help"}, {}, 0, "Usage: tovix-lsp", {}},
        {"lsp version", lsp, {"--version"}, {}, 0, version("tovix-lsp"), {}},
        {"lsp unknown option", lsp, {"--bogus"}, {}, 2, {}, "tovix-lsp: unknown option: --bogus"},
        {"lsp bad debounce", lsp, {"--debounce", "soon"}, {}, 2, {}, "--debounce needs a number"},
        {"lsp unwritable grammar",
         lsp,
         {"--write-grammar", "no/such/folder/g.json"},
         {},
         2,
         {},
         "cannot write no/such/folder/g.json"},
#ifdef TOVIX_WITH_EDITOR
        {"editor help", "tovix-editor", {"--help"}, {}, 0, "Usage: tovix-editor", {}},
        {"editor version", "tovix-editor", {"--version"}, {}, 0, version("tovix-editor"), {}},
#endif
    };
    // Each row starts a new process, in the temporary folder, with its own input.
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        const Outcome r = run(t.program, t.arguments, t.input, dir.path());
        // On a status mismatch, standard error is printed, since it usually names the reason.
        EXPECT_EQ(r.code, t.code) << r.err.toStdString();
        // An empty expected output demands an empty stream. A usage error that also printed help
        // on standard output would fail here.
        if (t.out.isEmpty())
            EXPECT_EQ(r.out.toStdString(), "");
        else
            EXPECT_TRUE(r.out.startsWith(t.out)) << r.out.toStdString();
        if (t.err.isEmpty())
            EXPECT_EQ(r.err.toStdString(), "");
        else
            EXPECT_TRUE(r.err.contains(t.err)) << r.err.toStdString();
    }
}

// "tovix-check -" checks the script on standard input, read as a file is (signature, code
// page, size cap), and names it by --stdin-name.
TEST(CommandLine, CheckReadsStandardInput)
{
    const QByteArray wrong = "Screen SAPMF02K.0110\r\n  inputfeld\r\n";
    Outcome r = run(QStringLiteral("tovix-check"), {"-"}, wrong);
    // Status 1 means findings were reported, unlike status 2 for usage errors.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("<stdin>:2:3: "))) << r.out.toStdString();
    // With --stdin-name, the JSON report uses the given path instead of <stdin> and counts
    // standard input as one file.
    r = run(QStringLiteral("tovix-check"),
            {"--stdin-name", "scripts/a.txt", "--format", "json", "-"}, wrong);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("\"path\":\"scripts/a.txt\"")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("\"files\":1")));
    // Without a signature the bytes are read in --code-page: E4 is a letter in 1251 but no
    // character in 932 (a lead byte without its second byte).
    const QByteArray ansi = "Set V[x] \"\xE4\"\r\n";
    // Under code page 1251 the byte decodes to a character, and the line checks with status 0 and
    // no output.
    r = run(QStringLiteral("tovix-check"), {"--code-page", "1251", "-"}, ansi);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.toStdString(), "");
    r = run(QStringLiteral("tovix-check"), {"--code-page", "932", "-"}, ansi);
    EXPECT_EQ(r.out, QStringLiteral("<stdin>:1:1: warning: bytes not valid in code page 932 were "
                                    "read as U+FFFD\n"));
    // With the UTF-8 signature and no --code-page, the two-byte sequence is read as UTF-8 and the
    // script checks with status 0 and no output.
    r = run(QStringLiteral("tovix-check"), {"-"}, "\xEF\xBB\xBFSet V[x] \"\xC3\xA4\"\r\n");
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    EXPECT_EQ(r.out.toStdString(), "");
    // Over the size cap: reported, not read.
    r = run(QStringLiteral("tovix-check"), {"--max-size", "10", "-"}, QByteArray(64, 'x'));
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(
        r.err.startsWith(QStringLiteral("<stdin>: error: larger than the limit of 10 bytes")))
        << r.err.toStdString();
    // A script file and standard input in one run, in the order named.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("f.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("else\r\n");
    file.close();
    // Operands are checked in the order named, so the findings for f.txt come before those for
    // standard input.
    r = run(QStringLiteral("tovix-check"), {"f.txt", "-"}, wrong, dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("f.txt:1:1:"))) << r.out.toStdString();
    // The leading newline requires the findings for standard input to start on a line of their
    // own, after those of f.txt.
    EXPECT_TRUE(r.out.contains(QStringLiteral("\n<stdin>:2:3:"))) << r.out.toStdString();
}

// The man pages are made from the programs' own help: each has its name, its summary and
// the options of its table.
TEST(CommandLine, ManPagesAreMadeFromTheHelp)
{
#ifndef TOVIX_MAN_DIR
    // Without TOVIX_MAN_DIR no pages were built, so the test reports itself skipped instead of
    // failing.
    GTEST_SKIP() << "help2man was not found when the build was configured";
#else
    struct Page
    {
        const char *program;
        // help2man escapes every hyphen as a backslash followed by a hyphen, so the option is
        // searched in that form.
        const char *option; // as help2man writes it
    };
    const Page pages[] = {
        {"tovix-check", "\\-\\-stdin\\-name"},  {"tovix-tools", "\\-\\-backup\\-dir"},
        {"tovix-odata", "\\-\\-settings"},      {"tovix-lsp", "\\-\\-debounce"},
#ifdef TOVIX_WITH_EDITOR
        {"tovix-editor", "\\-\\-self\\-check"},
#endif
    };
    for (const Page &page : pages) {
        SCOPED_TRACE(page.program);
        // Each page is expected at TOVIX_MAN_DIR as the program name with the extension ".1".
        QFile file(QStringLiteral(TOVIX_MAN_DIR "/%1.1").arg(QString::fromUtf8(page.program)));
        // An ASSERT here ends the whole test, so the first missing page stops the check of the
        // pages after it.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The NAME section must hold the program name followed by " \- " and its summary line.
        EXPECT_TRUE(text.contains(QStringLiteral(".SH NAME\n") + QString::fromUtf8(page.program) +
                                  QStringLiteral(" \\- ")))
            << text.left(400).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral(TOVIX_PROJECT_VERSION)));
        EXPECT_TRUE(text.contains(QString::fromUtf8(page.option)));
        // Every page must list --version, which each program's help table is expected to carry.
        EXPECT_TRUE(text.contains(QStringLiteral("\\-\\-version")));
    }
#endif
}

} // namespace
