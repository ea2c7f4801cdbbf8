#include "shell/tools/ToolWindowHelpers.h"

#include "core/Settings.h"
#include "platform/CodePage.h"
#include "shell/app/ShellSettings.h"

#include <QDir>
#include <QFileInfo>

namespace tovix::shell {

int ScriptCodePage(const ShellSettings &settings)
{
    const int codePage = settings.number(core::setting::kAnsiCodePage);
    return platform::isSupportedCodePage(codePage) ? codePage : platform::defaultAnsiCodePage();
}

QString FolderWithSeparator(const QString &path)
{
    if (path.isEmpty())
        return {};
    QString folder = QFileInfo(path).absolutePath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace tovix::shell
