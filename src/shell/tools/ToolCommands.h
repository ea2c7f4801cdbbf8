// The commands that open the folder tool windows: Find In All Scripts, Check All Scripts In
// Directory, Compare Files, Included Scripts, Used Variables and Tree of Elements. Each
// window is a tool window of the application; the search window is reused, the others are
// replaced by a new one on every command.
#pragma once

#include "shell/base/FeatureContext.h"
#include "shell/tools/ToolWindowHelpers.h"

#include <QObject>
#include <QPointer>

namespace tovix::shell {

class DialogComparefiles;
class DialogMultiSyntaxcheck;
class DialogSearching;
class ToolWindow;

class ToolCommands : public QObject
{
    Q_OBJECT
public:
    explicit ToolCommands(const FeatureContext &context);
    ~ToolCommands() override;

    DialogSearching *showSearch();
    DialogMultiSyntaxcheck *showFolderCheck();
    DialogComparefiles *showCompare();
    ToolWindow *showIncludes();
    ToolWindow *showVariables();
    ToolWindow *showTreeOfElements();

    ToolWindowServices services() const;

private:
    // Without an active script: the message, and false.
    bool requireScript();
    template <class W> void replace(QPointer<W> &slot, W *window);

    FeatureContext m_context;
    QPointer<DialogSearching> m_search;
    QPointer<DialogMultiSyntaxcheck> m_folderCheck;
    QPointer<DialogComparefiles> m_compare;
    QPointer<ToolWindow> m_includes;
    QPointer<ToolWindow> m_variables;
    QPointer<ToolWindow> m_tree;
};

} // namespace tovix::shell
