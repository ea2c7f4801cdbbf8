// The user's own templates: one text file per template in the template folder.
//
// Template_Manager lists the folder's ".txt" files (any letter case of the extension),
// reads a template for insertion (UTF-8 or UTF-16 LE by its byte-order mark) and saves a new
// one as UTF-8 with a byte-order mark. Questions to the user (overwrite, create the missing
// folder) go through TemplateSaveUi so the logic runs without widgets. The folder is a
// setting; its default lies in the user's data folder.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace tovix::core {

// XDG_DATA_HOME/tovix-editor/mytemplates (with a trailing separator, as the setting holds it).
QString DefaultTemplateFolder();

class TemplateSaveUi
{
public:
    virtual ~TemplateSaveUi() = default;
    virtual bool AskOverwrite() = 0;                         // "template_overwrite_text"
    virtual bool AskCreateFolder(const QString &folder) = 0; // "template_folder_missing"
    virtual void ShowError(const QString &text) = 0;
};

enum class TemplateSaveResult {
    Saved,         // written; the list is refreshed; the dialog closes
    KeepDialogOpen // nothing written: empty or refused name, or an answer "No"
};

class Template_Manager
{
public:
    struct Entry
    {
        QString name; // display name: the file name without its ".txt"
        QString path;
    };

    explicit Template_Manager(QString folder = DefaultTemplateFolder());

    QString Folder() const { return m_folder; }
    void SetFolder(const QString &folder); // does not refresh

    // Rebuilds the list; a missing or unreadable folder gives an empty list.
    void Refresh();
    int Count() const { return int(m_entries.size()); }
    QString NameAt(int index) const; // empty outside the list
    QString PathAt(int index) const;
    // The template's text, every line followed by a line feed; empty when the index is
    // outside the list or the file cannot be read.
    QString TextAt(int index) const;

    // Saves `text` as template `name`; asks before replacing a file and offers to create a
    // missing folder. A name with a folder part is refused.
    TemplateSaveResult Save(const QString &name, QStringView text, TemplateSaveUi &ui);

    // The display name of a template file name, or empty when the file is not a template.
    static QString DisplayName(const QString &fileName);

private:
    QString m_folder;
    std::vector<Entry> m_entries;
};

} // namespace tovix::core
