// The command-line checker as a real process: exit status, file selection, output order and
// format, and files that cannot be read or hold bad bytes.
#include "support/FailingDisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct CheckRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The program runs in the C locale unless `locale` names another (its default code page
// follows the locale).
CheckRun runCheck(const QStringList &arguments, const QString &workingDir = QString(),
                  const QString &locale = QStringLiteral("C"), const QStringList &wrapper = {})
{
    QProcess process;
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), locale);
    process.setProcessEnvironment(environment);
    const QString program = QStringLiteral(TOVIX_BIN_DIR "/tovix-check");
    if (wrapper.isEmpty())
        process.start(program, arguments);
    else // a wrapper (setpriv ...) that runs the program
        process.start(wrapper.front(), wrapper.mid(1) + QStringList{program} + arguments);
    // A program stuck on a named pipe shows as a failure here, not as a stuck test.
    EXPECT_TRUE(process.waitForFinished(20000)) << arguments.join(u' ').toStdString();
    CheckRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

class TovixCheck : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString write(const QString &relative, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString root() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(TovixCheck, FoldersTakeTxtFilesInNameOrderAndNamedFilesAlways)
{
    write("b.TXT", "inputfeld\r\n");
    write("a.txt", "Set V[x] 1\r\nSet V[x] \"a\r\n");
    write("c.vbs", "inputfeld\r\n");
    write("sub/d.txt", "else\r\n");
    CheckRun run = runCheck({QStringLiteral(".")}, root());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "./a.txt:2:1: \" is missing\n"
                       "./b.TXT:1:1: Keyword not found: inputfeld   ->   inputfield   ?\n");
    run = runCheck({QStringLiteral("-r"), QStringLiteral("sub"), QStringLiteral("c.vbs")}, root());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "sub/d.txt:1:1: ELSE without IF: (Hint: Line number is only a supposition)\n"
                       "c.vbs:1:1: Keyword not found: inputfeld   ->   inputfield   ?\n");
    run = runCheck({QStringLiteral("a.txt"), QStringLiteral("--recursive"), QStringLiteral("sub")},
                   root());
    EXPECT_NE(run.out.find("sub/d.txt:1:1"), std::string::npos);
}

TEST_F(TovixCheck, ExitStatus)
{
    write("clean.txt", "Screen SAPMF02K.0110\r\n  Set V[x] 1\r\n");
    write("bad.txt", "inputfeld\r\n");
    struct Case
    {
        QStringList arguments;
        int exitCode;
    };
    const Case cases[] = {
        {{"clean.txt"}, 0},
        {{"clean.txt", "bad.txt"}, 1},
        {{"missing.txt", "bad.txt"}, 2}, // unreadable wins over errors
        {{}, 2},
        {{"--bogus", "clean.txt"}, 2},
        {{"--code-page", "65001", "clean.txt"}, 2},
        {{"--format", "xml", "clean.txt"}, 2},
        {{"--code-page"}, 2},
        {{"--help"}, 0},
        {{"--version"}, 0},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.arguments.join(u' ').toStdString());
        EXPECT_EQ(runCheck(t.arguments, root()).exitCode, t.exitCode);
    }
    // The unreadable file is reported and the others are still checked.
    const CheckRun run =
        runCheck({QStringLiteral("missing.txt"), QStringLiteral("bad.txt")}, root());
    EXPECT_NE(run.err.find("missing.txt: error:"), std::string::npos);
    EXPECT_NE(run.out.find("bad.txt:1:1:"), std::string::npos);
    EXPECT_NE(runCheck({QStringLiteral("--help")}).out.find("Usage: tovix-check"),
              std::string::npos);
}

TEST_F(TovixCheck, BadBytesAreCheckedAndWarned)
{
    // Invalid UTF-8 after the signature: a warning, and the file is still checked.
    write("u.txt", QByteArray("\xEF\xBB\xBFSet V[x] \xC3\x28\xFF\r\ninputfeld\r\n"));
    CheckRun run = runCheck({QStringLiteral("u.txt")}, root());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.substr(0, 18), "u.txt:1:1: warning");
    EXPECT_NE(run.out.find("u.txt:2:1: Keyword not found"), std::string::npos);

    // Binary data with zero bytes, an empty file, a line of several megabytes, UTF-16.
    QByteArray binary;
    for (int i = 0; i < 200000; ++i)
        binary.append(char((i * 131) % 256));
    write("binary.txt", binary);
    write("empty.txt", "");
    write("long.txt", "Set V[x] " + QByteArray(6 * 1024 * 1024, 'x') + "=1\r\n");
    write("utf16.txt", QByteArray("\xFF\xFEx\0", 4));
    run = runCheck(
        {QStringLiteral("binary.txt"), QStringLiteral("empty.txt"), QStringLiteral("long.txt")},
        root());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(runCheck({QStringLiteral("empty.txt")}, root()).exitCode, 0);
    run = runCheck({QStringLiteral("utf16.txt"), QStringLiteral("empty.txt")}, root());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("utf16.txt: error:"), std::string::npos);
}

TEST_F(TovixCheck, CodePageDecidesTheCharacters)
{
    // Shift-JIS 0x8F 0x5B is one kanji; read as 1252 its second byte is a "[".
    write("sjis.txt", QByteArray("Set V[x] \"\x8F\x5B\" \x8F\x5B\r\n"));
    EXPECT_EQ(
        runCheck({QStringLiteral("--code-page=932"), QStringLiteral("sjis.txt")}, root()).exitCode,
        0);
    const CheckRun run = runCheck({QStringLiteral("sjis.txt")}, root());
    EXPECT_EQ(run.out, "sjis.txt:1:1: ] is missing\n");
    // Without --code-page the locale decides, as Windows' system code page would.
    EXPECT_EQ(
        runCheck({QStringLiteral("sjis.txt")}, root(), QStringLiteral("ja_JP.UTF-8")).exitCode, 0);
    EXPECT_EQ(
        runCheck({QStringLiteral("sjis.txt")}, root(), QStringLiteral("de_DE.UTF-8")).exitCode, 1);
    // Both spellings of the option; a code page that is not supported is refused.
    EXPECT_EQ(
        runCheck({QStringLiteral("--code-page"), QStringLiteral("932"), QStringLiteral("sjis.txt")},
                 root())
            .exitCode,
        0);
    for (const QStringList &bad :
         {QStringList{"--code-page=65001", "sjis.txt"}, QStringList{"--code-page", "x", "sjis.txt"},
          QStringList{"--pretty-print", "--code-page=1234", "sjis.txt"},
          QStringList{"--pretty-print", "--code-page", "1234", "sjis.txt"}}) {
        const CheckRun refused = runCheck(bad, root());
        EXPECT_EQ(refused.exitCode, 2) << bad.join(u' ').toStdString();
        EXPECT_NE(refused.err.find("unsupported code page"), std::string::npos) << refused.err;
    }
}

// A continued statement is reported on its first line, but a text row names the line its
// column counts in, so that an editor jumping to "file:line:column" lands on the error.
TEST_F(TovixCheck, TextRowNamesTheLineOfItsColumn)
{
    write("a.txt", "InputField (1,1) _\r\n  \"L\" sise=1\r\n");
    const CheckRun run = runCheck({QStringLiteral("a.txt")}, root());
    EXPECT_EQ(run.out.substr(0, 29), "a.txt:2:7: Option not found: ") << run.out;
}

TEST_F(TovixCheck, HelpListsEveryOption)
{
    const char *options[] = {"--recursive",
                             "-r,",
                             "--code-page N",
                             "--name=VALUE",
                             "--format",
                             "--lang",
                             "--help",
                             "--version",
                             "--pretty-print[=MODE]",
                             "--in-place",
                             "--check-format",
                             "--write-manual FOLDER",
                             "--stdin-name NAME",
                             "\n  --  "};
    for (const QStringList &arguments :
         {QStringList{"--help"}, QStringList{"-h"}, QStringList{"--pretty-print", "--help"}}) {
        const CheckRun run = runCheck(arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments.join(u' ').toStdString();
        for (const char *option : options)
            EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
}

TEST_F(TovixCheck, JsonReport)
{
    write("a.txt", "InputField (1,1) _\r\n  \"L\" sise=1\r\n");
    const CheckRun run = runCheck({QStringLiteral("--format"), QStringLiteral("json"),
                                   QStringLiteral("a.txt"), QStringLiteral("gone.txt")},
                                  root());
    EXPECT_EQ(run.exitCode, 2);
    QJsonParseError error;
    const QJsonObject report =
        QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out;
    ASSERT_EQ(report[QStringLiteral("diagnostics")].toArray().size(), 1);
    const QJsonObject row = report[QStringLiteral("diagnostics")].toArray()[0].toObject();
    EXPECT_EQ(row[QStringLiteral("line")].toInt(), 1);
    EXPECT_EQ(row[QStringLiteral("columnLine")].toInt(), 2);
    EXPECT_EQ(row[QStringLiteral("column")].toInt(), 7);
    EXPECT_EQ(row[QStringLiteral("messageKey")].toString(), u"optionnotfound");
    EXPECT_EQ(row[QStringLiteral("suggestion")].toString(), u"size=");
    EXPECT_EQ(report[QStringLiteral("unreadable")].toArray().size(), 1);
}

// A write that fails (a full disk) or output that cannot be written (/dev/full) is exit
// status 2 with a message, and the file stays as it was.
TEST_F(TovixCheck, FailedWritesAreStatusTwo)
{
    const QByteArray messy = "if V[a]\r\ndel F[a]\r\nendif\r\n";
    const QString script = write(QStringLiteral("s.txt"), messy);

    QProcess toFull;
    toFull.setStandardOutputFile(QStringLiteral("/dev/full"));
    toFull.start(QStringLiteral(TOVIX_BIN_DIR "/tovix-check"),
                 {QStringLiteral("--pretty-print"), script});
    ASSERT_TRUE(toFull.waitForFinished(60000));
    EXPECT_EQ(toFull.exitCode(), 2);
    EXPECT_TRUE(toFull.readAllStandardError().contains("the output could not be written"));
    EXPECT_EQ(runCheck({QStringLiteral("s.txt")}, root()).exitCode, 0); // checking alone is fine

    const std::string disk = (root() + QStringLiteral("/disk")).toStdString();
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(disk)));
    const std::string why = tovix::testing::MountPrivateTmpfs(disk, 64 * 1024);
    if (!why.empty())
        GTEST_SKIP() << why;
    const QString onDisk = QString::fromStdString(disk + "/s.txt");
    QFile::copy(script, onDisk);
    const bool full = tovix::testing::FillFileSystem(disk);
    const CheckRun inPlace =
        runCheck({QStringLiteral("--pretty-print"), QStringLiteral("--in-place"), onDisk});
    QFile file(onDisk);
    const QByteArray after = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const QStringList left =
        QDir(QString::fromStdString(disk)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    tovix::testing::UnmountTmpfs(disk);

    ASSERT_TRUE(full);
    EXPECT_EQ(inPlace.exitCode, 2) << inPlace.err;
    EXPECT_NE(inPlace.err.find("No space left on device"), std::string::npos) << inPlace.err;
    EXPECT_EQ(after, messy);
    EXPECT_EQ(left, (QStringList{".filler", "s.txt"}));
}

// Entries that are not checked: a named pipe (which must not hold the program), a device, a
// file over --max-size, a link that leads nowhere, a name that is not UTF-8 and a folder that
// cannot be read. Each is reported on stderr and in JSON, the readable scripts are still
// checked, and the exit status is 2.
TEST_F(TovixCheck, EntriesNotReadAreReportedWithExitStatusTwo)
{
    write("a.txt", "Set V[x] 1\r\n");
    const QByteArray dir = QFile::encodeName(root());
    ASSERT_EQ(mkfifo(dir + "/x.txt", 0600), 0);
    ASSERT_EQ(symlink("nowhere.txt", dir + "/dangling.txt"), 0);
    const int bad = ::open(dir + "/bad\xFF.txt", O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(bad, 0);
    ::close(bad);
    // 3 GB without a byte on disk: refused by its size, never read.
    ASSERT_EQ(truncate(write("big/huge.txt", {}).toLocal8Bit(), 3LL << 30), 0);

    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char *err; // expected on stderr
    };
    const Case cases[] = {
        {{"x.txt"}, 2, "x.txt: error: not a regular file (a named pipe)"},
        {{"/dev/zero"}, 2, "/dev/zero: error: not a regular file (a device)"},
        {{"--max-size", "1000", "big/huge.txt"}, 2, "larger than the limit of 1000 bytes"},
        {{"big/huge.txt"}, 2, "larger than the limit of 1073741824 bytes"},
        {{"--max-size=20", "a.txt"}, 0, ""},
        {{"--max-size", "11", "a.txt"}, 2, "larger than the limit of 11 bytes"},
        {{"--max-size", "0", "a.txt"}, 2, "--max-size needs a number of bytes"},
        {{"--max-size", "12kB", "a.txt"}, 2, "--max-size needs a number of bytes"},
        {{"."}, 2, "./x.txt: error:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CheckRun run = runCheck(c.arguments, root());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("bad_alloc"), std::string::npos);
    }

    // The folder: every entry not taken is named, in JSON too; a.txt is still checked.
    const CheckRun json = runCheck({QStringLiteral("-r"), QStringLiteral("--format=json"),
                                    QStringLiteral("--max-size=100"), QStringLiteral(".")},
                                   root());
    EXPECT_EQ(json.exitCode, 2);
    const QJsonObject report =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    EXPECT_EQ(report[QStringLiteral("files")].toInt(), 2); // a.txt and big/huge.txt
    QStringList unread;
    for (const QJsonValue &v : report[QStringLiteral("unreadable")].toArray())
        unread.append(v[QStringLiteral("path")].toString() + QStringLiteral(" | ") +
                      v[QStringLiteral("error")].toString());
    unread.sort();
    ASSERT_EQ(unread.size(), 4) << unread.join(u'\n').toStdString();
    EXPECT_TRUE(unread[0].startsWith(QStringLiteral("./bad\uFFFD.txt | ")))
        << unread[0].toStdString();
    EXPECT_TRUE(unread[0].contains(QStringLiteral("UTF-8")));
    EXPECT_TRUE(unread[1].startsWith(
        QStringLiteral("./big/huge.txt | larger than the limit of 100 bytes")));
    EXPECT_TRUE(unread[2].startsWith(QStringLiteral("./dangling.txt | ")))
        << unread[2].toStdString();
    EXPECT_TRUE(unread[3].startsWith(QStringLiteral("./x.txt | "))) << unread[3].toStdString();

    // A folder the user cannot read: as nobody when the tests run as root (root reads all).
    write("locked/c.txt", "Set V[x] 1\r\n");
    ASSERT_TRUE(QFile::setPermissions(root(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(root() + QStringLiteral("/locked"), QFileDevice::WriteOwner));
    const bool asRoot = geteuid() == 0;
    const CheckRun locked = runCheck(
        {QStringLiteral("-r"), QStringLiteral("a.txt"), QStringLiteral("locked")}, root(),
        QStringLiteral("C"),
        asRoot ? QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                             QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")}
               : QStringList());
    QFile::setPermissions(root() + QStringLiteral("/locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(locked.exitCode, 2) << locked.err;
    EXPECT_NE(locked.err.find("locked: error: The folder cannot be read."), std::string::npos)
        << locked.err;
    ::unlink(dir + "/bad\xFF.txt"); // the temporary folder's clean-up cannot name it
}
