// The ActiveX list in the editor window: command 33001 on the registrations of a prefix
// written by the test (a Wine prefix's registry files), each use a new window, the rows and
// the sorting by header clicks.
#include "ShellFixture.h"

#include "core/CommandIds.h"
#include "platform/ClassRegistry.h"
#include "shell/activex/ActiveXWindow.h"
#include "shell/base/ResultListView.h"
#include "shell/base/ToolWindows.h"
#include "shell/frame/CommandRegistry.h"

#include <QFile>
#include <QHeaderView>
#include <QTest>

using namespace tovix::shell;
using namespace tovix::shell::test;

namespace {

// Three classes: one control with both names, one with a ProgID only, one without a name.
void writePrefix(const QString &folder)
{
    QFile machine(folder + "/system.reg");
    ASSERT_TRUE(machine.open(QIODevice::WriteOnly));
    machine.write(
        "WINE REGISTRY Version 2\n\n"
        "[Software\\\\Classes\\\\CLSID\\\\{A}\\\\ProgID]\n@=\"beta.Thing.1\"\n"
        "[Software\\\\Classes\\\\CLSID\\\\{A}\\\\VersionIndependentProgID]\n@=\"Beta.Thing\"\n"
        "[Software\\\\Classes\\\\CLSID\\\\{A}\\\\InprocServer32]\n@=\"C:\\\\b.ocx\"\n"
        "[Software\\\\Classes\\\\CLSID\\\\{A}\\\\Control]\n"
        "[Software\\\\Classes\\\\CLSID\\\\{B}\\\\ProgID]\n@=\"alpha.Widget.2\"\n"
        "[Software\\\\Classes\\\\CLSID\\\\{B}\\\\InprocServer32]\n@=\"C:\\\\a.dll\"\n"
        "[Software\\\\Classes\\\\CLSID\\\\{C}\\\\InprocServer32]\n@=\"C:\\\\nameless.dll\"\n");
}

QStringList column(ResultListView &list, int c)
{
    QStringList out;
    for (const QStringList &row : list.displayedRows())
        out << row.value(c);
    return out;
}

} // namespace

TEST_F(EditorWindowTest, ActiveXListOpensANewFilledWindowEachTime)
{
    writePrefix(dir.path());
    const std::string prefix = dir.path().toStdString();
    auto &registry = window->frame().toolWindows();
    const auto before = registry.windows().size();
    // The window is installed by the editor; this test points a second command handler at
    // the test's prefix.
    FeatureContext context{window->frame(),     window->settings(), window->frame().commands(),
                           window->documents(), window->frame(),    registry};
    installActiveXCommand(context,
                          [prefix] { return tovix::platform::openWinePrefixRegistry(prefix); });
    window->frame().commands().trigger(tovix::core::cmd::DisplayActiveX);
    window->frame().commands().trigger(tovix::core::cmd::DisplayActiveX);
    QList<ActiveXWindow *> lists;
    for (QWidget *w : registry.windows())
        if (auto *a = qobject_cast<ActiveXWindow *>(w))
            lists << a;
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(registry.windows().size(), before + 2);
    ActiveXWindow &first = *lists[0];
    EXPECT_EQ(first.windowTitle(), "ActiveX Components");
    ResultListView &list = first.list();
    // Sorted by name ignoring case; the class without a name is not listed.
    EXPECT_EQ(column(list, 0), (QStringList{"alpha.Widget.2", "Beta.Thing"}));
    EXPECT_EQ(column(list, 2), (QStringList{"C:\\a.dll", "C:\\b.ocx"}));
    EXPECT_EQ(column(list, 3), (QStringList{"no", "yes"}));

    // Header clicks: the first on "Control" sorts ascending, the second descending; the
    // first on the name repeats the initial ascending order.
    QHeaderView *header = list.header();
    const auto click = [&](int section) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    };
    first.show();
    click(3);
    EXPECT_EQ(column(list, 3), (QStringList{"no", "yes"}));
    click(3);
    EXPECT_EQ(column(list, 3), (QStringList{"yes", "no"}));
    click(0);
    EXPECT_EQ(column(list, 0), (QStringList{"alpha.Widget.2", "Beta.Thing"}));
    click(0);
    EXPECT_EQ(column(list, 0), (QStringList{"Beta.Thing", "alpha.Widget.2"}));
    for (ActiveXWindow *a : lists)
        a->close();
}
