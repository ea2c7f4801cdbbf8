// The runtime features of one editor window, made with the window on its runtime link: the
// activation and open commands, the runtime's error list and its syntax-check messages.
//
// The runtime error list (the errors the runtime reported) lives here for the window's
// whole life: activation and the editor's own check clear it, views drop their entries as
// lines are edited and when they close.
#pragma once

#include "hostlink/RuntimeErrorList.h"
#include "shell/base/FeatureContext.h"

#include <QObject>

#include <memory>

namespace tovix::shell {

class EditorLink;
class RuntimeCommands;
class RuntimeSyntaxList;
class SyntaxCheckCommand;
class TraceCommands;
class UiLogMerge;

class RuntimeFeatures : public QObject
{
    Q_OBJECT
public:
    // The link outlives the features.
    RuntimeFeatures(const FeatureContext &context, SyntaxCheckCommand &check, EditorLink &link);
    ~RuntimeFeatures() override;

    RuntimeCommands &commands() { return *m_commands; }
    RuntimeSyntaxList &syntaxList() { return *m_syntax; }
    TraceCommands &traces() { return *m_traces; }
    UiLogMerge &uiLog() { return *m_uiLog; }
    hostlink::RuntimeErrorList &runtimeErrors() { return m_runtimeErrors; }

private:
    FeatureContext m_context;
    hostlink::RuntimeErrorList m_runtimeErrors;
    RuntimeCommands *m_commands = nullptr;
    RuntimeSyntaxList *m_syntax = nullptr;
    TraceCommands *m_traces = nullptr;
    UiLogMerge *m_uiLog = nullptr;
};

} // namespace tovix::shell
