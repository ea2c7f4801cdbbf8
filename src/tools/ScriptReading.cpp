#include "tools/ScriptReading.h"

#include "core/ScriptFileWriter.h"
#include "core/FileReading.h"
#include "platform/CodePage.h"

#include <QFile>
#include <QStringDecoder>

namespace tovix::tools {

core::ScriptEncoding DetectEncoding(QByteArrayView head)
{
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
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

ScriptText ReadScriptText(const QString &path, int codePage, std::uint64_t maxBytes)
{
    ScriptText result;
    const core::FileBytes file = core::ReadFileBytes(path, maxBytes);
    if (!file.ok()) {
        result.error = core::FileReadReason(file.read);
        return result;
    }
    result.text = DecodeFileBytes(file.bytes, codePage, &result.encoding);
    result.ok = true;
    return result;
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
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = LowerChar(text[i]);
    return lower;
}

bool WriteUtf8WithBom(const QString &path, QStringView text, QString *error)
{
    QString crlf = text.toString();
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    const core::ScriptWriteResult written =
        core::writeFileSafely(path, QByteArrayLiteral("\xEF\xBB\xBF") + crlf.toUtf8());
    if (!written.ok && error)
        *error = written.reason;
    return written.ok;
}

} // namespace tovix::tools
