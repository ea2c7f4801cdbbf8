// The help window: pages of the documentation site, the manual shipped with the editor, or
// the assistant's own page, in the embedded browser; and the help commands (documentation,
// overview (under both of its ids), manual, About box, version box).
//
// Which pages get the editor's host object, once shown (BrowserWindow.h): the assistant's
// index.html in its folder, exactly, while its three files pass the digest check (the
// window is then titled as the assistant); a page of one of the allowed origins (the
// setting "Tovix Editor.HelpAllowedOrigins"), that is the origin itself or the origin
// followed by "/", compared exactly. Only https origins count: a page fetched over plain
// http could be replaced on its way and would then hold the stored credentials. Pages of
// the shipped manual never get it.
//
// ShowHelpPage always replaces the open help window by a new one.
//
// A build without the embedded browser (TOVIX_WEB_ENGINE 0, the Windows build) has no help
// window: the manual opens in the system's browser, ShowHelpPage gives null (callers then
// show the page as they do without a help window), and the status bar says why.
#pragma once

#ifndef TOVIX_WEB_ENGINE
#define TOVIX_WEB_ENGINE 1
#endif
#if TOVIX_WEB_ENGINE
#include "shell/odata/BrowserWindow.h"
#endif

#include <QObject>
#include <QStringList>
#include <QUrl>

namespace tovix::shell {

struct FeatureContext;
class ODataAssistant;

#if !TOVIX_WEB_ENGINE
class HelpWindow;
#else
class HelpWindow : public BrowserWindow
{
    Q_OBJECT
public:
    HelpWindow(ShellSettings &settings, ToolWindows &registry, HostFactory makeHost);

    static HelpWindow *current();

protected:
    bool mayUseHost(const QUrl &url) override;
};
#endif

// The https origins of the setting's text (blank-separated; http and malformed ones left out).
QStringList AllowedHelpOrigins(const QString &settingText);
// Whether url belongs to one of origins: equal to one, or one of them followed by "/".
bool IsAllowedHelpPage(const QString &url, const QStringList &origins);

class HelpCommands : public QObject
{
    Q_OBJECT
public:
    HelpCommands(const FeatureContext &context, ODataAssistant &assistant, QObject *parent);
    ~HelpCommands() override;

#if TOVIX_WEB_ENGINE
    // Replaces the open help window by a new one showing url.
    HelpWindow *ShowHelpPage(const QUrl &url);
#endif
    // The one living instance (the help commands of the editor window), or null.
    static HelpCommands *instance();

    // The manual shipped with the editor, from its table of contents, in the help window;
    // nothing happens when it is not installed.
    void showManual();
    void showAbout();
    void showVersion();

private:
    const FeatureContext &m_context;
    ODataAssistant &m_assistant;
};

// The help window of the editor, through its help commands; null when there are none.
HelpWindow *ShowHelpPage(const QUrl &url);

} // namespace tovix::shell
