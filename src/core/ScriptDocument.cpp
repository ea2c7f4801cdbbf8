/*
 * Keeps one script's file binding, encoding, code page and title, and runs its open, save, save-as
 * and reload flows against the text behind ScriptTextSource. Each question or message to the user
 * goes through an optional callback in DocumentServices; when a callback is absent, the flow falls
 * back to a fixed answer. Save hands an untitled script to SaveAs, then checks the disk stamp and
 * replaced bytes, settles an encoding that can hold the text, takes a backup and writes; write
 * drops that backup when the write fails. The title ends in "*" while changes are unsaved, and the
 * last chosen encoding is shared through LastEncodingState.
 */
#include "core/ScriptDocument.h"

#include "core/DocumentOpening.h"
#include "core/FilePaths.h"
#include "core/ScriptFileWriter.h"
#include "core/UiText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace tovix::core {
namespace {

QString bareFileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

// The setting is written only when the value changes, as 1 for UTF-8 and 0 otherwise, and only
// when a writer is installed.
void LastEncodingState::SetLastEncodingUtf8(bool isUtf8)
{
    if (isUtf8 == m_lastEncodingUtf8)
        return;
    m_lastEncodingUtf8 = isUtf8;
    if (m_writer)
        m_writer(QStringLiteral("Tovix Editor.Utf8"), isUtf8 ? 1u : 0u);
}

// Each "name|pattern" pair becomes one dialog entry. Trailing empty parts are dropped first, and
// an unpaired last part is ignored: "Scripts|*.s|All|*.*|" gives "Scripts (*.s)" and "All (*.*)".
QStringList saveAsFilterEntries(const QString &filterList)
{
    QStringList parts = filterList.split(u'|');
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries.append(QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]));
    return entries;
}

ScriptDocument::ScriptDocument(ScriptTextSource &text, LastEncodingState &lastEncoding,
                               DocumentServices services)
    : m_text(text), m_lastEncoding(lastEncoding), m_services(std::move(services))
{}

bool ScriptDocument::OnNewDocument(int codePage)
{
    m_codePage = codePage;
    // A new script takes the encoding last chosen in any document.
    m_encoding = m_lastEncoding.lastEncodingUtf8() ? ScriptEncoding::Utf8 : ScriptEncoding::Ansi;
    setTitle(UiText(u"titlenewscript"));
    return true;
}

bool ScriptDocument::OnOpenDocument(const QString &path, int codePage, std::uint64_t maxBytes)
{
    const ScriptLoad load = loadScriptFile(path, codePage, maxBytes);
    // The last-used encoding follows the detected encoding even when the load then fails.
    if (load.encoding == ScriptEncoding::Ansi || load.encoding == ScriptEncoding::Utf8)
        SetLastEncodingUtf8(load.encoding == ScriptEncoding::Utf8);
    if (!load.ok()) {
        if (m_services.showMessage)
            m_services.showMessage(
                {load.messageText, load.messageTitle, DocumentMessage::Icon::Warning});
        return false;
    }
    // On a failed load no field of the document has changed, not even the code page.
    m_codePage = codePage;
    m_filePath = QFileInfo(path).absoluteFilePath();
    m_hasFile = true;
    m_encoding = load.encoding;
    m_encodingName = load.encodingName;
    m_hadInvalidBytes = load.hadInvalidBytes;
    m_hadZeroBytes = load.hadZeroBytes;
    // The stamp holds the identity, size and SHA-256 of what was loaded;
    // confirmDiskStateBeforeSave compares the file on disk with it.
    m_diskStamp = {FileIdentityOf(m_filePath), load.fileSize, load.fileSha256};
    m_text.setText(load.text);
    m_modified = false;
    setTitle(bareFileName(m_filePath));
    return true;
}

ScriptEncoding ScriptDocument::encodingFromRuntime() const
{
    // ANSI is chosen only when the callback exists and reports a non-Unicode system; no callback,
    // no answer or false gives UTF-8.
    if (m_services.runtimeSystemIsNonUnicode) {
        const std::optional<bool> nonUnicode = m_services.runtimeSystemIsNonUnicode();
        if (nonUnicode && *nonUnicode)
            return ScriptEncoding::Ansi;
    }
    return ScriptEncoding::Utf8;
}

ScriptEncoding ScriptDocument::encodingForSave(SavePolicy savePolicy) const
{
    switch (savePolicy) {
    case SavePolicy::Ansi:
        return ScriptEncoding::Ansi;
    case SavePolicy::Utf8:
        return ScriptEncoding::Utf8;
    case SavePolicy::ByErpSystem:
        return encodingFromRuntime();
    case SavePolicy::OwnEncoding:
        break;
    }
    // OwnEncoding keeps the document's encoding, which can be neither ANSI nor UTF-8; Save then
    // writes nothing.
    return m_encoding;
}

bool ScriptDocument::write(const QString &path, ScriptEncoding encoding, SaveKind kind,
                           bool deleteBeforeUpdate)
{
    const QByteArray bytes = encodeScriptText(m_text.text(), kind, encoding, m_codePage);
    const ScriptWriteResult result = writeScriptFileSafely(path, bytes, deleteBeforeUpdate);
    if (!result.ok) {
        // The file is as it was: the copy this attempt took of it keeps nothing new.
        if (!m_backupTaken.isEmpty())
            QFile::remove(m_backupTaken);
        if (m_services.showMessage)
            m_services.showMessage({result.errorText, QString(), DocumentMessage::Icon::Error});
    }
    // The backup path is cleared whether or not the write worked, so a later failed write never
    // removes a backup taken for an earlier one.
    m_backupTaken.clear();
    // The stamp is taken from the bytes just written, so the next save sees the file as unchanged.
    if (result.ok)
        m_diskStamp = StampOfBytes(path, bytes);
    return result.ok;
}

// Before anything is written in ANSI: the characters the code page cannot hold are never
// dropped without the user's word. Returns the encoding to write, nullopt when cancelled.
std::optional<ScriptEncoding> ScriptDocument::settleLoss(ScriptEncoding target)
{
    // Only ANSI can lose characters, so any other target is returned without a question.
    if (target != ScriptEncoding::Ansi)
        return target;
    const QString text = m_text.text();
    const platform::EncodeLoss loss = platform::findUnencodable(
        std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size())),
        m_codePage);
    if (loss.lossless())
        return target;
    LossySaveQuestion question;
    question.codePage = m_codePage;
    question.count = loss.count;
    question.first = loss.first;
    if (m_services.runtimeSystemIsNonUnicode) {
        const std::optional<bool> nonUnicode = m_services.runtimeSystemIsNonUnicode();
        question.ansiIsDefault = nonUnicode && *nonUnicode;
    }
    // Without a callback the answer is SaveUtf8, so no characters are dropped.
    const LossySaveAnswer answer = m_services.askLossySave
                                       ? m_services.askLossySave(*this, question)
                                       : LossySaveAnswer::SaveUtf8;
    switch (answer) {
    case LossySaveAnswer::SaveAnsi:
        return ScriptEncoding::Ansi;
    case LossySaveAnswer::SaveUtf8:
        m_encoding = ScriptEncoding::Utf8; // from now on the script is a UTF-8 one
        return ScriptEncoding::Utf8;
    case LossySaveAnswer::Cancel:
        break;
    }
    // Tells Save, after its SaveAs call, that a loss of characters was refused rather than the
    // dialog cancelled.
    m_lossCancelled = true;
    return std::nullopt;
}

SaveOutcome ScriptDocument::Save(const SaveSettings &settings)
{
    bool lossAccepted = false;
    // An untitled script goes through SaveAs first; both flags are reset so that only this SaveAs
    // call can set them.
    if (!m_hasFile) {
        m_lossAcceptedBySaveAs = false;
        m_lossCancelled = false;
        if (SaveAs(settings) == SaveOutcome::Failed)
            return SaveOutcome::Failed;
        if (!m_hasFile) {
            // A cancelled dialog clears the marker; a refused loss of characters does not,
            // since the text is still unsaved.
            if (!std::exchange(m_lossCancelled, false))
                setTitle(QString(m_title).remove(u'*'));
            return SaveOutcome::Cancelled;
        }
        // If SaveAs already accepted an ANSI loss, settleLoss is skipped below. The flag is reset
        // here so it cannot carry over into a later save.
        lossAccepted = std::exchange(m_lossAcceptedBySaveAs, false);
    }
    if (!confirmDiskStateBeforeSave())
        return SaveOutcome::Cancelled;
    if (!confirmReplacedBytes())
        return SaveOutcome::Cancelled;

    // Kept so a failed write can undo the switch to UTF-8 that settleLoss may have made.
    const ScriptEncoding ownEncoding = m_encoding;
    ScriptEncoding target = encodingForSave(settings.savePolicy);
    if (!lossAccepted) {
        const std::optional<ScriptEncoding> settled = settleLoss(target);
        if (!settled)
            return SaveOutcome::Cancelled; // modified flag and title stay as they are
        target = *settled;
    }

    // The backup callback runs before the target is tested, so it also runs when nothing is
    // written.
    BackupBeforeSave();
    // For example, with OwnEncoding and a document whose encoding is None, nothing is written, but
    // the "*" is still removed.
    if (target != ScriptEncoding::Ansi && target != ScriptEncoding::Utf8) {
        setTitle(QString(m_title).remove(u'*'));
        return SaveOutcome::NothingWritten;
    }
    if (!write(m_filePath, target, SaveKind::Save, settings.deleteBeforeUpdate)) {
        m_encoding = ownEncoding;
        return SaveOutcome::Failed; // modified flag and title stay as they are
    }

    // The document's own encoding stays: a later save under policy 1 writes it again.
    if (settings.savePolicy != SavePolicy::OwnEncoding)
        setTitle(bareFileName(m_filePath));
    // The displayed encoding name follows the encoding actually written.
    m_encodingName = encodingDisplayName(target);
    m_modified = false;
    showEncodingName();
    setTitle(QString(m_title).remove(u'*'));
    return SaveOutcome::Saved;
}

DiskCheck ScriptDocument::checkDisk() const
{
    if (!m_hasFile)
        return {};
    return CompareWithDisk(m_filePath, m_diskStamp);
}

bool ScriptDocument::confirmDiskStateBeforeSave()
{
    if (!m_hasFile)
        return true;
    const DiskCheck check = checkDisk();
    switch (check.change) {
    case DiskChange::Unchanged:
        // Rewritten with the same bytes (a new file, a new time): that file is ours now.
        m_diskStamp.identity = check.now;
        return true;
    case DiskChange::Missing:
        return true; // nothing on disk to lose: the save writes the file anew
    case DiskChange::Changed:
    case DiskChange::Replaced:
        break;
    }
    // Without a callback, a changed or replaced file cancels the save instead of being
    // overwritten.
    const DiskChangeChoice choice = m_services.askAboutDiskChange
                                        ? m_services.askAboutDiskChange(*this, check.change)
                                        : DiskChangeChoice::Cancel;
    switch (choice) {
    case DiskChangeChoice::Overwrite:
        return true;
    case DiskChangeChoice::Reload:
        // After a reload the save stops in any case, since the user chose the version on disk.
        reloadFromDisk();
        return false;
    case DiskChangeChoice::Cancel:
        break;
    }
    return false;
}

bool ScriptDocument::reloadFromDisk()
{
    if (!m_hasFile)
        return false;
    const auto refuse = [this](const QString &text, const QString &title) {
        if (m_services.showMessage)
            m_services.showMessage({text, title, DocumentMessage::Icon::Warning});
        return false;
    };
    const platform::FileIdentity now = FileIdentityOf(m_filePath);
    if (now.exists && !now.regular) // a pipe would keep the read waiting
        return refuse(
            formatWithString(UiText(u"file_not_regular"), QDir::toNativeSeparators(m_filePath)),
            QString());
    const ScriptLoad load = loadScriptFile(m_filePath, m_codePage);
    if (!load.ok())
        return refuse(load.messageText, load.messageTitle);
    // The replacement is undoable, so the user can get back the editor text it discards.
    m_text.replaceTextUndoable(load.text);
    m_encoding = load.encoding;
    m_encodingName = load.encodingName;
    m_hadInvalidBytes = load.hadInvalidBytes;
    m_hadZeroBytes = load.hadZeroBytes;
    // The reloaded content may have its own replaced bytes, so consent is asked again at the next
    // save.
    m_replacedBytesConfirmed = false;
    m_diskStamp = {FileIdentityOf(m_filePath), load.fileSize, load.fileSha256};
    m_modified = false;
    setTitle(bareFileName(m_filePath));
    showEncodingName();
    return true;
}

bool ScriptDocument::confirmReplacedBytes()
{
    // Asked once per loaded content; without a callback it counts as consent.
    if (!m_hadInvalidBytes || m_replacedBytesConfirmed)
        return true;
    if (m_services.confirmSaveWithReplacedBytes && !m_services.confirmSaveWithReplacedBytes(*this))
        return false;
    m_replacedBytesConfirmed = true;
    return true;
}

SaveOutcome ScriptDocument::SaveAs(const SaveSettings &settings)
{
    if (!confirmReplacedBytes())
        return SaveOutcome::Cancelled;
    // ANSI entries come first under the ANSI policy, or under ByErpSystem when the runtime reports
    // a non-Unicode system.
    const bool ansiFirst = settings.savePolicy == SavePolicy::Ansi ||
                           (settings.savePolicy == SavePolicy::ByErpSystem &&
                            encodingFromRuntime() == ScriptEncoding::Ansi);
    SaveAsRequest request;
    request.filterList =
        QString::fromUtf16(ansiFirst ? kSaveAsFilterAnsiFirst : kSaveAsFilterUtf8First);
    request.initialPath = m_filePath;
    const std::optional<SaveAsChoice> choice =
        m_services.saveAsDialog ? m_services.saveAsDialog(request) : std::nullopt;
    if (!choice || choice->path.isEmpty())
        return SaveOutcome::Cancelled;
    const QString chosenPath = QFileInfo(choice->path).absoluteFilePath();
    if (m_services.isOpenElsewhere && m_services.isOpenElsewhere(*this, chosenPath)) {
        // Two documents on one file would overwrite each other's saves.
        if (m_services.showMessage)
            m_services.showMessage({formatWithString(UiText(u"saveas_file_open_elsewhere"),
                                                     QDir::toNativeSeparators(chosenPath)),
                                    QString(), DocumentMessage::Icon::Warning});
        return SaveOutcome::Cancelled;
    }
    // The disk check is needed only when saving over the file this document already has; any other
    // target is written without it.
    if (m_hasFile && namesSameFile(chosenPath, m_filePath) && !confirmDiskStateBeforeSave())
        return SaveOutcome::Cancelled;

    // Entries 1 and 3 are the first name of the list, 2 and 4 the second.
    const bool firstName = (choice->filterIndex - 1) % 2 == 0;
    const ScriptEncoding previousEncoding = m_encoding;
    const std::optional<ScriptEncoding> settled =
        settleLoss((firstName != ansiFirst) ? ScriptEncoding::Utf8 : ScriptEncoding::Ansi);
    if (!settled)
        return SaveOutcome::Cancelled;
    const ScriptEncoding chosen = *settled;
    // Records that an ANSI loss was settled here, so Save does not ask again.
    m_lossAcceptedBySaveAs = chosen == ScriptEncoding::Ansi;

    const QString previousPath = m_filePath;
    // The new path is set before the backup and the write so both act on the chosen file.
    m_filePath = chosenPath;
    BackupBeforeSave();
    if (!write(m_filePath, chosen, SaveKind::SaveAs, settings.deleteBeforeUpdate)) {
        m_filePath = previousPath; // the document still names the file it really has
        m_encoding = previousEncoding;
        m_lossAcceptedBySaveAs = false;
        return SaveOutcome::Failed;
    }

    // The document is bound to the file only after the write succeeded.
    m_hasFile = true;
    m_encoding = chosen;
    SetLastEncodingUtf8(chosen == ScriptEncoding::Utf8);
    setTitle(bareFileName(m_filePath));
    if (m_services.addToRecentFiles)
        m_services.addToRecentFiles(m_filePath);
    m_encodingName = encodingDisplayName(chosen);
    showEncodingName();
    m_modified = false;
    return SaveOutcome::Saved;
}

// Returns true whatever the outcome; a failure shows only through Save's messages and the
// document's state.
bool ScriptDocument::OnSaveDocument(const QString &, const SaveSettings &settings)
{
    Save(settings);
    return true;
}

void ScriptDocument::BackupBeforeSave()
{
    // Cleared first, so a path left from an earlier save is never taken as this save's backup.
    m_backupTaken.clear();
    if (m_services.backupBeforeSave)
        m_backupTaken = m_services.backupBeforeSave(*this);
}

void ScriptDocument::SetLastEncodingUtf8(bool isUtf8)
{
    m_lastEncoding.SetLastEncodingUtf8(isUtf8);
}

void ScriptDocument::setTitle(const QString &title)
{
    // The listener is called only when the title actually changes.
    if (title == m_title)
        return;
    m_title = title;
    if (m_titleListener)
        m_titleListener(m_title);
}

void ScriptDocument::setTitleListener(std::function<void(const QString &)> listener)
{
    m_titleListener = std::move(listener);
}

ScriptDocument::State ScriptDocument::state() const
{
    return {m_filePath, m_hasFile,         m_encoding,    m_encodingName,
            m_codePage, m_hadInvalidBytes, m_hadZeroBytes};
}

void ScriptDocument::restoreState(const State &state)
{
    m_filePath = state.filePath;
    m_hasFile = state.hasFile && !state.filePath.isEmpty();
    m_encoding = state.encoding;
    m_encodingName = state.encodingName;
    // A code page of zero or less keeps the current one.
    if (state.codePage > 0)
        m_codePage = state.codePage;
    m_hadInvalidBytes = state.hadInvalidBytes;
    m_hadZeroBytes = state.hadZeroBytes;
    setTitle(m_hasFile ? bareFileName(m_filePath) : UiText(u"titlenewscript"));
    showEncodingName();
}

void ScriptDocument::onTextChanged()
{
    // The "*" is added once, and only while the document is marked modified.
    if (m_modified && !m_title.contains(u'*'))
        setTitle(m_title + u'*');
}

void ScriptDocument::showEncodingName()
{
    if (m_services.showEncodingName)
        m_services.showEncodingName(m_encodingName);
}

bool SaveAll(const std::vector<ScriptDocument *> &documents, const SaveSettings &settings)
{
    bool allSaved = true;
    // Every document is saved even after a failure; only Failed counts, so cancelled saves still
    // return true.
    for (ScriptDocument *document : documents) {
        const SaveOutcome outcome = document->Save(settings);
        if (outcome == SaveOutcome::Failed)
            allSaved = false;
    }
    return allSaved;
}

QString pathRequestedForOpen(const QString &path)
{
    // When any quote is present and the path has at least two characters, the first and last
    // characters are dropped: "\"a b\"" becomes "a b". A lone quote gives an empty path.
    if (path.contains(u'"') && path.size() >= 2)
        return path.mid(1, path.size() - 2);
    if (path.contains(u'"'))
        return QString();
    return path;
}

} // namespace tovix::core
