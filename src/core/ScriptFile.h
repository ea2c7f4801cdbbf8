// Reading and writing script files: the bytes on disk to the text of the editor control and
// back.
//
// Inside the editor control every line ends with CR and a soft line break is VT; on disk
// every line break is CR LF. A file starts with the UTF-8 signature EF BB BF or is ANSI
// (a Windows code page passed in by the caller); files with a UTF-16 signature are refused.
// Everything here is free of widgets: the document (ScriptDocument) drives it.
//
// Zero bytes: script files have none, but a file that has them loads in full. Each zero byte
// becomes U+0000 in the text (nothing is cut off behind it), `hadZeroBytes` is set, and saving
// writes it back as a zero byte. The editor view must therefore hand the text to the control
// with an explicit length, never as a zero-terminated string.
#pragma once

#include "core/ScriptEncoding.h"
#include "platform/BoundedRead.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>

namespace tovix::core {

// The encoding given by the first three bytes of a file; a missing byte matches nothing.
// EF BB BF is Utf8 (EF followed by anything else is Ansi), FE FF Utf16Be, FF FE Utf16Le, and
// everything else Ansi.
ScriptEncoding detectScriptEncoding(QByteArrayView head);

struct ScriptLoad
{
    enum class Status {
        Loaded,
        NotFound,    // the file's status cannot be read
        Unsupported, // UTF-16
        ReadError,   // it exists but cannot be read (no permission, an I/O error ...)
        NotRegular,  // a folder, a named pipe, a socket or a device
        TooLarge,    // over the size cap
    };
    Status status = Status::NotFound;
    QString text; // ScriptText: lines end with CR
    ScriptEncoding encoding = ScriptEncoding::None;
    QString encodingName;         // "ANSI" or "UTF-8" once loaded
    bool hadInvalidBytes = false; // some bytes decoded to U+FFFD
    bool hadZeroBytes = false;    // the text holds U+0000
    // loadScriptFile: the bytes read, for the open document's stamp of its file.
    qint64 fileSize = 0;
    QByteArray fileSha256;       // hex
    platform::FileRead fileRead; // how reading the file went (its reason for a refusal)
    // The message box for a refusal: text and title.
    QString messageText;
    QString messageTitle;

    bool ok() const { return status == Status::Loaded; }
};

// Decodes the bytes of a whole file (signature included) for the editor control.
// Ansi: every pair of consecutive CR bytes becomes one CR (left to right, going on behind
// each replacement: CR CR LF gives CR LF, three CRs give two), then the bytes are decoded in
// codePage. Utf8: the signature is skipped, CR LF read as LF, invalid sequences become U+FFFD.
// Then CR LF and every remaining LF become CR; VT stays VT. A final line break is kept.
ScriptLoad decodeScriptBytes(const QByteArray &bytes, int codePage);

// The same decoding a piece at a time, for a reader that never holds a whole file: the
// pieces are the file's bytes in order, each cut just after an LF byte (the last one
// anywhere), and together they give decodeScriptBytes's text. The first piece's first bytes
// decide the encoding; a UTF-16 file gives no text.
class ScriptPieceDecoder
{
public:
    explicit ScriptPieceDecoder(int codePage);
    ~ScriptPieceDecoder();
    ScriptPieceDecoder(const ScriptPieceDecoder &) = delete;
    ScriptPieceDecoder &operator=(const ScriptPieceDecoder &) = delete;

    QString decode(QByteArray piece);
    ScriptEncoding encoding() const { return m_encoding; }
    bool hadInvalidBytes() const { return m_hadInvalidBytes; }

private:
    struct Utf8;
    int m_codePage;
    ScriptEncoding m_encoding = ScriptEncoding::None;
    bool m_hadInvalidBytes = false;
    std::unique_ptr<Utf8> m_utf8;
};

// Reads and decodes the file at path, a regular file of at most maxBytes; a refusal carries
// its message. Never waits on a named pipe or a device.
ScriptLoad loadScriptFile(const QString &path, int codePage,
                          std::uint64_t maxBytes = platform::kDefaultMaxFileBytes);

// How line breaks are written: Save writes every soft break (VT) as a line break; Save As
// keeps VT as it is.
enum class SaveKind { Save, SaveAs };

// The text that goes to disk, before encoding: every LF of the control becomes CR, then every
// CR LF (with Save also every VT), and each line break is written as CR LF.
QString textForDisk(QStringView controlText, SaveKind kind);

// The bytes of the file: Ansi in codePage (characters it cannot hold become "?"), Utf8 with
// the signature EF BB BF. None (and the UTF-16 values) give no bytes at all.
QByteArray encodeScriptText(QStringView controlText, SaveKind kind, ScriptEncoding encoding,
                            int codePage);

} // namespace tovix::core
