/*
 * Shows the registered COM classes in a sortable tool window. installActiveXCommand binds
 * DisplayActiveX to create, show and fill a new window. fill reads the class registry, turns each
 * named class into one row and appends the rows. The window deletes itself when closed.
 */
#include "shell/activex/ActiveXWindow.h"

#include "core/CommandIds.h"
#include "core/UiText.h"
#include "platform/ClassRegistry.h"
#include "platform/PeVersion.h"
#include "shell/base/ResultListView.h"
#include "shell/base/ToolWindows.h"
#include "shell/frame/CommandRegistry.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace tovix::shell {
namespace {

// cut converts from UTF-8 first, so this limit counts UTF-16 units, not bytes.
constexpr int kFieldWidth = 254; // characters kept of each text

QString cut(const std::string &utf8)
{
    return QString::fromStdString(utf8).left(kFieldWidth);
}

} // namespace

ActiveXWindow::ActiveXWindow(ShellSettings &settings, ToolWindows &registry)
    : ToolWindow(settings, registry, {QStringLiteral("ActiveX"), QSize(1486, 734)})
{
    // Closing frees the window; the command handler keeps no pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    m_list =
        new ResultListView({{QStringLiteral("VersionIndependentProgID"), ColumnKind::Text, 300},
                            {core::UiText(u"activex_col_company"), ColumnKind::Text, 150},
                            {core::UiText(u"filename"), ColumnKind::Text, 320},
                            {core::UiText(u"activex_col_control"), ColumnKind::Text, 80}},
                           this);
    m_list->setSortable(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

// Returns the number of rows appended: three classes, one with neither id, give 2. Only classes
// with a server path are read for a company name; the rest show an empty company.
int ActiveXWindow::fill(const platform::ClassRegistry &classes)
{
    setWindowTitle(QStringLiteral("Loading..."));
    // User input is excluded, so no command runs in the middle of the fill.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); // show the title
    const platform::ClassList list = classes.classes();
    QList<QStringList> rows;
    for (const platform::ClassRegistration &c : list.classes) {
        // The version-independent name wins over the programmatic one.
        const std::string &name =
            c.versionIndependentProgId.empty() ? c.progId : c.versionIndependentProgId;
        if (name.empty())
            continue;
        std::string company;
        if (!c.serverPath.empty())
            company = platform::ReadVersionStrings(c.serverPath).companyName;
        rows.push_back({cut(name), cut(company), cut(c.serverFile),
                        c.control ? QStringLiteral("yes") : QStringLiteral("no")});
    }
    m_list->results().appendRows(rows);
    setWindowTitle(QStringLiteral("ActiveX Components"));
    // Sorting runs after all rows are appended, so the list ends ordered by name ascending.
    m_list->sortByColumn(0, Qt::AscendingOrder);
    return int(rows.size());
}

// A null factory falls back to the platform registry. settings and windows are captured by
// reference, so the context's objects must outlive the command.
void installActiveXCommand(const FeatureContext &context, ClassRegistryFactory open)
{
    if (!open)
        open = [] { return platform::openClassRegistry(); };
    ShellSettings &settings = context.settings;
    ToolWindows &windows = context.toolWindows;
    context.commands.setHandler(core::cmd::DisplayActiveX, [&settings, &windows, open] {
        auto *window = new ActiveXWindow(settings, windows);
        // Shown before fill so the "Loading..." title is visible; each run opens a fresh registry.
        window->show();
        window->fill(*open());
    });
}

} // namespace tovix::shell
