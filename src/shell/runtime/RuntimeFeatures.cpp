/*
 * Builds one window's runtime features around a single error list. The commands object comes first
 * because the syntax list, trace commands and UI-log merge all take it. The link is attached to
 * each part that speaks to it, the editor's own check clears the list as it starts, and each view
 * is hooked the first time it becomes active.
 */
#include "shell/runtime/RuntimeFeatures.h"

#include "core/FilePaths.h"
#include "shell/check/SyntaxCheckCommand.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ErrorMarks.h"
#include "shell/runtime/RuntimeCommands.h"
#include "shell/runtime/RuntimeSyntaxList.h"
#include "shell/runtime/TraceCommands.h"
#include "shell/runtime/UiLogMerge.h"

#include <QPointer>

namespace tovix::shell {
namespace {

// Converts the runtime's UTF-16 strings using the string's size rather than a terminator.
QString fromUtf16(const std::u16string &s)
{
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

} // namespace

RuntimeFeatures::RuntimeFeatures(const FeatureContext &context, SyntaxCheckCommand &check,
                                 EditorLink &link)
    : QObject(&context.window), m_context(context)
{
    m_commands = new RuntimeCommands(context, check, m_runtimeErrors);
    m_commands->attachLink(&link);
    m_syntax = new RuntimeSyntaxList(context, check, *m_commands, m_runtimeErrors);
    m_syntax->attachLink(link);
    m_traces = new TraceCommands(context, *m_commands);
    m_uiLog = new UiLogMerge(context, *m_commands);
    m_uiLog->attachLink(link);
    connect(&check, &SyntaxCheckCommand::checkStarting, this, [this] { m_runtimeErrors.Clear(); });

    // Every view that shows up drops the list's entries of its script when its lines are
    // edited and when it closes.
    auto dropFromLine = [this](const QString &path, int line1) {
        m_runtimeErrors.DropIf([&](const hostlink::RuntimeError &e) {
            return e.line >= line1 && RuntimeNamesFile(fromUtf16(e.path), path);
        });
    };
    connect(&context.documents, &DocumentManager::activeViewChanged, this,
            [this, dropFromLine](EditorView *view) {
                // The property stops a view that becomes active again from being connected twice.
                if (!view || view->property("tovixRuntimeHooked").toBool())
                    return;
                view->setProperty("tovixRuntimeHooked", true);
                connect(&view->errors(), &ErrorMarks::runtimeEntriesDropped, this, dropFromLine);
                ScriptSession *session = m_context.documents.sessionOf(view);
                // If the session goes first, the guard yields null and the path taken at hook time
                // is used.
                QPointer<ScriptSession> guard(session);
                const QString pathNow = session ? session->document().filePath() : QString();
                connect(view, &QObject::destroyed, this, [guard, pathNow, dropFromLine] {
                    const QString path = guard ? guard->document().filePath() : pathNow;
                    // An empty path drops nothing; otherwise INT32_MIN lies below every line, so
                    // all of the script's entries go.
                    if (!path.isEmpty())
                        dropFromLine(path, INT32_MIN);
                });
            });
}

RuntimeFeatures::~RuntimeFeatures() = default;

} // namespace tovix::shell
