/*
 * Decodes script files in two ways that give the same lines. DecodeFileBytes turns a whole buffer
 * into text by its signature or the ANSI code page and reads CR LF as LF. ScriptLineReader instead
 * reads a file in chunks, detects the signature on the first one, decodes piece by piece and hands
 * out lines as views, keeping only the unfinished line between chunks. ScriptLineViews and
 * SplitScriptLines split text that is already decoded, and WriteUtf8WithBom goes the other way for
 * exported text.
 */
#include "tools/ScriptReading.h"

#include "core/FileReading.h"
#include "core/ScriptFileWriter.h"
#include "platform/CodePage.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <optional>

namespace tovix::tools {

core::ScriptEncoding DetectEncoding(QByteArrayView head)
{
    // Positions past the end give -1, which no signature byte equals, so a head shorter than a
    // signature simply falls through; UTF-8 is tested first, then FE FF, then FF FE.
    const auto byte = [&](qsizetype i) { return i < head.size() ? uchar(head[i]) : -1; };
    if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
        return core::ScriptEncoding::Utf8;
    if (byte(0) == 0xFE && byte(1) == 0xFF)
        return core::ScriptEncoding::Utf16Be;
    if (byte(0) == 0xFF && byte(1) == 0xFE)
        return core::ScriptEncoding::Utf16Le;
    return core::ScriptEncoding::Ansi;
}

QString DecodeFileBytes(QByteArrayView bytes, int codePage, core::ScriptEncoding *encodingOut)
{
    const core::ScriptEncoding encoding =
        DetectEncoding(bytes.first(qMin<qsizetype>(3, bytes.size())));
    if (encodingOut)
        *encodingOut = encoding;
    QString text;
    switch (encoding) {
    case core::ScriptEncoding::Utf8:
        text = QString::fromUtf8(bytes.sliced(qMin<qsizetype>(3, bytes.size())));
        break;
    case core::ScriptEncoding::Utf16Be:
    case core::ScriptEncoding::Utf16Le: {
        QStringDecoder decoder(encoding == core::ScriptEncoding::Utf16Be
                                   ? QStringConverter::Utf16BE
                                   : QStringConverter::Utf16LE);
        // At least two bytes are there, because DetectEncoding returns a UTF-16 kind only when the
        // first two bytes are its mark.
        text = decoder(bytes.sliced(2));
        break;
    }
    default: {
        const platform::DecodeResult decoded =
            platform::decodeAnsi(std::string_view(bytes.data(), size_t(bytes.size())), codePage);
        text = QString::fromStdU16String(decoded.text);
        break;
    }
    }
    // CR LF read as LF in one pass (a replace per pair moves the rest of the text each time).
    QChar *data = text.data();
    const qsizetype n = text.size();
    qsizetype out = 0;
    // In-place compaction: a CR directly followed by LF is left out and every other character
    // moves to the write index, so "a\r\nb" becomes "a\nb" and "\r\r\n" becomes "\r\n", keeping
    // the first CR.
    for (qsizetype i = 0; i < n; ++i) {
        if (data[i] == u'\r' && i + 1 < n && data[i + 1] == u'\n')
            continue;
        data[out++] = data[i];
    }
    text.truncate(out);
    return text;
}

ScriptText ReadScriptText(const QString &path, int codePage, std::uint64_t maxBytes)
{
    ScriptText result;
    // ok is set only after the bytes were read; on failure text stays empty and encoding keeps its
    // None default.
    const core::FileBytes file = core::ReadFileBytes(path, maxBytes);
    if (!file.ok()) {
        result.error = core::FileReadReason(file.read);
        return result;
    }
    result.text = DecodeFileBytes(file.bytes, codePage, &result.encoding);
    result.ok = true;
    return result;
}

// readChunk sets at most one member, unicode for UTF-16 or highHalf for a single-byte code page;
// with neither, decodeAppend takes the pending-bytes path used for UTF-8 and multibyte code pages.
struct ScriptLineReader::Decoder
{
    std::optional<QStringDecoder> unicode; // UTF-8 or UTF-16
    const char16_t *highHalf = nullptr;    // a single-byte code page
};

// A chunk size below 1 is raised to 1, so every read asks for at least one byte.
ScriptLineReader::ScriptLineReader(int codePage, std::function<bool()> stop, qsizetype chunkBytes)
    : m_codePage(codePage), m_stop(std::move(stop)),
      m_chunkBytes(std::max<qsizetype>(1, chunkBytes)), m_decoder(std::make_unique<Decoder>())
{}

ScriptLineReader::~ScriptLineReader() = default;

bool ScriptLineReader::open(const QString &path, std::uint64_t maxBytes)
{
    m_opened = m_file.open(core::NativePath(path), maxBytes);
    if (!m_opened.ok()) {
        m_error = core::FileReadReason(m_opened);
        // m_atEnd is set so that next() returns false at once after a failed open.
        m_atEnd = true;
        return false;
    }
    return true;
}

void ScriptLineReader::decodeAppend(const char *data, qsizetype size, bool last)
{
    Decoder &d = *m_decoder;
    if (d.unicode) {
        m_text += (*d.unicode)(QByteArrayView(data, size));
        return;
    }
    if (d.highHalf) {
        const qsizetype at = m_text.size();
        m_text.resize(at + size);
        QChar *out = m_text.data() + at;
        // In a single-byte code page each byte is one character, so a chunk may end anywhere:
        // bytes below 128 stand for themselves and the others are looked up in the 128-entry
        // table.
        for (qsizetype i = 0; i < size; ++i) {
            const uchar b = uchar(data[i]);
            out[i] = b < 128 ? QChar(b) : QChar(d.highHalf[b - 128]);
        }
        return;
    }
    // UTF-8 or a multibyte code page: decoded up to the last LF (never a byte inside a
    // character, so each piece decodes as it would within the whole file), the rest waits
    // for the next chunk.
    m_pending.append(data, size_t(size));
    size_t cut = m_pending.size();
    if (!last) {
        const size_t lf = m_pending.rfind('\n');
        // A chunk ending in "ab\ncd" decodes through "ab\n" and keeps "cd". A chunk with no LF is
        // kept whole, and only the last call, at the end of the file, decodes whatever is left.
        cut = lf == std::string::npos ? 0 : lf + 1;
    }
    if (cut == 0)
        return;
    if (m_encoding == core::ScriptEncoding::Utf8) {
        m_text += QString::fromUtf8(m_pending.data(), qsizetype(cut));
    } else {
        const platform::DecodeResult decoded =
            platform::decodeAnsi(std::string_view(m_pending.data(), cut), m_codePage);
        m_text += QStringView(decoded.text.data(), qsizetype(decoded.text.size()));
    }
    m_pending.erase(0, cut);
}

bool ScriptLineReader::readChunk()
{
    if (m_atEnd)
        return false;
    // The stop is asked only from the second chunk on, so the first chunk, which holds any
    // signature, is always read.
    if (m_started && m_stop && m_stop()) {
        m_stopped = true;
        m_atEnd = true;
        return false;
    }
    // The first chunk holds at least the three bytes of a signature, where the file has them.
    const qsizetype want = m_started ? m_chunkBytes : std::max<qsizetype>(3, m_chunkBytes);
    m_bytes.resize(size_t(want));
    qsizetype got = 0;
    // The first chunk keeps reading until it has three bytes or the file ends; later chunks take
    // what one readSome returns, and a result of 0 bytes marks the end.
    while (got < want) {
        int systemError = 0;
        const long long n = m_file.readSome(m_bytes.data() + got, size_t(want - got), &systemError);
        if (n < 0) {
            m_opened.status = platform::FileReadStatus::Failed;
            m_opened.systemError = systemError;
            m_error = core::FileReadReason(m_opened);
            m_atEnd = true;
            return false;
        }
        if (n == 0)
            break;
        got += qsizetype(n);
        if (m_started || got >= 3)
            break;
    }
    m_bytesRead += std::uint64_t(got);
    // The cap is checked against the bytes actually read, not the size seen at open, so a file
    // that grows past maxBytes while it is read is refused as TooLarge.
    if (m_bytesRead > m_opened.maxBytes) {
        m_opened.status = platform::FileReadStatus::TooLarge;
        m_opened.size = m_bytesRead;
        m_error = core::FileReadReason(m_opened);
        m_atEnd = true;
        return false;
    }
    const bool last = got == 0;
    const char *data = m_bytes.data();
    if (!m_started) {
        m_started = true;
        m_encoding = DetectEncoding(QByteArrayView(data, std::min<qsizetype>(3, got)));
        qsizetype skip = 0;
        switch (m_encoding) {
        case core::ScriptEncoding::Utf8:
            skip = 3;
            break;
        case core::ScriptEncoding::Utf16Be:
        case core::ScriptEncoding::Utf16Le:
            m_decoder->unicode.emplace(m_encoding == core::ScriptEncoding::Utf16Be
                                           ? QStringConverter::Utf16BE
                                           : QStringConverter::Utf16LE);
            skip = 2;
            break;
        default:
            m_decoder->highHalf = platform::singleByteHighHalf(m_codePage);
            break;
        }
        // A UTF-8 signature is detected only with three bytes present and a UTF-16 mark with two,
        // so got never drops below 0 here.
        data += skip;
        got -= skip;
    }
    decodeAppend(data, got, last);
    if (last)
        m_atEnd = true;
    return true;
}

bool ScriptLineReader::next(QStringView &line)
{
    for (;;) {
        const qsizetype lf = m_text.indexOf(u'\n', m_pos);
        if (lf >= 0) {
            // CR LF is LF; a CR left before it is dropped too (as the line views do).
            qsizetype end = lf;
            // Up to two CRs before the LF are dropped: the whole-file path turns "\r\r\n" into
            // "\r\n" and the line split then drops that CR, so both paths give an empty line.
            for (int k = 0; k < 2 && end > m_pos && m_text[end - 1] == u'\r'; ++k)
                --end;
            line = QStringView(m_text).sliced(m_pos, end - m_pos);
            m_pos = lf + 1;
            return true;
        }
        if (m_atEnd) {
            if (m_pos >= m_text.size())
                return false;
            // The last line without LF loses one CR at its end (as the line views do).
            qsizetype end = m_text.size();
            if (m_text[end - 1] == u'\r')
                --end;
            line = QStringView(m_text).sliced(m_pos, end - m_pos);
            m_pos = m_text.size();
            return true;
        }
        // Only the unfinished line is kept before the next chunk comes in.
        if (m_pos > 0) {
            // Removing the handed-out prefix and appending the next chunk both change m_text,
            // which is why a returned line stays valid only until the next call.
            m_text.remove(0, m_pos);
            m_pos = 0;
        }
        if (!readChunk() && !m_atEnd)
            return false;
        // After a read error or a stop, text still held in m_text is not handed out.
        if (!m_error.isEmpty() || m_stopped)
            return false;
    }
}

bool ScriptLineViews::next(QStringView &line)
{
    if (m_start >= m_text.size())
        return false;
    qsizetype end = m_text.indexOf(u'\n', m_start);
    if (end < 0)
        end = m_text.size();
    qsizetype stop = end;
    if (stop > m_start && m_text[stop - 1] == u'\r')
        --stop;
    line = m_text.sliced(m_start, stop - m_start);
    // m_start moves past the LF. For "a\n" the first call gives "a" and leaves m_start at the
    // size, so no empty line follows; an empty text gives no line at all.
    m_start = end + 1;
    return true;
}

QStringList SplitScriptLines(QStringView text)
{
    QStringList lines;
    ScriptLineViews views(text);
    QStringView line;
    while (views.next(line))
        lines.append(line.toString());
    return lines;
}

QString LowerSameLength(QStringView text)
{
    QString lower(text.size(), Qt::Uninitialized);
    QChar *out = lower.data();
    // Each character is lowered on its own through LowerChar, so index i of the result matches
    // index i of the input, and a hit found in the lowered text maps straight back to the
    // original.
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = LowerChar(text[i]);
    return lower;
}

bool WriteUtf8WithBom(const QString &path, QStringView text, QString *error)
{
    QString crlf = text.toString();
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    // The signature and the UTF-8 bytes are written through core::writeFileSafely; error is filled
    // only on failure and only when a pointer is given.
    const core::ScriptWriteResult written =
        core::writeFileSafely(path, QByteArrayLiteral("\xEF\xBB\xBF") + crlf.toUtf8());
    if (!written.ok && error)
        *error = written.reason;
    return written.ok;
}

} // namespace tovix::tools
