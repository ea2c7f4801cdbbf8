// Reading a file the user named into memory, for the editor's model code: the platform's
// bounded reader (never blocks on a pipe or a device, refuses anything but a regular file,
// never reads past a cap) with Qt types, and the editor's wording of a refusal.
#pragma once

#include "platform/BoundedRead.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace tovix::core {

class Settings;

struct FileBytes
{
    platform::FileRead read;
    QByteArray bytes; // the whole file when read.ok()

    bool ok() const { return read.ok(); }
};

// The file at path (a QString path, in the platform's file name encoding).
FileBytes ReadFileBytes(const QString &path, std::uint64_t maxBytes);

// The path as the platform reader takes it (UTF-8 on Windows, the file name bytes elsewhere).
std::string NativePath(const QString &path);

// The cap of "Tovix Editor.MaxFileSizeMB" in bytes (0 counts as the default, 1024 MB).
std::uint64_t MaxFileBytes(const Settings &settings);
std::uint64_t MaxFileBytesFromMegabytes(quint32 megabytes);

// Why the file was not read, for a message to the user: the text table's wording for a file
// that is not a regular one and for one over the cap (the plain reason of DescribeFileRead
// where no table is loaded), the system's reason otherwise. Empty when it was read.
QString FileReadReason(const platform::FileRead &read);

} // namespace tovix::core
