// The editor window's side of the WYSIWYG requests: what the request handling on the
// WYSIWYG message thread asks of the GUI thread (hostlink::WysiwygScripts), carried out
// with the open views, the caption bar, the diagnostic window, the icon picker and the
// overlay. Every call arrives on the GUI thread (the message window forwards it through
// its link window).
//
// Scripts are named to the request handling by a number that stays valid while the
// script is open; a closed script's number names nothing (its requests fail).
#pragma once

#include "hostlink/WysiwygScripts.h"

#include <QHash>
#include <QPointer>

#include <functional>

namespace tovix::shell {

class ScriptSession;
class StatusSink;
class WysiwygLog;
class WysiwygOverlay;
class WysiwygViews;

class WysiwygGuiSide : public hostlink::WysiwygScripts
{
public:
    struct Parts
    {
        WysiwygViews &views;
        StatusSink &status;
        WysiwygLog &log;
        WysiwygOverlay *overlay = nullptr; // null: no feedback shown (Wayland)
        std::function<bool(const QString &path)> openScript;
        std::function<void(platform::WindowHandle target)> chooseIcon;
        std::function<void()> runtimeEndedMode;
        // The runtime window's client area on the screen (block offset 23684).
        std::function<QRect()> clientArea;
    };
    explicit WysiwygGuiSide(Parts parts) : m_parts(std::move(parts)) {}

    hostlink::ScriptRef FindOpenScript(std::u16string_view path) override;
    int LineCount(hostlink::ScriptRef script) override;
    std::u16string ReadLine(hostlink::ScriptRef script, int line, std::size_t maxUnits) override;
    bool ReplaceLine(hostlink::ScriptRef script, int line, std::u16string_view text) override;
    bool InsertLine(hostlink::ScriptRef script, int line, std::u16string_view text) override;
    bool AppendText(hostlink::ScriptRef script, std::u16string_view text) override;
    bool RemoveLine(hostlink::ScriptRef script, int line) override;
    void Undo(hostlink::ScriptRef script) override;
    void Redo(hostlink::ScriptRef script) override;
    void ReportStatus(int kind, int number) override;
    bool DiagnosticOpen() override;
    void Log(std::u16string_view line) override;
    void ShowDragInfo(int scrollX, int scrollY, int selectedCount) override;
    bool OpenScriptFromRuntime(std::u16string_view path) override;
    void ChooseIcon(platform::WindowHandle target) override;
    void RuntimeEndedMode() override;
    void GestureBegins() override;
    void ShowFeedback(const hostlink::WysiwygFeedback &feedback) override;

private:
    // The path of a script still open, or empty.
    QString pathOf(hostlink::ScriptRef script) const;

    Parts m_parts;
    QHash<hostlink::ScriptRef, QPointer<ScriptSession>> m_scripts;
    hostlink::ScriptRef m_next = 1;
};

} // namespace tovix::shell
