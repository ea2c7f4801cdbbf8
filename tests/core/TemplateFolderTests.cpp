/*
 * Checks Template_Manager, which lists the .txt files of a template folder, reads their text and
 * saves new templates. Refresh builds the list that Count, NameAt and TextAt index. Save consults
 * a TemplateSaveUi before overwriting a file or creating the folder; FakeUi records each question
 * it is asked and answers from its two flags.
 */
#include "core/TemplateFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using tovix::core::Template_Manager;
using tovix::core::TemplateSaveResult;
using tovix::core::TemplateSaveUi;

namespace {

// An ASSERT in a void helper only returns from the helper, and the calling test carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns empty bytes when the file cannot be opened, so a missing file compares unequal to any
// real content.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FakeUi : public TemplateSaveUi
{
public:
    // Answers to the two questions; both start as no.
    bool overwrite = false;
    bool createFolder = false;
    QStringList log;
    bool AskOverwrite() override
    {
        log << QStringLiteral("overwrite?");
        return overwrite;
    }
    bool AskCreateFolder(const QString &) override
    {
        log << QStringLiteral("create?");
        return createFolder;
    }
    void ShowError(const QString &t) override { log << QStringLiteral("error:") + t; }
};

} // namespace

TEST(TemplateFolderTest, ListsTextFilesByDisplayName)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.txt"), "");
    writeFile(dir.filePath("b.TXT"), "");
    writeFile(dir.filePath("c.vbs"), "");
    writeFile(dir.filePath("x.txt.txt"), "");
    writeFile(dir.filePath("m.Txt"), "");
    writeFile(dir.filePath(".hidden.txt"), "");
    QDir(dir.path()).mkdir("folder.txt");
    Template_Manager manager(dir.path());
    manager.Refresh();
    QStringList names;
    for (int i = 0; i < manager.Count(); ++i)
        names << manager.NameAt(i);
    // Only visible regular files ending in .txt are listed, in this order. The extension is
    // dropped from a.txt and b.TXT but kept on m.Txt, and only the last one is dropped from
    // x.txt.txt.
    EXPECT_EQ(names, QStringList({"a", "b", "m.Txt", "x.txt"}));
    // An index out of range, above or below, gives an empty string rather than failing.
    EXPECT_EQ(manager.NameAt(4), QString());
    EXPECT_EQ(manager.TextAt(-1), QString());
}

TEST(TemplateFolderTest, MissingFolderGivesAnEmptyList)
{
    QTemporaryDir dir;
    Template_Manager manager(dir.filePath("none"));
    manager.Refresh();
    EXPECT_EQ(manager.Count(), 0);
}

TEST(TemplateFolderTest, ReadsByByteOrderMark)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("u8.txt"), "\xEF\xBB\xBFl\xC3\xA4ne 1\r\nline 2");
    // Builds a little-endian UTF-16 file: a byte-order mark, then two bytes per character,
    // skipping the literal's closing zero.
    QByteArray utf16("\xFF\xFE", 2);
    for (char16_t c : u"ab\ncd\n")
        if (c)
            utf16.append(char(c & 0xFF)).append(char(c >> 8));
    writeFile(dir.filePath("u16.txt"), utf16);
    Template_Manager manager(dir.path());
    manager.Refresh();
    // u16.txt sorts before u8.txt, so it is index 0. TextAt returns CRLF line endings as \n and
    // adds a final \n when the text lacks one.
    ASSERT_EQ(manager.Count(), 2);
    EXPECT_EQ(manager.TextAt(0), QStringLiteral("ab\ncd\n"));
    EXPECT_EQ(manager.TextAt(1), QStringLiteral("l\u00e4ne 1\nline 2\n"));
    QFile::remove(dir.filePath("u8.txt"));
    // TextAt rereads the file, so a file removed after Refresh reads as empty text.
    EXPECT_EQ(manager.TextAt(1), QString()); // unreadable: nothing visible
}

TEST(TemplateFolderTest, SavingAsksBeforeReplacing)
{
    QTemporaryDir dir;
    Template_Manager manager(dir.path());
    FakeUi ui;
    // An empty name is refused, and the dialog stays open without any question being asked.
    EXPECT_EQ(manager.Save(QString(), u"x", ui), TemplateSaveResult::KeepDialogOpen);
    EXPECT_EQ(manager.Save("mine", u"Set V[a] \"\u00e4\"\rdel F[b]", ui),
              TemplateSaveResult::Saved);
    // Saved as UTF-8 with a byte-order mark, and the lone \r in the text is kept as it is.
    EXPECT_EQ(readFile(dir.filePath("mine.txt")),
              QByteArray("\xEF\xBB\xBFSet V[a] \"\xC3\xA4\"\rdel F[b]"));
    ASSERT_EQ(manager.Count(), 1);
    EXPECT_TRUE(ui.log.isEmpty());

    // An existing name asks first; with overwrite answered no, the old file stays untouched.
    EXPECT_EQ(manager.Save("mine", u"other", ui), TemplateSaveResult::KeepDialogOpen);
    EXPECT_EQ(ui.log, QStringList{"overwrite?"});
    EXPECT_EQ(readFile(dir.filePath("mine.txt")).mid(3, 3), QByteArray("Set"));

    ui.overwrite = true;
    EXPECT_EQ(manager.Save("mine", u"other", ui), TemplateSaveResult::Saved);
    EXPECT_EQ(manager.TextAt(0), QStringLiteral("other\n"));

    // A name that reaches outside the folder is refused, and nothing is written beside it.
    EXPECT_EQ(manager.Save("../escape", u"x", ui), TemplateSaveResult::KeepDialogOpen);
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("../escape.txt")));
}

TEST(TemplateFolderTest, SavingIntoAMissingFolderOffersToCreateIt)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("mytemplates/");
    Template_Manager manager(folder);
    FakeUi ui;
    // Declining the create question keeps the dialog open and creates no folder. The second
    // attempt asks again, creates the folder and saves.
    EXPECT_EQ(manager.Save("t", u"x", ui), TemplateSaveResult::KeepDialogOpen);
    EXPECT_FALSE(QDir(folder).exists());
    ui.createFolder = true;
    EXPECT_EQ(manager.Save("t", u"x", ui), TemplateSaveResult::Saved);
    EXPECT_EQ(ui.log, QStringList({"create?", "create?"}));
    EXPECT_EQ(manager.NameAt(0), "t");
}
