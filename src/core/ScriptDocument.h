// One open script: its file, its encoding, its title, and the Save / Save As / Save All
// commands.
//
// The document has no text of its own: the text lives in the editor control of its one view,
// reached through ScriptTextSource. Everything that needs a window (the save dialog, message
// boxes, the recent-file list, the status bar) and the other subsystems (backups, the runtime
// link, the settings store) come in through DocumentServices, which the GUI fills and the
// tests fill with fakes. The save policy and DeleteBeforeUpdate are passed to each save as
// values; the code page is kept per document from the moment it is created or opened, so a
// later change of the setting does not change how an open document is saved.
#pragma once

#include "core/ScriptEncoding.h"
#include "core/ScriptFile.h"
#include "core/ScriptFileStamp.h"
#include "platform/CodePage.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tovix::core {

class ScriptDocument;

// The editor control that holds the document's text.
class ScriptTextSource
{
public:
    virtual ~ScriptTextSource() = default;
    virtual QString text() const = 0; // lines end with CR; a soft break is VT
    // Replaces the whole text (on opening: without an undo record).
    virtual void setText(const QString &text) = 0;
    // Replaces the whole text as one step of the undo history, leaving the control
    // unmodified (reloading a file changed on disk).
    virtual void replaceTextUndoable(const QString &text) { setText(text); }
};

// The process-wide `lastEncodingUtf8`: false at every start, it decides the encoding of new
// documents and follows the last file opened or saved with Save As. Each change is written to
// the settings value "Tovix Editor.Utf8" (4-byte number); nothing reads it back at start.
class LastEncodingState
{
public:
    using SettingsWriter = std::function<void(const QString &name, quint32 value)>;
    explicit LastEncodingState(SettingsWriter writer = {}) : m_writer(std::move(writer)) {}

    bool lastEncodingUtf8() const { return m_lastEncodingUtf8; }
    void SetLastEncodingUtf8(bool isUtf8);

private:
    SettingsWriter m_writer;
    bool m_lastEncodingUtf8 = false;
};

// The encoding a save writes ("Tovix Editor.FilesaveEncoding", stored as these numbers).
enum class SavePolicy {
    OwnEncoding = 1, // the encoding the script was read in
    Ansi = 2,
    Utf8 = 3,
    ByErpSystem = 4, // ANSI when the runtime's SAP system is non-Unicode, else UTF-8
};
// The stored value as a policy; any other value is OwnEncoding.
constexpr SavePolicy SavePolicyFromSetting(quint32 value)
{
    return value >= 1 && value <= 4 ? SavePolicy(value) : SavePolicy::OwnEncoding;
}

struct SaveSettings
{
    SavePolicy savePolicy = SavePolicy::OwnEncoding;
    bool deleteBeforeUpdate = false; // "Tovix Editor.DeleteBeforeUpdate"
};

// The Save As dialog's filter lists as "name|pattern|...||".
inline constexpr char16_t kSaveAsFilterUtf8First[] =
    u"UTF-8|*.txt|ANSI|*.txt|UTF-8|*.vbs|ANSI|*.vbs||";
inline constexpr char16_t kSaveAsFilterAnsiFirst[] =
    u"ANSI|*.txt|UTF-8|*.txt|ANSI|*.vbs|UTF-8|*.vbs||";

// A filter list as the entries of a Qt file dialog ("UTF-8 (*.txt)", ...), in order.
QStringList saveAsFilterEntries(const QString &filterList);

struct SaveAsRequest
{
    QString filterList;                            // one of the two lists above
    QString defaultSuffix = QStringLiteral("txt"); // added when the name has none
    QString initialPath;                           // the document's filePath
    bool overwritePrompt = true;
};

struct SaveAsChoice
{
    QString path;
    int filterIndex = 1; // 1-based, in the order of the filter list
};

struct DocumentMessage
{
    enum class Icon { Warning, Error };
    QString text;
    QString title; // empty: the application's name
    Icon icon = Icon::Warning;
};

// The answer to "the file changed on disk since it was opened or saved" before a save.
enum class DiskChangeChoice {
    Overwrite, // write the editor's text over it
    Reload,    // take the file's text instead (one undo step); nothing is written
    Cancel,    // nothing written, nothing changed
};

// A save in ANSI whose code page cannot hold every character of the script.
struct LossySaveQuestion
{
    int codePage = 0;
    std::size_t count = 0;      // characters that would be written as "?"
    std::u32string first;       // the first distinct ones, in text order
    bool ansiIsDefault = false; // the runtime reports a non-Unicode SAP system
};

enum class LossySaveAnswer {
    SaveUtf8, // the script becomes UTF-8 and is written so
    SaveAnsi, // written in the code page; the characters above become "?"
    Cancel,   // nothing written, the script stays modified
};

struct DocumentServices
{
    // The save dialog; nullopt when the user cancels.
    std::function<std::optional<SaveAsChoice>(const SaveAsRequest &)> saveAsDialog;
    // A message box without owner.
    std::function<void(const DocumentMessage &)> showMessage;
    std::function<void(const QString &path)> addToRecentFiles;
    // The status bar's encoding field.
    std::function<void(const QString &encodingName)> showEncodingName;
    // Save policy 4: nullopt while the runtime is not reachable, else whether its SAP system
    // is non-Unicode. Unset means no runtime.
    std::function<std::optional<bool>()> runtimeSystemIsNonUnicode;
    // Called immediately before every write of a script file; the document's filePath is
    // the file about to be written. Returns the path of the copy it took (empty: none),
    // which a failed write removes again. Removing the old file is not its job: the writer
    // does that for DeleteBeforeUpdate once the new content is safe.
    std::function<QString(const ScriptDocument &)> backupBeforeSave;
    // Asked once before the first save (or Save As) of a document whose file had bytes that
    // could not be decoded; false keeps the file as it is (nothing is written). Unset: save.
    std::function<bool(const ScriptDocument &)> confirmSaveWithReplacedBytes;
    // Asked before a save when the file on disk is not the one read or last written
    // (Changed or Replaced). Unset: Cancel, nothing is written without a question.
    std::function<DiskChangeChoice(const ScriptDocument &, DiskChange)> askAboutDiskChange;
    // Save As: whether the chosen path names a file another open document holds (true
    // refuses the save with a message).
    std::function<bool(const ScriptDocument &, const QString &path)> isOpenElsewhere;
    // Asked before every write in ANSI that would lose characters. Unset: the script is
    // saved as UTF-8, so that nothing is lost.
    std::function<LossySaveAnswer(const ScriptDocument &, const LossySaveQuestion &)> askLossySave;
};

enum class SaveOutcome {
    Saved,
    Cancelled,      // Save As cancelled, or the user declined to save replaced bytes or to
                    // lose characters
    NothingWritten, // policy 1 with a document whose encoding is None
    Failed,         // the file could not be written; the old one is as it was
};

class ScriptDocument
{
public:
    ScriptDocument(ScriptTextSource &text, LastEncodingState &lastEncoding,
                   DocumentServices services);
    virtual ~ScriptDocument() = default;

    ScriptDocument(const ScriptDocument &) = delete;
    ScriptDocument &operator=(const ScriptDocument &) = delete;

    // An empty script: title "titlenewscript" (localized), encoding from lastEncodingUtf8.
    bool OnNewDocument(int codePage);
    // Reads the file into the text source; false when it was refused (the message has been
    // shown) and no document remains. The "already open?" test is the caller's, before this.
    // maxBytes: the largest file read ("Tovix Editor.MaxFileSizeMB").
    bool OnOpenDocument(const QString &path, int codePage,
                        std::uint64_t maxBytes = platform::kDefaultMaxFileBytes);

    SaveOutcome Save(const SaveSettings &settings);
    SaveOutcome SaveAs(const SaveSettings &settings);
    // Every path of saving ends in Save; the argument is ignored.
    bool OnSaveDocument(const QString &path, const SaveSettings &settings);

    virtual void BackupBeforeSave();

    // The file on disk against what this document last read or wrote.
    DiskCheck checkDisk() const;
    const ScriptFileStamp &diskStamp() const { return m_diskStamp; }
    // Reads the file again into the text source as one undo step; false (a message shown,
    // nothing changed) when it cannot be read.
    bool reloadFromDisk();
    virtual void SetLastEncodingUtf8(bool isUtf8);

    ScriptEncoding encoding() const { return m_encoding; }
    const QString &filePath() const { return m_filePath; }
    bool hasFile() const { return m_hasFile; }
    const QString &encodingName() const { return m_encodingName; }
    int codePage() const { return m_codePage; }
    bool hadInvalidBytes() const { return m_hadInvalidBytes; }
    bool hadZeroBytes() const { return m_hadZeroBytes; }

    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    void setTitleListener(std::function<void(const QString &title)> listener);

    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    // What a recovery copy keeps of the document besides its text, and putting it back
    // (the title follows the path).
    struct State
    {
        QString filePath; // empty for a script never saved
        bool hasFile = false;
        ScriptEncoding encoding = ScriptEncoding::None;
        QString encodingName;
        int codePage = 0;
        bool hadInvalidBytes = false;
        bool hadZeroBytes = false;
    };
    State state() const;
    void restoreState(const State &state);
    // The control reports a change: while the document is modified its title carries one "*".
    void onTextChanged();

private:
    ScriptEncoding encodingForSave(SavePolicy savePolicy) const;
    ScriptEncoding encodingFromRuntime() const;
    std::optional<ScriptEncoding> settleLoss(ScriptEncoding target);
    bool write(const QString &path, ScriptEncoding encoding, SaveKind kind,
               bool deleteBeforeUpdate);
    void showEncodingName();
    bool confirmReplacedBytes();
    // Before a save over filePath: true to go on writing. Asks when the file on disk is not
    // the one stamped; Reload and Cancel answer false.
    bool confirmDiskStateBeforeSave();

    ScriptTextSource &m_text;
    LastEncodingState &m_lastEncoding;
    DocumentServices m_services;
    std::function<void(const QString &)> m_titleListener;

    ScriptEncoding m_encoding = ScriptEncoding::None;
    QString m_filePath;
    bool m_hasFile = false;
    QString m_encodingName;
    int m_codePage = platform::defaultAnsiCodePage();
    bool m_hadInvalidBytes = false;
    bool m_hadZeroBytes = false;
    bool m_replacedBytesConfirmed = false;
    QString m_backupTaken; // the copy taken for the write under way
    ScriptFileStamp m_diskStamp;
    bool m_lossAcceptedBySaveAs = false; // the first save of a script asks once, not twice
    bool m_lossCancelled = false;
    QString m_title;
    bool m_modified = false;
};

// Runs Save on every document, modified or not. True when none failed.
bool SaveAll(const std::vector<ScriptDocument *> &documents, const SaveSettings &settings);

// For the "already open?" test: the requested path with its first and last character dropped
// when it contains a double quote.
QString pathRequestedForOpen(const QString &path);

} // namespace tovix::core
