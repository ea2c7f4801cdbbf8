/*
 * Drives ScriptDocument through opening, new scripts, Save, Save As and SaveAll on real files in a
 * temporary folder. FakeControl keeps the editor text in a plain string. The fixture's
 * DocumentServices lambdas record every dialog request, message, recent file, status bar name,
 * backup and confirmation in its members. Save As dialogs are answered from a queue filled before
 * the call, and an empty queue is read as cancel. All documents in one test share one
 * LastEncodingState whose setting writes are recorded, so the last-encoding flag carries from one
 * document to the next.
 */
#include "core/FilePaths.h"
#include "core/ScriptDocument.h"
#include "support/FileBytes.h"

#include "core/UiText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <sys/stat.h>

using namespace tovix::core;

namespace {

// Keeps the document's text in m_text, so a test sets the editor contents directly and reads what
// opening or saving put there.
class FakeControl : public ScriptTextSource
{
public:
    QString text() const override { return m_text; }
    void setText(const QString &text) override { m_text = text; }
    QString m_text;
};

// A document with its control and every service recorded.
class ScriptDocumentTest : public testing::Test
{
protected:
    // The LastEncodingState gets a writer that records each setting as "name=value" text;
    // NewDocumentsAreAnsi compares that list to show writes happen only on a change.
    ScriptDocumentTest()
        : m_last([this](const QString &name, quint32 value) {
              m_settingsWrites.push_back(name + u'=' + QString::number(value));
          })
    {}

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static void put(const QString &file, const QByteArray &bytes)
    {
        tovix::testing::PutFileBytes(file, bytes);
    }
    static QByteArray get(const QString &file) { return tovix::testing::FileBytes(file); }

    // Builds a fresh DocumentServices on each call, with lambdas that capture this, so the fixture
    // must outlive every document made from it.
    DocumentServices services()
    {
        DocumentServices s;
        // Records each request, including the filter list the tests compare, before answering from
        // the front of m_dialogAnswers.
        s.saveAsDialog = [this](const SaveAsRequest &request) -> std::optional<SaveAsChoice> {
            m_dialogRequests.push_back(request);
            // An empty queue answers as a cancelled dialog.
            if (m_dialogAnswers.empty())
                return std::nullopt;
            // The answer is copied out before pop_front, because popping destroys the front
            // element.
            const std::optional<SaveAsChoice> answer = m_dialogAnswers.front();
            m_dialogAnswers.pop_front();
            return answer;
        };
        s.showMessage = [this](const DocumentMessage &m) { m_messages.push_back(m); };
        s.addToRecentFiles = [this](const QString &p) { m_recent.append(p); };
        s.showEncodingName = [this](const QString &n) { m_statusBar.append(n); };
        // runtimeSystemIsNonUnicode is set only when m_runtimeRunning is true, so
        // Policy4AsksTheRuntime can tell an absent runtime from one that gives no answer.
        if (m_runtimeRunning)
            s.runtimeSystemIsNonUnicode = [this] { return m_runtimeAnswer; };
        // Records the file's bytes as they stand before the save writes, so a test can check that
        // a backup saw the old contents.
        s.backupBeforeSave = [this](const ScriptDocument &d) {
            m_backups.push_back(get(d.filePath()));
            return QString();
        };
        // Counts each question and returns m_confirmAnswer, so a test can refuse first and agree
        // later.
        s.confirmSaveWithReplacedBytes = [this](const ScriptDocument &) {
            ++m_confirmations;
            return m_confirmAnswer;
        };
        return s;
    }

    // Every document shares m_last, which is why opening one file changes the encoding of the next
    // new document.
    std::unique_ptr<ScriptDocument> newDocument(FakeControl &control)
    {
        return std::make_unique<ScriptDocument>(control, m_last, services());
    }

    QTemporaryDir m_dir;
    LastEncodingState m_last;
    QStringList m_settingsWrites;
    // One entry per Save As dialog, taken in order; nullopt means the user cancelled.
    std::deque<std::optional<SaveAsChoice>> m_dialogAnswers;
    std::vector<SaveAsRequest> m_dialogRequests;
    std::vector<DocumentMessage> m_messages;
    QStringList m_recent;
    QStringList m_statusBar;
    bool m_runtimeRunning = false;
    std::optional<bool> m_runtimeAnswer;
    std::vector<QByteArray> m_backups; // the file as it was at each backup call
    int m_confirmations = 0;
    bool m_confirmAnswer = true;
};

} // namespace

TEST_F(ScriptDocumentTest, OpeningSetsTheDocumentFromTheFile)
{
    struct Case
    {
        QByteArray bytes;
        ScriptEncoding encoding;
        QString name;
        QString text;
    };
    // Only the full three-byte mark means UTF-8; EF BB 41 is read as code page 1252. In both cases
    // a line end, CR LF or CR CR LF, arrives in the control as a single CR.
    const Case cases[] = {
        {"\xEF\xBB\xBFx\xC3\xA4\r\n", ScriptEncoding::Utf8, u"UTF-8"_qs, u"x\u00E4\r"_qs},
        {"\xEF\xBB\x41\r\r\n", ScriptEncoding::Ansi, u"ANSI"_qs, u"\u00EF\u00BBA\r"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        put(path(u"s.txt"_qs), c.bytes);
        FakeControl control;
        auto doc = newDocument(control);
        ASSERT_TRUE(doc->OnOpenDocument(path(u"s.txt"_qs), 1252));
        EXPECT_EQ(doc->encoding(), c.encoding);
        EXPECT_EQ(doc->encodingName(), c.name);
        EXPECT_EQ(control.m_text, c.text);
        EXPECT_TRUE(doc->hasFile());
        EXPECT_EQ(doc->filePath(), path(u"s.txt"_qs));
        EXPECT_EQ(doc->title(), u"s.txt"_qs);
        EXPECT_FALSE(doc->isModified());
        // Opening stores whether the file was UTF-8 in the shared state.
        EXPECT_EQ(m_last.lastEncodingUtf8(), c.encoding == ScriptEncoding::Utf8);
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ScriptDocumentTest, OpeningRefusesMissingAndUtf16Files)
{
    // The file starts with FF FE, which opening is expected to refuse as UTF-16.
    put(path(u"wide.txt"_qs), "\xFF\xFEx\0");
    struct Case
    {
        QString file;
        QString text;
        QString title;
    };
    const Case cases[] = {
        {path(u"missing.txt"_qs), u"File not found"_qs, u"Problem:"_qs},
        {path(u"wide.txt"_qs), u"File encoding is not supported (UTF-16)."_qs, u"Hint"_qs},
    };
    for (const Case &c : cases) {
        FakeControl control;
        auto doc = newDocument(control);
        m_messages.clear();
        EXPECT_FALSE(doc->OnOpenDocument(c.file, 1252));
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0].text, c.text);
        EXPECT_EQ(m_messages[0].title, c.title);
        EXPECT_EQ(m_messages[0].icon, DocumentMessage::Icon::Warning);
    }
    // A refused open writes no setting.
    EXPECT_TRUE(m_settingsWrites.isEmpty());
}

TEST_F(ScriptDocumentTest, NewDocumentsAreAnsiUntilAUtf8FileIsOpenedOrSaved)
{
    FakeControl control;
    auto fresh = [&] {
        auto doc = newDocument(control);
        EXPECT_TRUE(doc->OnNewDocument(1252));
        EXPECT_EQ(doc->title(), UiText(u"titlenewscript"));
        EXPECT_FALSE(doc->hasFile());
        return doc->encoding();
    };
    // With no file opened yet, a new document is ANSI.
    EXPECT_EQ(fresh(), ScriptEncoding::Ansi);

    put(path(u"u.txt"_qs), "\xEF\xBB\xBFu");
    put(path(u"a.txt"_qs), "a");
    EXPECT_TRUE(newDocument(control)->OnOpenDocument(path(u"u.txt"_qs), 1252));
    EXPECT_EQ(fresh(), ScriptEncoding::Utf8);
    // Opening a UTF-8 file again leaves the flag as it was, so no second write is recorded.
    EXPECT_TRUE(newDocument(control)->OnOpenDocument(path(u"u.txt"_qs), 1252));
    // Opening an ANSI file clears the flag; this is the "Utf8=0" write.
    EXPECT_TRUE(newDocument(control)->OnOpenDocument(path(u"a.txt"_qs), 1252));
    EXPECT_EQ(fresh(), ScriptEncoding::Ansi);

    // Save as UTF-8 counts too; a plain Save with policy 3 does not.
    auto doc = newDocument(control);
    doc->OnOpenDocument(path(u"a.txt"_qs), 1252);
    EXPECT_EQ(doc->Save({SavePolicy::Utf8, false}), SaveOutcome::Saved);
    EXPECT_EQ(fresh(), ScriptEncoding::Ansi);
    // Filter index 1 in the UTF-8-first list picks UTF-8, so this Save As sets the flag again.
    m_dialogAnswers.push_back(SaveAsChoice{path(u"b.txt"_qs), 1});
    EXPECT_EQ(doc->SaveAs({SavePolicy::OwnEncoding, false}), SaveOutcome::Saved);
    EXPECT_EQ(fresh(), ScriptEncoding::Utf8);

    // Written on each change only, never read back.
    EXPECT_EQ(m_settingsWrites, (QStringList{u"Tovix Editor.Utf8=1"_qs, u"Tovix Editor.Utf8=0"_qs,
                                             u"Tovix Editor.Utf8=1"_qs}));
}

TEST_F(ScriptDocumentTest, FirstSaveWithPolicy2WhereUtf8IsPickedEndsUpAnsi)
{
    FakeControl control;
    auto doc = newDocument(control);
    doc->OnNewDocument(1252);
    // setModified followed by onTextChanged puts the "*" marker on the title, as a typed change
    // would.
    control.m_text = u"M\u00E4rz\r"_qs;
    doc->setModified(true);
    doc->onTextChanged();
    m_dialogAnswers.push_back(SaveAsChoice{path(u"new.txt"_qs), 2}); // "UTF-8" in the ANSI list

    // The new document has no file, so Save first opens Save As. Index 2 in the ANSI-first list is
    // UTF-8, so the file is written as UTF-8, and then the Save with policy Ansi rewrites it as
    // ANSI.
    EXPECT_EQ(doc->Save({SavePolicy::Ansi, false}), SaveOutcome::Saved);
    ASSERT_EQ(m_dialogRequests.size(), 1u);
    EXPECT_EQ(m_dialogRequests[0].filterList, QString::fromUtf16(kSaveAsFilterAnsiFirst));
    EXPECT_EQ(get(path(u"new.txt"_qs)), "M\xE4rz\r\n");
    // Save As wrote UTF-8 first; the Save behind it backed that file up and wrote ANSI.
    EXPECT_EQ(m_backups, (std::vector<QByteArray>{"<missing>", "\xEF\xBB\xBFM\xC3\xA4rz\r\n"}));
    // The document keeps UTF-8 from its Save As as its own encoding, while the shown name tells
    // what the policy save wrote.
    EXPECT_EQ(doc->encoding(), ScriptEncoding::Utf8);
    EXPECT_EQ(doc->encodingName(), u"ANSI"_qs);
    EXPECT_EQ(m_statusBar, (QStringList{u"UTF-8"_qs, u"ANSI"_qs}));
    EXPECT_EQ(m_recent, QStringList{path(u"new.txt"_qs)});
    EXPECT_EQ(doc->title(), u"new.txt"_qs);
    EXPECT_FALSE(doc->isModified());
    // The Save As to UTF-8 set the last-encoding flag, and the ANSI policy save did not clear it.
    EXPECT_TRUE(m_last.lastEncodingUtf8());
}

TEST_F(ScriptDocumentTest, SaveAsFilterIndexChoosesTheEncoding)
{
    struct Case
    {
        int policy;
        int filterIndex;
        bool utf8;
    };
    // In the UTF-8-first list, whose entries are checked below, odd indices are UTF-8 and even
    // ones ANSI. Policy 2 gets the ANSI-first list, where it is the other way round; for example,
    // policy 2 with index 4 gives UTF-8.
    const Case cases[] = {
        {1, 1, true},  {1, 2, false}, {1, 3, true},  {1, 4, false}, {3, 2, false},
        {2, 1, false}, {2, 2, true},  {2, 3, false}, {2, 4, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "policy " << c.policy << " index " << c.filterIndex);
        FakeControl control;
        control.m_text = u"\u00E4"_qs;
        auto doc = newDocument(control);
        doc->OnNewDocument(1252);
        m_dialogAnswers.push_back(SaveAsChoice{path(u"x.vbs"_qs), c.filterIndex});
        ASSERT_EQ(doc->SaveAs({SavePolicyFromSetting(quint32(c.policy)), false}),
                  SaveOutcome::Saved);
        // In UTF-8, ä is C3 A4 after the EF BB BF mark; in code page 1252 it is the single byte
        // E4.
        EXPECT_EQ(get(path(u"x.vbs"_qs)), c.utf8 ? "\xEF\xBB\xBF\xC3\xA4" : "\xE4");
        EXPECT_EQ(doc->encoding(), c.utf8 ? ScriptEncoding::Utf8 : ScriptEncoding::Ansi);
        EXPECT_EQ(
            m_dialogRequests.back().filterList,
            QString::fromUtf16(c.policy == 2 ? kSaveAsFilterAnsiFirst : kSaveAsFilterUtf8First));
    }
    EXPECT_EQ(saveAsFilterEntries(QString::fromUtf16(kSaveAsFilterUtf8First)),
              (QStringList{u"UTF-8 (*.txt)"_qs, u"ANSI (*.txt)"_qs, u"UTF-8 (*.vbs)"_qs,
                           u"ANSI (*.vbs)"_qs}));
}

TEST_F(ScriptDocumentTest, SoftBreakIsALineBreakForSaveAndStaysForSaveAs)
{
    put(path(u"s.txt"_qs), "a");
    FakeControl control;
    auto doc = newDocument(control);
    ASSERT_TRUE(doc->OnOpenDocument(path(u"s.txt"_qs), 1252));
    control.m_text = u"a\vb\rc"_qs;
    doc->Save({SavePolicy::OwnEncoding, false});
    // Save turns both the VT and the lone CR into CR LF.
    EXPECT_EQ(get(path(u"s.txt"_qs)), "a\r\nb\r\nc");
    m_dialogAnswers.push_back(SaveAsChoice{path(u"s.txt"_qs), 2});
    doc->SaveAs({SavePolicy::OwnEncoding, false});
    // Save As with index 2, ANSI in this list, writes the VT byte unchanged and only the CR
    // becomes CR LF.
    EXPECT_EQ(get(path(u"s.txt"_qs)), "a\vb\r\nc");
}

TEST_F(ScriptDocumentTest, Policy4AsksTheRuntime)
{
    struct Case
    {
        const char *name;
        bool running;
        std::optional<bool> nonUnicode;
        bool utf8;
    };
    // UTF-8 is chosen unless a running runtime answers that its system is non-Unicode; no runtime
    // and no answer both give UTF-8.
    const Case cases[] = {
        {"no runtime", false, std::nullopt, true},
        {"runtime not reachable", true, std::nullopt, true},
        {"unicode system", true, false, true},
        {"non-unicode system", true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_runtimeRunning = c.running;
        m_runtimeAnswer = c.nonUnicode;
        put(path(u"s.txt"_qs), "\xE4");
        FakeControl control;
        auto doc = newDocument(control);
        ASSERT_TRUE(doc->OnOpenDocument(path(u"s.txt"_qs), 1252));
        EXPECT_EQ(doc->Save({SavePolicy::ByErpSystem, false}), SaveOutcome::Saved);
        EXPECT_EQ(get(path(u"s.txt"_qs)), c.utf8 ? "\xEF\xBB\xBF\xC3\xA4" : "\xE4");
        EXPECT_EQ(doc->encodingName(), c.utf8 ? u"UTF-8"_qs : u"ANSI"_qs);
        // The policy save changes only the bytes written and the shown name; the document's own
        // encoding stays the ANSI it was opened with.
        EXPECT_EQ(doc->encoding(), ScriptEncoding::Ansi);

        // A cancelled Save As is enough to see which filter list the policy chose.
        m_dialogAnswers.push_back(std::nullopt);
        doc->SaveAs({SavePolicy::ByErpSystem, false});
        EXPECT_EQ(m_dialogRequests.back().filterList,
                  QString::fromUtf16(c.utf8 ? kSaveAsFilterUtf8First : kSaveAsFilterAnsiFirst));
    }
}

TEST_F(ScriptDocumentTest, PolicySaveKeepsTheDocumentsOwnEncoding)
{
    put(path(u"u.txt"_qs), "\xEF\xBB\xBF\xC3\xA4");
    FakeControl control;
    auto doc = newDocument(control);
    ASSERT_TRUE(doc->OnOpenDocument(path(u"u.txt"_qs), 1252));
    // A stamped title with a marker lets the test see that the policy save replaces it outright.
    doc->setTitle(u"stamped u.txt*"_qs);

    // Policy Ansi writes the UTF-8 file as code page 1252 bytes, dropping the mark.
    EXPECT_EQ(doc->Save({SavePolicy::Ansi, false}), SaveOutcome::Saved);
    EXPECT_EQ(get(path(u"u.txt"_qs)), "\xE4");
    EXPECT_EQ(doc->encodingName(), u"ANSI"_qs);
    EXPECT_EQ(doc->title(), u"u.txt"_qs); // policies 2-4 set the bare file name

    // OwnEncoding writes UTF-8 again, showing that the earlier policy save left the document's
    // encoding as opened.
    EXPECT_EQ(doc->Save({SavePolicy::OwnEncoding, false}), SaveOutcome::Saved);
    EXPECT_EQ(get(path(u"u.txt"_qs)), "\xEF\xBB\xBF\xC3\xA4");
    EXPECT_EQ(doc->encodingName(), u"UTF-8"_qs);
    EXPECT_EQ(m_statusBar, (QStringList{u"ANSI"_qs, u"UTF-8"_qs}));
    EXPECT_TRUE(m_last.lastEncodingUtf8()); // from opening, untouched by Save
}

TEST_F(ScriptDocumentTest, TitleMarkerFollowsTheModifiedFlag)
{
    put(path(u"s.txt"_qs), "a");
    FakeControl control;
    auto doc = newDocument(control);
    QStringList titles;
    // The listener records each title the document takes, so repeats and missed updates both show
    // in the list.
    doc->setTitleListener([&titles](const QString &t) { titles.append(t); });
    ASSERT_TRUE(doc->OnOpenDocument(path(u"s.txt"_qs), 1252));
    doc->onTextChanged(); // not modified: no marker
    EXPECT_EQ(doc->title(), u"s.txt"_qs);
    doc->setModified(true);
    doc->onTextChanged();
    // A second change while already marked leaves the title as it is, so the listener hears
    // "s.txt*" only once.
    doc->onTextChanged();
    EXPECT_EQ(doc->title(), u"s.txt*"_qs);
    doc->setTitle(u"s.txt* (12:00)*"_qs);
    doc->Save({SavePolicy::OwnEncoding, false});
    EXPECT_EQ(doc->title(), u"s.txt (12:00)"_qs); // every "*" removed, the rest kept
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(titles,
              (QStringList{u"s.txt"_qs, u"s.txt*"_qs, u"s.txt* (12:00)*"_qs, u"s.txt (12:00)"_qs}));
}

TEST_F(ScriptDocumentTest, FailedSaveKeepsTheOldFileFlagAndTitle)
{
    put(path(u"ro.txt"_qs), "old");
    FakeControl control;
    auto doc = newDocument(control);
    ASSERT_TRUE(doc->OnOpenDocument(path(u"ro.txt"_qs), 1252));
    // Mode 0444 makes the write fail after the document has opened the file.
    ASSERT_EQ(chmod(QFile::encodeName(path(u"ro.txt"_qs)).constData(), 0444), 0);
    control.m_text = u"new"_qs;
    doc->setModified(true);
    doc->onTextChanged();

    // A failed write leaves the old bytes, the modified flag and the marked title, reports one
    // error, and shows no encoding name.
    EXPECT_EQ(doc->Save({SavePolicy::OwnEncoding, true}), SaveOutcome::Failed);
    EXPECT_EQ(get(path(u"ro.txt"_qs)), "old");
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(doc->title(), u"ro.txt*"_qs);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].icon, DocumentMessage::Icon::Error);
    EXPECT_TRUE(m_statusBar.isEmpty());

    // Save As onto a read-only file: the document keeps naming its own file.
    put(path(u"other.txt"_qs), "other");
    ASSERT_EQ(chmod(QFile::encodeName(path(u"other.txt"_qs)).constData(), 0444), 0);
    // Index 1 asks for UTF-8, but the read-only target refuses the write.
    m_dialogAnswers.push_back(SaveAsChoice{path(u"other.txt"_qs), 1});
    EXPECT_EQ(doc->SaveAs({SavePolicy::OwnEncoding, false}), SaveOutcome::Failed);
    EXPECT_EQ(get(path(u"other.txt"_qs)), "other");
    EXPECT_EQ(doc->filePath(), path(u"ro.txt"_qs));
    EXPECT_TRUE(m_recent.isEmpty());
}

TEST_F(ScriptDocumentTest, CancelledSaveAsChangesNothing)
{
    FakeControl control;
    control.m_text = u"x"_qs;
    auto doc = newDocument(control);
    doc->OnNewDocument(1252);
    doc->setModified(true);
    doc->onTextChanged();
    const QString title = doc->title();

    m_dialogAnswers.push_back(std::nullopt);
    EXPECT_EQ(doc->SaveAs({SavePolicy::OwnEncoding, false}), SaveOutcome::Cancelled);
    EXPECT_EQ(doc->title(), title);
    EXPECT_TRUE(doc->isModified());
    EXPECT_FALSE(doc->hasFile());
    EXPECT_TRUE(m_backups.empty());
    // No file is left in the folder, not even a partial one.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList());

    // Save of a new script whose Save As is cancelled only drops the marker.
    m_dialogAnswers.push_back(std::nullopt);
    EXPECT_EQ(doc->Save({SavePolicy::OwnEncoding, false}), SaveOutcome::Cancelled);
    // Only the "*" is taken out of the title.
    EXPECT_EQ(doc->title(), QString(title).remove(u'*'));
    EXPECT_TRUE(m_backups.empty());
}

TEST_F(ScriptDocumentTest, SaveAllWritesUnmodifiedDocumentsAndBacksUpEach)
{
    put(path(u"a.txt"_qs), "a\nb");
    put(path(u"b.txt"_qs), "\xEF\xBB\xBF"
                           "c\nd");
    FakeControl controlA, controlB;
    auto a = newDocument(controlA);
    auto b = newDocument(controlB);
    ASSERT_TRUE(a->OnOpenDocument(path(u"a.txt"_qs), 1252));
    ASSERT_TRUE(b->OnOpenDocument(path(u"b.txt"_qs), 1252));

    // Neither document was modified, yet SaveAll backs up and writes each one, converting LF to CR
    // LF.
    EXPECT_TRUE(SaveAll({a.get(), b.get()}, {SavePolicy::OwnEncoding, false}));
    EXPECT_EQ(m_backups, (std::vector<QByteArray>{"a\nb", "\xEF\xBB\xBF"
                                                          "c\nd"}));
    EXPECT_EQ(get(path(u"a.txt"_qs)), "a\r\nb"); // rewritten although unchanged
    EXPECT_EQ(get(path(u"b.txt"_qs)), "\xEF\xBB\xBF"
                                      "c\r\nd");
}

TEST_F(ScriptDocumentTest, ReplacedBytesAreSavedOnlyAfterConfirmation)
{
    const QByteArray original = "\xEF\xBB\xBFok \xFF\r\n";
    put(path(u"bad.txt"_qs), original);
    FakeControl control;
    auto doc = newDocument(control);
    ASSERT_TRUE(doc->OnOpenDocument(path(u"bad.txt"_qs), 1252));
    // FF can never appear in UTF-8, so opening replaced it and flagged the document.
    EXPECT_TRUE(doc->hadInvalidBytes());

    m_confirmAnswer = false;
    // A refused confirmation cancels before both the backup and the write.
    EXPECT_EQ(doc->Save({SavePolicy::OwnEncoding, false}), SaveOutcome::Cancelled);
    EXPECT_EQ(get(path(u"bad.txt"_qs)), original);
    EXPECT_TRUE(m_backups.empty());

    m_confirmAnswer = true;
    EXPECT_EQ(doc->Save({SavePolicy::OwnEncoding, false}), SaveOutcome::Saved);
    EXPECT_EQ(doc->Save({SavePolicy::OwnEncoding, false}), SaveOutcome::Saved);
    EXPECT_EQ(m_confirmations, 2); // asked until agreed, then not again
    // The FF came back as EF BF BD, the UTF-8 form of the replacement character.
    EXPECT_EQ(get(path(u"bad.txt"_qs)), "\xEF\xBB\xBFok \xEF\xBF\xBD\r\n");
}

// Characters the code page cannot hold: without anyone to ask the script is saved as UTF-8;
// Save As to ANSI asks before the backup and the write, and Cancel there changes nothing.
TEST_F(ScriptDocumentTest, LossyAnsiIsNeverWrittenUnasked)
{
    put(path(u"s.txt"_qs), "Title 1\r\n");
    FakeControl control;
    auto doc = newDocument(control); // no askLossySave
    ASSERT_TRUE(doc->OnOpenDocument(path(u"s.txt"_qs), 1252));
    control.m_text = u"Title \u03A9\r"_qs;
    // Ω has no byte in code page 1252; with no askLossySave service, the save switches to UTF-8
    // rather than write a lossy file.
    EXPECT_EQ(doc->Save({SavePolicy::OwnEncoding, false}), SaveOutcome::Saved);
    EXPECT_EQ(get(path(u"s.txt"_qs)), "\xEF\xBB\xBFTitle \xCE\xA9\r\n");
    EXPECT_EQ(doc->encoding(), ScriptEncoding::Utf8);

    DocumentServices asking = services();
    std::vector<LossySaveQuestion> questions;
    // Keeps each question for checking and always answers Cancel.
    asking.askLossySave = [&](const ScriptDocument &, const LossySaveQuestion &q) {
        questions.push_back(q);
        return LossySaveAnswer::Cancel;
    };
    FakeControl other;
    ScriptDocument asked(other, m_last, asking);
    ASSERT_TRUE(asked.OnOpenDocument(path(u"s.txt"_qs), 1252));
    asked.setModified(true);
    asked.onTextChanged();
    m_backups.clear();
    m_dialogAnswers.push_back(SaveAsChoice{path(u"other.txt"_qs), 2}); // "ANSI"
    EXPECT_EQ(asked.SaveAs({SavePolicy::OwnEncoding, false}), SaveOutcome::Cancelled);
    ASSERT_EQ(questions.size(), 1u);
    // The question names the code page, how many characters it cannot hold, and the first of them.
    EXPECT_EQ(questions[0].codePage, 1252);
    EXPECT_EQ(questions[0].count, 1u);
    EXPECT_EQ(questions[0].first, U"\u03A9");
    EXPECT_FALSE(QFile::exists(path(u"other.txt"_qs)));
    EXPECT_TRUE(m_backups.empty());
    // Cancel leaves the document on its own file and UTF-8 encoding, still modified and marked.
    EXPECT_EQ(asked.filePath(), path(u"s.txt"_qs));
    EXPECT_EQ(asked.encoding(), ScriptEncoding::Utf8);
    EXPECT_TRUE(asked.isModified());
    EXPECT_TRUE(asked.title().contains(u'*'));
}

TEST(ScriptDocumentPaths, OpenRequestsAreMatchedToOpenDocuments)
{
    struct Case
    {
        QString requested;
        QString open;
        bool same;
    };
    // A request in double quotes is unquoted and its dot segments resolved before comparing; a
    // lone quote mark matches no open file.
    const Case cases[] = {
        {u"\"/s/a.txt\""_qs, u"/s/a.txt"_qs, true}, {u"/s/./x/../a.txt"_qs, u"/s/a.txt"_qs, true},
        {u"/s/A.txt"_qs, u"/s/a.txt"_qs, false}, // letter case counts here
        {u"/s/b.txt"_qs, u"/s/a.txt"_qs, false},    {u"\""_qs, u"/s/a.txt"_qs, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.requested.toStdString());
        EXPECT_EQ(namesSameFile(pathRequestedForOpen(c.requested), c.open), c.same);
    }
}
