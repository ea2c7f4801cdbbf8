// What a window needs before it can hold the embedded browser, and the messages when it
// cannot have one.
//
// The browser engine starts its pages in a helper program. Where that program is missing the
// engine would end the whole editor, so each window looks for it first (where the engine
// itself looks: the folder named by QTWEBENGINEPROCESS_PATH when set, else the toolkit's
// program folder and the editor's own folder) and, without it, shows
// "webview2loader_not_found" and stays open without a browser.
//
// The browser keeps its data (cookies, cache, local storage) in
// $XDG_DATA_HOME/tovix-editor/webengine, made with its parents when a window opens. When it
// cannot be made the window shows, by the system's error: "webview2_not_found_or_restricted"
// for a missing or non-folder part of the path, "webview2_denied" for refused access, and
// "webview2_failed_to_init" with the error number for anything else.
//
// Once running, a page's render process that ends abnormally before the window ever showed a
// page means the browser could not be made ("webview2_no_browser_control"); one that ends
// later, that the browser failed ("webview2_failed_to_init"); both with the exit code.
#pragma once

#include <QString>
#include <QStringView>

class QWebEngineProfile;

namespace tovix::shell {

struct BrowserStart
{
    QString dataFolder; // the browser's data folder, made
    QString failure;    // the message when the window cannot have a browser; empty when it can
};

// Looks for the helper program and makes the data folder.
BrowserStart PrepareBrowserStart();

// The message for a data folder that could not be made, by the system's error number.
QString DataFolderFailureText(int error);

// The text of key ("webview2_failed_to_init", "webview2_no_browser_control") with its number
// placeholder filled with code as eight upper-case hexadecimal digits.
QString BrowserFailureText(QStringView key, quint32 code);

// The browser profile keeping its data in dataFolder: one per folder, kept until the program
// ends (pages must not outlive their profile).
QWebEngineProfile *BrowserProfile(const QString &dataFolder);

} // namespace tovix::shell
