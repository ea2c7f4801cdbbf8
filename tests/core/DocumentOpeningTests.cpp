#include "core/DocumentOpening.h"
#include "core/UiText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

#include <vector>

using namespace tovix::core;

namespace {

struct ScriptedUi : DocumentOpeningUi
{
    std::vector<std::pair<QString, Icon>> messages;
    std::vector<QString> questions;
    bool answer = true;

    void showMessage(const QString &text, Icon icon) override { messages.emplace_back(text, icon); }
    bool askYesNo(const QString &text) override
    {
        questions.push_back(text);
        return answer;
    }
};

class DocumentOpeningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Texts of the table's shape, so that the formats are exercised.
        setUiTextProvider([](QStringView key) { return key.toString() + QStringLiteral(" [%s]"); });
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override
    {
        QDir::setCurrent(previous);
        setUiTextProvider({});
    }
    QString path(const QString &relative) const { return dir.filePath(relative); }
    static QByteArray bytesOf(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void touch(const QString &file, const QByteArray &bytes = "x")
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    QString previous;
    ScriptedUi ui;
};

} // namespace

TEST_F(DocumentOpeningTest, TheThreeRefusals)
{
    struct Case
    {
        std::optional<QString> text;
        QString message;
    };
    const Case cases[] = {
        {std::nullopt,
         QStringLiteral("Opening Document failed received null or bad pointer. Received: ")},
        {QString(), QStringLiteral("Opening Document failed invalid filename length. Received: ")},
        {QStringLiteral("missing.txt"),
         QStringLiteral("Opening Document failed path invalid. Received: missing.txt")},
        {QStringLiteral("\"missing.txt\""),
         QStringLiteral("Opening Document failed path invalid. Received: \"missing.txt\"")},
    };
    for (const Case &c : cases) {
        ui.messages.clear();
        const OpenDecision decision = resolveOpenDocumentFile(c.text, {}, ui);
        EXPECT_EQ(decision.action, OpenDecision::Action::Refused);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].first, c.message);
        EXPECT_EQ(ui.messages[0].second, DocumentOpeningUi::Icon::Error);
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty()); // nothing was created
}

TEST_F(DocumentOpeningTest, ExistingFilesOpenOrActivate)
{
    touch(path("A.txt"), "content");
    touch(path("bare.txt"));
    const QStringList open = {path("Other.txt"), path("A.txt")};

    // Quotes are stripped; a file already open is activated, not opened twice.
    OpenDecision d = resolveOpenDocumentFile(u'"' + path("A.txt") + u'"', open, ui);
    EXPECT_EQ(d.action, OpenDecision::Action::Activate);
    EXPECT_EQ(d.openIndex, 1);
    d = resolveOpenDocumentFile(path("sub/../A.txt"), open, ui);
    EXPECT_EQ(d.action, OpenDecision::Action::Activate);

    // Letter case counts on this platform: a.txt is another file.
    touch(path("a.txt"));
    d = resolveOpenDocumentFile(path("a.txt"), open, ui);
    EXPECT_EQ(d.action, OpenDecision::Action::Open);

    d = resolveOpenDocumentFile(u'"' + path("A.txt") + u'"', {}, ui);
    EXPECT_EQ(d.action, OpenDecision::Action::Open);
    EXPECT_EQ(d.path, path("A.txt"));
    EXPECT_FALSE(d.created);
    EXPECT_EQ(bytesOf(path("A.txt")), "content");

    d = resolveOpenDocumentFile(QStringLiteral("bare.txt"), {}, ui); // relative, exists
    EXPECT_EQ(d.action, OpenDecision::Action::Open);
    EXPECT_TRUE(ui.messages.empty());
}

// Two links to one file (or a link and its target) are one document.
TEST_F(DocumentOpeningTest, LinksToAnOpenFileActivateIt)
{
    touch(path("target.txt"));
    ASSERT_TRUE(QFile::link(path("target.txt"), path("link1.txt")));
    ASSERT_TRUE(QFile::link(path("target.txt"), path("link2.txt")));
    const QStringList open = {path("link1.txt")};
    for (const char *name : {"link2.txt", "target.txt"}) {
        const OpenDecision d = resolveOpenDocumentFile(path(QString::fromUtf8(name)), open, ui);
        EXPECT_EQ(d.action, OpenDecision::Action::Activate) << name;
        EXPECT_EQ(d.openIndex, 0) << name;
    }
}

// A later start's paths are taken in its own working folder by the same rules as the first
// start's: a quoted path opens the unquoted file, a bare name that does not exist there is
// refused even when this process's folder holds it, an existing one opens as an absolute path.
TEST_F(DocumentOpeningTest, PathsOfALaterStartAreTakenInItsWorkingFolder)
{
    QTemporaryDir other;
    const QString there = other.path();
    touch(other.filePath("bare.txt"));
    touch(path("here-only.txt"));

    OpenDecision d = resolveOpenDocumentFile(QStringLiteral("bare.txt"), {}, ui, there);
    EXPECT_EQ(d.action, OpenDecision::Action::Open);
    EXPECT_EQ(d.path, other.filePath("bare.txt"));

    d = resolveOpenDocumentFile(u'"' + other.filePath("bare.txt") + u'"', {}, ui, there);
    EXPECT_EQ(d.action, OpenDecision::Action::Open);
    EXPECT_EQ(d.path, other.filePath("bare.txt"));

    d = resolveOpenDocumentFile(QStringLiteral("here-only.txt"), {}, ui, there);
    EXPECT_EQ(d.action, OpenDecision::Action::Refused);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first,
              QStringLiteral("Opening Document failed path invalid. Received: here-only.txt"));

    // A relative path with a folder part may be created, in the later start's folder.
    ui.messages.clear();
    d = resolveOpenDocumentFile(QStringLiteral("./new.txt"), {}, ui, there);
    EXPECT_EQ(d.action, OpenDecision::Action::Open);
    EXPECT_EQ(d.path, other.filePath("new.txt"));
    EXPECT_TRUE(QFileInfo::exists(other.filePath("new.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("new.txt")));
}

TEST_F(DocumentOpeningTest, MissingFileInAnExistingFolderIsCreatedWithTheSignature)
{
    const OpenDecision d = resolveOpenDocumentFile(path("New.txt"), {}, ui);
    EXPECT_EQ(d.action, OpenDecision::Action::Open);
    EXPECT_TRUE(d.created);
    EXPECT_EQ(bytesOf(path("New.txt")), QByteArray("\xEF\xBB\xBF"));
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(ui.messages.empty());

    // Two paths in one argument are one file name.
    const QString two = path("x.txt") + u' ' + path("y.txt");
    EXPECT_EQ(resolveOpenDocumentFile(two, {}, ui).action, OpenDecision::Action::Refused);
    ASSERT_EQ(ui.questions.size(), 1u); // its folder "<dir>/x.txt <dir>" is missing
}

TEST_F(DocumentOpeningTest, MissingFolderIsCreatedOnlyAfterYes)
{
    const QString quotedFolder = u'"' + path("new") + u'"';

    ui.answer = false;
    EXPECT_EQ(resolveOpenDocumentFile(path("new/S.txt"), {}, ui).action,
              OpenDecision::Action::Refused);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0],
              QStringLiteral("string_directory_missing [") + quotedFolder + QStringLiteral("]"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first,
              QStringLiteral("string_file_not_created [") + quotedFolder + QStringLiteral("]"));
    EXPECT_EQ(ui.messages[0].second, DocumentOpeningUi::Icon::Information);
    EXPECT_TRUE(QDir(dir.path()).isEmpty()); // declining leaves the disk unchanged

    ui.answer = true;
    ui.messages.clear();
    const OpenDecision d = resolveOpenDocumentFile(path("new/S.txt"), {}, ui);
    EXPECT_EQ(d.action, OpenDecision::Action::Open);
    EXPECT_EQ(bytesOf(path("new/S.txt")), QByteArray("\xEF\xBB\xBF"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first,
              QStringLiteral("string_directory_created [") + quotedFolder + QStringLiteral("]"));
}

TEST_F(DocumentOpeningTest, FolderOrFileThatCannotBeMade)
{
    // Two missing levels: only one is created, so this fails.
    EXPECT_EQ(resolveOpenDocumentFile(path("a/b/S.txt"), {}, ui).action,
              OpenDecision::Action::Refused);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, QStringLiteral("string_directory_creation_failed [\"") +
                                        path("a/b") + QStringLiteral("\"]"));
    EXPECT_EQ(ui.messages[0].second, DocumentOpeningUi::Icon::Error);
    EXPECT_FALSE(QFileInfo::exists(path("a")));

    // A dangling symbolic link: the name looks free, but creating it exclusively fails.
    ui.messages.clear();
    ASSERT_TRUE(QFile::link(path("nowhere/target"), path("Dangling.txt")));
    EXPECT_EQ(resolveOpenDocumentFile(path("Dangling.txt"), {}, ui).action,
              OpenDecision::Action::Refused);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, QStringLiteral("Error creating file: %1. Error code: %2")
                                        .arg(path("Dangling.txt"))
                                        .arg(EEXIST));
    EXPECT_FALSE(QFileInfo::exists(path("nowhere")));

    // A file where the folder belongs: asked, then the folder cannot be made.
    touch(path("plain"));
    ui.messages.clear();
    EXPECT_EQ(resolveOpenDocumentFile(path("plain/S.txt"), {}, ui).action,
              OpenDecision::Action::Refused);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].first.startsWith(u"string_directory_creation_failed"));
    EXPECT_EQ(bytesOf(path("plain")), "x");
}

TEST(DocumentOpeningFormat, FirstPercentSOnly)
{
    EXPECT_EQ(formatWithString(QStringLiteral("The %s directory %s"), QStringLiteral("\"x\"")),
              u"The \"x\" directory %s");
    EXPECT_EQ(formatWithString(QStringLiteral("no placeholder"), QStringLiteral("x")),
              u"no placeholder");
}
