#include "core/ScriptFile.h"

#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <string>

namespace tovix::core {
namespace {

constexpr char kUtf8Signature[] = "\xEF\xBB\xBF";

QByteArray collapseCrPairs(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        out.append(bytes[i]);
        if (bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\r')
            ++i; // the pair gives one CR; scanning goes on behind it
    }
    return out;
}

// CR LF and lone LF to CR, as the control holds line ends.
QString toControlLineEnds(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
            out.append(u'\r');
            ++i;
        } else if (c == u'\n') {
            out.append(u'\r');
        } else {
            out.append(c);
        }
    }
    return out;
}

QString decodeUtf8(QByteArrayView bytes, bool *hadInvalid)
{
    // Keep a second signature as the character it is: only the first one was skipped.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    *hadInvalid = decoder.hasError();
    return text;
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
    case ScriptEncoding::Ansi: {
        const QByteArray collapsed = collapseCrPairs(bytes);
        const platform::DecodeResult decoded = platform::decodeAnsi(
            std::string_view(collapsed.constData(), size_t(collapsed.size())), codePage);
        load.hadInvalidBytes = decoded.hadInvalidBytes;
        load.text = toControlLineEnds(QString::fromStdU16String(decoded.text));
        break;
    }
    case ScriptEncoding::Utf8: {
        QString text = decodeUtf8(QByteArrayView(bytes).sliced(3), &load.hadInvalidBytes);
        // Read as text: CR LF is LF; then the control's line ends.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        load.text = toControlLineEnds(text);
        break;
    }
    case ScriptEncoding::None:
        break;
    }
    load.hadZeroBytes = load.text.contains(QChar(u'\0'));
    load.encodingName = encodingDisplayName(load.encoding);
    load.status = ScriptLoad::Status::Loaded;
    return load;
}

ScriptLoad loadScriptFile(const QString &path, int codePage)
{
    ScriptLoad load;
    const QFileInfo info(path);
    if (!info.exists()) {
        load.status = ScriptLoad::Status::NotFound;
        load.messageText = QStringLiteral("File not found");
        load.messageTitle = QStringLiteral("Problem:");
        return load;
    }
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        load.status = ScriptLoad::Status::ReadError;
        load.messageText =
            QStringLiteral("Cannot read the file %1: %2")
                .arg(QDir::toNativeSeparators(info.absoluteFilePath()),
                     info.isDir() ? QStringLiteral("it is a folder") : file.errorString());
        load.messageTitle = QStringLiteral("Problem:");
        return load;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        load.status = ScriptLoad::Status::ReadError;
        load.messageText =
            QStringLiteral("Cannot read the file %1: %2")
                .arg(QDir::toNativeSeparators(info.absoluteFilePath()), file.errorString());
        load.messageTitle = QStringLiteral("Problem:");
        return load;
    }
    return decodeScriptBytes(bytes, codePage);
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
