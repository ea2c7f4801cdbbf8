/*
 * Lists, reads and saves the user's template files. Refresh scans the folder into m_entries, each
 * a display name and a path, sorted without regard to case. NameAt, PathAt and TextAt index into
 * that list and return empty for an index outside it, so Refresh must follow SetFolder before
 * indexing. Save checks the name and puts its questions through TemplateSaveUi. On success it
 * writes the file and rebuilds the list.
 */
#include "core/TemplateFolder.h"

#include "core/ScriptFileWriter.h"
#include "core/FileReading.h"

#include "core/UiText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>

namespace tovix::core {

QString DefaultTemplateFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The writable generic data location plus a fixed subfolder, kept with its trailing slash.
    return data + QStringLiteral("/tovix-editor/mytemplates/");
}

Template_Manager::Template_Manager(QString folder) : m_folder(std::move(folder)) {}

void Template_Manager::SetFolder(const QString &folder)
{
    m_folder = folder;
}

QString Template_Manager::DisplayName(const QString &fileName)
{
    // Names starting with '.' and names not ending in ".txt" (any case) return empty, which
    // Refresh uses to skip the file.
    if (fileName.startsWith(u'.') || !fileName.endsWith(u".txt", Qt::CaseInsensitive))
        return {};
    QString name = fileName;
    // The first ".txt", then the first ".TXT", after the first character; the letter case
    // must match, so ".Txt" stays in the name.
    for (QStringView ext : {u".txt", u".TXT"}) {
        // Only the first occurrence of each spelling is removed. So "notes.txt" gives "notes",
        // "a.txt.txt" gives "a.txt", and "notes.Txt" stays "notes.Txt".
        const qsizetype at = name.indexOf(ext, 1);
        if (at >= 0)
            name.remove(at, ext.size());
    }
    return name;
}

void Template_Manager::Refresh()
{
    m_entries.clear();
    const QDir dir(m_folder);
    // An empty folder string is checked first so the current directory, which QDir("") refers to,
    // is never listed.
    if (m_folder.isEmpty() || !dir.exists())
        return;
    // Hidden and system files are included; folders are not.
    QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    // Sorted by name without regard to case, as Windows file systems enumerate them.
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.fileName().compare(b.fileName(), Qt::CaseInsensitive) < 0;
    });
    for (const QFileInfo &info : files) {
        const QString name = DisplayName(info.fileName());
        if (!name.isEmpty())
            m_entries.push_back({name, info.filePath()});
    }
}

QString Template_Manager::NameAt(int index) const
{
    // An index outside the list gives an empty name rather than failing.
    return index >= 0 && index < Count() ? m_entries[size_t(index)].name : QString();
}

QString Template_Manager::PathAt(int index) const
{
    return index >= 0 && index < Count() ? m_entries[size_t(index)].path : QString();
}

QString Template_Manager::TextAt(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    // A template is small; a named pipe or a device in the folder is never waited on.
    const FileBytes file = ReadFileBytes(m_entries[size_t(index)].path, 64u << 20);
    if (!file.ok())
        return {};
    const QByteArray &bytes = file.bytes;
    QString text;
    // The 2-byte UTF-16 LE mark is stripped before decoding.
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        text = decoder(bytes.mid(2));
    } else {
        // With a UTF-8 mark, and (our choice) without any mark.
        QStringDecoder decoder(QStringDecoder::Utf8);
        text = decoder(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    }
    // CRLF becomes LF, and a lone CR stays in the text. The last piece of the split is dropped
    // when empty, so a trailing newline adds no extra line. For example, "a\r\nb" gives "a\nb\n",
    // "a\n" gives "a\n", and an empty file gives "".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString out;
    for (const QString &line : lines)
        out += line + u'\n';
    return out;
}

TemplateSaveResult Template_Manager::Save(const QString &name, QStringView text, TemplateSaveUi &ui)
{
    // An empty name keeps the dialog open without any message.
    if (name.isEmpty())
        return TemplateSaveResult::KeepDialogOpen;
    // Separators and the names "." and ".." are refused, so the file always lands directly in the
    // template folder.
    if (name.contains(u'/') || name.contains(u'\\') || name == u"." || name == u"..") {
        ui.ShowError(UiText(u"template_name_invalid"));
        return TemplateSaveResult::KeepDialogOpen;
    }
    QDir dir(m_folder);
    if (!dir.exists()) {
        if (!ui.AskCreateFolder(m_folder))
            return TemplateSaveResult::KeepDialogOpen;
        // mkpath also creates any missing parent folders; on failure the message's "%s" is
        // replaced by the folder.
        if (!QDir().mkpath(m_folder)) {
            ui.ShowError(UiText(u"string_directory_creation_failed")
                             .replace(QStringLiteral("%s"), m_folder));
            return TemplateSaveResult::KeepDialogOpen;
        }
    }
    // ".txt" is always appended, so the name "x.txt" is saved as "x.txt.txt" and then listed as
    // "x.txt".
    const QString path = dir.filePath(name + QStringLiteral(".txt"));
    if (QFileInfo::exists(path) && !ui.AskOverwrite())
        return TemplateSaveResult::KeepDialogOpen;
    const ScriptWriteResult written =
        writeFileSafely(path, QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8());
    if (!written.ok) {
        ui.ShowError(written.errorText);
        return TemplateSaveResult::KeepDialogOpen;
    }
    // The list is rebuilt only after a successful write, so the new template appears in it.
    Refresh();
    return TemplateSaveResult::Saved;
}

} // namespace tovix::core
