// Every text a user sees in a translated interface comes from the text table: the editor
// window, its menus and the tool windows are opened in English and in another language, and
// a visible text that reads the same in both is English left behind, unless the table itself
// gives that text in the other language or it is a proper name.
#include "ShellFixture.h"

#include "core/CommandIds.h"
#include "core/LocalizationManager.h"
#include "hostlink/HostLink.h"
#include "shell/documents/DocumentManager.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/tools/CompareWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextDocument>

#include <set>

namespace tovix::shell::test {
namespace {

// Names and words that read the same in every language of the table.
const std::set<QString> kProperNames = {
    u"Tovix"_qs,   u"Tovix Editor Pro"_qs, u"OData"_qs, u"ActiveX"_qs, u"SAP GUI"_qs,
    u"WYSIWYG"_qs, u"InputScript"_qs,      u"UTF-8"_qs, u"ANSI"_qs,    u"CSV"_qs,
};

// The tool windows a user opens from the ribbon without a runtime.
const int kToolCommands[] = {cmd::CompareFiles,    cmd::MultiSyntaxCheck, cmd::Searching,
                             cmd::IncludedScripts, cmd::UsedVariables,    cmd::TreeOfElements,
                             cmd::ShowSyntaxErrors};

QString plain(QString text)
{
    if (Qt::mightBeRichText(text)) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    text.remove(QRegularExpression(QStringLiteral("&(?=\\S)")));
    return text.trimmed();
}

void addText(std::set<QString> &texts, const QString &text)
{
    const QString shown = plain(text);
    if (!shown.isEmpty())
        texts.insert(shown);
}

void collectMenu(std::set<QString> &texts, const QMenu *menu)
{
    for (const QAction *action : menu->actions()) {
        addText(texts, action->text());
        if (action->menu())
            collectMenu(texts, action->menu());
    }
}

void collectHeaders(std::set<QString> &texts, const QAbstractItemModel *model)
{
    if (!model)
        return;
    for (int c = 0; c < model->columnCount(); ++c)
        addText(texts, model->headerData(c, Qt::Horizontal).toString());
}

// The texts of every shown window: titles, labels, buttons, group titles, field hints, tabs,
// list headings, choices, and the entries of the menus the windows hold.
std::set<QString> visibleTexts()
{
    std::set<QString> texts;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        addText(texts, top->windowTitle());
        QList<QWidget *> widgets = top->findChildren<QWidget *>();
        widgets.prepend(top);
        for (QWidget *w : widgets) {
            if (!w->isVisibleTo(top))
                continue;
            if (auto *label = qobject_cast<QLabel *>(w))
                addText(texts, label->text());
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                addText(texts, button->text());
            else if (auto *group = qobject_cast<QGroupBox *>(w))
                addText(texts, group->title());
            else if (auto *field = qobject_cast<QLineEdit *>(w))
                addText(texts, field->placeholderText());
            else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
                for (int i = 0; i < tabs->count(); ++i)
                    addText(texts, tabs->tabText(i));
            } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
                for (int i = 0; i < combo->count(); ++i)
                    addText(texts, combo->itemText(i));
            } else if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
                collectHeaders(texts, view->model());
            }
        }
        for (const QMenu *menu : top->findChildren<QMenu *>())
            collectMenu(texts, menu);
    }
    return texts;
}

// What the user sees in one language: the editor with a script, every tool window, and the
// comparison of two texts.
std::set<QString> textsIn(int language, core::Settings &settings)
{
    core::LocalizationManager::Instance().SetLanguage(language);
    std::set<QString> texts;
    {
        hostlink::HostLink link;
        EditorWindow window(settings, nullptr, link);
        window.frame().resize(1200, 800);
        window.frame().show();
        window.documents().newDocument();
        PromptRecorder prompts; // a tool may say something first: answered OK
        for (int id : kToolCommands)
            window.frame().commands().trigger(id);
        QCoreApplication::processEvents();
        CompareWindow *compare =
            ShowCompareWindow(CompareSource::fromText(u"Title a\n"_qs, u"a.txt"_qs),
                              CompareSource::fromText(u"Title b\n"_qs, u"b.txt"_qs), nullptr);
        QCoreApplication::processEvents();
        texts = visibleTexts();
        delete compare;
        PromptRecorder closing;
        closing.answers.assign(8, PromptAnswer::No);
        for (QWidget *top : QApplication::topLevelWidgets())
            top->close();
    }
    core::LocalizationManager::Instance().SetLanguage(1);
    return texts;
}

// The table's own texts in a language: a text the table gives the same in English is not
// English left behind.
std::set<QString> tableTexts(int language)
{
    core::LocalizationManager &table = core::LocalizationManager::Instance();
    table.SetLanguage(language);
    std::set<QString> texts;
    for (const QString &key : table.keys())
        addText(texts, table.GetText(key));
    table.SetLanguage(1);
    return texts;
}

TEST(TranslatedTexts, NoEnglishIsLeftInTheGermanAndFrenchInterfaces)
{
    core::Settings settings;
    settings.LoadSettings();
    const std::set<QString> english = textsIn(1, settings);
    ASSERT_GT(english.size(), 100u) << "too few texts were found to compare";
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    static const QRegularExpression fileName(QStringLiteral("^[\\w-]+\\.\\w+$")); // user data
    for (int language : {2, 3}) {
        const std::set<QString> translated = textsIn(language, settings);
        const std::set<QString> allowed = tableTexts(language);
        std::vector<QString> left;
        for (const QString &text : translated) {
            if (english.count(text) && !allowed.count(text) && !kProperNames.count(text) &&
                word.match(text).hasMatch() && !fileName.match(text).hasMatch())
                left.push_back(text);
        }
        EXPECT_TRUE(left.empty()) << "language " << language << ": " << [&] {
            QStringList shown(left.begin(), left.end());
            return shown.join(QStringLiteral(" | ")).toStdString();
        }();
    }
}

} // namespace
} // namespace tovix::shell::test
