/*
 * Checks the pretty-print command line. ParsePrettyPrintCommand turns the arguments into a command
 * or an error message, and RunPrettyPrintCommand formats the files, writes to two stdio streams
 * and returns the exit status. The run helper captures both streams through temporary files. In
 * these tests, status 0 means success with nothing to report, 1 means a warning or files that
 * would change, and 2 means bad arguments or refused output. The last test runs the built
 * tovix-check program as a separate process.
 */
#include "language/PrettyPrinterCommandLine.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovix::language;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // ASSERT_TRUE inside a void helper only returns from the helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct RunResult
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

RunResult run(const QStringList &arguments)
{
    RunResult r;
    QString error;
    const auto command = ParsePrettyPrintCommand(arguments, &error);
    // A parse failure is reported with status 2 and the message on err, without running anything.
    if (!command) {
        r.status = 2;
        r.err = error.toUtf8();
        return r;
    }
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    r.status = RunPrettyPrintCommand(*command, out, err);
    // The streams are rewound before reading because writing leaves them at the end; fclose also
    // removes each temporary file.
    for (auto [file, target] : {std::pair{out, &r.out}, std::pair{err, &r.err}}) {
        std::rewind(file);
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            target->append(buffer, qsizetype(n));
        std::fclose(file);
    }
    return r;
}

} // namespace

TEST(PrettyPrinterCommandLineTest, Arguments)
{
    EXPECT_TRUE(IsPrettyPrintInvocation({"--pretty-print=2", "a.txt"}));
    // Only "--pretty-print", alone or with "=N", starts a pretty-print run.
    EXPECT_FALSE(IsPrettyPrintInvocation({"--pretty-printer", "a.txt"}));
    QString error;
    const auto parsed =
        ParsePrettyPrintCommand({"--pretty-print=3", "--in-place", "a", "b"}, &error);
    ASSERT_TRUE(parsed);
    // Mode 3 is LowerCase; without a number the mode is IndentOnly.
    EXPECT_EQ(parsed->mode, PrettyPrintMode::LowerCase);
    EXPECT_TRUE(parsed->inPlace);
    EXPECT_EQ(parsed->files, QStringList({"a", "b"}));
    EXPECT_EQ(ParsePrettyPrintCommand({"--pretty-print", "a"}, &error)->mode,
              PrettyPrintMode::IndentOnly);
    // Rejected: mode 4 or a non-number, no file, --in-place together with --check-format, an
    // unknown option, code page 1234, and --code-page with no value.
    for (const QStringList &bad :
         {QStringList{"--pretty-print=4", "a"}, QStringList{"--pretty-print=x", "a"},
          QStringList{"--pretty-print"},
          QStringList{"--pretty-print", "--in-place", "--check-format", "a"},
          QStringList{"--pretty-print", "--frobnicate", "a"},
          QStringList{"--pretty-print", "--code-page=1234", "a"},
          QStringList{"--pretty-print", "a", "--code-page"}})
        EXPECT_FALSE(ParsePrettyPrintCommand(bad, &error)) << bad.join(u' ').toStdString();
    // The code page as the next argument or after "=".
    for (const QStringList &good : {QStringList{"--pretty-print", "--code-page", "932", "a"},
                                    QStringList{"--pretty-print", "--code-page=932", "a"}}) {
        const auto command = ParsePrettyPrintCommand(good, &error);
        ASSERT_TRUE(command) << error.toStdString();
        EXPECT_EQ(command->codePage, 932);
        EXPECT_EQ(command->files, QStringList{"a"});
    }
}

// Bytes that cannot be decoded are replaced in the output: written to standard output with a
// warning and exit status 1, never written back in place.
TEST(PrettyPrinterCommandLineTest, UndecodableBytesAreWarnedAndNeverRewritten)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.txt"), good = dir.filePath("good.txt");
    // A byte order mark, then 0xC3 followed by "(", which is not a UTF-8 continuation byte, so the
    // bytes do not decode.
    const QByteArray badBytes("\xEF\xBB\xBFif V[\xC3\x28]\r\ndel F[a]\r\nendif\r\n");
    writeFile(bad, badBytes);
    writeFile(good, "del F[a]\r\n");

    const RunResult toStdout = run({"--pretty-print", good, bad});
    // The output is still written, but the status is 1 and the warning names only the bad file.
    EXPECT_EQ(toStdout.status, 1);
    EXPECT_TRUE(toStdout.out.endsWith("\r\n  del F[a]\r\nendif\r\n")) << toStdout.out.toStdString();
    EXPECT_TRUE(toStdout.err.contains(bad.toUtf8() + ": warning:")) << toStdout.err.toStdString();
    EXPECT_FALSE(toStdout.err.contains(good.toUtf8()));
    EXPECT_EQ(run({"--pretty-print", good}).status, 0);

    // In place, the same file is refused with status 2 and its bytes stay unchanged.
    EXPECT_EQ(run({"--pretty-print", "--in-place", bad}).status, 2);
    EXPECT_EQ(readFile(bad), badBytes);
}

// ANSI output that its code page cannot hold (here: bytes of a code page 932 file that did not
// decode) is refused with status 2 and no output unless --allow-lossy; in place it is never
// written, --allow-lossy or not.
TEST(PrettyPrinterCommandLineTest, LossyAnsiOutputNeedsAllowLossy)
{
    QTemporaryDir dir;
    const QString lossy = dir.filePath("lossy.txt");
    const QByteArray bytes("if V[\x93\xFA\x81 ]\r\ndel F[a]\r\nendif\r\n");
    writeFile(lossy, bytes);

    const RunResult refused = run({"--pretty-print", "--code-page=932", lossy});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
    // The undecodable byte becomes U+FFFD, which code page 932 cannot encode; exactly one such
    // character is counted.
    EXPECT_TRUE(refused.err.contains("cannot hold 1 characters (U+FFFD)")) << refused.err.toStdString();

    const RunResult allowed = run({"--pretty-print", "--code-page=932", "--allow-lossy", lossy});
    EXPECT_EQ(allowed.status, 1); // written, with the warning about undecodable bytes
    // With --allow-lossy the character is written as "?", and the undecodable-byte warning still
    // gives status 1.
    EXPECT_EQ(allowed.out, QByteArray("if V[\x93\xFA? ]\r\n  del F[a]\r\nendif\r\n"));

    for (const QStringList &inPlace :
         {QStringList{"--pretty-print", "--in-place", "--code-page=932", lossy},
          QStringList{"--pretty-print", "--in-place", "--code-page=932", "--allow-lossy", lossy}})
        EXPECT_EQ(run(inPlace).status, 2) << inPlace.join(u' ').toStdString();
    // Neither in-place run touched the file.
    EXPECT_EQ(readFile(lossy), bytes);
}

TEST(PrettyPrinterCommandLineTest, CheckFormatListsFilesThatWouldChange)
{
    QTemporaryDir dir;
    const QString tidy = dir.filePath("tidy.txt"), messy = dir.filePath("messy.txt");
    writeFile(tidy, "if V[a]\n  del F[a]\nendif\n"); // LF only: line ends do not count
    writeFile(messy, "if V[a]\r\ndel F[a]\r\nendif\r\n");
    const RunResult check = run({"--pretty-print", "--check-format", tidy, messy});
    EXPECT_EQ(check.status, 1);
    // Only the file that would change is printed, followed by "\n".
    EXPECT_EQ(check.out, (messy + u'\n').toUtf8());
    EXPECT_EQ(run({"--pretty-print", "--check-format", tidy}).status, 0);
    const RunResult missing = run({"--pretty-print", "--check-format", dir.filePath("none.txt")});
    // A file that does not exist gives status 2 and a message on err.
    EXPECT_EQ(missing.status, 2);
    EXPECT_FALSE(missing.err.isEmpty());
}

TEST(PrettyPrinterCommandLineTest, InPlaceKeepsTheEncoding)
{
    QTemporaryDir dir;
    const QString utf8 = dir.filePath("u.txt"), ansi = dir.filePath("a.txt");
    writeFile(utf8, "\xEF\xBB\xBFif V[\xC3\xA4]\r\ninputfield (1,1) \"x\"\r\nendif\r\n");
    writeFile(ansi, "if V[\xE4]\r\ninputfield (1,1) \"x\"\r\nendif\r\n"); // 1252
    const RunResult toStdout = run({"--pretty-print=1", utf8});
    EXPECT_EQ(toStdout.status, 0);
    // Mode 1 writes "inputfield" as "InputField" and indents the line inside the if by two blanks;
    // the byte order mark and the CRLF line ends are kept.
    EXPECT_EQ(toStdout.out,
              QByteArray("\xEF\xBB\xBFif V[\xC3\xA4]\r\n  InputField (1,1) \"x\"\r\nendif\r\n"));
    // Offset 13 is the start of the third line: 3 bytes of byte order mark, 5 for "if V[", 2 for
    // "ä" in UTF-8, 1 for "]" and 2 for CRLF.
    EXPECT_EQ(readFile(utf8).mid(13, 3), QByteArray("inp")); // stdout left the file alone

    EXPECT_EQ(run({"--pretty-print=1", "--in-place", utf8, ansi}).status, 0);
    EXPECT_EQ(readFile(utf8), toStdout.out);
    // The ANSI file keeps "ä" as the single byte of code page 1252.
    EXPECT_EQ(readFile(ansi), QByteArray("if V[\xE4]\r\n  InputField (1,1) \"x\"\r\nendif\r\n"));
    // After the in-place run, the check finds nothing to change in either file.
    EXPECT_EQ(run({"--pretty-print=1", "--check-format", utf8, ansi}).status, 0);
}

// The real program, as a pre-commit hook or a CI job runs it.
TEST(PrettyPrinterCommandLineTest, TovixCheckProgram)
{
    QTemporaryDir dir;
    const QString script = dir.filePath("s.txt");
    writeFile(script, "Screen a.1\r\nif V[a]\r\ndel F[a]\r\nendif\r\n");
    // The program gets 30 seconds; its exit code and standard output are returned.
    auto tovixCheck = [](const QStringList &arguments) {
        QProcess process;
        process.start(QStringLiteral(TOVIX_BIN_DIR "/tovix-check"), arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        return std::pair(process.exitCode(), process.readAllStandardOutput());
    };
    const auto [checkStatus, listed] = tovixCheck({"--pretty-print", "--check-format", script});
    EXPECT_EQ(checkStatus, 1);
    EXPECT_EQ(listed, (script + u'\n').toUtf8());
    EXPECT_EQ(tovixCheck({"--pretty-print=3", "--in-place", script}).first, 0);
    // Mode 3 lowers "Screen", indents the lines after the Screen line by two blanks and the nested
    // del by four.
    EXPECT_EQ(readFile(script),
              QByteArray("screen a.1\r\n  if V[a]\r\n    del F[a]\r\n  endif\r\n"));
    EXPECT_EQ(tovixCheck({"--pretty-print", "--check-format", script}).first, 0);
    // Mode 7 is rejected with status 2.
    EXPECT_EQ(tovixCheck({"--pretty-print=7", script}).first, 2);
    // Output that would lose characters is refused by the program too.
    const QString lossy = dir.filePath("lossy.txt");
    writeFile(lossy, "if V[\x81 ]\r\ndel F[a]\r\nendif\r\n");
    const auto [lossyStatus, lossyOut] = tovixCheck({"--pretty-print", "--code-page=932", lossy});
    // The lone byte 0x81 does not decode in code page 932, so without --allow-lossy nothing is
    // written and the status is 2.
    EXPECT_EQ(lossyStatus, 2);
    EXPECT_TRUE(lossyOut.isEmpty());
    EXPECT_EQ(tovixCheck({"--pretty-print", "--code-page=932", "--allow-lossy", lossy}).first, 1);
}
