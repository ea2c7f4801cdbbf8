/*
 * Tests the script file codec. The encoding is picked from the first bytes of a file. Decoding
 * turns every line end into the lone CR the editor control holds, and saving turns it back into CR
 * LF. Loading from a path refuses a file that is missing, UTF-16, not a regular file or over a
 * size cap. Decoding leaves the caller's bytes unchanged and reports invalid and zero bytes
 * through flags instead of failing. The round-trip cases tie decoding and encoding together: a
 * file opened and saved as-is must come back byte for byte, except that CR CR LF and a lone LF are
 * written as CR LF.
 */
#include "core/ScriptFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tovix::core;

namespace {

// Reads a file from the test data folder fixed at build time. A failed open fails the test, but
// the case still runs with the empty array that readAll gives for an unopened file.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(TOVIX_TEST_DATA_DIR "/files/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Takes an explicit length because these literals hold zero bytes, where a C-string constructor
// would stop.
QByteArray bytesOf(const char *s, qsizetype n)
{
    return QByteArray(s, n);
}

} // namespace

// Only a full three-byte UTF-8 signature or a two-byte UTF-16 mark counts; a truncated or altered
// prefix, an empty head and plain text all fall back to ANSI.
TEST(ScriptFile, DetectsTheEncodingFromTheFirstThreeBytes)
{
    struct Case
    {
        QByteArray head;
        ScriptEncoding expected;
    };
    // EF BB 41 matches the first two signature bytes but not the third, so it is ANSI, while FF FE
    // 00 still begins with the two-byte mark and stays UTF-16 LE whatever follows.
    const Case cases[] = {
        {"\xEF\xBB\xBF", ScriptEncoding::Utf8},
        {"\xEF\xBB\xBFrest", ScriptEncoding::Utf8},
        {"\xEF\xBB\x41", ScriptEncoding::Ansi},
        {"\xEF\xBB", ScriptEncoding::Ansi}, // a missing byte matches nothing
        {"\xEF", ScriptEncoding::Ansi},
        {"\xFE\xFF", ScriptEncoding::Utf16Be},
        {"\xFF\xFE", ScriptEncoding::Utf16Le},
        {"\xFF\xFE\x00", ScriptEncoding::Utf16Le},
        {"\xFE", ScriptEncoding::Ansi},
        {"\xFF", ScriptEncoding::Ansi},
        {"\xFF\xFF", ScriptEncoding::Ansi},
        {"", ScriptEncoding::Ansi},
        {"abc", ScriptEncoding::Ansi},
    };
    // The hex dump names the failing head in the message, since the raw bytes are not printable.
    for (const Case &c : cases)
        EXPECT_EQ(detectScriptEncoding(c.head), c.expected) << c.head.toHex().constData();
}

// The control holds one CR per break, so CR LF, CR CR LF and a lone LF each become a single CR. A
// lone CR and a VT are kept, and only the first UTF-8 signature is stripped.
TEST(ScriptFile, DecodesLineEndsAsTheControlHoldsThem)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString text;
        ScriptEncoding encoding;
    };
    // The CR runs fit reading CR CR and CR CR LF each as one break. Three CRs are a pair plus a
    // lone CR, giving two; four are two pairs, giving two; CR CR CR CR LF is a pair then CR CR LF,
    // also two.
    const Case cases[] = {
        {"ansi CR LF", "a\r\nb", u"a\rb"_qs, ScriptEncoding::Ansi},
        {"ansi CR CR LF", "a\r\r\nb", u"a\rb"_qs, ScriptEncoding::Ansi},
        {"ansi three CRs become two", "a\r\r\rb", u"a\r\rb"_qs, ScriptEncoding::Ansi},
        {"ansi four CRs become two", "a\r\r\r\rb", u"a\r\rb"_qs, ScriptEncoding::Ansi},
        {"ansi lone LF", "a\nb\n", u"a\rb\r"_qs, ScriptEncoding::Ansi},
        {"ansi lone CR", "a\rb", u"a\rb"_qs, ScriptEncoding::Ansi},
        {"ansi starts with CR LF", "\r\na\n", u"\ra\r"_qs, ScriptEncoding::Ansi},
        {"ansi starts with LF", "\n\na", u"\r\ra"_qs, ScriptEncoding::Ansi},
        {"ansi CR pairs then LF", "\r\r\r\r\n", u"\r\r"_qs, ScriptEncoding::Ansi},
        {"ansi VT stays", "a\vb\r\n", u"a\vb\r"_qs, ScriptEncoding::Ansi},
        {"ansi EF BB 41 keeps all three", "\xEF\xBB\x41", u"\u00EF\u00BBA"_qs,
         ScriptEncoding::Ansi},
        {"utf8 signature skipped", "\xEF\xBB\xBFx\xC3\xA4", u"x\u00E4"_qs, ScriptEncoding::Utf8},
        {"utf8 final line break kept",
         "\xEF\xBB\xBF"
         "a\r\nb\r\n",
         u"a\rb\r"_qs, ScriptEncoding::Utf8},
        {"utf8 CR CR LF",
         "\xEF\xBB\xBF"
         "a\r\r\nb",
         u"a\rb"_qs, ScriptEncoding::Utf8},
        {"utf8 CR LF right after the signature",
         "\xEF\xBB\xBF"
         "\r\na",
         u"\ra"_qs, ScriptEncoding::Utf8},
        {"utf8 lone LF",
         "\xEF\xBB\xBF"
         "a\nb",
         u"a\rb"_qs, ScriptEncoding::Utf8},
        {"utf8 second signature kept", "\xEF\xBB\xBF\xEF\xBB\xBFx", u"\uFEFFx"_qs,
         ScriptEncoding::Utf8},
        {"utf8 only the signature", "\xEF\xBB\xBF", QString(), ScriptEncoding::Utf8},
        {"empty file", "", QString(), ScriptEncoding::Ansi},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built from the raw pointer rather than copy-constructed, so it shares no implicit data
        // with c.bytes, and a write through that data would show as a difference.
        const QByteArray before(c.bytes.constData(), c.bytes.size()); // a copy of its own
        const ScriptLoad load = decodeScriptBytes(c.bytes, 1252);
        EXPECT_EQ(c.bytes, before) << "the caller's bytes are left alone";
        ASSERT_TRUE(load.ok());
        EXPECT_EQ(load.text, c.text);
        EXPECT_EQ(load.encoding, c.encoding);
        // The reported name must be the display name of whatever encoding was detected, so callers
        // can show it without converting.
        EXPECT_EQ(load.encodingName, encodingDisplayName(c.encoding));
        EXPECT_FALSE(load.hadInvalidBytes);
    }
}

// The same two bytes decode to different text under 1252 and 1251, so the code page argument
// drives ANSI decoding. Under 932, two-byte sequences give one character each, and CR CR LF still
// becomes one CR.
TEST(ScriptFile, AnsiDecodesInTheCodePageGiven)
{
    EXPECT_EQ(decodeScriptBytes("\xE4\x80", 1252).text, u"\u00E4\u20AC"_qs);
    EXPECT_EQ(decodeScriptBytes("\xE4\x80", 1251).text, u"\u0434\u0402"_qs);
    const ScriptLoad sjis = decodeScriptBytes("\x93\xFA\r\r\n\x96\x7B", 932);
    EXPECT_EQ(sjis.text, u"\u65E5\r\u672C"_qs);
    // A final byte that cannot complete a character becomes one replacement character and raises
    // the invalid flag, while the text before it survives.
    const ScriptLoad broken = decodeScriptBytes("ok\x81", 932);
    EXPECT_TRUE(broken.hadInvalidBytes);
    EXPECT_EQ(broken.text, u"ok\uFFFD"_qs);
}

TEST(ScriptFile, BadInputLoadsWithoutLosingTheRest)
{
    // Invalid UTF-8 after the signature: replaced and flagged, nothing behind it lost.
    const ScriptLoad invalid = decodeScriptBytes(fixture("utf8-invalid.txt"), 1252);
    // The load still counts as ok; the expected text shows replacement characters amid intact
    // words and converted line ends.
    ASSERT_TRUE(invalid.ok());
    EXPECT_TRUE(invalid.hadInvalidBytes);
    EXPECT_EQ(invalid.text, u"ok\rbad \uFFFD( \uFFFD end\r"_qs);

    // Zero bytes neither cut the text nor vanish.
    const ScriptLoad zeros = decodeScriptBytes(bytesOf("a\0b\r\n\0", 6), 1252);
    // Zero bytes stay in the text as U+0000 and raise the flag. The CR LF before the last zero
    // still collapses to one CR, giving five characters from six bytes.
    EXPECT_TRUE(zeros.hadZeroBytes);
    EXPECT_EQ(zeros.text, QString::fromUtf16(u"a\0b\r\0", 5));
    // After the signature, the three remaining bytes give three characters, the zero among them.
    const ScriptLoad utf8Zeros = decodeScriptBytes(bytesOf("\xEF\xBB\xBFx\0y", 6), 1252);
    EXPECT_TRUE(utf8Zeros.hadZeroBytes);
    EXPECT_EQ(utf8Zeros.text, QString::fromUtf16(u"x\0y", 3));

    // Binary data and a 5 MB line.
    QByteArray binary;
    // The multiplier is odd, so the low byte runs through all 256 values in a scrambled order over
    // 70000 bytes. The test only asks that such input loads and yields some text.
    for (int i = 0; i < 70000; ++i)
        binary.append(char((i * 7919) & 0xFF));
    const ScriptLoad bin = decodeScriptBytes(binary, 932);
    EXPECT_TRUE(bin.ok());
    EXPECT_FALSE(bin.text.isEmpty());
    // Five MiB of x after the signature must give exactly 5 × 1024 × 1024 characters: the
    // signature is dropped and nothing cuts the long line.
    const QByteArray longLine = QByteArray("\xEF\xBB\xBF") + QByteArray(5 * 1024 * 1024, 'x');
    EXPECT_EQ(decodeScriptBytes(longLine, 1252).text.size(), 5 * 1024 * 1024);
}

// Each refusal carries a status, a message text and a dialog title. A missing file uses the
// Problem title, while UTF-16 is shown as a Hint.
TEST(ScriptFile, LoadingRefusesMissingAndUtf16Files)
{
    struct Case
    {
        QString path;
        ScriptLoad::Status status;
        QString text;
        QString title;
    };
    const QString dir = QStringLiteral(TOVIX_TEST_DATA_DIR "/files/");
    const Case cases[] = {
        {dir + u"no-such-file.txt"_qs, ScriptLoad::Status::NotFound, u"File not found"_qs,
         u"Problem:"_qs},
        {dir + u"utf16le.txt"_qs, ScriptLoad::Status::Unsupported,
         u"File encoding is not supported (UTF-16)."_qs, u"Hint"_qs},
        {dir + u"utf16be.txt"_qs, ScriptLoad::Status::Unsupported,
         u"File encoding is not supported (UTF-16)."_qs, u"Hint"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const ScriptLoad load = loadScriptFile(c.path, 1252);
        EXPECT_EQ(load.status, c.status);
        EXPECT_EQ(load.messageText, c.text);
        EXPECT_EQ(load.messageTitle, c.title);
    }
    // The data folder exists but is a directory, so it is refused as not regular rather than as
    // missing.
    const ScriptLoad folder = loadScriptFile(dir, 1252);
    EXPECT_EQ(folder.status, ScriptLoad::Status::NotRegular);
    EXPECT_EQ(folder.messageTitle, u"Problem:"_qs);
}

// A named pipe called like a script is refused at once (a plain open would wait for a writer
// for ever), /dev/zero is no file, and a script over the cap is refused by its size with the
// cap named; the same script within the cap loads.
TEST(ScriptFile, LoadingRefusesPipesDevicesAndFilesOverTheCap)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(u"x.txt"_qs);
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe), 0600), 0);
    const QString script = dir.filePath(u"s.txt"_qs);
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 2000 bytes is one over the 1999 cap in the third case and equal to the 2000 cap in the
        // fourth, so a file exactly at the cap loads.
        file.write(QByteArray(2000, 'a'));
    }
    struct Case
    {
        QString path;
        std::uint64_t maxBytes;
        ScriptLoad::Status status;
        QString reason; // after "Cannot read the file PATH: "
    };
    const Case cases[] = {
        {pipe, 1 << 20, ScriptLoad::Status::NotRegular, u"not a regular file (a named pipe)"_qs},
        {u"/dev/zero"_qs, 1 << 20, ScriptLoad::Status::NotRegular,
         u"not a regular file (a device)"_qs},
        {script, 1999, ScriptLoad::Status::TooLarge, u"larger than the limit of 1999 bytes"_qs},
        {script, 2000, ScriptLoad::Status::Loaded, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The third argument is the cap in bytes. 1 << 20 is well above anything here, so for the
        // pipe and the device only the kind of file decides.
        const ScriptLoad load = loadScriptFile(c.path, 1252, c.maxBytes);
        EXPECT_EQ(load.status, c.status);
        if (c.reason.isEmpty()) {
            EXPECT_EQ(load.text.size(), 2000);
            continue;
        }
        // Every refusal reads the same way: the path, a colon, then the reason. A refused load
        // also keeps its text empty.
        EXPECT_EQ(load.messageText, u"Cannot read the file "_qs + c.path + u": "_qs + c.reason);
        EXPECT_EQ(load.messageTitle, u"Problem:"_qs);
        EXPECT_TRUE(load.text.isEmpty());
    }
}

// Save turns a VT soft break into CR LF, while Save As keeps it. Every CR and every LF becomes CR
// LF, UTF-8 output starts with the signature even for empty text, and None produces no bytes.
TEST(ScriptFile, SaveWritesSoftBreaksAsLineBreaksAndSaveAsKeepsThem)
{
    struct Case
    {
        const char *name;
        QString control;
        SaveKind kind;
        ScriptEncoding encoding;
        QByteArray bytes;
    };
    // In the LF and CR LF case each character maps on its own: LF gives CR LF, CR gives CR LF and
    // the following LF another, so CR LF in the text becomes two breaks on disk.
    const Case cases[] = {
        {"save VT", u"a\vb\rc"_qs, SaveKind::Save, ScriptEncoding::Ansi, "a\r\nb\r\nc"},
        {"save as VT", u"a\vb\rc"_qs, SaveKind::SaveAs, ScriptEncoding::Ansi, "a\vb\r\nc"},
        {"LF and CR LF", u"a\nb\r\nc"_qs, SaveKind::Save, ScriptEncoding::Ansi, "a\r\nb\r\n\r\nc"},
        {"utf8 signature", u"\u00E4\r"_qs, SaveKind::Save, ScriptEncoding::Utf8,
         "\xEF\xBB\xBF\xC3\xA4\r\n"},
        {"ansi unencodable", u"\u65E5\u00E4"_qs, SaveKind::Save, ScriptEncoding::Ansi, "?\xE4"},
        {"none writes nothing", u"abc"_qs, SaveKind::Save, ScriptEncoding::None, ""},
        {"empty utf8", QString(), SaveKind::Save, ScriptEncoding::Utf8, "\xEF\xBB\xBF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encodeScriptText(c.control, c.kind, c.encoding, 1252), c.bytes);
    }
    // Under 932, the character that became '?' under 1252 encodes as two bytes, followed by CR LF.
    EXPECT_EQ(encodeScriptText(u"\u65E5\r"_qs, SaveKind::Save, ScriptEncoding::Ansi, 932),
              QByteArray("\x93\xFA\r\n"));
}

// Open and save without edits: the same bytes (apart from CR CR LF and lone LF becoming
// CR LF).
TEST(ScriptFile, OpenAndSaveWithoutEditsGivesTheSameBytes)
{
    // Every byte from 0x20 up, then CR LF and a VT inside a line; each ANSI code page case must
    // give all of them back unchanged.
    QByteArray everyByte;
    for (int b = 0x20; b <= 0xFF; ++b)
        everyByte.append(char(b));
    everyByte += "\r\nnext\vline\r\n";

    struct Case
    {
        const char *name;
        QByteArray original;
        QByteArray expected;
        int codePage;
    };
    // Most cases expect exactly their input. Only the CR CR LF fixture and the lone-LF case
    // change, into CR LF, and two bytes of a signature alone stay ANSI.
    const Case cases[] = {
        {"ansi every byte 1252", everyByte, everyByte, 1252},
        {"ansi every byte 1253", everyByte, everyByte, 1253},
        {"ansi every byte 1255", everyByte, everyByte, 1255},
        {"ansi 1252 fixture", fixture("ansi-1252.txt"), fixture("ansi-1252.txt"), 1252},
        {"utf8 fixture", fixture("utf8-signature.txt"), fixture("utf8-signature.txt"), 1252},
        {"ef bb 41 fixture", fixture("ef-bb-41.txt"), fixture("ef-bb-41.txt"), 1252},
        {"shift-jis", "\x93\xFA\x96\x7B\r\n\x83\x5C\r\n", "\x93\xFA\x96\x7B\r\n\x83\x5C\r\n", 932},
        {"empty", "", "", 1252},
        {"one byte", "x", "x", 1252},
        {"two bytes", "\xEF\xBB", "\xEF\xBB", 1252},
        {"signature only", "\xEF\xBB\xBF", "\xEF\xBB\xBF", 1252},
        {"cr cr lf", fixture("ansi-cr-cr-lf.txt"),
         "Screen SAPMF05A.0100\r\n  Set F[Buchungsdatum] \"01.01.2024\"\r\n\r\nEnd\r\n", 1252},
        {"lone LF", "a\nb\n", "a\r\nb\r\n", 1252},
        {"zero bytes", bytesOf("a\0b\r\n", 5), bytesOf("a\0b\r\n", 5), 1252},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Decoding and encoding use the same code page for each case.
        const ScriptLoad load = decodeScriptBytes(c.original, c.codePage);
        ASSERT_TRUE(load.ok());
        // Save As keeps a VT that a file brought with it.
        EXPECT_EQ(encodeScriptText(load.text, SaveKind::SaveAs, load.encoding, c.codePage),
                  c.expected);
    }
}
