// The icon picker: ReplaceIcon as a table of statement lines and in a real view, the icon
// table read from broken "icons.csv" files, the search, the theme, choose mode posting 2210
// to a real message window, and Ctrl+D in a real view.
#include "ShellFixture.h"

#include "core/Settings.h"
#include "core/UiText.h"
#include "hostlink/QtMessagePump.h"
#include "platform/WindowMessaging.h"
#include "shell/aids/EditingAids.h"
#include "shell/aids/MenuPopup.h"
#include "shell/aids/ViewEditing.h"
#include "shell/documents/DocumentManager.h"
#include "shell/editor/EditorView.h"
#include "shell/frame/CaptionBar.h"
#include "shell/icons/IconGridModel.h"
#include "shell/icons/IconImages.h"
#include "shell/icons/IconPickerFeature.h"
#include "shell/icons/IconReplace.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace tovix::shell::test {
namespace {

// ---- ReplaceIcon on one statement line -------------------------------------------------

TEST(IconPickerReplace, StatementLinesAsATable)
{
    // Each case runs ReplaceIconInLine with the code characters AB; took says whether the
    // statement accepts an icon at all, which can be true even when the line is left as it was.
    const struct
    {
        const char *name;
        const char16_t *line;
        const char16_t *keyword;
        bool took;
        const char16_t *after; // nullptr: unchanged
    } cases[] = {
        {"icon already there: only the two code characters change",
         u"Pushbutton (1,1) \"@0V@Go\" \"/n\"", u"pushbutton", true,
         u"Pushbutton (1,1) \"@AB@Go\" \"/n\""},
        {"keyword in any letter case, the line keeps its own",
         u"PUSHBUTTON (toolbar) \"@12\\QTest@Run\"", u"pushbutton", true,
         u"PUSHBUTTON (toolbar) \"@AB\\QTest@Run\""},
        {"text without icon becomes icon, quickinfo and text", u"Text (2,4) \"Order\"", u"text",
         true, u"Text (2,4) \"@AB\\QOrder@Order\""},
        {"an unclosed quote changes nothing but counts as taken", u"Text (2,4) \"Order", u"text",
         true, nullptr},
        {"no quote and no @: the icon goes after the first )", u"Pushbutton (toolbar) process=x",
         u"pushbutton", true, u"Pushbutton (toolbar) \"@AB\\Qquickinfo@text\" process=x"},
        {"a bare keyword gets a position and the icon", u"Pushbutton", u"pushbutton", true,
         u"Pushbutton (row,column) \"@AB\\Qquickinfo@text\""},
        {"a shorter keyword gets them right after it, not ten characters on", u"Comment",
         u"comment", true, u"Comment (row,column) \"@AB\\Qquickinfo@text\""},
        {"an @ before the keyword does not count", u"  Text (1,1) \"x\"", u"text", true,
         u"  Text (1,1) \"@AB\\Qx@x\""},
        {"other statements do not take the icon", u"Set V[x] \"@0V@\"", u"set", false, nullptr},
        {"no keyword at all", u"", u"", false, nullptr},
    };
    for (const auto &c : cases) {
        const IconLineEdit edit =
            ReplaceIconInLine(QString::fromUtf16(c.line), QString::fromUtf16(c.keyword), u"AB");
        EXPECT_EQ(edit.took, c.took) << c.name;
        // value_or turns an unexpected empty result into a readable text in the failure message
        // instead of comparing an empty optional.
        if (c.after)
            EXPECT_EQ(edit.newLine.value_or(QStringLiteral("<unchanged>")),
                      QString::fromUtf16(c.after))
                << c.name;
        else
            EXPECT_FALSE(edit.newLine) << c.name;
    }
}

// ---- the icon table from icons.csv ------------------------------------------------------

struct Reported
{
    // Collects each message the loader reports together with its prompt icon, so a test can check
    // both how many messages there were and what they said.
    QString text;
    PromptIcon icon;
};

// Every call overwrites the same icons.csv in dirPath, so one temporary folder serves a whole
// table of cases; messages is appended to and never cleared here, so callers clear or renew it
// between loads.
IconTable loadText(const QByteArray &content, const QString &language,
                   std::vector<Reported> &messages, const QString &dirPath)
{
    const QString path = dirPath + QStringLiteral("/icons.csv");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    return LoadIconTable(path, language, [&](const QString &t, PromptIcon i) {
        messages.push_back({t, i});
    });
}

// The header lists only en and de, so with ko the codes are still read but no column supplies
// names, and exactly one message is reported.
TEST(IconPickerTable, WithoutTheUsersLanguageCodesWorkAndNamesStayEmpty)
{
    QTemporaryDir dir;
    std::vector<Reported> messages;
    const IconTable t =
        loadText("code;en;de\n@00@;Zero;Null\n@01@;One;Eins\n", "ko", messages, dir.path());
    EXPECT_EQ(t.codes, QStringList({"@00@", "@01@"}));
    EXPECT_EQ(t.name(0), QString());
    EXPECT_EQ(t.name(1), QString());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Failed to find langKey index in CSV, Check if icons.csv is "
                                "corrupted. \n Exception: Failed to locate language Key");

    messages.clear();
    const IconTable de =
        loadText("code;en;de\n@00@;Zero;Null\n@01@;One;Eins\n", "de", messages, dir.path());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(de.name(1), "Eins");
    EXPECT_EQ(de.code(5), "@??@") << "an icon the file does not list keeps the default code";
}

// The big file has 4,999 icon lines whose codes repeat every 1296 lines; reading stops at the
// limit, and the message names index 2000 as the first one refused.
TEST(IconPickerTable, BrokenFilesGiveTheirMessageAndKeepWhatWasRead)
{
    QTemporaryDir dir;
    QByteArray big = "code;en\n";
    for (int n = 0; n < 4999; ++n)
        big += IconCode(n % 1296).toUtf8() + ";Icon " + QByteArray::number(n) + "\n";
    const struct
    {
        const char *name;
        QByteArray content;
        int icons;
        const char *message; // the start of the one message expected, or nullptr
        PromptIcon icon;
    } cases[] = {
        {"5,000 lines: the first 2,000 icons", big, kMaxIcons,
         "Failed to fill IconShorts Array, Check if icons.csv is corrupted.\n Error at index "
         "2000:\n",
         PromptIcon::Error},
        {"a bare quote ends the reading at its line", "code;en\n@00@;A\n@01@;\"B\n@02@;C\n", 1,
         "Failed to fill langData, Check if icons.csv is corrupted. Error Line: @01@;\"B\n",
         PromptIcon::Error},
        {"a quoted semicolon is part of the name", "code;en\n@00@;\"A;B\"\n", 1, nullptr,
         PromptIcon::None},
        {"a line too short for the language column", "code;de;en\n@00@;a;A\n@01@;b\n@02@;c;C\n", 3,
         "Failed to fill IconNames Array, Check if icons.csv is corrupted.\n Error at index 1:\n",
         PromptIcon::Error},
        {"an empty line ends the icons", "code;en\n@00@;A\n\n@02@;C\n", 1, nullptr,
         PromptIcon::None},
    };
    // The short-line case keeps all three codes although the names fail at index 1, while a bare
    // quote or an empty line stops the codes themselves at one icon.
    for (const auto &c : cases) {
        std::vector<Reported> messages;
        const IconTable t = loadText(c.content, "en", messages, dir.path());
        EXPECT_EQ(t.size(), c.icons) << c.name;
        if (c.message) {
            ASSERT_EQ(messages.size(), 1u) << c.name;
            EXPECT_TRUE(messages[0].text.startsWith(QString::fromUtf8(c.message)))
                << c.name << ": " << messages[0].text.toStdString();
            EXPECT_EQ(messages[0].icon, c.icon) << c.name;
        } else {
            EXPECT_TRUE(messages.empty()) << c.name;
        }
    }
    std::vector<Reported> messages;
    // The quoted semicolon stays inside the name, and with the language column en at position 2
    // the name read before the short line survives the error.
    EXPECT_EQ(loadText("code;en\n@00@;\"A;B\"\n", "en", messages, dir.path()).name(0), "A;B");
    EXPECT_EQ(loadText("code;de;en\n@00@;a;A\n@01@;b\n", "en", messages, dir.path()).name(0), "A")
        << "names read before the short line stay";
}

// Goes to LoadIconTable directly because no file is written: the table stays empty, any index
// still yields the default code, and one message is reported.
TEST(IconPickerTable, AMissingFileLeavesTheDefaults)
{
    std::vector<Reported> messages;
    const IconTable t = LoadIconTable(QStringLiteral("/nonexistent/icons.csv"), "en",
                                      [&](const QString &s, PromptIcon i) {
                                          messages.push_back({s, i});
                                      });
    EXPECT_EQ(t.size(), 0);
    EXPECT_EQ(t.code(31), "@??@");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Failed to load icons.csv file. Please check if CSV file is "
                                "present in the install directory or if it is corrupted.");
}

TEST(IconPickerTable, TheShippedTableNamesEveryIconInEveryLanguage)
{
    // ASSERT inside the loops stops at the first language or icon that breaks the rule, instead of
    // reporting the same fault for thousands of icons.
    for (int language = 1; language <= core::kLanguageCount; ++language) {
        std::vector<Reported> messages;
        const IconTable t = LoadIconTableForLanguage(language, [&](const QString &s, PromptIcon i) {
            messages.push_back({s, i});
        });
        EXPECT_TRUE(messages.empty()) << language;
        ASSERT_EQ(t.size(), kIconCount) << language;
        for (int n = 0; n < kIconCount; ++n) {
            ASSERT_EQ(t.code(n), IconCode(n)) << n;
            ASSERT_FALSE(t.name(n).isEmpty()) << n;
        }
    }
}

// ---- the picker in a running editor window ------------------------------------------------

class IconPickerTest : public EditorWindowTest
{
protected:
    // feature points into the editor window of the fixture and is valid only while that window
    // lives.
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        feature = &window->iconPicker();
    }
    // Lines in text are separated by \r; the caret lands column characters after the start of
    // line, so a column of 10 on Set V[x] "" sits between the two quotes.
    EditorView *openScript(const QString &text, int line, int column)
    {
        window->documents().newDocument();
        EditorView *view = window->documents().activeView();
        view->setText(text);
        view->moveCaretTo(view->lineStart(line) + column);
        return view;
    }
    // A real double-click on the cell of icon n.
    static void doubleClickIcon(IconPicker &picker, int icon)
    {
        // The grid is laid out row by row: row icon / kIconGridColumns, column icon %
        // kIconGridColumns.
        QTableView *grid = picker.gridView();
        const QModelIndex index =
            picker.grid().index(icon / kIconGridColumns, icon % kIconGridColumns);
        grid->scrollTo(index);
        const QPoint at = grid->visualRect(index).center();
        // The single click first puts the code and name into the hover line; comparing its first
        // four characters with the code checks that the right cell was hit. A failed ASSERT here
        // leaves only this helper, not the calling test.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(picker.hoverLine()->text().left(4), picker.table().code(icon)) << "clicked";
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    IconPickerFeature *feature = nullptr;
};

TEST_F(IconPickerTest, CtrlDInTheViewOpensAFreshPickerEachTime)
{
    // A statement without an icon, so a text change after Ctrl+D could only come from the
    // control's own handling of the key.
    EditorView *view = openScript(QStringLiteral("Set V[x] \"1\""), 0, 0);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier);
    QPointer<IconPicker> first = feature->picker();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->mode(), IconPickerMode::Insert);
    EXPECT_EQ(view->text(), "Set V[x] \"1\"") << "the control's own Ctrl+D must not run";

    // The open picker has taken the focus, so the view gets its window and focus back before the
    // second Ctrl+D reaches it.
    view->activateWindow();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier);
    // The QPointer is null only once the first picker object has been destroyed, not merely
    // hidden.
    EXPECT_FALSE(first) << "the second Ctrl+D replaces the open picker";
    ASSERT_TRUE(feature->picker());
    EXPECT_TRUE(feature->picker()->isVisible());
}

TEST_F(IconPickerTest, RefusedInWysiwygModeAndWithoutAScript)
{
    // PromptRecorder captures the prompts instead of showing them, so the test can check title,
    // text and icon of the single warning.
    PromptRecorder prompts;
    feature->insertIcon();
    EXPECT_FALSE(feature->picker());
    ASSERT_EQ(prompts.requests.size(), 1u);
    EXPECT_EQ(prompts.requests[0].title, "Problem:");
    EXPECT_EQ(prompts.requests[0].text, "Please open a script first!");
    EXPECT_EQ(prompts.requests[0].icon, PromptIcon::Warning);

    openScript(QString(), 0, 0);
    // In WYSIWYG mode the refusal is no prompt but a text in the caption bar.
    window->editModes().setWysiwyg(true);
    feature->insertIcon();
    EXPECT_FALSE(feature->picker());
    EXPECT_EQ(window->frame().captionBar()->text(), core::UiText(u"syntaxerror_13"));
}

TEST_F(IconPickerTest, DoubleClickInsertsTheCodeOrReplacesTheIcon)
{
    EditorView *view =
        openScript(QStringLiteral("Set V[x] \"\"\rPushbutton (1,1) \"@0V@Go\""), 0, 10);
    feature->insertIcon();
    doubleClickIcon(*feature->picker(), IconIndexOfCode(u"@11@"));
    EXPECT_EQ(view->text(), "Set V[x] \"@11@\"\rPushbutton (1,1) \"@0V@Go\"");
    // Processing events lets the closing of the picker take effect before its visibility is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(feature->picker() && feature->picker()->isVisible()) << "the picker closes";

    view->moveCaretTo(view->lineStart(1) + 3);
    feature->insertIcon();
    doubleClickIcon(*feature->picker(), IconIndexOfCode(u"@3X@"));
    EXPECT_EQ(view->text(), "Set V[x] \"@11@\"\rPushbutton (1,1) \"@3X@Go\"");
    // A single undo restores the old icon, so the replacement counts as one undo step.
    view->undoStep();
    EXPECT_EQ(view->lineText(1), "Pushbutton (1,1) \"@0V@Go\"") << "one undo step";
}

TEST_F(IconPickerTest, ReplaceIconFindsTheStatementStartAndLeavesOtherLinesAlone)
{
    EditorView *view =
        openScript(QStringLiteral("Pushbutton (toolbar) _\r  \"fcode\"\rSet V[a] \"b\""), 1, 4);
    EXPECT_TRUE(ReplaceIcon(view, u"12"));
    EXPECT_EQ(view->lineText(0), "Pushbutton (toolbar) \"@12\\Qquickinfo@text\" _");
    EXPECT_EQ(view->caretLine(), 0);

    // With the selection on the Set statement ReplaceIcon refuses, and both the text and the
    // selection stay exactly as they were.
    SelectCharacters(*view, view->text().indexOf("V[a]"), view->text().indexOf("V[a]") + 4);
    const CharSelection before = SelectionOf(*view);
    const QString text = view->text();
    EXPECT_FALSE(ReplaceIcon(view, u"12"));
    EXPECT_EQ(view->text(), text);
    EXPECT_EQ(SelectionOf(*view).start, before.start);
    EXPECT_EQ(SelectionOf(*view).end, before.end);
    EXPECT_FALSE(ReplaceIcon(nullptr, u"12"));
}

TEST_F(IconPickerTest, SearchBlanksOtherIconsInAnyCaseAndShowAllRestores)
{
    openScript(QString(), 0, 0);
    feature->insertIcon();
    IconPicker &picker = *feature->picker();
    IconGridModel &grid = picker.grid();
    EXPECT_EQ(grid.rowCount(), kIconGridRows);
    EXPECT_EQ(grid.shownCount(), kIconCount);

    // The mixed case shows that the search ignores letter case; the count below is made with
    // CaseInsensitive for the same reason.
    picker.searchEdit()->setText(QStringLiteral("LiGhT"));
    QTest::keyClick(picker.searchEdit(), Qt::Key_Return); // Enter searches
    // A search switches the model to kIconGridSearchRows rows; below, cells are read at row 0 with
    // the icon index as column.
    EXPECT_EQ(grid.rowCount(), kIconGridSearchRows);
    int expected = 0;
    for (int n = 0; n < kIconCount; ++n)
        expected += picker.table().name(n).contains(QStringLiteral("light"), Qt::CaseInsensitive);
    // More than three matches ensures that the search really narrows the grid and not just to one
    // or two icons.
    EXPECT_GT(expected, 3);
    EXPECT_EQ(grid.shownCount(), expected);
    const QModelIndex green = grid.index(0, IconIndexOfCode(u"@08@")); // "Green light"
    const QModelIndex okay = grid.index(0, IconIndexOfCode(u"@0V@"));
    // A matched icon keeps its image and an unmatched one has none: a blank cell rather than a
    // removed one.
    EXPECT_FALSE(grid.data(green, Qt::DecorationRole).isNull());
    EXPECT_TRUE(grid.data(okay, Qt::DecorationRole).isNull());

    picker.showAll();
    EXPECT_TRUE(picker.searchEdit()->text().isEmpty());
    EXPECT_EQ(grid.shownCount(), kIconCount);
}

// A cell the search left empty is no choice: a double-click there inserts nothing, closes
// nothing and opens no menu, in either mode.
TEST_F(IconPickerTest, ACellHiddenBySearchCannotBeChosen)
{
    EditorView *view = openScript(QStringLiteral("Set V[x] \"\""), 0, 10);
    feature->insertIcon();
    QPointer<IconPicker> picker = feature->picker();
    ASSERT_TRUE(picker);
    picker->searchEdit()->setText(QStringLiteral("light"));
    // search is called directly instead of pressing Enter, and @00@ must be among the icons the
    // filter hides.
    picker->search();
    const int hidden = IconIndexOfCode(u"@00@");
    ASSERT_FALSE(picker->grid().isShown(hidden));
    QTableView *grid = picker->gridView();
    const QModelIndex index =
        picker->grid().index(hidden / kIconGridColumns, hidden % kIconGridColumns);
    grid->scrollTo(index);
    const QPoint at = grid->visualRect(index).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    // Calls what the menu entry would call, so the hidden cell is refused there as well and not
    // only by the mouse handling.
    picker->insertPushbutton(hidden); // as the menu entry would
    QCoreApplication::processEvents();
    EXPECT_EQ(view->text(), "Set V[x] \"\"");
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    // The click on the hidden cell must not have written its code into the hover line either.
    EXPECT_FALSE(picker->hoverLine()->text().startsWith(QStringLiteral("@00@")));

    bool menuShown = false;
    QTimer closer; // goes with the test: it never fires after it
    closer.setSingleShot(true);
    // A menu shown by the signal would run its own event loop; the zero-delay timer fires inside
    // that loop, records the menu and closes it, so the test cannot hang on it.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            menuShown = true;
            menu->close();
        }
    });
    closer.start(0);
    // The signal is delivered synchronously, so any menu has opened and been closed again before
    // menuShown is checked.
    emit grid->customContextMenuRequested(at);
    EXPECT_FALSE(menuShown);
}

TEST_F(IconPickerTest, HoverLineAndThemeChoiceIsStored)
{
    openScript(QString(), 0, 0);
    feature->insertIcon();
    IconPicker &picker = *feature->picker();
    picker.showIconLine(IconIndexOfCode(u"@0V@"));
    // Index 31 is the code @0V@; the hover line holds the code, a tab and the name from the table.
    EXPECT_EQ(picker.hoverLine()->text(), "@0V@\t" + picker.table().name(31));

    EXPECT_EQ(picker.themeList()->currentIndex(), 0);
    const QVariant flat = picker.grid().data(picker.grid().index(0, 31), Qt::DecorationRole);
    picker.themeList()->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // the test emits it to run the handler that stores the theme.
    emit picker.themeList()->activated(1);
    EXPECT_EQ(settings.number(core::setting::kIconPickTheme), 1);
    const QVariant blue = picker.grid().data(picker.grid().index(0, 31), Qt::DecorationRole);
    EXPECT_NE(flat.value<QPixmap>().toImage(), blue.value<QPixmap>().toImage());

    feature->insertIcon(); // a new window opens with the stored theme
    EXPECT_EQ(feature->picker()->themeList()->currentIndex(), 1);
}

TEST_F(IconPickerTest, ChooseModePostsCommand2210WithBothCharactersToTheReceiver)
{
    // The pump delivers the messages of the platform message window through the Qt event loop,
    // which the wait below runs.
    hostlink::QtMessagePump pump;
    std::vector<platform::WindowMessage> received;
    const platform::WindowHandle receiver = platform::CreateMessageWindow(
        "IconReceiver", "test", [&](const platform::WindowMessage &m) {
            received.push_back(m);
            return 0;
        });
    ASSERT_NE(receiver, 0u);

    feature->ChooseIcon(receiver);
    IconPicker *picker = feature->picker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->mode(), IconPickerMode::Choose);
    EXPECT_TRUE(picker->isModal());
    doubleClickIcon(*picker, IconIndexOfCode(u"@0V@"));
    // The command is posted and not sent, so it arrives only while events are processed; qWaitFor
    // gives it up to ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 10000));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, platform::kWmCommand);
    EXPECT_EQ(received[0].wParam, 2210u);
    // lParam carries the two characters between the @ signs: 0 in the low 16 bits and V in the
    // high 16 bits.
    EXPECT_EQ(received[0].lParam, platform::LParam('0') | (platform::LParam('V') << 16));
    platform::DestroyMessageWindow(receiver);
}

} // namespace
} // namespace tovix::shell::test

namespace tovix::shell::test {
namespace {

TEST(IconPickerMenus, ToolbarEntriesShowTheirIconImage)
{
    // Three entries: one with icon 31, one without an icon index, and one with index 1290, which
    // the test expects to get no image.
    language::Menu items;
    items.push_back(language::MenuItem::Command(QStringLiteral("OK button"), 1));
    items.back().iconIndex = 31;
    items.push_back(language::MenuItem::Command(QStringLiteral("no icon"), 2));
    items.push_back(language::MenuItem::Command(QStringLiteral("past the images"), 3));
    items.back().iconIndex = 1290;
    QMenu menu;
    FillPopup(menu, items);
    const QImage shown = FindAction(menu, 1)->icon().pixmap(QSize(21, 16)).toImage();
    // Both images are converted to one pixel format, so the comparison checks pixels only, not how
    // each image is stored.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
              IconImages::image(31, 0).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_TRUE(FindAction(menu, 2)->icon().isNull());
    EXPECT_TRUE(FindAction(menu, 3)->icon().isNull());
}

} // namespace
} // namespace tovix::shell::test

namespace tovix::shell::test {
namespace {

// A picker left open must not outlive its editor window: a modal one would block every
// later window, and any shown one keeps the application from ending with its last window.
TEST_F(EditorWindowTest, AnOpenPickerGoesWithItsEditorWindow)
{
    // A receiver handle of 0 still opens the picker in choose mode, which the comment above names
    // as the modal case.
    window->iconPicker().ChooseIcon(0);
    QPointer<IconPicker> picker = window->iconPicker().picker();
    ASSERT_TRUE(picker && picker->isVisible());
    // Destroying the editor window must take the picker object with it; the QPointer becomes null
    // once it is deleted.
    window.reset();
    EXPECT_FALSE(picker);
}

} // namespace
} // namespace tovix::shell::test
