// The texts of the editor's commands in resources/ui.csv, read through the command tables
// themselves: every command's caption (and a ribbon caption's tooltip), every ribbon tab's
// and panel's name, and the prompt "cmd_<id>" of every command the ribbon, the menus and the
// insert tables offer, in every language.
#include "core/LocalizationManager.h"
#include "language/CommandTemplates.h"
#include "shell/frame/CommandTable.h"

#include <QFile>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <set>

namespace tovix::shell::test {
namespace {

// The keys of ui.csv that have a text in every language ("" when the file cannot be read).
std::set<QString> keysWithEveryText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decode(QStringConverter::Utf8);
    const QStringList lines = QString(decode(file.readAll())).split(u'\n');
    std::set<QString> keys;
    for (const QString &line : lines.mid(1)) {
        const QStringList fields = core::splitUiCsvLine(line);
        if (fields.size() != 1 + int(core::kLanguageCount))
            continue;
        bool every = true;
        for (const QString &text : fields.mid(1))
            every = every && !text.trimmed().isEmpty();
        if (every)
            keys.insert(fields.front());
    }
    return keys;
}

TEST(CommandTexts, EveryCommandHasItsCaptionTooltipAndPromptInEveryLanguage)
{
    const std::set<QString> present =
        keysWithEveryText(QStringLiteral(TOVIX_SOURCE_DIR "/resources/ui.csv"));
    ASSERT_FALSE(present.empty());

    std::set<QString> keys;
    std::set<int> ids;
    const auto caption = [&](const char16_t *key) {
        const QString k = QString::fromUtf16(key);
        if (k.isEmpty())
            return;
        keys.insert(k);
        if (k.startsWith(u"ribbon_"))
            keys.insert(k + u"_tooltip"_qs);
    };
    for (const CommandEntry &entry : allCommands()) {
        caption(entry.key);
        ids.insert(entry.id);
    }
    for (const CategorySpec &category : ribbonCategories()) {
        caption(category.key);
        for (const PanelSpec &panel : category.panels) {
            caption(panel.key);
            ids.insert(panel.ids.begin(), panel.ids.end());
        }
    }
    for (const std::vector<int> *list :
         {&applicationMenuIds(), &quickAccessIds(), &rightOfTabsIds()})
        ids.insert(list->begin(), list->end());
    for (const language::CommandTemplate &t : language::CommandTemplates())
        ids.insert(t.commandId);
    for (const auto &table : {language::SystemVariables(), language::ControlInterfaceCalls()})
        for (const language::InsertText &insert : table)
            ids.insert(insert.commandId);
    ids.erase(0); // the separator of the application menu
    ASSERT_GT(ids.size(), 100u);
    for (int id : ids)
        keys.insert(QStringLiteral("cmd_%1").arg(id));

    QStringList missing;
    for (const QString &key : keys)
        if (!present.count(key))
            missing << key;
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u' ').toStdString();
}

} // namespace
} // namespace tovix::shell::test
