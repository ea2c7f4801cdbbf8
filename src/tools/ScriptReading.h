// Reading script files for the folder tools: the bytes of a file to its text and lines, the
// way the tools read scripts.
//
// A file that starts with the UTF-8 signature is UTF-8; one with a UTF-16 byte-order mark
// (FE FF or FF FE) is UTF-16 in that byte order; any other file is decoded in the ANSI code
// page the caller passes (the editor's "Tovix Editor.AnsiCodePage"), as the editor does. CR LF
// is read as LF (text mode); a line ends at LF and keeps a lone CR. Nothing here throws: a
// file that cannot be read gives ok = false and the system's text for the reason.
#pragma once

#include "core/ScriptEncoding.h"
#include "language/TextScan.h"
#include "platform/BoundedRead.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <string>

namespace tovix::tools {

struct ScriptText
{
    bool ok = false;
    QString error; // why the file could not be read
    QString text;  // CR LF already read as LF
    core::ScriptEncoding encoding = core::ScriptEncoding::None;
};

// The encoding named by the first bytes: Utf8, Utf16Be, Utf16Le or Ansi.
core::ScriptEncoding DetectEncoding(QByteArrayView head);

// Decodes a whole file's bytes (signature included).
QString DecodeFileBytes(QByteArrayView bytes, int codePage, core::ScriptEncoding *encoding);

// Reads and decodes the file; anything but a regular file, and files larger than maxBytes,
// are refused with a message (never waits on a named pipe).
ScriptText ReadScriptText(const QString &path, int codePage,
                          std::uint64_t maxBytes = platform::kDefaultMaxFileBytes);

// Reads a script file line by line, a chunk of bytes at a time, so that a big file is never
// held whole (neither its bytes nor its text): the lines are those of
// SplitScriptLines(ReadScriptText(...).text). Before each chunk after the first the stop is
// asked; once it answers true no more is read (stopped() then says so). A line is a view
// that stays valid until the next call of next().
class ScriptLineReader
{
public:
    static constexpr qsizetype kDefaultChunkBytes = qsizetype(1) << 20;

    explicit ScriptLineReader(int codePage, std::function<bool()> stop = {},
                              qsizetype chunkBytes = kDefaultChunkBytes);
    ~ScriptLineReader();
    ScriptLineReader(const ScriptLineReader &) = delete;
    ScriptLineReader &operator=(const ScriptLineReader &) = delete;

    // Opens the file (a regular file of at most maxBytes); false with error() when it cannot.
    bool open(const QString &path, std::uint64_t maxBytes = platform::kDefaultMaxFileBytes);
    // The next line, or false after the last one, after a read error (error() says why) or
    // when the stop asked to end.
    bool next(QStringView &line);

    const QString &error() const { return m_error; }
    bool stopped() const { return m_stopped; }
    core::ScriptEncoding encoding() const { return m_encoding; }
    std::uint64_t bytesRead() const { return m_bytesRead; } // for tests and progress

private:
    bool readChunk(); // false at the end (or stop, or error)
    void decodeAppend(const char *data, qsizetype size, bool last);

    struct Decoder;
    int m_codePage;
    std::function<bool()> m_stop;
    qsizetype m_chunkBytes;
    platform::BoundedFile m_file;
    platform::FileRead m_opened;
    std::unique_ptr<Decoder> m_decoder;
    std::string m_bytes;   // the chunk read last
    std::string m_pending; // bytes of a multibyte code page after the last LF of a chunk
    QString m_text;        // decoded text not yet handed out (from m_pos)
    qsizetype m_pos = 0;
    bool m_started = false;
    bool m_atEnd = false;
    bool m_stopped = false;
    std::uint64_t m_bytesRead = 0;
    core::ScriptEncoding m_encoding = core::ScriptEncoding::None;
    QString m_error;
};

// The lines of a text at LF (each without its LF; a CR before it is dropped). A final LF
// does not start another line.
QStringList SplitScriptLines(QStringView text);

// The same lines one after the other, as views into the text (which must outlive them).
class ScriptLineViews
{
public:
    explicit ScriptLineViews(QStringView text) : m_text(text) {}
    // The next line, or false after the last.
    bool next(QStringView &line);

private:
    QStringView m_text;
    qsizetype m_start = 0;
};

// The characters 9 to 13 and the space (language::IsBlankChar).
inline bool IsBlank(QChar c)
{
    return language::IsBlankChar(c);
}

// The character lowered alone (never changes the length of a text).
inline QChar LowerChar(QChar c)
{
    return c.unicode() < 128
               ? QChar(c.unicode() >= 'A' && c.unicode() <= 'Z' ? c.unicode() + 32 : c.unicode())
               : c.toLower();
}
// The text lowered character by character (same length, same positions).
QString LowerSameLength(QStringView text);

// Writes text as UTF-8 with the signature EF BB BF and every LF as CR LF (exports and
// merged files). False with the reason in error when it cannot be written.
bool WriteUtf8WithBom(const QString &path, QStringView text, QString *error);

} // namespace tovix::tools
