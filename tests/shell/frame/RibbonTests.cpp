// The ribbon at every window width: groups shrink and collapse into drop-downs, and every
// command of the shown tab stays reachable without a scroll bar, in English and in German.
#include "ShellFixture.h"

#include "core/LocalizationManager.h"
#include "hostlink/HostLink.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/RibbonBar.h"
#include "shell/frame/RibbonPanel.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <string>

namespace tovix::shell::test {
namespace {

bool menuHolds(const QMenu *menu, int id)
{
    for (QAction *a : menu->actions()) {
        if (a->data().toInt() == id)
            return true;
        if (a->menu() && menuHolds(a->menu(), id))
            return true;
    }
    return false;
}

// Where the user finds a command: a whole, visible button inside the ribbon, or the
// drop-down of a collapsed group. Empty when it cannot be reached.
std::string findCommand(RibbonBar &ribbon, int id)
{
    const QRect area = ribbon.rect();
    for (QToolButton *b : ribbon.findChildren<QToolButton *>()) {
        if (!b->isVisible())
            continue;
        const QRect where(b->mapTo(&ribbon, QPoint(0, 0)), b->size());
        const bool whole = area.contains(where) && b->width() >= b->sizeHint().width();
        if (b->defaultAction() && b->defaultAction()->data().toInt() == id)
            return whole ? "button" : "";
        if (b->objectName() == u"RibbonCollapsedPanel" && b->menu() && menuHolds(b->menu(), id))
            return whole ? "drop-down" : "";
    }
    return {};
}

class RibbonWidths : public ::testing::TestWithParam<int> // the interface language
{
protected:
    void SetUp() override { core::LocalizationManager::Instance().SetLanguage(GetParam()); }
    void TearDown() override { core::LocalizationManager::Instance().SetLanguage(1); }
};

TEST_P(RibbonWidths, EveryCommandOfTheShownTabIsReachableWithoutScrolling)
{
    core::Settings settings;
    settings.LoadSettings();
    hostlink::HostLink link;
    EditorWindow window(settings, nullptr, link);
    MainFrame &frame = window.frame();
    frame.show();
    RibbonBar &ribbon = *frame.ribbon();
    const std::string language = GetParam() == 1 ? "en" : "de";
    for (int width : {800, 1024, 1280, 1600}) {
        frame.resize(width, 700);
        for (int tab = 0; tab < ribbon.categoryCount(); ++tab) {
            ribbon.setCurrentCategory(tab);
            QCoreApplication::processEvents();
            const std::string where =
                language + " " + std::to_string(width) + " px, tab " + std::to_string(tab);
            ASSERT_EQ(frame.width(), width) << where << ": the window refused the width";
            EXPECT_TRUE(ribbon.findChildren<QScrollArea *>().isEmpty()) << where;
            for (QScrollBar *bar : ribbon.findChildren<QScrollBar *>())
                EXPECT_FALSE(bar->isVisible()) << where;
            std::vector<int> ids = rightOfTabsIds();
            for (const PanelSpec &panel : ribbonCategories()[std::size_t(tab)].panels)
                ids.insert(ids.end(), panel.ids.begin(), panel.ids.end());
            for (int id : ids)
                EXPECT_FALSE(findCommand(ribbon, id).empty()) << where << ": command " << id;
        }
        if (width == 1024) {
            ribbon.setCurrentCategory(0);
            QCoreApplication::processEvents();
            const QString folder = QStringLiteral(TOVIX_BIN_DIR "/../screenshots");
            QDir().mkpath(folder);
            EXPECT_TRUE(frame.grab().save(
                folder +
                QStringLiteral("/ribbon-1024-%1.png").arg(QString::fromStdString(language))));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EnglishAndGerman, RibbonWidths, ::testing::Values(1, 2));

// Every tab in every interface language at the usual window widths: a group shows icons
// only (or collapses) only when its next larger form does not fit in the space left free.
TEST(RibbonFreeSpace, NoGroupIsShrunkWhileItsLargerFormFits)
{
    core::Settings settings;
    settings.LoadSettings();
    for (int language = 1; language <= 10; ++language) {
        core::LocalizationManager::Instance().SetLanguage(language);
        hostlink::HostLink link;
        EditorWindow window(settings, nullptr, link);
        MainFrame &frame = window.frame();
        frame.show();
        RibbonBar &ribbon = *frame.ribbon();
        for (int width : {1200, 1600}) {
            frame.resize(width, 800);
            for (int tab = 0; tab < ribbon.categoryCount(); ++tab) {
                ribbon.setCurrentCategory(tab);
                QCoreApplication::processEvents();
                RibbonPage &page = *ribbon.currentPage();
                const int free = page.freeWidth();
                const std::string where = "language " + std::to_string(language) + ", " +
                                          std::to_string(width) + " px, tab " + std::to_string(tab);
                EXPECT_GE(free, 0) << where;
                for (std::size_t i = 0; i < page.panels().size(); ++i) {
                    const RibbonPanel &panel = *page.panels()[i];
                    if (panel.size() != RibbonSize::Small && panel.size() != RibbonSize::Collapsed)
                        continue;
                    const RibbonSize larger =
                        panel.size() == RibbonSize::Small ? RibbonSize::Medium : RibbonSize::Small;
                    const int growth = panel.widthFor(larger) - panel.widthFor(panel.size());
                    EXPECT_TRUE(growth <= 0 || growth > free)
                        << where << ", group " << i << " could grow by " << growth << " into "
                        << free << " free pixels";
                }
            }
        }
    }
    core::LocalizationManager::Instance().SetLanguage(1);
}

TEST_F(EditorWindowTest, GroupsCollapseIntoDropDownsAtTheNarrowestAndGrowBack)
{
    MainFrame &frame = window->frame();
    RibbonBar &ribbon = *frame.ribbon();
    ribbon.setCurrentCategory(0);
    // The narrowest the window can be: the groups that shrink first are drop-downs now, and
    // their commands are in those drop-downs.
    frame.resize(100, 700);
    QCoreApplication::processEvents();
    EXPECT_GT(frame.width(), 100) << "the window keeps the room the collapsed ribbon needs";
    const std::vector<RibbonPanel *> &panels = ribbon.currentPage()->panels();
    int collapsed = 0;
    for (RibbonPanel *panel : panels)
        collapsed += panel->size() == RibbonSize::Collapsed;
    EXPECT_GT(collapsed, 0);
    for (const PanelSpec &panel : ribbonCategories()[0].panels) {
        for (int id : panel.ids)
            EXPECT_FALSE(findCommand(ribbon, id).empty()) << "command " << id;
    }

    // At the default width the script's own groups keep their labels.
    frame.resize(1200, 700);
    QCoreApplication::processEvents();
    EXPECT_NE(panels[5]->size(), RibbonSize::Small); // Script
    EXPECT_NE(panels[5]->size(), RibbonSize::Collapsed);

    frame.resize(3000, 700);
    QCoreApplication::processEvents();
    for (RibbonPanel *panel : panels)
        EXPECT_EQ(panel->size(), RibbonSize::Large);
    // With room the InputScript group labels its commands; its stepping gallery is icons.
    EXPECT_EQ(ribbon.buttonFor(cmd::Debug)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(ribbon.buttonFor(cmd::Step)->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

} // namespace
} // namespace tovix::shell::test
