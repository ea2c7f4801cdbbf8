#include "core/FileReading.h"

#include "core/Settings.h"
#include "core/UiText.h"

#include <QFile>

namespace tovix::core {
namespace {

// The text table's text, or the plain reason where no table is loaded (the command-line
// programs, early start-up).
QString tableText(QStringView key, const platform::FileRead &read)
{
    const QString text = UiText(key);
    return text == key ? QString::fromStdString(platform::DescribeFileRead(read)) : text;
}

} // namespace

std::string NativePath(const QString &path)
{
#ifdef _WIN32
    return path.toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

FileBytes ReadFileBytes(const QString &path, std::uint64_t maxBytes)
{
    FileBytes result;
    result.read = platform::ReadRegularFile(NativePath(path), maxBytes, result.bytes);
    return result;
}

std::uint64_t MaxFileBytesFromMegabytes(quint32 megabytes)
{
    return megabytes == 0 ? platform::kDefaultMaxFileBytes : std::uint64_t(megabytes) << 20;
}

std::uint64_t MaxFileBytes(const Settings &settings)
{
    return MaxFileBytesFromMegabytes(settings.number(setting::kMaxFileSizeMB));
}

QString FileReadReason(const platform::FileRead &read)
{
    switch (read.status) {
    case platform::FileReadStatus::Read:
        return {};
    case platform::FileReadStatus::NotRegular:
        return tableText(u"filenotregular", read);
    case platform::FileReadStatus::TooLarge: {
        // The table's text names the cap in whole MB, rounded up ("1 MB" for 1000 bytes).
        const QString text = UiText(u"filetoolarge");
        if (text == u"filetoolarge")
            return QString::fromStdString(platform::DescribeFileRead(read));
        return text.arg(QString::number((read.maxBytes + (1 << 20) - 1) >> 20));
    }
    default:
        return QString::fromStdString(platform::DescribeFileRead(read));
    }
}

} // namespace tovix::core
