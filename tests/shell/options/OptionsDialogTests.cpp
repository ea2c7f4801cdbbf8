// The options dialog: current values, "?" for unknown numbers, OK writes, Cancel does not.
#include "ShellFixture.h"

#include "core/SettingsOptions.h"
#include "core/UiText.h"
#include "shell/aids/EditingAids.h"
#include "shell/aids/ScriptInsertion.h"
#include "shell/options/OptionsDialog.h"

#include <QDir>
#include <QFile>
#include <QTreeWidget>

namespace tovix::shell::test {
namespace {

// Returns the index of the first entry in core::optionRows() whose key matches, or -1 when no
// entry does. The tests use this index both as the dialog's row and as the child index under the
// grid's first group, so they rely on the dialog keeping the rows in optionRows() order.
int rowOf(QStringView key)
{
    const auto &rows = core::optionRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].key == key)
            return int(i);
    }
    return -1;
}

class OptionsDialogTest : public ::testing::Test
{
protected:
    // Each test gets a fresh fixture: the settings are loaded first, and only then wrapped by the
    // ShellSettings the dialog is built on.
    void SetUp() override
    {
        settings.LoadSettings();
        shell = std::make_unique<ShellSettings>(settings, nullptr);
    }
    core::Settings settings;
    std::unique_ptr<ShellSettings> shell;
};

TEST_F(OptionsDialogTest, ShowsCurrentValuesAndQuestionMarkForUnknownNumbers)
{
    // 7 is a backup number that the dialog's row has no choice for, so the row is expected to show
    // "?" rather than a value.
    settings.WriteSetting(core::setting::kBackupfiles, 7u);
    OptionsDialog dialog(*shell);
    EXPECT_EQ(dialog.rowCount(), int(core::optionRows().size()));
    EXPECT_EQ(dialog.valueText(rowOf(u"backup_on_save")), "?");
    // A known number shows as the number, one space and its option text. For encoding 1 that is "1
    // " followed by the file_encoding_option_1 text.
    EXPECT_EQ(dialog.valueText(rowOf(u"file_encoding")),
              "1 " + core::UiText(u"file_encoding_option_1"));
    EXPECT_EQ(dialog.valueText(rowOf(u"compare_tool_property")),
              settings.text(core::setting::kCompareToolParameters));
    // Selecting a row shows its description.
    QTreeWidgetItem *group = dialog.grid()->topLevelItem(0);
    // The option rows are children of top-level group 0, and the child index is the same as the
    // optionRows() index.
    dialog.grid()->setCurrentItem(group->child(rowOf(u"file_encoding")));
    EXPECT_EQ(dialog.description(), core::UiText(u"file_encoding_text"));
    // Confirming unchanged keeps the unknown number.
    dialog.apply();
    EXPECT_EQ(settings.number(core::setting::kBackupfiles), 7u);
}

TEST_F(OptionsDialogTest, OkWritesEveryRowAndCancelWritesNothing)
{
    {
        // The inner braces destroy this rejected dialog before the settings are checked, so its
        // destruction cannot write anything either.
        OptionsDialog dialog(*shell);
        dialog.setValueText(rowOf(u"file_encoding"),
                            "3 " + core::UiText(u"file_encoding_option_3"));
        dialog.setValueText(rowOf(u"compare_tool_property"), "meld %1 %2");
        dialog.setValueText(rowOf(u"set_template_dir"), "/tmp/templates/");
        dialog.reject();
    }
    // The encoding must still be the loaded value 1, not the edited 3.
    EXPECT_EQ(settings.number(core::setting::kFilesaveEncoding), 1u);
    EXPECT_NE(settings.text(core::setting::kCompareToolParameters), "meld %1 %2");

    // A second, fresh dialog gets the same three edits. This time apply() is expected to write all
    // of them.
    OptionsDialog dialog(*shell);
    dialog.setValueText(rowOf(u"file_encoding"), "3 " + core::UiText(u"file_encoding_option_3"));
    dialog.setValueText(rowOf(u"compare_tool_property"), "meld %1 %2");
    dialog.setValueText(rowOf(u"set_template_dir"), "/tmp/templates/");
    dialog.apply();
    EXPECT_EQ(settings.number(core::setting::kFilesaveEncoding), 3u);
    EXPECT_EQ(settings.text(core::setting::kCompareToolParameters), "meld %1 %2");
    EXPECT_EQ(settings.text(core::setting::kTemplateDirectory), "/tmp/templates/");
}

// The window follows the settings the dialog writes: the template folder without reopening.
TEST_F(EditorWindowTest, TemplatesFollowTheFolderTheDialogSets)
{
    // dir and window come from EditorWindowTest. The template is written with CR LF and the folder
    // path keeps its trailing slash, because Folder() is compared with it unchanged.
    QDir(dir.path()).mkpath("mine");
    QFile file(dir.filePath("mine/Greeting.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Title \"Hello\"\r\n");
    file.close();
    const QString folder = dir.filePath("mine") + u'/';

    // The dialog is built on the window's own settings, so apply() alone must make the insertion
    // aids pick up the new folder.
    OptionsDialog dialog(window->settings(), &window->frame());
    dialog.setValueText(rowOf(u"set_template_dir"), folder);
    dialog.apply();
    EXPECT_EQ(window->aids().insertion().templates().Folder(), folder);
    // The count is 1 because the folder holds only Greeting.txt.
    EXPECT_EQ(window->aids().insertion().templates().Count(), 1);
}

} // namespace
} // namespace tovix::shell::test
