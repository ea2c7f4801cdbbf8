/*
 * Writes, reads and vets crash-recovery copies of scripts. Each copy is one file: a magic line,
 * one compact JSON line of metadata, then the text as UTF-16LE bytes. Open prepares the private
 * folder and takes a lock named after a fresh owner id. Write stamps that owner into each copy and
 * puts it in place by renaming a temporary file over the copy's name. Scan reads each copy only as
 * the user's own non-link file, and accepts it only when Decode's length and SHA-256 checks pass
 * and its id matches the file name. FileStamp and CompareWithDisk compare a copy with the script's
 * file by hash.
 */
#include "core/RecoveryStore.h"

#include "core/ScriptFileWriter.h"
#include "core/FileReading.h"
#include "platform/InstanceLock.h"
#include "platform/OwnFiles.h"
#include "platform/PrivateFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tovix::core {

namespace {

// Decode requires the bytes to start with exactly this line; sizeof minus one, leaving out the
// terminating NUL, is the offset where the JSON begins.
constexpr char kMagic[] = "TOVIXREC 1\n";
constexpr char kSuffix[] = ".tovixrec";
// Lock files use a different suffix, so Scan's "*.tovixrec" listing and RemoveStaleLocks' "*.lock"
// listing never pick up each other's files.
constexpr char kLockSuffix[] = ".lock";
// A copy is at most a few times the largest script; a larger file is not one of ours.
constexpr std::size_t kMaxCopyBytes = (std::size_t(1) << 31) - 1;

// The platform calls take std::string paths, so the path is converted to the file system's
// encoding.
std::string nativePath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// Lays out each UTF-16 code unit low byte first, whatever the host's byte order: "A" (U+0041)
// becomes 41 00, so the byte count is always twice the text size.
QByteArray textBytes(const QString &text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        bytes[2 * i] = char(c & 0xFF);
        bytes[2 * i + 1] = char(c >> 8);
    }
    return bytes;
}

// Inverse of textBytes; a trailing odd byte would be skipped, but Decode rejects odd lengths
// before calling this.
QString textOfBytes(QByteArrayView bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        out[i / 2] = QChar(char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8)));
    return text;
}

// Lower-case hex of 64 characters; Encode stores it, and Decode compares it with the stored value
// as Latin-1 bytes.
QByteArray sha256Hex(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Ids and owners become file names inside the folder, so only 1 to 64 ASCII letters, digits and
// "-" pass. A brace-less UUID of 36 characters passes; any name holding "/" or "." fails.
bool validId(const QString &id)
{
    return !id.isEmpty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'-';
    });
}

// The one place a copy reaches the disk: a new private file of our own (never a link's target)
// renamed over the copy's name (which replaces a link there, not what it points to).
bool writeCopyFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // The temporary name, e.g. "<copy>.tovixrec.~0a1b2c3d.tmp", pads the random value to eight hex
    // digits and does not end in ".tovixrec", so Scan never lists a leftover one.
    const QString temp = QStringLiteral("%1.~%2.tmp")
                             .arg(path)
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
    // If this fails, nothing has been renamed, so an earlier copy under path is left as it was.
    if (!platform::CreatePrivateFile(nativePath(temp),
                                     std::string_view(bytes.constData(), size_t(bytes.size())))) {
        if (error)
            *error = QStringLiteral("cannot write ") + temp;
        return false;
    }
    std::error_code ec;
    // Renaming replaces whatever has the name, a link included, and follows nothing.
    std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), ec);
    // A failed rename leaves the old copy in place; the temporary file is removed so it does not
    // stay behind in the folder.
    if (ec) {
        QFile::remove(temp);
        if (error)
            *error = QString::fromStdString(ec.message());
        return false;
    }
    return true;
}

} // namespace

RecoveryStore::RecoveryStore(QString folder) : m_folder(std::move(folder)) {}

QString RecoveryStore::DefaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tovix-editor/recovery");
}

// Random UUID text without braces, 36 characters, which passes validId.
QString RecoveryStore::NewId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Write and Remove build this only from ids that passed validId, so the path names an entry
// directly inside the folder.
QString RecoveryStore::pathOf(const QString &id) const
{
    return m_folder + u'/' + id + QLatin1String(kSuffix);
}

QString RecoveryStore::lockPathOf(const QString &owner) const
{
    return m_folder + u'/' + owner + QLatin1String(kLockSuffix);
}

bool RecoveryStore::Open(QString *why)
{
    const auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    // Only the parent chain is created here; passing true lets PreparePrivateFolder create the
    // recovery folder itself when it is missing.
    QDir().mkpath(QFileInfo(m_folder).absolutePath());
    const platform::PrivateFolder folder = platform::PreparePrivateFolder(nativePath(m_folder), true);
    if (folder.status != platform::PrivateFolderStatus::Ready)
        return fail(QString::fromStdString(folder.reason));
    // Each Open picks a new owner id, so each editor run has its own lock file. m_owner and m_lock
    // are set only after both steps succeed, so a failed Open leaves the owner empty.
    const QString owner = NewId();
    std::unique_ptr<platform::InstanceLock> lock =
        platform::HoldInstanceLock(nativePath(lockPathOf(owner)));
    if (!lock)
        return fail(QStringLiteral("its lock file cannot be created"));
    m_owner = owner;
    m_lock = std::move(lock);
    return true;
}

bool RecoveryStore::IsLiveCopyOfAnother(const RecoveryEntry &entry) const
{
    // A copy with no owner, or one written by this store, is never another editor's. Otherwise it
    // counts as live only while its owner's lock file is held.
    if (entry.owner.isEmpty() || entry.owner == m_owner)
        return false;
    return platform::ProbeInstanceLock(nativePath(lockPathOf(entry.owner))) ==
           platform::InstanceLockState::Held;
}

void RecoveryStore::RemoveStaleLocks() const
{
    const QStringList names = QDir(m_folder).entryList(
        {QStringLiteral("*") + QLatin1String(kLockSuffix)}, QDir::Files | QDir::System);
    for (const QString &name : names) {
        // chopped removes the five characters of ".lock", e.g. "abc-1.lock" gives owner "abc-1".
        // This editor's own lock and names that are not valid ids are skipped.
        const QString owner = name.chopped(int(sizeof(kLockSuffix) - 1));
        if (owner != m_owner && validId(owner))
            platform::RemoveStaleInstanceLock(nativePath(lockPathOf(owner)));
    }
}

QByteArray RecoveryStore::Encode(const RecoveryEntry &entry)
{
    const QByteArray text = textBytes(entry.text);
    const ScriptDocument::State &d = entry.document;
    // An invalid fileTime is stored as JSON null, which Decode's isDouble test turns back into an
    // invalid time.
    QJsonObject meta{
        {"id", entry.id},
        {"path", d.filePath},
        {"hasFile", d.hasFile},
        {"encoding", int(d.encoding)},
        {"encodingName", d.encodingName},
        {"codePage", d.codePage},
        {"hadInvalidBytes", d.hadInvalidBytes},
        {"hadZeroBytes", d.hadZeroBytes},
        {"fileTime",
         entry.fileTime.isValid() ? QJsonValue(entry.fileTime.toMSecsSinceEpoch()) : QJsonValue()},
        {"fileHash", QString::fromLatin1(entry.fileHash)},
        {"written", entry.written.toMSecsSinceEpoch()},
        {"owner", entry.owner},
        {"textBytes", qint64(text.size())},
        {"textHash", QString::fromLatin1(sha256Hex(text))},
    };
    QByteArray bytes = kMagic;
    // Compact JSON escapes line breaks inside strings, so the metadata stays on one line and the
    // first newline after the magic line marks where the text starts.
    bytes += QJsonDocument(meta).toJson(QJsonDocument::Compact);
    bytes += '\n';
    bytes += text;
    return bytes;
}

std::optional<RecoveryEntry> RecoveryStore::Decode(const QByteArray &bytes, QString *why)
{
    const auto fail = [why](const char *reason) -> std::optional<RecoveryEntry> {
        if (why)
            *why = QString::fromLatin1(reason);
        return std::nullopt;
    };
    // The checks run in this order: magic, line end, JSON, declared length and even size, text
    // hash, then the fields. The first failure sets why and returns nullopt.
    if (!bytes.startsWith(kMagic))
        return fail("not a recovery copy");
    const qsizetype metaStart = qsizetype(sizeof(kMagic) - 1);
    const qsizetype metaEnd = bytes.indexOf('\n', metaStart);
    if (metaEnd < 0)
        return fail("truncated");
    QJsonParseError error;
    const QJsonDocument json =
        QJsonDocument::fromJson(bytes.mid(metaStart, metaEnd - metaStart), &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return fail("damaged description");
    const QJsonObject meta = json.object();
    const QByteArrayView text = QByteArrayView(bytes).sliced(metaEnd + 1);
    // A missing textBytes reads as -1 and never matches. For example, the text "ab" is 4 bytes, so
    // textBytes must be 4 and the byte count even.
    if (meta.value("textBytes").toInteger(-1) != text.size() || text.size() % 2 != 0)
        return fail("truncated text");
    if (meta.value("textHash").toString().toLatin1() != sha256Hex(text))
        return fail("damaged text");
    const int encoding = meta.value("encoding").toInt(-1);
    // Only values from ScriptEncoding::None to Utf8 are accepted, so the cast below always gives a
    // named enumerator.
    if (encoding < int(ScriptEncoding::None) || encoding > int(ScriptEncoding::Utf8))
        return fail("unknown encoding");
    RecoveryEntry entry;
    entry.id = meta.value("id").toString();
    if (!validId(entry.id))
        return fail("bad id");
    entry.text = textOfBytes(text);
    ScriptDocument::State &d = entry.document;
    d.filePath = meta.value("path").toString();
    // hasFile is true only with a non-empty path, the same rule restoreState keeps.
    d.hasFile = meta.value("hasFile").toBool() && !d.filePath.isEmpty();
    d.encoding = ScriptEncoding(encoding);
    d.encodingName = meta.value("encodingName").toString();
    d.codePage = meta.value("codePage").toInt(0);
    d.hadInvalidBytes = meta.value("hadInvalidBytes").toBool();
    d.hadZeroBytes = meta.value("hadZeroBytes").toBool();
    if (meta.value("fileTime").isDouble())
        entry.fileTime = QDateTime::fromMSecsSinceEpoch(meta.value("fileTime").toInteger());
    entry.fileHash = meta.value("fileHash").toString().toLatin1();
    entry.written = QDateTime::fromMSecsSinceEpoch(meta.value("written").toInteger());
    entry.owner = meta.value("owner").toString();
    if (!entry.owner.isEmpty() && !validId(entry.owner))
        return fail("bad owner"); // it names a lock file in the folder, nothing else
    return entry;
}

bool RecoveryStore::Write(const RecoveryEntry &entry, QString *error) const
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!validId(entry.id))
        return fail(QStringLiteral("bad id"));
    QDir().mkpath(QFileInfo(m_folder).absolutePath());
    // The folder is checked on every write, not only at Open, so a folder that has since become a
    // link or someone else's is refused.
    const platform::PrivateFolder folder = platform::PreparePrivateFolder(nativePath(m_folder), true);
    if (folder.status != platform::PrivateFolderStatus::Ready)
        return fail(m_folder + QStringLiteral(": ") + QString::fromStdString(folder.reason));
    // The owner always comes from this store and replaces whatever the caller put in the entry;
    // before a successful Open it is empty.
    RecoveryEntry stamped = entry;
    stamped.owner = m_owner;
    return writeCopyFile(pathOf(entry.id), Encode(stamped), error);
}

bool RecoveryStore::Remove(const QString &id) const
{
    // An id that fails validId cannot name a copy this store writes, so nothing is removed and
    // success is reported.
    if (!validId(id))
        return true;
    const QString path = pathOf(id);
    // A file that is already gone counts as removed.
    return !QFileInfo::exists(path) || QFile::remove(path);
}

RecoveryStore::ScanResult RecoveryStore::Scan() const
{
    ScanResult result;
    // false means the folder is not created; a missing folder just means no copies and no folder
    // problem.
    const platform::PrivateFolder folder = platform::PreparePrivateFolder(nativePath(m_folder), false);
    if (folder.status == platform::PrivateFolderStatus::Missing)
        return result;
    if (folder.status != platform::PrivateFolderStatus::Ready) {
        result.folderProblem = QString::fromStdString(folder.reason);
        return result;
    }
    const QDir dir(m_folder);
    // System: links whose target is gone are listed too (and refused).
    const QStringList names = dir.entryList({QStringLiteral("*") + QLatin1String(kSuffix)},
                                            QDir::Files | QDir::System, QDir::Name);
    for (const QString &name : names) {
        // Each copy is read only if it is the user's own regular file and not a link, and only up
        // to kMaxCopyBytes.
        const platform::OwnFile file =
            platform::ReadOwnFile(nativePath(dir.filePath(name)),
                                  platform::kOwnFileNoLinks | platform::kOwnFilePrivate,
                                  kMaxCopyBytes);
        std::optional<RecoveryEntry> entry;
        if (file.status == platform::OwnFileStatus::Read)
            entry = Decode(QByteArray::fromStdString(file.bytes));
        // A copy whose stored id differs from its file name is listed as damaged, as is one that
        // could not be read or decoded. A file that vanished between listing and reading (Missing)
        // is in neither list.
        if (entry && name == entry->id + QLatin1String(kSuffix))
            result.entries.append(*entry);
        else if (file.status != platform::OwnFileStatus::Missing)
            result.damaged.append(name);
    }
    // The stable sort on write time keeps copies with equal times in the name order the listing
    // gave.
    std::stable_sort(
        result.entries.begin(), result.entries.end(),
        [](const RecoveryEntry &a, const RecoveryEntry &b) { return a.written < b.written; });
    return result;
}

std::pair<QDateTime, QByteArray> FileStamp(const QString &path)
{
    // An empty path gives the same result as an unreadable file: an invalid time and an empty
    // hash.
    if (path.isEmpty())
        return {};
    // A script is hashed in steps, never held whole; a named pipe is not waited on.
    platform::BoundedFile file;
    if (!file.open(NativePath(path), UINT64_MAX).ok())
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The file is hashed in 64 KiB chunks, so memory use does not grow with the script's size.
    char buffer[1 << 16];
    for (;;) {
        int error = 0;
        const long long got = file.readSome(buffer, sizeof buffer, &error);
        // A negative count is a read error and gives the empty pair; zero is the end of the file.
        if (got < 0)
            return {};
        if (got == 0)
            break;
        hash.addData(QByteArrayView(buffer, qsizetype(got)));
    }
    return {QFileInfo(path).lastModified(), hash.result().toHex()};
}

DiskState CompareWithDisk(const RecoveryEntry &entry)
{
    // Untitled is decided first, then a path that is not a regular file (a folder included) counts
    // as Missing, and only then are hashes compared.
    if (!entry.document.hasFile)
        return DiskState::Untitled;
    if (!QFileInfo(entry.document.filePath).isFile())
        return DiskState::Missing;
    const auto [time, hash] = FileStamp(entry.document.filePath);
    // Only hashes are compared, not times. An entry with no stored hash, or a file that cannot be
    // hashed now (empty hash), comes out Changed.
    return !entry.fileHash.isEmpty() && hash == entry.fileHash ? DiskState::Unchanged
                                                               : DiskState::Changed;
}

} // namespace tovix::core
