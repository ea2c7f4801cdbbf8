// The documentation lookup: F1 (and the keyword menu's "Show docu" entry) opens the page of
// the caret line's keyword, or shows in a balloon that the keyword is not known (with the
// nearest keyword as a proposal); the documentation command opens the start page. Pages go
// to the editor's help window or to the default browser, as "Tovix Editor.
// OptionShowBrowserHelp" says; when no browser starts, the help window shows the page and
// the caption bar says so. The base address is "Tovix Editor.DocumentationAddress" or,
// when that is empty, the manual shipped with the editor.
#pragma once

#include <QObject>

class QUrl;

namespace tovix::shell {

struct AidContext;
struct FeatureContext;

class DocumentationLookup : public QObject
{
    Q_OBJECT
public:
    DocumentationLookup(const FeatureContext &context, const AidContext &aids, QObject *parent);

    void showDocu(); // F1 on the active view
    void showDocumentationStart();

private:
    QString base() const;
    void open(const QString &address);
    void showInHelpWindow(const QUrl &url);

    const FeatureContext &m_context;
    const AidContext &m_aids;
};

} // namespace tovix::shell
