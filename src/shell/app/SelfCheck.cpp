/*
 * isSelfCheck looks only at the first argument. scheduleSelfCheck queues the report onto the event
 * loop so it runs once the window has been built and shown, then ends the loop with the result.
 * installPromptTranscript swaps the prompt hook for one that logs each prompt to a file and
 * answers it.
 */
#include "shell/app/SelfCheck.h"

#include "core/LocalizationManager.h"
#include "core/Resources.h"
#include "core/UiText.h"
#include "language/KeywordOptions.h"
#include "odata/Sealing.h"
#include "shell/app/EditorApplication.h"
#include "shell/base/Prompts.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/frame/MainFrame.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace tovix::shell {

bool isSelfCheck(const QStringList &arguments)
{
    // Only the first argument counts; "--self-check" in any other position is not recognised.
    return !arguments.isEmpty() && arguments.front() == u"--self-check";
}

void scheduleSelfCheck(EditorWindow &window, bool tableLoaded)
{
    // Zero delay: runs on the first pass of the event loop. The timer is bound to the frame, so it
    // is dropped if the frame goes first; the window is captured by reference and must outlive the
    // loop.
    QTimer::singleShot(0, &window.frame(), [&window, tableLoaded] {
        const QString table = core::ResourcePath(QStringLiteral("ui.csv"));
        const QString manual = language::DefaultDocumentationBase();
        // A key the table translates: loaded texts differ from their keys.
        const bool translated = core::UiText(u"ribbon_open") != u"ribbon_open";
        const bool shown = window.frame().isVisible();
        std::printf("ui.csv: %s\n", table.isEmpty() ? "not found" : qPrintable(table));
        std::printf("texts: %s\n", tableLoaded && translated ? "loaded" : "not loaded");
        std::printf("manual: %s\n", manual.isEmpty() ? "not found" : qPrintable(manual));
        std::printf("window: %s\n", shown ? "shown" : "not shown");
        for (ScriptSession *session : window.documents().sessions()) {
            const QString text = session->text();
            std::printf(
                "document: %s (%lld lines)\n",
                QDir::toNativeSeparators(session->document().filePath()).toUtf8().constData(),
                static_cast<long long>(text.count(QLatin1Char('\r')) + 1));
        }
        // The open documents are printed but take no part in the result.
        bool ok = !table.isEmpty() && tableLoaded && translated && !manual.isEmpty() && shown;
#ifdef Q_OS_WIN
        // The assistant's credentials are sealed by the system here.
        const odata::SecretSealer sealer({});
        const auto sealed = sealer.seal(QByteArrayLiteral("self-check"));
        // Sealing counts as working only when seal succeeds and open gives back exactly the same
        // bytes.
        const bool sealing = sealed && sealer.open(*sealed) == QByteArrayLiteral("self-check");
        std::printf("sealing: %s\n", sealing ? "works" : "fails");
        ok = ok && sealing;
#endif
        // Flushed before exit so every printed line is written out.
        std::fflush(stdout);
        QCoreApplication::exit(ok ? 0 : 1);
    });
}

void installPromptTranscript()
{
    const QString path = qEnvironmentVariable("TOVIX_PROMPT_TRANSCRIPT");
    if (path.isEmpty())
        return;
    setPromptHandler([path](const PromptRequest &request) {
        QFile file(path);
        // When the file can't be opened, the prompt is still answered, only not logged.
        if (file.open(QIODevice::Append)) {
            QString line = request.text;
            // Newlines become spaces so each prompt stays one line of the transcript.
            line.replace(QLatin1Char('\n'), QLatin1Char(' '));
            file.write(line.toUtf8() + '\n');
        }
        switch (request.buttons) {
        case PromptButtons::Ok:
            return PromptAnswer::Ok;
        case PromptButtons::OkCancel:
            return PromptAnswer::Cancel;
        case PromptButtons::YesNo:
        case PromptButtons::YesNoCancel:
            break;
        }
        // YesNo and YesNoCancel both answer No, so a YesNoCancel question gets No here, not
        // Cancel.
        return PromptAnswer::No;
    });
}

} // namespace tovix::shell
