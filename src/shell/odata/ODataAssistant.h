// The OData assistant in the editor: the command that opens its window, the window itself
// (the page from the assistant folder in the embedded browser), and what the page's host
// object works with: the fetch engine and the stores, made on first use from the settings
// and kept until the editor ends (their workers stop then).
//
// The window hands the host object only to its own start page once it is shown, and only
// while the three page files match the digests built into the program ("odata_hash_fail"
// otherwise, at every load of it).
//
// The host object's questions about stored credentials (another origin, plain http) are
// message boxes over the window that holds the page, default No.
//
// A build without the embedded browser (TOVIX_WEB_ENGINE 0, the Windows build) has no
// assistant window: the command says so (ODataAssistantNoBrowser.cpp); tovix-odata still
// fetches and generates on the command line.
#pragma once

#ifndef TOVIX_WEB_ENGINE
#define TOVIX_WEB_ENGINE 1
#endif
#if TOVIX_WEB_ENGINE
#include "shell/odata/BrowserWindow.h"
#endif
#include <QObject>

#include <QObject>
#include <QPointer>

#include <memory>

namespace tovix::odata {
class AssistantStore;
class FetchEngine;
class SecretSealer;
} // namespace tovix::odata

namespace tovix::shell {

struct FeatureContext;
class ScriptInsertion;

#if !TOVIX_WEB_ENGINE
class ODataAssistant : public QObject
{
    Q_OBJECT
public:
    ODataAssistant(const FeatureContext &context, ScriptInsertion &insertion, QObject *parent);
};
#else
class ODataWindow : public BrowserWindow
{
    Q_OBJECT
public:
    ODataWindow(ShellSettings &settings, ToolWindows &registry, HostFactory makeHost);

protected:
    bool mayUseHost(const QUrl &url) override;
};

class ODataAssistant : public QObject
{
    Q_OBJECT
public:
    // insertion puts the generated code into the active script.
    ODataAssistant(const FeatureContext &context, ScriptInsertion &insertion, QObject *parent);
    ~ODataAssistant() override;

    // The command: shows the one window, making it when there is none.
    ODataWindow *showWindow();
    ODataWindow *window() const { return m_window; }
    // A new host object for a window's page (also used by the help window).
    odata::EditorHostObject *makeHost(QObject *parent);

private:
    void ensureServices();

    const FeatureContext &m_context;
    ScriptInsertion &m_insertion;
    QPointer<ODataWindow> m_window;
    std::shared_ptr<const odata::SecretSealer> m_sealer;
    std::unique_ptr<odata::AssistantStore> m_store;
    std::unique_ptr<odata::FetchEngine> m_engine;
};
#endif

} // namespace tovix::shell
