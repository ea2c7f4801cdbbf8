#include "core/ScriptFile.h"

#include "core/FileReading.h"
#include "core/ScriptFileStamp.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <string>
#include <string_view>

namespace tovix::core {
namespace {

constexpr char kUtf8Signature[] = "\xEF\xBB\xBF";

// Loading works in place on two buffers, the file's bytes and the text, each allocated
// once: a 30 MB script must not pass through a chain of copies.

// Every pair of consecutive CR bytes becomes one CR, left to right, going on behind each
// pair. Touches (and so copies a shared array) only when there is a pair.
void collapseCrPairs(QByteArray &bytes)
{
    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    const size_t pair = view.find("\r\r");
    if (pair == std::string_view::npos)
        return;
    const qsizetype from = qsizetype(pair);
    char *d = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype out = from;
    for (qsizetype i = from; i < n; ++i) {
        d[out++] = d[i];
        if (d[i] == '\r' && i + 1 < n && d[i + 1] == '\r')
            ++i; // the pair gives one CR
    }
    bytes.truncate(out);
}

// Every CR LF becomes LF (the UTF-8 file is read as text), in place.
void crLfToLf(QString &text)
{
    qsizetype from = text.indexOf(QStringLiteral("\r\n"));
    if (from < 0)
        return;
    char16_t *d = reinterpret_cast<char16_t *>(text.data());
    const qsizetype n = text.size();
    qsizetype out = from;
    for (qsizetype i = from; i < n; ++i) {
        if (d[i] == u'\r' && i + 1 < n && d[i + 1] == u'\n')
            ++i;
        d[out++] = d[i];
    }
    text.truncate(out);
}

// CR LF and lone LF to CR, as the control holds line ends, in place.
void toControlLineEnds(QString &text)
{
    const qsizetype from = text.indexOf(u'\n');
    if (from < 0)
        return;
    char16_t *d = reinterpret_cast<char16_t *>(text.data());
    const qsizetype n = text.size();
    qsizetype out = from > 0 && d[from - 1] == u'\r' ? from - 1 : from;
    for (qsizetype i = out; i < n; ++i) {
        const char16_t c = d[i];
        if (c == u'\r' && i + 1 < n && d[i + 1] == u'\n') {
            d[out++] = u'\r';
            ++i;
        } else {
            d[out++] = c == u'\n' ? u'\r' : c;
        }
    }
    text.truncate(out);
}

// Ansi in one pass from the bytes to the control's text: CR pairs collapse, then CR LF and
// LF become CR (as collapsing first and converting the line ends of the result would).
QString decodeAnsiText(QByteArray bytes, int codePage, bool *hadInvalid)
{
    const char16_t *high = platform::singleByteHighHalf(codePage);
    if (!high) {
        collapseCrPairs(bytes);
        const platform::DecodeResult decoded = platform::decodeAnsi(
            std::string_view(bytes.constData(), size_t(bytes.size())), codePage);
        bytes = QByteArray(); // gone before the text is copied
        *hadInvalid = decoded.hadInvalidBytes;
        QString text = QString::fromStdU16String(decoded.text);
        toControlLineEnds(text);
        return text;
    }
    *hadInvalid = false; // every byte of a single-byte code page has its character
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    QString text(n, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    qsizetype written = 0;
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = in[i];
        if (b == '\r') {
            qsizetype next = i + 1;
            if (next < n && in[next] == '\r')
                ++next; // the pair is this one CR
            if (next < n && in[next] == '\n')
                ++next; // CR LF is one line break
            out[written++] = u'\r';
            i = next;
            continue;
        }
        out[written++] = b == '\n' ? u'\r' : b < 0x80 ? char16_t(b) : high[b - 0x80];
        ++i;
    }
    text.truncate(written);
    return text;
}

QString decodeUtf8(QByteArrayView bytes, bool *hadInvalid)
{
    // Keep a second signature as the character it is: only the first one was skipped.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    *hadInvalid = decoder.hasError();
    return text;
}

ScriptLoad decodeOwnedBytes(QByteArray bytes, int codePage)
{
    ScriptLoad load;
    load.encoding =
        detectScriptEncoding(QByteArrayView(bytes).first(qMin<qsizetype>(3, bytes.size())));
    switch (load.encoding) {
    case ScriptEncoding::Utf16Be:
    case ScriptEncoding::Utf16Le:
        load.status = ScriptLoad::Status::Unsupported;
        load.messageText = QStringLiteral("File encoding is not supported (UTF-16).");
        load.messageTitle = QStringLiteral("Hint");
        return load;
    case ScriptEncoding::Ansi:
        load.text = decodeAnsiText(std::move(bytes), codePage, &load.hadInvalidBytes);
        break;
    case ScriptEncoding::Utf8:
        load.text = decodeUtf8(QByteArrayView(bytes).sliced(3), &load.hadInvalidBytes);
        bytes = QByteArray(); // the text holds it all now
        // Read as text: CR LF is LF; then the control's line ends.
        crLfToLf(load.text);
        toControlLineEnds(load.text);
        break;
    case ScriptEncoding::None:
        break;
    }
    load.hadZeroBytes = load.text.contains(QChar(u'\0'));
    load.encodingName = encodingDisplayName(load.encoding);
    load.status = ScriptLoad::Status::Loaded;
    return load;
}

} // namespace

ScriptEncoding detectScriptEncoding(QByteArrayView head)
{
    const auto byteAt = [&head](qsizetype i) {
        return i < head.size() ? int(static_cast<unsigned char>(head[i])) : -1;
    };
    const int b1 = byteAt(0), b2 = byteAt(1), b3 = byteAt(2);
    if (b1 == 0xEF)
        return b2 == 0xBB && b3 == 0xBF ? ScriptEncoding::Utf8 : ScriptEncoding::Ansi;
    if (b1 == 0xFE && b2 == 0xFF)
        return ScriptEncoding::Utf16Be;
    if (b1 == 0xFF && b2 == 0xFE)
        return ScriptEncoding::Utf16Le;
    return ScriptEncoding::Ansi;
}

ScriptLoad decodeScriptBytes(const QByteArray &bytes, int codePage)
{
    return decodeOwnedBytes(bytes, codePage);
}

struct ScriptPieceDecoder::Utf8
{
    // Keep a second signature as the character it is: only the first one was skipped.
    QStringDecoder decoder{QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom};
};

ScriptPieceDecoder::ScriptPieceDecoder(int codePage) : m_codePage(codePage) {}
ScriptPieceDecoder::~ScriptPieceDecoder() = default;

QString ScriptPieceDecoder::decode(QByteArray piece)
{
    if (m_encoding == ScriptEncoding::None) {
        m_encoding =
            detectScriptEncoding(QByteArrayView(piece).first(qMin<qsizetype>(3, piece.size())));
        if (m_encoding == ScriptEncoding::Utf8) {
            m_utf8 = std::make_unique<Utf8>();
            piece.remove(0, 3);
        }
    }
    switch (m_encoding) {
    case ScriptEncoding::Ansi: {
        bool invalid = false;
        QString text = decodeAnsiText(std::move(piece), m_codePage, &invalid);
        m_hadInvalidBytes = m_hadInvalidBytes || invalid;
        return text;
    }
    case ScriptEncoding::Utf8: {
        // A piece ends after an LF, so no sequence and no CR LF is cut in two.
        QString text = m_utf8->decoder.decode(piece);
        m_hadInvalidBytes = m_hadInvalidBytes || m_utf8->decoder.hasError();
        crLfToLf(text);
        toControlLineEnds(text);
        return text;
    }
    default:
        return {};
    }
}

ScriptLoad loadScriptFile(const QString &path, int codePage, std::uint64_t maxBytes)
{
    ScriptLoad load;
    load.messageTitle = QStringLiteral("Problem:");
    FileBytes file = ReadFileBytes(path, maxBytes);
    load.fileRead = file.read;
    switch (file.read.status) {
    case platform::FileReadStatus::Read: {
        const qint64 size = file.bytes.size();
        const QByteArray sha256 = Sha256Hex(file.bytes);
        ScriptLoad decoded = decodeOwnedBytes(std::move(file.bytes), codePage);
        decoded.fileRead = file.read;
        decoded.fileSize = size;
        decoded.fileSha256 = sha256;
        return decoded;
    }
    case platform::FileReadStatus::Missing:
        load.status = ScriptLoad::Status::NotFound;
        load.messageText = QStringLiteral("File not found");
        return load;
    case platform::FileReadStatus::NotRegular:
        load.status = ScriptLoad::Status::NotRegular;
        break;
    case platform::FileReadStatus::TooLarge:
        load.status = ScriptLoad::Status::TooLarge;
        break;
    case platform::FileReadStatus::Failed:
        load.status = ScriptLoad::Status::ReadError;
        break;
    }
    load.messageText = QStringLiteral("Cannot read the file %1: %2")
                           .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                                FileReadReason(file.read));
    return load;
}

QString textForDisk(QStringView controlText, SaveKind kind)
{
    QString out;
    out.reserve(controlText.size() + controlText.size() / 16);
    for (const QChar c : controlText) {
        // LF -> CR, then CR -> LF: both are one line break. Save also breaks at VT.
        if (c == u'\r' || c == u'\n' || (c == u'\v' && kind == SaveKind::Save))
            out.append(QStringLiteral("\r\n"));
        else
            out.append(c);
    }
    return out;
}

QByteArray encodeScriptText(QStringView controlText, SaveKind kind, ScriptEncoding encoding,
                            int codePage)
{
    switch (encoding) {
    case ScriptEncoding::Ansi: {
        const QString text = textForDisk(controlText, kind);
        const std::string bytes = platform::encodeAnsi(
            std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()),
                                size_t(text.size())),
            codePage);
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    }
    case ScriptEncoding::Utf8:
        return QByteArray(kUtf8Signature) + textForDisk(controlText, kind).toUtf8();
    case ScriptEncoding::None:
    case ScriptEncoding::Utf16Be:
    case ScriptEncoding::Utf16Le:
        break;
    }
    return {};
}

} // namespace tovix::core
